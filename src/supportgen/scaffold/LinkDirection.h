#pragma once

namespace SupportGen {

// A lattice node's three plan directions are numbered 0 to 2; any other number names no
// neighbour.
inline bool isLinkDirection(int direction)
{
    return direction >= 0 && direction <= 2;
}

} // namespace SupportGen

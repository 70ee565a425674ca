#pragma once

#include <cstdint>
#include <vector>

namespace SupportGen {

class SkePoint;
class SkePointLink;

// One triangle of a clipped region: three region points in the loops' clockwise order,
// and which of its sides lie on the region's boundary. Side i runs from corner i to
// corner (i + 1) mod 3; bit i of outlineSides is set when that side joins two points
// that were consecutive in one of the loops handed in (closing pair included), never
// for a bridge or a split.
struct ClippedTriangle {
    SkePoint *corner[3];
    std::uint8_t outlineSides;
};

// Cuts closed loops into triangles: holes are bridged into the outer loops that
// contain them, then each loop is ear-clipped, split in two where another point
// intrudes into the chosen ear. Loops run clockwise around a region and
// counter-clockwise around its holes; rings are read along next and left as they are
// (the caller frees them). Loops of fewer than three points (after dropping points
// that are not finite) give no triangle; the near duplicates of the last loop after
// bridging are dropped. Self-intersecting loops are cut all the same.
//
// The triangles and their order are those of the plain method that scans the whole
// loop for every ear; the choices are only found faster (see the source).
std::vector<ClippedTriangle> clipLoops(const std::vector<SkePointLink *> &rings);

} // namespace SupportGen

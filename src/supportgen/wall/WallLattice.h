#pragma once

#include <cmath>

namespace SupportGen {

// The lattice's fixed quantities for one base line, from the wall's parameters and the
// line's working half diamond width. Every pass of the wall mesher reads them from here,
// so that they agree to the last bit: the mesher takes pi as 3.141592653 throughout.
struct WallLattice
{
    static constexpr double Pi = 3.141592653;

    double slope;         // theta, radians
    double rise;          // T = tan theta, per unit of XY length along the line
    double halfLink;      // hl
    double halfVertical;  // hv = hl / cos theta, half a link's vertical thickness
    double halfLinkRise;  // a = hl T
    double cellRise;      // R = (w - link width) T
    double period;        // P = 2 dh + 4a + 2R
    double diamondHeight; // dh
    double cellLength;    // w
    double beamWidth;     // b

    WallLattice(double slopeAngleDegrees, double linkWidth, double diamondHeightValue, double cellLengthValue,
                double beamWidthValue)
        : slope(slopeAngleDegrees * Pi / 180)
        , rise(std::tan(slope))
        , halfLink(linkWidth * 0.5)
        , halfVertical(halfLink / std::cos(slope))
        , halfLinkRise(halfLink * rise)
        , cellRise((cellLengthValue - linkWidth) * rise)
        , period(2 * diamondHeightValue + 4 * halfLinkRise + 2 * cellRise)
        , diamondHeight(diamondHeightValue)
        , cellLength(cellLengthValue)
        , beamWidth(beamWidthValue)
    {
    }
};

} // namespace SupportGen

#pragma once

#include <cmath>

namespace SupportGen {

// The lattice's fixed quantities, derived once from the block's parameters before a
// rebuild: the chains, the panels and the teeth read them from here, so that joint
// heights computed in one pass meet those of another to the last bit. Pi is taken as
// 3.141592653 throughout.
struct ScaffoldLattice
{
    static constexpr double Pi = 3.141592653;
    // Offset of a miter direction from the strut's: 45 degrees.
    static constexpr double QuarterPi = 0.78539816325;

    double width;         // w, spacing of the triangular grid
    double rowPitch;      // h = w x 1.5 / 1.7320508
    double edge;          // e = 2h/3, plan distance from a column to each neighbour
    double diamondHeight; // dh, a chain's vertical step on a column
    double slope;         // alpha, radians
    double rising;        // t = tan alpha
    double rise;          // t e, a strut's climb over a full edge
    double beam;          // b, height of the bottom and top beams
    double baseHeight;    // H0, how far below the supported surface the lattice ends
    double halfLink;      // lambda, half a strut band's width
    double bandHalfHeight; // mh = lambda / cos alpha, a band's vertical half-thickness
    double bandHalfLength; // mx = lambda / sin alpha, its horizontal half-thickness
    double miterOffset;   // ms = lambda / sin(alpha/2 + 45 degrees)
    double miterRise;     // lambda tan(45 degrees - alpha/2), the miter point's height off its joint
    double beamReach;     // g = b / tan alpha + mx, where the first strut's lower edge meets the bottom beam

    ScaffoldLattice(double widthValue, double rowPitchValue, double diamondHeightValue, double slopeDegrees,
                    double linkWidth, double beamWidth, double baseHeightValue)
        : width(widthValue)
        , rowPitch(rowPitchValue)
        , edge(2 * rowPitchValue / 3)
        , diamondHeight(diamondHeightValue)
        , slope(slopeDegrees * Pi / 180)
        , rising(std::tan(slope))
        , rise(rising * edge)
        , beam(beamWidth)
        , baseHeight(baseHeightValue)
        , halfLink(linkWidth / 2)
        , bandHalfHeight(halfLink / std::cos(slope))
        , bandHalfLength(halfLink / std::sin(slope))
        , miterOffset(halfLink / std::sin(slope / 2 + QuarterPi))
        , miterRise(halfLink * std::tan(QuarterPi - slope / 2))
        , beamReach(beamWidth / rising + bandHalfLength)
    {
    }
};

} // namespace SupportGen

#pragma once

#include <algorithm>

namespace SupportGen {

// The rules the node bands, their object panels and the end posts apply to one column, so
// that all of them cut a column at the same heights.
struct WallColumnRules
{
    // Where the wall body of a column runs.
    struct Body
    {
        double low, high;
    };

    // The body of a column standing on the object, with top beam bottom `top` and object
    // surface `bottom`: from the bottom beam's bottom to the top beam's top; where even
    // those two meet (less than 0.001 between them) the middle third of the free gap
    // between object and surface.
    static Body onObject(double top, double bottom, double beamWidth, double baseHeight)
    {
        if (top - bottom + beamWidth < ShortestBody) {
            const double third = (2 * baseHeight + top - bottom) / 3;
            return {bottom - baseHeight + third, top + baseHeight - third};
        }
        return {bottom - beamWidth, top + beamWidth};
    }

    // The top of the top beam: beamWidth above its bottom, or halfway up to the surface
    // where the column's top lies below the platform.
    static double raisedTop(double top, double beamWidth, double baseHeight)
    {
        return top < 0 ? (top + baseHeight) / 2 : top + beamWidth;
    }

    // The last panel of a pass splits its far side at lower + t and upper - t (the opening
    // between the two links leaving the band), the upper point capped by `ceiling` and the
    // lower one raised to `floor`. Made only when the lower point stays more than `margin`
    // below the upper one, so a notch never turns over.
    struct Notch
    {
        bool made;
        double lower, upper;
    };
    static Notch passEndNotch(double lower, double upper, double t, double floor, double ceiling, double margin)
    {
        const double g = std::max(lower + t, floor), f = std::min(upper - t, ceiling);
        return {g + margin < f, g, f};
    }

    // A column whose beams come closer than this is a short column.
    static constexpr double ShortestBody = 0.001;
};

} // namespace SupportGen

/*
 * Fills the table of ring directions on the first call; later calls return a reference to the same
 * static array.
 */
#include "ColumnRing.h"

#include <cmath>

namespace SupportGen {

const std::array<Point2D, RingPoints> &ringDirections()
{
    static const std::array<Point2D, RingPoints> directions = [] {
        std::array<Point2D, RingPoints> d;
        for (int k = 0; k < RingPoints; ++k)
            d[k] = {std::cos(k * RingStep), std::sin(k * RingStep)};
        return d;
    }();
    return directions;
}

} // namespace SupportGen

#pragma once

#include "ScanInterval.h"

#include <cstddef>
#include <vector>

class Capsule2D;

// One line of the raster grid: a column (x fixed) or a row (y fixed). It collects the
// values at which a region's boundary crosses it, pairs them into the intervals of the
// line that lie inside the region, and edits those intervals: thick segments are cut
// out of them, they are complemented, and the boundary trace marks their ends. The line
// does not know where it lies; the grid passes its fixed coordinate where needed.
//
// Intervals are held by value, in increasing order along the line, and every edit keeps
// that order (the searches below rely on it).
class ScanLine2D
{
public:
    ScanLine2D() = default;
    // The intervals, unvisited, and no crossings.
    ScanLine2D(const ScanLine2D &other);
    ScanLine2D &operator=(const ScanLine2D &other);
    // The source is left without crossings or intervals.
    ScanLine2D(ScanLine2D &&other) noexcept;
    ScanLine2D &operator=(ScanLine2D &&other) noexcept;

    // --- crossings ----------------------------------------------------------

    // A value that is not finite is no crossing: it is not added.
    void addCrossing(double value);
    const std::vector<double> &crossings() const { return m_crossings; }
    // With fewer than two crossings nothing happens. Otherwise the sorted crossings lose
    // their near duplicates (closer than 0.00001 to the last kept one); an odd number of
    // more than one loses one value of the closest consecutive pair (the second value for
    // the first gap, the lower one for a later gap; the first smallest gap wins); the
    // values are paired in order into new intervals, and the crossings are emptied.
    void pairCrossings();

    // --- intervals ------------------------------------------------------------

    const std::vector<ScanInterval> &intervals() const { return m_intervals; }
    std::size_t intervalCount() const { return m_intervals.size(); }
    // Appends [lo, hi].
    void addInterval(double lo, double hi);
    // The intervals become their n + 1 gaps within [lo, hi], zero-length ones included;
    // a line without intervals gets [lo, hi].
    void complement(double lo, double hi);
    // The intervals become the gaps between consecutive ones; fewer than two leave none.
    // After a complement this gives back the intervals and drops the outer pieces.
    void keepGaps();
    void clearIntervals();

    // Cut the region covered by the capsule out of the intervals of the column at x (the
    // row at y). An end inside the capsule moves to its boundary, an interval with both
    // ends inside goes, and one whose middle a rounded end of the capsule reaches into is
    // split around the capsule's span. Only intervals within the capsule's reach along
    // the line are looked at.
    void subtractCapsuleColumn(const Capsule2D &capsule, double x);
    void subtractCapsuleRow(const Capsule2D &capsule, double y);
    // The same cut on the columns first … last of a grid, column i lying at x = origin +
    // i × cell (on the rows, row j at y = origin + j × cell): the grid's pass over the lines
    // a capsule reaches.
    static void subtractCapsuleColumns(const Capsule2D &capsule, std::vector<ScanLine2D> &columns,
                                       std::size_t first, std::size_t last, double origin, double cell);
    static void subtractCapsuleRows(const Capsule2D &capsule, std::vector<ScanLine2D> &rows, std::size_t first,
                                    std::size_t last, double origin, double cell);

    // The first interval with start < value < end (both strict); null when none.
    ScanInterval *intervalAt(double value);
    // The first interval not visited at both ends; null when none.
    ScanInterval *firstUnvisited();
    void clearVisited();

private:
    template <typename Axis>
    static void subtractCapsuleOnLines(const Capsule2D &capsule, ScanLine2D *lines, std::size_t first,
                                       std::size_t last, double origin, double cell);
    ScanInterval *firstEndingFrom(double value);
    ScanInterval *searchFirstEnding(double value);
    ScanInterval *deleteInterval(ScanInterval *iv);
    ScanInterval *splitInterval(ScanInterval *iv, const double span[2]);

    std::vector<double> m_crossings;
    std::vector<ScanInterval> m_intervals;
    // Where the last subtraction's search ended, never beyond the count of intervals. The
    // capsules around a boundary come in its order, so the next one almost always meets the
    // line at the same interval.
    std::size_t m_searchHint = 0;
};

#include "Capsule2D.h"
#include "ScanLine2D.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Intervals = std::vector<std::pair<double, double>>;

Intervals intervalsOf(const ScanLine2D &line)
{
    Intervals out;
    for (const ScanInterval &iv : line.intervals())
        out.emplace_back(iv.start(), iv.end());
    return out;
}

ScanLine2D lineWith(const Intervals &intervals)
{
    ScanLine2D line;
    for (const auto &iv : intervals)
        line.addInterval(iv.first, iv.second);
    return line;
}

void setUp(Capsule2D &capsule, double ax, double ay, double bx, double by, double r)
{
    capsule.setRadius(r);
    capsule.setStart(ax, ay);
    capsule.setEnd(bx, by);
    capsule.prepare();
}

// The obvious subtraction on a column: every interval looked at, in order.
Intervals slowSubtractColumn(const Intervals &in, const Capsule2D &c, double x)
{
    Intervals out;
    for (auto iv : in) {
        const bool startIn = c.contains(x, iv.first);
        const bool endIn = c.contains(x, iv.second);
        if (startIn && endIn)
            continue;
        if (startIn)
            iv.first = c.topAt(x);
        else if (endIn)
            iv.second = c.bottomAt(x);
        else {
            const auto inside = [&](double px, double py) {
                return std::fabs(px - x) < c.radius() && iv.first < py && py < iv.second;
            };
            double span[2];
            if ((inside(c.startX(), c.startY()) || inside(c.endX(), c.endY()))
                && c.columnSpan(x, iv.first, iv.second, span)) {
                out.emplace_back(iv.first, span[0]);
                iv.first = span[1];
            }
        }
        out.push_back(iv);
    }
    return out;
}

} // namespace

// Pairing sorts, drops near duplicates, mends an odd count by dropping one value of the
// closest pair, then pairs in order; fewer than two crossings stay as they are.
TEST(ScanLine2DTest, PairsCrossings)
{
    struct Case
    {
        std::string name;
        std::vector<double> crossings;
        Intervals intervals;
        std::vector<double> left;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"a near duplicate goes first", {1.0, 1.000004, 3.0}, {{1, 3}}, {}},
        {"closest gap later: its lower value goes", {0, 1, 1.5}, {{0, 1.5}}, {}},
        {"closest gap first: the second value goes", {0, 0.2, 5}, {{0, 5}}, {}},
        {"equal gaps: the first wins", {0, 1, 2}, {{0, 2}}, {}},
        {"unsorted", {4, 1, 3, 2}, {{1, 2}, {3, 4}}, {}},
        {"a single crossing stays", {5}, {}, {5}},
        {"two that are one", {1, 1.000001}, {}, {}},
        {"not finite values are no crossings", {0, nan, 2, inf}, {{0, 2}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScanLine2D line;
        for (double v : c.crossings)
            line.addCrossing(v);
        line.pairCrossings();
        EXPECT_EQ(intervalsOf(line), c.intervals);
        EXPECT_EQ(line.crossings(), c.left);
    }
}

// The complement within [lo, hi] and the gaps between intervals undo each other; a line
// without intervals complements to the whole range, and one interval has no gaps.
TEST(ScanLine2DTest, ComplementAndKeepGaps)
{
    ScanLine2D line = lineWith({{2, 3}});
    line.complement(0, 10);
    EXPECT_EQ(intervalsOf(line), (Intervals{{0, 2}, {3, 10}}));
    line.keepGaps();
    EXPECT_EQ(intervalsOf(line), (Intervals{{2, 3}}));
    line.keepGaps();
    EXPECT_EQ(intervalsOf(line), Intervals{});
    line.complement(0, 10);
    EXPECT_EQ(intervalsOf(line), (Intervals{{0, 10}}));
    // Zero-length gaps are kept.
    ScanLine2D touching = lineWith({{0, 1}, {1, 2}});
    touching.complement(0, 2);
    EXPECT_EQ(intervalsOf(touching), (Intervals{{0, 0}, {1, 1}, {2, 2}}));
}

// A capsule over both ends deletes the interval, over one end moves it to the
// capsule's boundary, and one whose rounded end reaches into the middle splits it.
TEST(ScanLine2DTest, SubtractsCapsules)
{
    struct Case
    {
        std::string name;
        bool column;
        double ax, ay, bx, by, r;
        Intervals expected;
    };
    // The line lies at 0 and holds [0, 10] and [20, 30].
    const std::vector<Case> cases = {
        {"column, over both ends", true, 0, -1, 0, 11, 0.5, {{20, 30}}},
        {"column, over the start", true, -1, 0, 1, 0, 1, {{1, 10}, {20, 30}}},
        {"column, over the end", true, -1, 10, 1, 10, 1, {{0, 9}, {20, 30}}},
        {"column, rounded end inside", true, 0, 5, 3, 5, 1, {{0, 4}, {6, 10}, {20, 30}}},
        {"column, far end inside", true, 3, 25, 0, 25, 1, {{0, 10}, {20, 24}, {26, 30}}},
        {"column, out of reach", true, 5, 5, 6, 5, 1, {{0, 10}, {20, 30}}},
        {"column, across both intervals", true, 0, 5, 0, 25, 1, {{0, 4}, {26, 30}}},
        {"row, rounded end inside", false, 5, 0, 5, 3, 1, {{0, 4}, {6, 10}, {20, 30}}},
        {"row, over the end", false, 30, -1, 30, 1, 1, {{0, 10}, {20, 29}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScanLine2D line = lineWith({{0, 10}, {20, 30}});
        Capsule2D capsule;
        setUp(capsule, c.ax, c.ay, c.bx, c.by, c.r);
        if (c.column)
            line.subtractCapsuleColumn(capsule, 0);
        else
            line.subtractCapsuleRow(capsule, 0);
        const Intervals actual = intervalsOf(line);
        ASSERT_EQ(actual.size(), c.expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i].first, c.expected[i].first, 1e-9) << "interval " << i;
            EXPECT_NEAR(actual[i].second, c.expected[i].second, 1e-9) << "interval " << i;
        }
    }
}

// The subtraction looks only at the intervals within the capsule's reach; it gives what
// the walk over every interval gives, for many capsules over a line of many intervals.
TEST(ScanLine2DTest, SubtractionMatchesTheWalkOverEveryInterval)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> along(-5, 105), across(-3, 3), radius(0.05, 4);
    for (int round = 0; round < 200; ++round) {
        Intervals intervals;
        for (double s = 0; s < 100; s += 2.5)
            intervals.emplace_back(s, s + 1.5);
        ScanLine2D line = lineWith(intervals);
        for (int k = 0; k < 10; ++k) {
            Capsule2D capsule;
            const double ay = along(random);
            setUp(capsule, across(random), ay, across(random), ay + across(random) * 2, radius(random));
            intervals = slowSubtractColumn(intervals, capsule, 0.25);
            line.subtractCapsuleColumn(capsule, 0.25);
            ASSERT_EQ(intervalsOf(line), intervals) << "round " << round << " capsule " << k;
        }
    }
}

// The grid's pass over the lines a capsule reaches gives on every line what the line's
// own subtraction gives: on columns the walk over every interval, on rows one call per
// line. Many capsules in a row, near each other and far apart, move each line's search
// start about as the capsules along a boundary do.
TEST(ScanLine2DTest, PassOverLinesMatchesEachLineAlone)
{
    constexpr std::size_t LineCount = 24;
    constexpr double Origin = 0.013, Cell = 0.25;
    const auto linesWith = [](std::vector<Intervals> &expected) {
        std::vector<ScanLine2D> lines;
        for (std::size_t i = 0; i < LineCount; ++i) {
            Intervals intervals;
            for (double s = -0.1 * double(i); s < 40; s += 2.5)
                intervals.emplace_back(s, s + 1.5);
            expected.push_back(intervals);
            lines.push_back(lineWith(intervals));
        }
        return lines;
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<double> across(-0.5, 6.5), along(-2, 42), step(-1.5, 1.5), radius(0.05, 2);
    std::vector<Intervals> columnsExpected, rowsExpected;
    std::vector<ScanLine2D> columns = linesWith(columnsExpected);
    std::vector<ScanLine2D> rows = linesWith(rowsExpected);
    std::vector<ScanLine2D> rowsAlone = rows;
    double ax = across(random), ay = along(random);
    for (int k = 0; k < 400; ++k) {
        // Mostly the next piece of a boundary, now and then a jump elsewhere.
        const double bx = ax + step(random), by = ay + step(random);
        Capsule2D capsule;
        setUp(capsule, ax, ay, bx, by, radius(random));
        const std::size_t first = std::size_t(random() % LineCount);
        const std::size_t last = first + std::size_t(random() % (LineCount - first));
        ScanLine2D::subtractCapsuleColumns(capsule, columns, first, last, Origin, Cell);
        ScanLine2D::subtractCapsuleRows(capsule, rows, first, last, Origin, Cell);
        for (std::size_t i = first; i <= last; ++i) {
            const double fixed = Origin + double(i) * Cell;
            columnsExpected[i] = slowSubtractColumn(columnsExpected[i], capsule, fixed);
            rowsAlone[i].subtractCapsuleRow(capsule, fixed);
        }
        for (std::size_t i = 0; i < LineCount; ++i) {
            ASSERT_EQ(intervalsOf(columns[i]), columnsExpected[i]) << "capsule " << k << " column " << i;
            ASSERT_EQ(intervalsOf(rows[i]), intervalsOf(rowsAlone[i])) << "capsule " << k << " row " << i;
        }
        if (k % 16 == 15) {
            ax = across(random);
            ay = along(random);
        } else {
            ax = bx;
            ay = by;
        }
    }
}

// A line whose last search ended past its last interval and that then loses intervals (by
// the gaps, a clear, an assignment, or being moved from) cuts the next capsule as a new
// line with the same intervals does: the search never starts past its list.
TEST(ScanLine2DTest, ALineThatLostIntervalsSearchesAnew)
{
    Intervals many;
    for (double s = 0; s < 40; s += 2.5)
        many.emplace_back(s, s + 1.5);
    ScanLine2D moved = lineWith(many);
    const std::vector<std::pair<std::string, void (*)(ScanLine2D &, ScanLine2D &)>> shrinks = {
        {"keep gaps", [](ScanLine2D &l, ScanLine2D &) { l.keepGaps(); }},
        {"clear", [](ScanLine2D &l, ScanLine2D &) { l.clearIntervals(); }},
        {"assign", [](ScanLine2D &l, ScanLine2D &) { l = lineWith({{0, 1}, {2, 3}}); }},
        {"assign a copy", [](ScanLine2D &l, ScanLine2D &) { const ScanLine2D shorter = lineWith({{0, 1}}); l = shorter; }},
        {"moved from", [](ScanLine2D &l, ScanLine2D &to) { to = std::move(l); }},
        {"moved into a new line", [](ScanLine2D &l, ScanLine2D &) { const ScanLine2D taken(std::move(l)); }},
    };
    for (const auto &shrink : shrinks) {
        SCOPED_TRACE(shrink.first);
        ScanLine2D line = lineWith(many);
        Capsule2D farEnd;
        setUp(farEnd, 0.5, 45, 0.5, 45, 0.4); // the search ends past the last interval
        line.subtractCapsuleColumn(farEnd, 0);
        shrink.second(line, moved);
        ScanLine2D fresh = lineWith(intervalsOf(line));
        for (double y : {0.5, 20.0, 39.0}) {
            Capsule2D capsule;
            setUp(capsule, -0.5, y, 0.5, y + 0.2, 0.3);
            line.subtractCapsuleColumn(capsule, 0);
            fresh.subtractCapsuleColumn(capsule, 0);
            ASSERT_EQ(intervalsOf(line), intervalsOf(fresh)) << "capsule at " << y;
        }
    }
}

// The interval lookup is strict at both ends; the visited flags are set exactly when
// asked, the first unvisited interval skips fully visited ones, and a copy starts
// unvisited and without crossings.
TEST(ScanLine2DTest, LookupVisitedFlagsAndCopy)
{
    ScanLine2D line = lineWith({{1, 2}, {3, 4}});
    EXPECT_EQ(line.intervalAt(1), nullptr);
    EXPECT_EQ(line.intervalAt(2), nullptr);
    EXPECT_EQ(line.intervalAt(2.5), nullptr);
    ASSERT_NE(line.intervalAt(1.5), nullptr);
    EXPECT_EQ(line.intervalAt(1.5)->start(), 1);
    ASSERT_NE(line.intervalAt(3.5), nullptr);
    EXPECT_EQ(line.intervalAt(3.5)->start(), 3);

    ScanInterval *first = line.firstUnvisited();
    ASSERT_EQ(first, &line.intervals()[0]);
    first->setStartVisited(true);
    EXPECT_TRUE(first->isStartVisited());
    EXPECT_FALSE(first->isEndVisited());
    EXPECT_EQ(line.firstUnvisited(), first);
    first->setEndVisited(true);
    EXPECT_EQ(line.firstUnvisited(), &line.intervals()[1]);
    first->setStartVisited(false);
    EXPECT_FALSE(first->isStartVisited());
    EXPECT_TRUE(first->isEndVisited());
    first->setStartVisited(true);

    line.addCrossing(7);
    const ScanLine2D copy(line);
    EXPECT_EQ(intervalsOf(copy), intervalsOf(line));
    EXPECT_TRUE(copy.crossings().empty());
    for (const ScanInterval &iv : copy.intervals())
        EXPECT_FALSE(iv.isStartVisited() || iv.isEndVisited());
    line.clearVisited();
    EXPECT_EQ(line.firstUnvisited(), &line.intervals()[0]);
    EXPECT_FALSE(line.intervals()[0].isEndVisited());
}

#include "Contour3D.h"
#include "GeometryTests2d.h"
#include "MeshConsistency.h"
#include "MeshTestSupport.h"
#include "RasterGrid2D.h"
#include "SkePointLink.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double Pi = 3.14159265358979323846;
using Intervals = std::vector<std::pair<double, double>>;

// The closed contour through the corners, the first repeated at the end.
std::unique_ptr<Contour3D> closedContour(const std::vector<Point2D> &corners)
{
    auto contour = std::make_unique<Contour3D>();
    for (const Point2D &p : corners)
        contour->appendPoint({p.x, p.y, 0});
    contour->appendPoint({corners.front().x, corners.front().y, 0});
    return contour;
}

std::unique_ptr<Contour3D> square(double lo, double hi)
{
    return closedContour({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}});
}

// The square [0.5, 3.5]² on the grid of origin (0, 0), cell 1: five columns and five
// rows, crossings added and paired.
struct SquareGrid
{
    SquareGrid()
    {
        grid.setBounds({0.002, 0.002}, {3.998, 3.998});
        grid.setCellSize(1);
        EXPECT_TRUE(grid.allocate());
        grid.addContourCrossings(*contour);
        grid.pairCrossings();
    }
    std::unique_ptr<Contour3D> contour = square(0.5, 3.5);
    RasterGrid2D grid;
};

Intervals intervalsOf(const ScanLine2D &line)
{
    Intervals out;
    for (const ScanInterval &iv : line.intervals())
        out.emplace_back(iv.start(), iv.end());
    return out;
}

void expectPolyline(const std::vector<Point2D> &actual, const std::vector<Point2D> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i;
    }
}

// Positive counter-clockwise.
double signedArea(const std::vector<Point2D> &polygon)
{
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point2D &a = polygon[i];
        const Point2D &b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

// The obvious answers for a region given by closed contours: inside by counting the
// boundary crossings of a ray towards +x, and the distance to the nearest boundary segment.
struct SlowRegion
{
    std::vector<std::pair<Point2D, Point2D>> segments;

    explicit SlowRegion(const std::vector<const Contour3D *> &contours)
    {
        for (const Contour3D *c : contours)
            for (std::size_t i = 1; i < c->points().size(); ++i)
                segments.emplace_back(Point2D(c->points()[i - 1]->x, c->points()[i - 1]->y),
                                      Point2D(c->points()[i]->x, c->points()[i]->y));
    }
    bool inside(const Point2D &p) const
    {
        bool in = false;
        for (const auto &s : segments)
            if ((s.first.y > p.y) != (s.second.y > p.y)
                && p.x < s.first.x + (p.y - s.first.y) * (s.second.x - s.first.x) / (s.second.y - s.first.y))
                in = !in;
        return in;
    }
    double distance(const Point2D &p) const
    {
        double best = std::numeric_limits<double>::max();
        for (const auto &s : segments)
            best = std::min(best, pointSegmentSquaredDistance2D(p, s.first, s.second));
        // The squared distance of a point on the segment's line can round below zero.
        return std::sqrt(std::max(0.0, best));
    }
};

bool inIntervals(const ScanLine2D &line, double v)
{
    for (const ScanInterval &iv : line.intervals())
        if (iv.start() <= v && v <= iv.end())
            return true;
    return false;
}

const std::vector<Point2D> TracedSquare = {{1, 0.5}, {2, 0.5}, {3, 0.5}, {3.5, 1}, {3.5, 2}, {3.5, 3},
                                           {3, 3.5}, {2, 3.5}, {1, 3.5}, {0.5, 3}, {0.5, 2}, {0.5, 1}};

} // namespace

// The square traces as its twelve line crossings, counter-clockwise in the list form; in
// the loop form following next runs clockwise (the same points from the first, backwards)
// and previous runs the other way.
TEST(RasterGrid2DTest, TracesTheSquareInBothForms)
{
    SquareGrid square;
    ASSERT_EQ(square.grid.columnCount(), 5u);
    ASSERT_EQ(square.grid.rowCount(), 5u);
    std::vector<std::vector<Point2D>> polylines;
    square.grid.tracePolylines(polylines);
    ASSERT_EQ(polylines.size(), 1u);
    expectPolyline(polylines[0], TracedSquare);
    EXPECT_GT(signedArea(polylines[0]), 0);

    square.grid.clearVisited();
    std::vector<SupportGen::SkePointLink *> loops;
    SupportGen::SkePointStore points;
    square.grid.traceLoops(loops, points);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(points.size(), TracedSquare.size());
    std::vector<Point2D> alongNext, alongPrevious;
    const SupportGen::SkePointLink *link = loops[0];
    do {
        alongNext.push_back(link->point()->position());
        EXPECT_EQ(link->nextLink()->previousLink(), link);
        link = link->nextLink();
    } while (link != loops[0] && alongNext.size() <= TracedSquare.size());
    do {
        alongPrevious.push_back(link->point()->position());
        link = link->previousLink();
    } while (link != loops[0] && alongPrevious.size() <= TracedSquare.size());
    std::vector<Point2D> clockwise = {TracedSquare.front()};
    clockwise.insert(clockwise.end(), TracedSquare.rbegin(), TracedSquare.rend() - 1);
    expectPolyline(alongNext, clockwise);
    expectPolyline(alongPrevious, TracedSquare);
    BaseType::deleteRing<SupportGen::SkePoint>(loops[0]);
}

// A region between two lines of the grid (or thinner than a cell between two columns)
// is crossed by no line or by rows only, and gives no loop.
TEST(RasterGrid2DTest, RegionsMissedByTheLinesGiveNoLoop)
{
    struct Case
    {
        std::string name;
        std::vector<Point2D> corners;
        bool rowsCross;
    };
    const std::vector<Case> cases = {
        {"between two lines", {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}}, false},
        {"thinner than a cell", {{0.5, 0.5}, {0.7, 0.5}, {0.7, 3.5}, {0.5, 3.5}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RasterGrid2D grid;
        grid.setBounds({0.002, 0.002}, {3.998, 3.998});
        grid.setCellSize(1);
        ASSERT_TRUE(grid.allocate());
        grid.addContourCrossings(*closedContour(c.corners));
        EXPECT_EQ(grid.crossingCount() > 0, c.rowsCross);
        grid.pairCrossings();
        for (std::size_t i = 0; i < grid.columnCount(); ++i)
            EXPECT_EQ(grid.column(i).intervalCount(), 0u);
        EXPECT_EQ(grid.intervalCount() > 0, c.rowsCross);
        std::vector<std::vector<Point2D>> polylines;
        grid.tracePolylines(polylines);
        EXPECT_TRUE(polylines.empty());
    }
}

// Shrinking the square by 1.0 along its sides empties columns and rows 1 and 3, leaves
// [1.5, 2.5] on column and row 2, and traces as the diamond between them.
TEST(RasterGrid2DTest, ShrinksTheSquare)
{
    SquareGrid square;
    square.grid.subtractContourCapsules(1.0, *square.contour);
    for (std::size_t k : {1u, 3u}) {
        EXPECT_EQ(square.grid.column(k).intervalCount(), 0u) << "column " << k;
        EXPECT_EQ(square.grid.row(k).intervalCount(), 0u) << "row " << k;
    }
    EXPECT_EQ(intervalsOf(square.grid.column(2)), (Intervals{{1.5, 2.5}}));
    EXPECT_EQ(intervalsOf(square.grid.row(2)), (Intervals{{1.5, 2.5}}));
    std::vector<std::vector<Point2D>> polylines;
    square.grid.tracePolylines(polylines);
    ASSERT_EQ(polylines.size(), 1u);
    expectPolyline(polylines[0], {{2, 1.5}, {2.5, 2}, {2, 2.5}, {1.5, 2}});
}

// Growing the square by 0.5 (invert, subtract, restore) on a finer grid with room around
// it gives one loop whose area is that of the square grown by round corners.
TEST(RasterGrid2DTest, GrowsTheSquare)
{
    auto contour = square(0.5, 3.5);
    RasterGrid2D grid;
    grid.setBounds({-0.5, -0.5}, {5, 5});
    grid.setCellSize(0.1);
    ASSERT_TRUE(grid.allocate());
    grid.addContourCrossings(*contour);
    grid.pairCrossings();
    grid.invert();
    grid.subtractContourCapsules(0.5, *contour);
    grid.restore();
    std::vector<std::vector<Point2D>> polylines;
    grid.tracePolylines(polylines);
    ASSERT_EQ(polylines.size(), 1u);
    const double expected = 9 + 6 + Pi / 4;
    EXPECT_NEAR(signedArea(polylines[0]), expected, 0.02 * expected);
}

// On every column and row, the grid's intervals hold exactly the points of the region
// (after pairing), of the region farther than r from its boundary (after shrinking) and of
// the region grown by r (after growing), for a round region with a square hole: checked
// against the slow answers at points along each line, away from the boundaries where
// rounding decides.
TEST(RasterGrid2DTest, IntervalsMatchTheRegionOnEveryLine)
{
    std::vector<Point2D> circle;
    for (int k = 0; k < 40; ++k)
        circle.emplace_back(5 + 4 * std::cos(2 * Pi * k / 40), 5 + 4 * std::sin(2 * Pi * k / 40));
    auto outer = closedContour(circle);
    auto hole = closedContour({{4, 4}, {4, 6.5}, {6, 6.5}, {6, 4}});
    const SlowRegion slow({outer.get(), hole.get()});
    // The slow answers at the points of a line, taken once: every case has the same lines.
    struct Sample
    {
        double v;
        bool inside;
        double distance;
    };
    std::map<std::pair<bool, double>, std::vector<Sample>> samplesOfLines;
    const auto samplesAlong = [&](bool column, double fixed) -> const std::vector<Sample> & {
        std::vector<Sample> &samples = samplesOfLines[{column, fixed}];
        if (samples.empty())
            for (double v = 0.0037; v < 10; v += 0.0291) {
                const Point2D p = column ? Point2D(fixed, v) : Point2D(v, fixed);
                samples.push_back({v, slow.inside(p), slow.distance(p)});
            }
        return samples;
    };
    struct Case
    {
        std::string name;
        double offset; // negative shrinks
    };
    for (const Case &c : std::vector<Case>{{"paired", 0}, {"shrunk by 0.3", -0.3}, {"grown by 0.6", 0.6}}) {
        SCOPED_TRACE(c.name);
        RasterGrid2D grid;
        grid.setBounds({0, 0}, {10, 10});
        grid.setCellSize(0.1);
        ASSERT_TRUE(grid.allocate());
        grid.addContourCrossings(*outer);
        grid.addContourCrossings(*hole);
        grid.pairCrossings();
        if (c.offset > 0)
            grid.invert();
        for (const Contour3D *contour : {outer.get(), hole.get()})
            grid.subtractContourCapsules(std::fabs(c.offset), *contour);
        if (c.offset > 0)
            grid.restore();
        const double r = std::fabs(c.offset);
        const auto expectLine = [&](const ScanLine2D &line, bool column, double fixed) {
            for (const Sample &sample : samplesAlong(column, fixed)) {
                const double d = sample.distance;
                if (std::fabs(d - r) < 1e-3)
                    continue;
                const bool in = sample.inside;
                const bool expected = c.offset < 0 ? in && d > r : (c.offset > 0 ? in || d < r : in);
                ASSERT_EQ(inIntervals(line, sample.v), expected)
                    << (column ? "column x " : "row y ") << fixed << " at " << sample.v;
            }
        };
        for (std::size_t i = 0; i < grid.columnCount(); ++i)
            expectLine(grid.column(i), true, grid.originX() + double(i) * grid.cellSize());
        for (std::size_t j = 0; j < grid.rowCount(); ++j)
            expectLine(grid.row(j), false, grid.originY() + double(j) * grid.cellSize());
    }
}

// A square with a square hole traces as two loops: the region counter-clockwise, the
// hole clockwise; shrinking widens the hole and narrows the rim.
TEST(RasterGrid2DTest, TracesARegionWithAHole)
{
    auto outer = square(0, 10);
    auto hole = closedContour({{3, 3}, {3, 7}, {7, 7}, {7, 3}});
    for (double shrink : {0.0, 1.0}) {
        SCOPED_TRACE(shrink);
        RasterGrid2D grid;
        grid.setBounds({0, 0}, {10, 10});
        grid.setCellSize(0.25);
        ASSERT_TRUE(grid.allocate());
        grid.addContourCrossings(*outer);
        grid.addContourCrossings(*hole);
        grid.pairCrossings();
        if (shrink > 0) {
            grid.subtractContourCapsules(shrink, *outer);
            grid.subtractContourCapsules(shrink, *hole);
        }
        std::vector<std::vector<Point2D>> polylines;
        grid.tracePolylines(polylines);
        ASSERT_EQ(polylines.size(), 2u);
        const double region = (10 - 2 * shrink) * (10 - 2 * shrink);
        const double opening = (4 + 2 * shrink) * (4 + 2 * shrink) - (4 - Pi) * shrink * shrink;
        EXPECT_NEAR(signedArea(polylines[0]), region, 0.03 * region);
        EXPECT_NEAR(signedArea(polylines[1]), -opening, 0.03 * opening);
    }
}

// A copy of a traced grid has the same intervals, unvisited, and traces on its own as
// the original did.
TEST(RasterGrid2DTest, CopyOfATracedGridStartsUnvisited)
{
    SquareGrid square;
    std::vector<std::vector<Point2D>> original;
    square.grid.tracePolylines(original);
    const RasterGrid2D copy(square.grid);
    ASSERT_EQ(copy.columnCount(), square.grid.columnCount());
    ASSERT_EQ(copy.rowCount(), square.grid.rowCount());
    EXPECT_EQ(copy.cellSize(), square.grid.cellSize());
    EXPECT_EQ(copy.originX(), square.grid.originX());
    EXPECT_EQ(copy.height(), square.grid.height());
    for (std::size_t i = 0; i < copy.columnCount(); ++i) {
        EXPECT_EQ(intervalsOf(copy.column(i)), intervalsOf(square.grid.column(i)));
        for (const ScanInterval &iv : copy.column(i).intervals())
            EXPECT_FALSE(iv.isStartVisited() || iv.isEndVisited());
    }
    RasterGrid2D again(copy);
    std::vector<std::vector<Point2D>> traced;
    again.tracePolylines(traced);
    ASSERT_EQ(traced.size(), 1u);
    expectPolyline(traced[0], original[0]);
    // The original, already traced, gives nothing more until its flags are cleared.
    std::vector<std::vector<Point2D>> more;
    square.grid.tracePolylines(more);
    EXPECT_TRUE(more.empty());
}

// The wall variant cuts capsules only along the edges whose plain side falls away below
// them; here the left side of the square: column 1 goes and the rows start at 1.5.
TEST(RasterGrid2DTest, WallCapsulesFollowOnlyWallTopEdges)
{
    // Corners 0-3 of the square at z = 0, apex 4 + i outside side i, below it only on the
    // left side (i = 3).
    MeshShape shape;
    shape.positions = {{0.5, 0.5, 0}, {3.5, 0.5, 0}, {3.5, 3.5, 0}, {0.5, 3.5, 0},
                       {2, -1, 1},    {5, 2, 1},     {2, 5, 1},     {-1, 2, -1}};
    shape.faces = {{0, 4, 1}, {1, 5, 2}, {2, 6, 3}, {3, 7, 0}};
    TestObject object;
    MeshShapes::addShape(object, shape);
    connectEdges(object);
    std::vector<StlEdge *> outline;
    for (int i = 0; i < 4; ++i)
        outline.push_back(object.vertexAt(std::uint32_t(i))->edgeTo(object.vertexAt(std::uint32_t((i + 1) % 4))));

    const auto gridFromEdges = [&] {
        RasterGrid2D grid;
        grid.setBounds({0.002, 0.002}, {3.998, 3.998});
        grid.setCellSize(1);
        EXPECT_TRUE(grid.allocate());
        grid.addEdgeCrossings(outline);
        grid.pairCrossings();
        return grid;
    };
    RasterGrid2D walls = gridFromEdges();
    EXPECT_EQ(intervalsOf(walls.column(2)), (Intervals{{0.5, 3.5}}));
    walls.subtractWallCapsules(1.0, outline);
    EXPECT_EQ(walls.column(1).intervalCount(), 0u);
    EXPECT_EQ(intervalsOf(walls.column(3)), (Intervals{{0.5, 3.5}}));
    for (std::size_t j = 1; j <= 3; ++j)
        EXPECT_EQ(intervalsOf(walls.row(j)), (Intervals{{1.5, 3.5}})) << "row " << j;

    RasterGrid2D all = gridFromEdges();
    all.subtractEdgeCapsules(1.0, outline);
    EXPECT_EQ(all.column(3).intervalCount(), 0u);
    EXPECT_EQ(intervalsOf(all.column(2)), (Intervals{{1.5, 2.5}}));
    EXPECT_EQ(checkMeshConsistency(object), "");
}

// A cell or bounds that are not positive and finite, or a grid of more than 2^24 lines,
// allocate nothing, and every later step on the grid does nothing.
TEST(RasterGrid2DTest, RefusesGridsThatCannotBeBuilt)
{
    struct Case
    {
        std::string name;
        double cell;
        Point2D min, extent;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"cell 0", 0, {0, 0}, {4, 4}},
        {"negative cell", -1, {0, 0}, {4, 4}},
        {"NaN cell", nan, {0, 0}, {4, 4}},
        {"infinite cell", inf, {0, 0}, {4, 4}},
        {"tiny cell: billions of lines", 1e-6, {0, 0}, {150, 150}},
        {"negative extent", 1, {0, 0}, {-1, 4}},
        {"NaN extent", 1, {0, 0}, {4, nan}},
        {"infinite extent", 1, {0, 0}, {inf, 4}},
        {"NaN corner", 1, {nan, 0}, {4, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RasterGrid2D grid;
        grid.setBounds(c.min, c.extent);
        grid.setCellSize(c.cell);
        EXPECT_FALSE(grid.allocate());
        EXPECT_FALSE(grid.isAllocated());
        EXPECT_EQ(grid.columnCount() + grid.rowCount(), 0u);
        auto contour = square(0.5, 3.5);
        grid.addContourCrossings(*contour);
        grid.pairCrossings();
        grid.subtractContourCapsules(1, *contour);
        grid.invert();
        grid.restore();
        std::vector<std::vector<Point2D>> polylines;
        grid.tracePolylines(polylines);
        EXPECT_TRUE(polylines.empty());
    }
    // A grid that was allocated loses its lines when a later allocation is refused.
    SquareGrid square;
    square.grid.setCellSize(0);
    EXPECT_FALSE(square.grid.allocate());
    EXPECT_EQ(square.grid.columnCount(), 0u);
}

// A segment with an end that is not finite adds no crossing and cuts nothing; one with
// huge ends is clamped to the grid (its far ends reach no interval's middle).
TEST(RasterGrid2DTest, SegmentsWithoutFiniteEndsAddNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Point2D &bad : {Point2D(nan, 2), Point2D(2, nan), Point2D(inf, 2), Point2D(2, -inf)}) {
        SCOPED_TRACE(std::to_string(bad.x) + ", " + std::to_string(bad.y));
        SquareGrid square;
        const std::size_t before = square.grid.intervalCount();
        auto segment = std::make_unique<Contour3D>();
        segment->appendPoint({1.5, 1.5, 0});
        segment->appendPoint({bad.x, bad.y, 0});
        square.grid.addContourCrossings(*segment);
        EXPECT_EQ(square.grid.crossingCount(), 0u);
        square.grid.subtractContourCapsules(1, *segment);
        EXPECT_EQ(square.grid.intervalCount(), before);
    }
    SquareGrid square;
    auto huge = std::make_unique<Contour3D>();
    huge->appendPoint({-1e300, 2.5, 0});
    huge->appendPoint({1e300, 2.5, 0});
    square.grid.addContourCrossings(*huge);
    EXPECT_EQ(square.grid.crossingCount(), square.grid.columnCount());
    const std::size_t before = square.grid.intervalCount();
    square.grid.subtractContourCapsules(0.25, *huge);
    EXPECT_EQ(square.grid.intervalCount(), before);
    EXPECT_EQ(intervalsOf(square.grid.column(2)), (Intervals{{0.5, 3.5}}));
}

// Open and tangled boundaries leave odd crossing counts and lines that disagree with each
// other; every trace still ends, with finite points only.
TEST(RasterGrid2DTest, TracesOfInconsistentLinesEnd)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(0, 6), radius(0, 1.5);
    for (int round = 0; round < 300; ++round) {
        RasterGrid2D grid;
        grid.setBounds({0, 0}, {6, 6});
        grid.setCellSize(0.5);
        ASSERT_TRUE(grid.allocate());
        Contour3D open;
        for (int k = 0; k < 7; ++k)
            open.appendPoint({coordinate(random), coordinate(random), 0});
        grid.addContourCrossings(open);
        grid.pairCrossings();
        if (round % 3 == 1)
            grid.subtractContourCapsules(radius(random), open);
        if (round % 3 == 2) {
            grid.invert();
            grid.subtractContourCapsules(radius(random), open);
            grid.restore();
        }
        std::vector<SupportGen::SkePointLink *> loops;
        SupportGen::SkePointStore points;
        grid.traceLoops(loops, points);
        for (const auto &p : points)
            ASSERT_TRUE(std::isfinite(p->position().x) && std::isfinite(p->position().y));
        for (SupportGen::SkePointLink *loop : loops)
            BaseType::deleteRing<SupportGen::SkePoint>(loop);
    }
}

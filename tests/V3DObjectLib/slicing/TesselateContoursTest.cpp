/*
 * Checks that closed outlines are filled with triangles, given either as segment chains or as a
 * slice layer, and tests the GLU wrapper directly. The contour tests collect vertices, indices and
 * rings in a Tessellation and judge the result mainly by triangle count and covered area, which do
 * not depend on how the area is split up. The wrapper tests look at vertex numbering instead, for
 * crossing edges and for points that are not finite.
 */
#include "SliceFixtures.h"

#include "GluTesselator.h"
#include "SegmentChain.h"
#include "SegmentContourList.h"
#include "SliceSegment.h"
#include "TesselateContours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

struct Tessellation
{
    std::vector<Point3d> vertices;
    std::vector<std::int32_t> indices;
    std::vector<std::vector<Point3d>> rings;
    int triangles = 0;

    // The area the triangles cover, each counted with its sign (counter-clockwise
    // positive), and their total unsigned area.
    double signedArea() const { return sumArea(false); }
    // Overlapping triangles are counted twice here, so an overlap shows up as too large an area.
    double coveredArea() const { return sumArea(true); }

private:
    double sumArea(bool unsigned_) const
    {
        double sum = 0;
        // Writing the bound as i + 2 keeps an empty index list from wrapping around, as size() - 2
        // would.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            // at() throws on a bad index. A negative one becomes a huge unsigned value in the cast
            // and is caught as well.
            const Point3d &a = vertices.at(std::size_t(indices[i]));
            const Point3d &b = vertices.at(std::size_t(indices[i + 1]));
            const Point3d &c = vertices.at(std::size_t(indices[i + 2]));
            const double area = ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
            sum += unsigned_ ? std::fabs(area) : area;
        }
        return sum;
    }
};

// A chain of segments through the points, closed when the last point repeats the first
// and there are more than two segments.
SegmentChain *chainThrough(std::initializer_list<Point2D> points)
{
    std::vector<Point2D> list(points);
    // Held by a unique_ptr while it is filled; the caller receives the raw pointer and passes it
    // to a list that takes it over.
    auto chain = std::make_unique<SegmentChain>(1.0);
    for (std::size_t i = 1; i < list.size(); ++i)
        chain->append(new SliceSegment(list[i - 1], list[i]));
    // The size test comes first, so a path there and back with two segments stays open even though
    // its ends meet.
    const bool closed = chain->size() > 2 && chain->tryClose();
    chain->setOpen(!closed);
    return chain.release();
}

SegmentChain *squareChain(double x0, double y0, double x1, double y1, bool counterClockwise)
{
    // Both directions start at the same corner, so they differ only in the order of the points.
    if (counterClockwise)
        return chainThrough({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
    return chainThrough({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}});
}

} // namespace

TEST(TesselateContours, OnlyClosedChainsAreFilled)
{
    struct Case
    {
        const char *name;
        std::vector<SegmentChain *> chains;
        int triangles;
    };
    // The second open chain has three segments, enough to close, but it ends at (5, 6) instead of
    // returning to (5, 5).
    Case cases[] = {
        {"no chains", {}, 0},
        {"one segment", {chainThrough({{0, 0}, {1, 0}})}, 0},
        {"open chains", {chainThrough({{0, 0}, {1, 0}, {1, 1}}), chainThrough({{5, 5}, {6, 5}, {6, 6}, {5, 6}})}, 0},
        {"one square", {squareChain(0, 0, 1, 1, true)}, 2},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        SegmentContourList chains(true);
        for (SegmentChain *chain : c.chains)
            chains.append(chain);
        Tessellation t;
        t.triangles = TesselateContours(chains, 1.0, t.vertices, t.indices, t.rings);
        EXPECT_EQ(t.triangles, c.triangles);
        EXPECT_EQ(t.indices.size(), std::size_t(3 * c.triangles));
        if (c.triangles > 0) {
            EXPECT_EQ(t.rings.size(), 1u);
            // A ring holds one point more than its chain has segments: four sides, five points.
            EXPECT_EQ(t.rings[0].size(), 5u);
            EXPECT_EQ(t.vertices[0].z, 1.0);
        }
    }
}

TEST(TesselateContours, HolesAreCutOutWhenTheyRunOpposite)
{
    struct Case
    {
        const char *name;
        bool holeCounterClockwise;
        double covered;
    };
    // What counts is how often the outlines wind around a spot. The outer square gives 1; a
    // clockwise inner square brings that to 0 inside it and cuts out 2 × 2 = 4, while a
    // counter-clockwise one makes it 2, which is still filled.
    const Case cases[] = {
        {"clockwise hole", false, 16 - 4},
        {"counter-clockwise hole is filled", true, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SegmentContourList chains(true);
        chains.append(squareChain(0, 0, 4, 4, true));
        chains.append(squareChain(1, 1, 3, 3, c.holeCounterClockwise));
        Tessellation t;
        t.triangles = TesselateContours(chains, 2.5, t.vertices, t.indices, t.rings);
        EXPECT_GT(t.triangles, 0);
        EXPECT_NEAR(t.coveredArea(), c.covered, 1e-9);
        // Agreement with the unsigned area shows that all triangles are wound the same way, since
        // one turned over would lower this sum. The absolute value leaves open which way that is.
        EXPECT_NEAR(std::fabs(t.signedArea()), c.covered, 1e-9);

        // The same rings as a slice layer.
        auto layer = std::make_unique<SliceLayer>();
        layer->contours.push_back(squareRing(0, 0, 4, 4, true));
        layer->contours.push_back(squareRing(1, 1, 3, 3, c.holeCounterClockwise));
        // A null contour must be passed over without changing the result.
        layer->contours.push_back(nullptr);
        Tessellation fromLayer;
        fromLayer.triangles = TesselateContours2(layer.get(), 2.5, fromLayer.vertices, fromLayer.indices, fromLayer.rings);
        EXPECT_EQ(fromLayer.triangles, t.triangles);
        EXPECT_NEAR(fromLayer.coveredArea(), c.covered, 1e-9);
    }
}

TEST(TesselateContours, LayersWithoutContoursGiveNothing)
{
    Tessellation t;
    EXPECT_EQ(TesselateContours2(nullptr, 0, t.vertices, t.indices, t.rings), 0);
    const SliceLayer empty;
    EXPECT_EQ(TesselateContours2(&empty, 0, t.vertices, t.indices, t.rings), 0);
}

TEST(GluTesselator, CrossingRingsGetCombinedVertices)
{
    // A bow tie of one self-crossing ring: GLU adds the crossing point.
    const std::vector<std::vector<Point3d>> rings{{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}};
    // The two halves of the bow tie wind in opposite directions, +1 and -1. Both are non-zero, so
    // both are filled, one triangle each.
    GluTesselator tesselator(rings, GluTesselator::NonzeroWinding);
    tesselator.run();
    EXPECT_EQ(tesselator.indices.size(), 6u);
    ASSERT_EQ(tesselator.vertices.size(), 5u);
    // The four given points keep indices 0 to 3, and the crossing of the two diagonals at (1, 1)
    // is appended as index 4.
    EXPECT_NEAR(tesselator.vertices[4].x, 1, 1e-12);
    EXPECT_NEAR(tesselator.vertices[4].y, 1, 1e-12);
    for (std::int32_t index : tesselator.indices) {
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 5);
    }
}

TEST(GluTesselator, PointsThatAreNotFiniteStayOutOfThePolygon)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<Point3d>> rings{
        {{0, 0, 0}, {1, 0, 0}, {nan, 0.5, 0}, {1, 1, 0}, {0, 1, 0}},
        {{std::numeric_limits<double>::infinity(), 0, 0}}};
    GluTesselator tesselator(rings, GluTesselator::NonzeroWinding);
    tesselator.run();
    // All six points stay in the vertex list, so indices still match the input order. The NaN
    // point is number 2 and the infinite one number 5; without them the first ring is a unit
    // square of two triangles, and the second has nothing left to fill.
    EXPECT_EQ(tesselator.vertices.size(), 6u);
    EXPECT_EQ(tesselator.indices.size(), 6u);
    for (std::int32_t index : tesselator.indices)
        EXPECT_TRUE(index != 2 && index != 5);
}

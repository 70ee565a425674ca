#include "FillFixtures.h"
#include "HoleLoopFixtures.h"
#include "MeshConsistency.h"
#include "MeshOctree.h"
#include "StlTriangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double Pi = 3.141592653589793;

double degreesBetween(const Point3d &a, const Point3d &b)
{
    return std::acos(a.dot(b) / (a.length() * b.length())) * 180 / Pi;
}

// A flat guide: two loose triangles covering [-10, 10]^2 at height z, in an octree whose
// root cube is the loop's box.
struct FlatGuide
{
    FreeVertices corners;
    std::vector<StlTriangle *> triangles;
    MeshOctree octree;

    FlatGuide(HoleLoop &loop, double z)
    {
        const Point3d min{-10, -10, -10};
        loop.setBox(min, {10, 10, 10}, 20);
        StlVertex *a = corners.add(-10, -10, z), *b = corners.add(10, -10, z), *c = corners.add(10, 10, z),
                  *d = corners.add(-10, 10, z);
        makeLooseTriangle(a, b, c, triangles);
        makeLooseTriangle(a, c, d, triangles);
        for (StlTriangle *t : triangles)
            octree.insertTriangle(1, min, 20, t);
    }
    ~FlatGuide()
    {
        for (StlTriangle *t : triangles)
            delete t;
    }
};

Point3d polar(double radius, double degrees)
{
    return {radius * std::cos(degrees * Pi / 180), radius * std::sin(degrees * Pi / 180), 0};
}

} // namespace

TEST(AdvancingFrontTest, NextFrontNodeStartsAfterTheCursorAndStopsUnder135Degrees)
{
    FreeVertices vertices;
    HoleLoop loop(nullptr);
    loop.buildFromPoints(vertices.add({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
    const std::vector<double> cosines = {0.1, -0.9, 0.2, 0.3, -0.8};
    for (std::size_t i = 0; i < cosines.size(); ++i) {
        loop.nodes()[i]->setCosine(cosines[i]);
        loop.nodes()[i]->setReflex(false);
    }
    // From node 0: node 2 is the first sharper one under 135 degrees.
    EXPECT_EQ(loop.nextFrontNode(), loop.nodes()[2]);
    loop.setCursor(loop.nodes()[2]);
    EXPECT_EQ(loop.nextFrontNode(), loop.nodes()[3]);
    // Only corners past 135 degrees: the round ends with the sharpest of them.
    for (std::size_t i = 0; i < cosines.size(); ++i)
        loop.nodes()[i]->setCosine(-0.75 - 0.01 * double(i));
    loop.nodes()[3]->setCosine(-0.72);
    loop.setCursor(loop.nodes()[4]);
    EXPECT_EQ(loop.nextFrontNode(), loop.nodes()[3]);
    // All reflex: the cursor's node.
    for (HoleNode *n : loop.nodes())
        n->setReflex(true);
    EXPECT_EQ(loop.nextFrontNode(), loop.nodes()[4]);
    HoleLoop empty(nullptr);
    EXPECT_EQ(empty.nextFrontNode(), nullptr);
}

TEST(AdvancingFrontTest, TheFrontCornerIsClosedOrGrownByItsAngle)
{
    struct Case
    {
        const char *name;
        std::vector<Point3d> ring; // node 0 is the corner under test, the sharpest one
        std::size_t triangles;
        std::size_t newPoints; // at 1/2, or 1/3 and 2/3, of the corner from the next edge
    };
    // A twelve-gon with node 0 pushed out a little, so that it is the sharpest corner,
    // just under 150 degrees.
    std::vector<Point3d> twelveGon;
    for (int k = 0; k < 12; ++k)
        twelveGon.push_back(polar(k == 0 ? 4.02 : 4, 255 + 30.0 * k));
    const std::vector<Case> cases = {
        {"60 degrees: an ear", {{0, 0, 0}, {4, 0, 0}, {4.5, 4, 0}, {2, 3.4641016, 0}}, 2, 0},
        {"90 degrees: one point on the bisector", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, 2, 1},
        {"150 degrees: two points at 50 and 100", twelveGon, 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FillObject object;
        const std::vector<StlVertex *> v = object.verticesAt(c.ring);
        auto loop = std::unique_ptr<HoleLoop>(planarLoop(&object, v));
        const FlatGuide guide(*loop, 0.3);
        const Point3d m = c.ring[0], toNext = c.ring[1] - c.ring[0];
        const double corner = degreesBetween(toNext, c.ring.back() - c.ring[0]);
        const std::uint32_t vertexCount = object.vertexCount();
        std::vector<StlTriangle *> made;
        std::vector<StlShell *> newShells, removedShells;
        EXPECT_EQ(loop->advanceFront(guide.octree, 1, &made, &newShells, &removedShells), nullptr);
        EXPECT_EQ(made.size(), c.triangles);
        ASSERT_EQ(object.vertexCount(), vertexCount + c.newPoints);
        for (std::size_t k = 0; k < c.newPoints; ++k) {
            const Point3d p = object.vertexAt(vertexCount + std::uint32_t(k))->position();
            // Snapped onto the guide 0.3 above the plane of the loop.
            EXPECT_NEAR(p.z, 0.3, 1e-9);
            const Point3d flat{p.x - m.x, p.y - m.y, 0};
            EXPECT_NEAR(flat.length(), 1.0, 1e-9);
            EXPECT_NEAR(degreesBetween(flat, toNext), corner * double(k + 1) / double(c.newPoints + 1), 1e-6);
        }
        if (c.newPoints) {
            EXPECT_EQ(loop->nodeCount(), c.ring.size() + c.newPoints - 1);
            EXPECT_EQ(loop->cursor(), loop->nodes()[0]->next()->next());
        }
        EXPECT_EQ(checkLoopConsistency(*loop), "");
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
}

TEST(AdvancingFrontTest, AFrontInTheWayOfTheNewPointSplitsTheLoopInstead)
{
    struct Case
    {
        const char *name;
        std::vector<Point3d> ring; // node 0 at the origin, 90 degrees, the sharpest
        std::size_t reflex;
        std::vector<int> kept, split; // rings as built, by ring index
    };
    const std::vector<Case> cases = {
        // The notch's edges cross the segment to the new point: the node after the
        // nearer crossing is the obstacle.
        {"crossing front", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {1.6, 4, 0}, {1.2, 0.9, 0}, {0.6, 4, 0}, {0, 4, 0}}, 4,
         {5, 6, 0}, {5, 0, 1, 2, 3, 4}},
        // The notch's tip lies inside the planned triangles, its edges below the segment.
        {"node inside the plan", {{0, 0, 0}, {4, 0, 0}, {4, 0.2, 0}, {1.5, 0.6, 0}, {4, 1.6, 0}, {4, 4, 0}, {0, 4, 0}},
         3, {3, 4, 5, 6, 0}, {3, 0, 1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FillObject object;
        const std::vector<StlVertex *> v = object.verticesAt(c.ring);
        std::unique_ptr<HoleLoop> loop(planarLoop(&object, v));
        ASSERT_TRUE(loop->nodes()[c.reflex]->isReflex());
        ASSERT_EQ(loop->nextFrontNode(), loop->firstNode());
        const FlatGuide guide(*loop, 0);
        std::vector<StlTriangle *> made;
        std::unique_ptr<HoleLoop> piece(loop->advanceFront(guide.octree, 3, &made, nullptr, nullptr));
        EXPECT_TRUE(made.empty());
        ASSERT_NE(piece, nullptr);
        auto ringAt = [&v](const std::vector<int> &indices) {
            std::vector<StlVertex *> out;
            for (int i : indices)
                out.push_back(v[std::size_t(i)]);
            return out;
        };
        EXPECT_EQ(ringOf(*loop), ringAt(c.kept));
        EXPECT_EQ(ringOf(*piece), ringAt(c.split));
        EXPECT_EQ(loop->cursor(), loop->firstNode());
        EXPECT_EQ(piece->cursor(), piece->firstNode());
        EXPECT_TRUE(piece->isPlanar());
        EXPECT_EQ(checkLoopConsistency(*loop), "");
        EXPECT_EQ(checkLoopConsistency(*piece), "");
    }
}

TEST(AdvancingFrontTest, CollinearFrontIsGivenUp)
{
    const std::size_t before = liveNodes();
    FillObject object;
    auto *loop = new HoleLoop(&object);
    loop->buildFromPoints(object.verticesAt({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    loop->updateNodes();
    const FlatGuide guide(*loop, 0);
    std::vector<StlTriangle *> made;
    EXPECT_EQ(loop->advanceFront(guide.octree, 1, &made, nullptr, nullptr), nullptr);
    EXPECT_TRUE(loop->isEmpty());
    EXPECT_TRUE(made.empty());
    delete loop;
    EXPECT_EQ(liveNodes(), before);
}

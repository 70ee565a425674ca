/*
 * Checks hole filling on a mesh object, from closing the valid holes of a traced mesh down to
 * adding a single triangle. Input comes either from holes traced in generated meshes or from free
 * loops built over fresh vertices and measured by hand. A fill call takes over the loop it is
 * given, so a test reads what it needs from the loop first and does not delete it afterwards.
 * Several tests compare the live node count around an inner block, whose end destroys the object,
 * to show that the nodes of filled, joined and leftover loops are released.
 */
#include "FillFixtures.h"
#include "HoleLoopFixtures.h"
#include "MeshConsistency.h"
#include "MeshTestSupport.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A loop over fresh vertices of the object, measured; with a bordering shell of the
// given area so that it can be valid.
HoleLoop *measuredLoop(FillObject &object, const std::vector<Point3d> &ring, double shellArea)
{
    // The loop is returned as a raw pointer: it goes into the object's hole list, is handed to a
    // fill call, or is deleted by the test. With an area of 0 no shell is attached.
    auto *loop = new HoleLoop(&object);
    loop->buildFromPoints(object.verticesAt(ring));
    if (shellArea > 0) {
        auto *shell = new StlShell(&object);
        shell->setArea(shellArea);
        object.m_shells.push_back(shell);
        loop->addShell(shell);
    }
    loop->computeCenterAndNormal();
    loop->updateNodes();
    return loop;
}

std::vector<Point3d> square(double half, double z, bool clockwise, double cx = 0, double cy = 0)
{
    // Counter-clockwise seen from +z, so the loop's normal is +z; reversing the order turns it to
    // -z. For half = 1 around the origin the ring is (-1,-1), (1,-1), (1,1), (-1,1).
    std::vector<Point3d> ring = {{cx - half, cy - half, z}, {cx + half, cy - half, z}, {cx + half, cy + half, z},
                                 {cx - half, cy + half, z}};
    if (clockwise)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

} // namespace

TEST(FillFlaggedHolesTest, ValidHolesOfAMeshAreClosedAndReported)
{
    struct Case
    {
        const char *name;
        int missing;
        std::size_t points; // boundary vertices plus the null entry
    };
    // One missing triangle leaves three boundary vertices and two leave four, so with the leading
    // null the list holds 4 or 5 entries.
    const std::vector<Case> cases = {{"triangular hole", 1, 4}, {"square hole", 2, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FillObject object;
        buildMesh(object, MeshShapes::cubeWithHole(c.missing));
        listTracedHoles(object);
        ASSERT_EQ(object.holeCount(), 1);
        ASSERT_TRUE(object.m_holes[0]->isValid());
        std::vector<StlVertex *> points;
        std::vector<StlTriangle *> made;
        std::vector<StlShell *> newShells, removedShells;
        EXPECT_EQ(object.fillFlaggedHoles(&points, &made, &newShells, &removedShells), 0);
        EXPECT_EQ(object.holeCount(), 0);
        ASSERT_EQ(points.size(), c.points);
        EXPECT_EQ(points[0], nullptr);
        EXPECT_EQ(made.size(), std::size_t(c.missing));
        EXPECT_TRUE(newShells.empty());
        EXPECT_TRUE(removedShells.empty());
        EXPECT_EQ(borderEdgeCount(object), 0);
        EXPECT_TRUE(object.borderEdges().empty());
        EXPECT_EQ(object.shells().size(), 1u);
        EXPECT_FALSE(object.shells().front()->isOpen());
        for (StlTriangle *t : made) {
            Point3d n;
            t->getNormal(n);
            // The hole lies in the face looking along -z, so the filling must face that way too; a
            // flipped triangle would give +1 here.
            EXPECT_NEAR(n.z, -1.0, 1e-12);
            EXPECT_EQ(t->shell(), object.shells().front());
        }
        // Measured again after the fill: with all 12 triangles in place and facing outwards the
        // cube has volume 1.
        object.computeAreaAndVolume();
        EXPECT_NEAR(object.volume(), 1.0, 1e-12);
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
}

TEST(FillFlaggedHolesTest, OnlyInvalidLoopsFillNothingAndStillRefreshTheBorderList)
{
    const std::size_t before = liveNodes();
    {
        FillObject object;
        buildMesh(object, MeshShapes::cubeWithHole(2));
        listTracedHoles(object);
        HoleLoop *loop = object.m_holes[0];
        loop->setShells({});
        loop->computeCenterAndNormal();
        ASSERT_FALSE(loop->isValid());
        object.collectBorderEdges();
        // A stale entry that is no border edge any more.
        StlEdge *regular = nullptr;
        // The search stops at the first regular edge. Pushing it gives the list five entries, of
        // which only the four around the square hole may remain after the call.
        for (std::uint32_t i = 0; i < object.edgeCount() && !regular; ++i)
            if (object.edgeArray()[i]->kind() == EdgeKind::Regular)
                regular = object.edgeArray()[i];
        object.m_borderEdges.push_back(regular);
        std::vector<StlTriangle *> made;
        object.fillFlaggedHoles(nullptr, &made, nullptr, nullptr);
        EXPECT_TRUE(made.empty());
        EXPECT_EQ(object.holeCount(), 1);
        EXPECT_EQ(object.borderEdges().size(), 4u);
        EXPECT_TRUE(object.shells().front()->isOpen());
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
    EXPECT_EQ(liveNodes(), before);
}

TEST(FillHoleLoopTest, SmallAndPickedLoopsAreConsumed)
{
    const std::size_t before = liveNodes();
    {
        FillObject object;
        // A picked loop that is not in the hole list, of three nodes: one triangle in
        // node order.
        HoleLoop *three = measuredLoop(object, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0);
        const std::vector<StlVertex *> ring = ringOf(*three);
        std::vector<StlTriangle *> made;
        std::vector<StlShell *> newShells;
        object.fillHoleLoop(three, nullptr, &made, &newShells, nullptr);
        ASSERT_EQ(made.size(), 1u);
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(made[0]->vertex(slot), ring[std::size_t(slot)]);
        EXPECT_EQ(newShells.size(), 1u);
        EXPECT_EQ(made[0]->shell(), newShells[0]);
        // A loop of the hole list leaves it when filled.
        HoleLoop *listed = measuredLoop(object, square(1, 2, false), 0);
        object.m_holes.push_back(listed);
        // The triangle list is appended to: one from the first fill, two from the square and none
        // from the empty loop below, which leaves 3.
        object.fillHoleLoop(listed, nullptr, &made, nullptr, nullptr);
        EXPECT_EQ(object.holeCount(), 0);
        EXPECT_EQ(made.size(), 3u);
        // Nothing to fill: an empty loop.
        object.fillHoleLoop(new HoleLoop(&object), nullptr, &made, nullptr, nullptr);
        EXPECT_EQ(made.size(), 3u);
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
    EXPECT_EQ(liveNodes(), before);
}

TEST(JoinOppositeHolesTest, HolesFacingAcrossAThinWallAreBridged)
{
    struct Case
    {
        const char *name;
        std::vector<Point3d> other;
        bool joined;
    };
    // The larger hole faces +z at z = 0 with radius 1; the smaller one faces -z 0.15
    // above it with radius 0.8.
    const double r = 1 / std::sqrt(2.0), s = 0.8 / std::sqrt(2.0);
    // The rejected cases before the last differ from the joined one in one thing each: the normal
    // is along +x, the normal is +z like the larger hole's, the gap is 2.5, or the centre sits at
    // x = 3, where the smaller square starts at about 2.43 while the larger one ends at about
    // 0.71.
    const std::vector<Case> cases = {
        {"opposite across 0.15", square(s, 0.15, true), true},
        {"90 degrees apart", {{0, -s, 0.15}, {0, s, 0.15}, {0, s, 0.15 + 2 * s}, {0, -s, 0.15 + 2 * s}}, false},
        {"same side", square(s, 0.15, false), false},
        {"too far across", square(s, 2.5, true), false},
        {"beside the outline", square(s, 0.15, true, 3, 0), false},
        // Faces it, but reaches past the larger one on the bridge axis: no bridge.
        {"no bridge", {{-s, -s, 0.15}, {-s, s, 0.15}, {s, s, 0.15}, {1.5, -s, 0.15}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = liveNodes();
        {
            FillObject object;
            HoleLoop *larger = measuredLoop(object, square(r, 0, false), 100);
            HoleLoop *smaller = measuredLoop(object, c.other, 100);
            // Only the smaller hole is in the list; the larger one is passed in by hand and stays
            // with the test, which deletes it below.
            object.m_holes = {smaller};
            ASSERT_TRUE(larger->isValid());
            object.joinOppositeHoles(larger);
            // Joined, the loop holds 4 + 4 nodes plus a second copy of each bridge end, 10 in all.
            EXPECT_EQ(larger->nodeCount(), c.joined ? 10u : 4u);
            EXPECT_EQ(object.holeCount(), c.joined ? 0 : 1);
            // The smaller loop may be read only while it is still in the list, since joining
            // consumes it.
            if (!c.joined && object.holeCount() == 1) {
                EXPECT_EQ(smaller->nodeCount(), 4u);
            }
            EXPECT_EQ(checkLoopConsistency(*larger), "");
            delete larger;
        }
        EXPECT_EQ(liveNodes(), before);
    }
}

TEST(JoinOppositeHolesTest, FillingTheLargerHoleClosesTheWallBetweenThem)
{
    FillObject object;
    const double r = 1 / std::sqrt(2.0), s = 0.8 / std::sqrt(2.0);
    HoleLoop *larger = measuredLoop(object, square(r, 0, false), 100);
    object.m_holes = {larger, measuredLoop(object, square(s, 0.15, true), 100)};
    std::vector<StlTriangle *> made;
    std::vector<StlShell *> newShells, removedShells;
    object.fillFlaggedHoles(nullptr, &made, &newShells, &removedShells);
    EXPECT_EQ(object.holeCount(), 0);
    // Ten nodes, one bridge: eight triangles.
    EXPECT_EQ(made.size(), 8u);
    // Of the ten loop edges two are the bridge walked in both directions, which ends up between
    // two triangles. The other eight belong to the two outlines and have filling on one side only.
    EXPECT_EQ(borderEdgeCount(object), 8);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

TEST(FillHoleLoopsTest, ACoplanarInnerLoopIsAnIslandOnlyCloseToThePlane)
{
    struct Case
    {
        const char *name;
        double offset;
        bool innerClockwise;
        std::uint32_t triangles;
        double area;
    };
    // The outer square covers 4 x 4 = 16 and the inner one 2 x 2 = 4. As an island the inner one
    // is cut out: 16 - 4 = 12, and 4 + 4 + 2 nodes give 8 triangles. Filled on its own it adds to
    // the area: 16 + 4 = 20, with two triangles for each square.
    const std::vector<Case> cases = {
        {"0.05 off the plane: an island", 0.05, false, 8, 12},
        {"0.05 off, already opposite", 0.05, true, 8, 12},
        {"0.2 off the plane: filled on its own", 0.2, false, 4, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = liveNodes();
        {
            FillObject object;
            std::vector<HoleLoop *> loops = {measuredLoop(object, square(2, 0, false), 0),
                                             measuredLoop(object, square(1, c.offset, c.innerClockwise), 0)};
            object.fillHoleLoops(loops);
            EXPECT_TRUE(loops.empty());
            EXPECT_EQ(object.liveTriangleCount(), c.triangles);
            // The island's bridge rises 0.05 at most: a little more than the flat area.
            EXPECT_NEAR(liveTriangleArea(object), c.area, 0.05);
            EXPECT_EQ(checkMeshConsistency(object), "");
        }
        EXPECT_EQ(liveNodes(), before);
    }
}

TEST(AddRecycledTriangleTest, RetiredRecordsAreReusedAndAClosedCornerIsRetired)
{
    FillObject object;
    buildCube(object);
    object.buildShells(false);
    StlTriangle *t = object.triangleAt(0);
    StlVertex *a = t->vertex(0), *b = t->vertex(1), *c = t->vertex(2);

    // The corner a-b-c is closed by t: t is retired and nothing is made.
    EXPECT_EQ(object.addRecycledTriangle(a, b, c), nullptr);
    EXPECT_TRUE(t->isDeleted());
    ASSERT_EQ(object.retiredTriangles().size(), 1u);
    // One of the cube's 12 triangles has left the live count, but its record is kept for reuse.
    EXPECT_EQ(object.liveTriangleCount(), 11u);

    // Refilled from the stack: the same record, marked for the reduction.
    object.setMarkReducedTriangles(true);
    EXPECT_EQ(object.addRecycledTriangle(a, b, c), t);
    EXPECT_FALSE(t->isDeleted());
    EXPECT_TRUE(t->isMarked());
    EXPECT_TRUE(object.retiredTriangles().empty());
    EXPECT_EQ(object.liveTriangleCount(), 12u);
    EXPECT_EQ(borderEdgeCount(object), 0);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(t->edge(slot)->holdsTriangle(t));
    EXPECT_EQ(checkMeshConsistency(object), "");

    struct Case
    {
        const char *name;
        int first, second, third; // vertex numbers, -1 for null
    };
    const std::vector<Case> degenerate = {{"repeated vertex", 0, 0, 1}, {"null vertex", 0, 1, -1}};
    for (const Case &d : degenerate) {
        SCOPED_TRACE(d.name);
        auto at = [&object](int i) { return i < 0 ? nullptr : object.vertexAt(std::uint32_t(i)); };
        EXPECT_EQ(object.addRecycledTriangle(at(d.first), at(d.second), at(d.third)), nullptr);
    }
    EXPECT_EQ(object.liveTriangleCount(), 12u);
}

TEST(AddRecycledTriangleTest, AnEmptyStackMakesANewRecordInTheShellBeside)
{
    FillObject object;
    buildMesh(object, MeshShapes::cubeWithHole(1));
    std::vector<HoleLoop *> none;
    listTracedHoles(object);
    ASSERT_EQ(object.holeCount(), 1);
    std::vector<StlVertex *> ring = ringOf(*object.m_holes[0]);
    // Counts records; with no retired one to reuse, the number has to grow by one.
    const std::uint32_t triangles = object.triangleCount();
    StlTriangle *t = object.addRecycledTriangle(ring[0], ring[2], ring[1]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(object.triangleCount(), triangles + 1);
    EXPECT_EQ(t->shell(), object.shells().front());
    EXPECT_EQ(borderEdgeCount(object), 0);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

TEST(FillHoleTest, SmoothFillOfA30PointHoleStaysOnItsPlaneAndStopsAfter100Rounds)
{
    const std::size_t before = liveNodes();
    {
        FillObject object;
        buildMesh(object, MeshShapes::annulus(5, 10, 30));
        listTracedHoles(object);
        ASSERT_EQ(object.holeCount(), 2);
        // The inner rim is the smaller loop.
        HoleLoop *inner = object.m_holes[0]->nodeCount() == 30 && object.m_holes[0]->area() < object.m_holes[1]->area()
                              ? object.m_holes[0]
                              : object.m_holes[1];
        ASSERT_EQ(inner->nodeCount(), 30u);
        const double innerArea = std::fabs(inner->area());
        std::vector<StlVertex *> points;
        std::vector<StlTriangle *> made, removed;
        std::vector<StlShell *> newShells, removedShells;
        object.fillHole(inner, &points, &made, &removed, &newShells, &removedShells);
        EXPECT_EQ(object.holeCount(), 1);
        // One point for each rim node, here without the leading null entry that fillFlaggedHoles
        // puts in.
        EXPECT_EQ(points.size(), 30u);
        ASSERT_FALSE(made.empty());
        // At most 100 rounds of at most three triangles each.
        EXPECT_LE(made.size(), 300u);
        // Becomes the net area covered: the new triangles less the replaced ones. A border
        // triangle that was split has its parts in one list and itself in the other, and so
        // cancels out.
        double area = 0;
        for (StlTriangle *t : made) {
            area += t->area();
            for (int slot = 0; slot < 3; ++slot)
                EXPECT_NEAR(t->vertex(slot)->z, 0.0, 1e-9);
            Point3d n;
            t->getNormal(n);
            EXPECT_GT(n.z, 0.99);
        }
        // Border triangles split with their long edges are replaced, not added.
        for (StlTriangle *t : removed)
            area -= t->area();
        // A round hole of 30 points needs some 130 steps: the limit of 100 leaves a rest
        // open.
        EXPECT_LT(area, innerArea);
        EXPECT_GT(area, innerArea / 2);
        object.traceShellHoles();
        int open = 0;
        // The traced loops are deleted here before the shells' lists are cleared; otherwise their
        // nodes would show up in the live count at the end.
        for (StlShell *shell : object.shells()) {
            open += int(shell->holeLoops().size());
            for (HoleLoop *loop : shell->holeLoops())
                delete loop;
            shell->clearHoleWork();
        }
        // The outer rim and what is left of the inner hole.
        EXPECT_EQ(open, 2);
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
    EXPECT_EQ(liveNodes(), before);
}

TEST(FillHoleTest, ZeroLengthEdgesFillFlatWithoutATemporaryOctree)
{
    FillObject object;
    // Four nodes on one vertex: each edge has length zero, and a triangle over this ring would
    // repeat a vertex, so none is made.
    StlVertex *p = object.newVertex({1, 1, 1});
    auto *loop = new HoleLoop(&object);
    loop->buildFromPoints(std::vector<StlVertex *>{p, p, p, p});
    std::vector<StlVertex *> points = {p};
    std::vector<StlTriangle *> made;
    object.fillHole(loop, &points, &made, nullptr, nullptr, nullptr);
    EXPECT_TRUE(made.empty());
    // The list came in with one entry and leaves with four, one for each node: earlier content is
    // replaced, not kept.
    EXPECT_EQ(points.size(), 4u);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

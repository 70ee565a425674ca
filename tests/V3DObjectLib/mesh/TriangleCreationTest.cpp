/*
 * Checks how an object makes triangles on vertices it holds: which winding a new triangle takes,
 * which shell it joins, when two shells become one, and which corners are refused. The creation
 * calls leave different work to the caller: buildTopology links the triangle and finds its shell,
 * while createTriangle returns one that the caller must append and put into a shell. A shell
 * dissolved by a merge may also pass to the caller, who then deletes it. Further tests restore
 * deleted triangles and rebuild a whole mesh in flood order. The consistency check at the end of a
 * step compares the lists that such an edit has to keep in agreement.
 */
#include "ShellEditFixtures.h"

#include "FloodOrder.h"
#include "StlShell.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// An object holding only vertices at the given points.
void addVertices(TestObject &o, const std::vector<Point3d> &points)
{
    // The vertices are allocated here and left to the object. They keep the order of the points,
    // so the tests can address points[i] as vertexAt(i).
    std::vector<StlVertex *> vertices;
    for (const Point3d &p : points)
        vertices.push_back(new StlVertex(p));
    o.setVertices(vertices);
}

// Slot order is kept, so a comparison also checks the winding and the starting corner: (0, 1, 2)
// and (1, 2, 0) differ.
std::vector<StlVertex *> cornersOf(const StlTriangle *t) { return {t->vertex(0), t->vertex(1), t->vertex(2)}; }

// The two flat strips of the merge case: A, 10 triangles over x = 0 to 5, and B, 3
// triangles right of it that touch A at (5, 1) only; the triangle (5, 0), (6, 0), (5, 1)
// closes the gap. With reverseB, B is wound the other way.
std::vector<Corners> twoStrips(bool reverseB)
{
    std::vector<Corners> out;
    appendStrip(out, 0, 5);
    const Point3d p51(5, 1, 0), p60(6, 0, 0), p61(6, 1, 0), p70(7, 0, 0), p71(7, 1, 0);
    std::vector<Corners> b{{p60, p61, p51}, {p60, p70, p71}, {p60, p71, p61}};
    for (Corners &c : b) {
        // Exchanging two corners turns a triangle from counterclockwise to clockwise, seen from
        // +z, without moving it.
        if (reverseB)
            std::swap(c[1], c[2]);
        out.push_back(c);
    }
    return out;
}

} // namespace

TEST(TriangleCreationTest, BuildTopologyTakesItsOrientationFromTheNeighbour)
{
    // a, b, the new corner c below the edge a-b, the existing corner x above it.
    const std::vector<Point3d> points{{0, 0, 0}, {1, 0, 0}, {0.5, -1, 0}, {0.5, 1, 0}};
    struct Case
    {
        const char *name;
        std::vector<int> existing; // corners of a triangle built first, or none
        std::vector<int> expected; // corners of the new triangle
    };
    // The new triangle is requested as (a, b, c). The neighbour (b, a, x) runs the shared edge
    // from b to a, so a to b fits and the order stays. The neighbour (a, b, x) also runs from a to
    // b, so the new triangle has to turn into (a, c, b), which is 0, 2, 1.
    const Case cases[] = {
        {"free triangle", {}, {0, 1, 2}},
        {"beside (b, a, x)", {1, 0, 3}, {0, 1, 2}},
        {"beside (a, b, x)", {0, 1, 3}, {0, 2, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject o;
        addVertices(o, points);
        const auto v = [&](int i) { return o.vertexAt(static_cast<std::uint32_t>(i)); };
        if (!c.existing.empty()) {
            ASSERT_NE(o.buildTopology(v(c.existing[0]), v(c.existing[1]), v(c.existing[2]), nullptr), nullptr);
        }
        StlObject::TopologyReport report = {};
        StlTriangle *t = o.buildTopology(v(0), v(1), v(2), &report);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(cornersOf(t), (std::vector<StlVertex *>{v(c.expected[0]), v(c.expected[1]), v(c.expected[2])}));
        ASSERT_EQ(o.shells().size(), 1u);
        StlShell *shell = o.shells().front();
        EXPECT_EQ(t->shell(), shell);
        EXPECT_EQ(shell->triangleCount(), c.existing.empty() ? 1u : 2u);
        // The turn is made in the corner order itself, so the shell has no inverted triangle to
        // record.
        EXPECT_EQ(shell->invertedCount(), 0u);
        // Slot 0 names a shell the call had to create. Beside a neighbour the triangle joins the
        // existing shell and the slot stays null. Slot 1 is for a shell dissolved by a merge,
        // which does not happen here.
        EXPECT_EQ(report[0], c.existing.empty() ? shell : nullptr);
        EXPECT_EQ(report[1], nullptr);
        EXPECT_EQ(o.liveTriangleCount(), c.existing.empty() ? 1u : 2u);
        if (!c.existing.empty()) {
            // The shared edge now has two triangles in one plane, so it is neither a border nor a
            // crease.
            EXPECT_EQ(t->edgeBetween(v(0), v(1))->kind(), EdgeKind::Regular);
        }
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

TEST(TriangleCreationTest, ClosingTheGapMergesTheSmallShellIntoTheLargeOne)
{
    struct Case
    {
        const char *name;
        bool reverseB;
        // Decides who frees the dissolved shell: the caller if a report is passed, otherwise the
        // call itself.
        bool withReport;
        // Triangles expected in the inverted list of the merged shell.
        std::size_t inverted;
    };
    const Case cases[] = {
        {"reported", false, true, 0},
        {"destroyed", false, false, 0},
        {"small shell wound the other way", true, true, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject o;
        buildFromCorners(o, twoStrips(c.reverseB));
        ASSERT_EQ(o.shells().size(), 2u);
        // The order of the two shells is not assumed; the small one is recognised by its 3
        // triangles.
        StlShell *small = o.shells().front()->triangleCount() == 3 ? o.shells().front() : o.shells().back();
        StlShell *large = small == o.shells().front() ? o.shells().back() : o.shells().front();
        ASSERT_EQ(large->triangleCount(), 10u);

        StlObject::TopologyReport report = {};
        // The new triangle shares the edge (5, 0)-(5, 1) with A and the edge (6, 0)-(5, 1) with B,
        // so shells that met at a single corner are now joined by edges.
        StlTriangle *t = o.buildTopology(vertexNear(o, {5, 0, 0}), vertexNear(o, {6, 0, 0}), vertexNear(o, {5, 1, 0}),
                                         c.withReport ? &report : nullptr);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(o.shells().size(), 1u);
        EXPECT_EQ(o.shells().front(), large);
        // The larger shell survives and holds 10 + 3 triangles and the new one.
        EXPECT_EQ(large->triangleCount(), 14u);
        // When B is wound the other way, its 3 triangles are listed as inverted after the merge;
        // the new triangle is not among them.
        EXPECT_EQ(large->invertedTriangles().size(), c.inverted);
        EXPECT_EQ(t->shell(), large);
        // With a report, the dissolved shell comes back in slot 1 and has to be deleted here; the
        // null in slot 2 shows that no other shell was dissolved. Without a report the shell is
        // already destroyed, so small must not be used any more.
        if (c.withReport) {
            EXPECT_EQ(report[1], small);
            EXPECT_EQ(report[2], nullptr);
            delete small;
        }
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

TEST(TriangleCreationTest, AddTriangleWithResultListsWhatItMade)
{
    TestObject o;
    buildFromCorners(o, twoStrips(false));
    std::vector<StlTriangle *> made;
    std::vector<StlShell *> newShells, removed;
    // The same merge as in the gap test, but the changes come back in three lists: triangles made,
    // shells made and shells dissolved.
    StlTriangle *t = o.addTriangleWithResult(vertexNear(o, {5, 0, 0}), vertexNear(o, {6, 0, 0}),
                                             vertexNear(o, {5, 1, 0}), &made, &newShells, &removed);
    EXPECT_EQ(made, std::vector<StlTriangle *>{t});
    EXPECT_TRUE(newShells.empty());
    ASSERT_EQ(removed.size(), 1u);
    // The dissolved shell has given up its triangles, so deleting it does not touch the mesh.
    EXPECT_EQ(removed[0]->triangleCount(), 0u);
    delete removed[0];

    // A free triangle brings its own shell.
    StlVertex *far[3];
    for (int i = 0; i < 3; ++i) {
        // The corners are (20, 0), (21, 0) and (22, 1): not on one line, and sharing no vertex
        // with the strips, so there is no shell to join.
        far[i] = new StlVertex(20.0 + i, i == 2 ? 1.0 : 0.0, 0.0);
        o.addVertex(far[i]);
    }
    made.clear();
    t = o.addTriangleWithResult(far[0], far[1], far[2], &made, &newShells, &removed);
    // The list was still empty after the merge, so its one entry comes from this call.
    ASSERT_EQ(newShells.size(), 1u);
    EXPECT_EQ(t->shell(), newShells[0]);
    EXPECT_EQ(o.shells().size(), 2u);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(TriangleCreationTest, CreateTriangleOnAnExistingTriangleRemovesItThenMakesItAgain)
{
    TestObject o;
    buildCube(o);
    o.buildShells(false);
    StlShell *shell = o.shells().front();
    StlVertex *a = o.vertexAt(0), *b = o.vertexAt(2), *c = o.vertexAt(3);
    StlTriangle *existing = o.triangleAt(0);
    // The rest of the test depends on these vertices being the corners of triangle 0, in this
    // order.
    ASSERT_EQ(cornersOf(existing), (std::vector<StlVertex *>{a, b, c}));
    const std::uint32_t edges = o.edgeCount();

    // The three corners already carry a triangle, so the call soft-deletes it and returns null
    // instead of making a second one on top. The record still exists, which is why it can be
    // queried below.
    EXPECT_EQ(o.createTriangle(a, b, c, nullptr), nullptr);
    EXPECT_TRUE(existing->isDeleted());
    EXPECT_EQ(o.liveTriangleCount(), 11u);
    EXPECT_EQ(shell->triangleCount(), 11u);
    EXPECT_EQ(checkMeshConsistency(o), "");

    // The place is free now, so the same call makes a new triangle.
    StlTriangle *t = o.createTriangle(a, b, c, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cornersOf(t), (std::vector<StlVertex *>{a, b, c}));
    // In a closed cube, the three edges around the hole are still used by the neighbours. The new
    // triangle takes them up again, and no edge is added.
    EXPECT_EQ(o.edgeCount(), edges);
    // The caller appends it and gives it a shell.
    o.appendTriangle(t);
    shell->addTriangle(t, false);
    EXPECT_EQ(o.liveTriangleCount(), 12u);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(TriangleCreationTest, NewEdgesOfCreateTriangleGoToTheCallersList)
{
    TestObject o;
    addVertices(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    std::deque<StlEdge *> edges;
    // Given a list, the call puts the three new edges there and leaves the object's edge array
    // alone. The caller has to append the edges as well as the triangle before the mesh is
    // complete.
    StlTriangle *t = o.createTriangle(o.vertexAt(0), o.vertexAt(1), o.vertexAt(2), &edges);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(edges.size(), 3u);
    EXPECT_EQ(o.edgeCount(), 0u);
    o.appendEdges(edges);
    o.appendTriangle(t);
    EXPECT_EQ(o.edgeCount(), 3u);
    // An edge with a single triangle is a border edge.
    EXPECT_EQ(t->edge(0)->kind(), EdgeKind::Border);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(TriangleCreationTest, CornersCloserThanTheLooseToleranceMakeNoTriangle)
{
    struct Case
    {
        const char *name;
        double gap;
        bool made;
    };
    // The two gaps lie on either side of the tolerance. The third corner is about 1 away from the
    // others, so the gap between the first two decides the outcome.
    for (const Case &c : {Case{"5e-10 apart", 5e-10, false}, Case{"2e-9 apart", 2e-9, true}}) {
        SCOPED_TRACE(c.name);
        // Both ways of creation have to apply the same limit.
        for (bool fromPoints : {true, false}) {
            SCOPED_TRACE(fromPoints ? "createTriangleFromPoints" : "createTriangleInShell");
            TestObject o;
            addVertices(o, {{0, 0, 0}, {c.gap, 0, 0}, {0, 1, 0}});
            StlTriangle *t = fromPoints ? o.createTriangleFromPoints(o.vertexAt(0), o.vertexAt(1), o.vertexAt(2))
                                        : o.createTriangleInShell(o.vertexAt(0), o.vertexAt(1), o.vertexAt(2), nullptr);
            EXPECT_EQ(t != nullptr, c.made);
            EXPECT_EQ(o.triangleCount(), c.made ? 1u : 0u);
            // createTriangleFromPoints makes no edges even when it succeeds, while
            // createTriangleInShell makes three. A refused call leaves no edges behind either.
            EXPECT_EQ(o.edgeCount(), c.made && !fromPoints ? 3u : 0u);
            EXPECT_EQ(checkMeshConsistency(o), "");
        }
    }
}

TEST(TriangleCreationTest, CreatorsRefuseNullAndForeignVertices)
{
    using Creator = std::function<StlTriangle *(TestObject &, StlVertex *, StlVertex *, StlVertex *)>;
    struct Case
    {
        const char *name;
        // Wraps a creation call so that the different signatures can be tried with the same
        // corners.
        Creator create;
        bool keepsTopology; // the triangle is linked and in a shell afterwards
    };
    const Case creators[] = {
        {"buildTopology", [](TestObject &o, StlVertex *a, StlVertex *b, StlVertex *c) { return o.buildTopology(a, b, c, nullptr); }, true},
        {"createTriangleInShell",
         [](TestObject &o, StlVertex *a, StlVertex *b, StlVertex *c) {
             return o.createTriangleInShell(a, b, c, o.m_shells.front());
         },
         true},
        {"createTriangleLike",
         [](TestObject &o, StlVertex *a, StlVertex *b, StlVertex *c) { return o.createTriangleLike(a, b, c, o.triangleAt(0)); }, true},
        {"createTriangle",
         [](TestObject &o, StlVertex *a, StlVertex *b, StlVertex *c) {
             // The caller appends the triangle and gives it a shell.
             StlTriangle *t = o.createTriangle(a, b, c, nullptr);
             // A refused call gives null, and there is nothing to append.
             if (t) {
                 o.appendTriangle(t);
                 o.m_shells.front()->addTriangle(t, false);
             }
             return t;
         },
         true},
        {"createTriangleFromPoints",
         [](TestObject &o, StlVertex *a, StlVertex *b, StlVertex *c) { return o.createTriangleFromPoints(a, b, c); },
         false},
    };
    for (const Case &c : creators) {
        SCOPED_TRACE(c.name);
        // Both objects get the same strip and the same extra vertex, so a foreign vertex can be
        // told from an own one by its owner but not by its position.
        TestObject o, other;
        std::vector<Corners> strip;
        appendStrip(strip, 0, 1);
        buildFromCorners(o, strip);
        buildFromCorners(other, strip);
        o.addVertex(new StlVertex(0.5, -1, 0));
        other.addVertex(new StlVertex(0.5, -1, 0));
        StlVertex *a = vertexNear(o, {1, 0, 0}), *b = vertexNear(o, {0, 0, 0}), *x = vertexNear(o, {0.5, -1, 0});
        const std::uint32_t triangles = o.triangleCount(), edges = o.edgeCount();
        EXPECT_EQ(c.create(o, a, b, nullptr), nullptr);
        // At the right place, but a vertex of the other object.
        EXPECT_EQ(c.create(o, a, b, vertexNear(other, {0.5, -1, 0})), nullptr);
        // A corner given twice leaves no area and is refused, though the vertices belong to the
        // object.
        EXPECT_EQ(c.create(o, a, b, a), nullptr);
        // The three refusals must leave nothing half made: the counts of triangles and edges and
        // the shell are as before.
        EXPECT_EQ(o.triangleCount(), triangles);
        EXPECT_EQ(o.edgeCount(), edges);
        EXPECT_EQ(o.shells().front()->triangleCount(), 2u);
        // The same call on the object's own vertex works.
        ASSERT_NE(c.create(o, a, b, x), nullptr);
        EXPECT_EQ(o.triangleCount(), triangles + 1);
        if (c.keepsTopology) {
            EXPECT_EQ(checkMeshConsistency(o), "");
        }
    }
}

TEST(TriangleCreationTest, CreateTriangleLikeContinuesTheTemplate)
{
    TestObject o;
    std::vector<Corners> strip;
    appendStrip(strip, 0, 1);
    buildFromCorners(o, strip);
    o.addVertex(new StlVertex(2, 0.5, 0));
    StlShell *shell = o.shells().front();
    StlTriangle *templateTriangle = o.triangleAt(0);
    // The flags are set before the call because the new triangle takes them from the template when
    // it is made.
    templateTriangle->setMarked(true);
    templateTriangle->setShellOverlap(true);

    StlTriangle *t = o.createTriangleLike(vertexNear(o, {1, 0, 0}), vertexNear(o, {2, 0.5, 0}),
                                          vertexNear(o, {1, 1, 0}), templateTriangle);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->shell(), shell);
    EXPECT_TRUE(t->isMarked());
    EXPECT_TRUE(t->isShellOverlap());
    // The copied mark goes through the shell's count as well: the template and the new triangle
    // make 2.
    EXPECT_EQ(shell->markedCount(), 2);
    EXPECT_EQ(shell->triangleCount(), 3u);
    // Slot 2 runs from (1, 1) back to (1, 0), the right end of the strip. It is shared with the
    // existing triangle in the same plane, hence regular.
    EXPECT_EQ(t->edge(2)->kind(), EdgeKind::Regular);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(TriangleCreationTest, RestoreBringsAMarkedTriangleBack)
{
    TestObject o;
    buildCube(o);
    o.buildShells(false);
    StlShell *shell = o.shells().front();
    StlTriangle *t = o.triangleAt(4);
    t->setMarked(true);
    o.removeTriangle(t, true);
    // A deleted triangle leaves the shell's marked count, but its mark is not lost: restoring it
    // brings the count back to 1.
    ASSERT_EQ(shell->markedCount(), 0);
    EXPECT_EQ(o.restoreTriangle(t), 1);
    EXPECT_EQ(shell->markedCount(), 1);
    EXPECT_EQ(shell->triangleCount(), 12u);
    EXPECT_EQ(o.liveTriangleCount(), 12u);
    // The restored triangle is listed by its edges again, so the gap in the cube is closed.
    EXPECT_EQ(t->edge(0)->kind(), EdgeKind::Regular);
    EXPECT_EQ(checkMeshConsistency(o), "");

    // A live triangle is not restored twice.
    EXPECT_EQ(o.restoreTriangle(t), 0);
    EXPECT_EQ(o.undeleteTriangle(t), 0);
    EXPECT_EQ(o.liveTriangleCount(), 12u);
    EXPECT_EQ(shell->triangleCount(), 12u);

    o.removeTriangle(t, true);
    // undeleteTriangle also brings back a soft-deleted triangle and returns 1 for it.
    EXPECT_EQ(o.undeleteTriangle(t), 1);
    EXPECT_EQ(o.liveTriangleCount(), 12u);
}

TEST(TriangleCreationTest, RebuildInFloodOrderGivesTheSameClosedShell)
{
    TestObject source;
    buildFromCorners(source, sphereCorners(16, 9, 10));
    TestObject rebuilt;
    // Equal counts show that the flood reached the whole source and that no triangle was refused.
    EXPECT_EQ(rebuildInFloodOrder(source, rebuilt), source.liveTriangleCount());
    ASSERT_EQ(rebuilt.shells().size(), 1u);
    StlShell *shell = rebuilt.shells().front();
    EXPECT_EQ(shell->triangleCount(), source.liveTriangleCount());
    EXPECT_EQ(shell->invertedCount(), 0u);
    // Same windings as the source, corner by corner, in flood order.
    const std::vector<StlTriangle *> order = trianglesInFloodOrder(source);
    // Triangle i of the rebuilt mesh stands for triangle i of the flood order. The two objects
    // have separate vertices, so the indices are compared and not the pointers. A reversed or
    // rotated triangle would fail here.
    for (std::uint32_t i = 0; i < rebuilt.triangleCount(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(rebuilt.triangleAt(i)->vertex(k)->index(), order[i]->vertex(k)->index());
    // Closed, with the creases of the source (its bands meet at more than 20 degrees).
    const auto creases = [](const StlObject &o) {
        // Counts the crease edges and on the way rejects kinds other than regular and crease, as a
        // border edge would mean a hole.
        int n = 0;
        for (std::uint32_t i = 0; i < o.edgeCount(); ++i) {
            const EdgeKind kind = o.edgeArray()[i]->kind();
            EXPECT_TRUE(kind == EdgeKind::Regular || kind == EdgeKind::Crease);
            n += kind == EdgeKind::Crease ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(creases(rebuilt), creases(source));
    EXPECT_EQ(rebuilt.edgeCount(), source.edgeCount());
    // Both shells are brought up to date before their volumes are read.
    shell->updateStatistics();
    source.shells().front()->updateStatistics();
    // The two meshes hold their triangles in different orders, so sums over them can differ by
    // rounding; hence a tolerance and not equality.
    EXPECT_NEAR(shell->volume(), source.shells().front()->volume(), 1e-6);
    EXPECT_NEAR(rebuilt.area(), source.area(), 1e-6);
    EXPECT_EQ(checkMeshConsistency(rebuilt), "");
}

/*
 * Exercises the object's operations on whole shells and on its own arrays: copying a shell into
 * another object, appending and linking ready parts, and rebuilding the triangle array or the
 * shells from each other. Most tests start from cubes given as triangle corners and end with
 * checkMeshConsistency, which must find nothing. The rule behind the array tests is that the
 * triangle array follows the shells' lists in order, with each triangle's index equal to its
 * position.
 */
#include "MeshShapes.h"
#include "ParallelLoop.h"
#include "ShellEditFixtures.h"

#include "StlShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

namespace {

// The pointers in winding order, so comparing two results shows a replaced vertex as well as a
// turned triangle. The shell must list at least one triangle.
std::vector<StlVertex *> cornersOfFirst(const StlShell &shell)
{
    const StlTriangle *t = shell.triangles().front();
    return {t->vertex(0), t->vertex(1), t->vertex(2)};
}

} // namespace

TEST(ObjectShellOperationsTest, CopyShellIntoSharesVerticesThroughTheOctree)
{
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "as it is");
        TestObject source;
        buildFromCorners(source, cubeCorners({2, 2, 2}));
        StlShell *shell = source.shells().front();
        TestObject target;
        buildFromCorners(target, cubeCorners({}, 10));
        // Refused without an octree, and the target keeps its 12 triangles.
        EXPECT_FALSE(target.copyShellInto(shell, inverted)); // no octree yet
        EXPECT_EQ(target.triangleCount(), 12u);
        target.rebuildOctree();

        const std::vector<StlVertex *> before = cornersOfFirst(*shell);
        ASSERT_TRUE(target.copyShellInto(shell, inverted));
        EXPECT_EQ(target.triangleCount(), 24u);
        // The small cube shares no corner position with the big one, so it adds 8 vertices. Its 12
        // triangles share these among themselves; three for each triangle would have added 36.
        EXPECT_EQ(target.vertices().size(), 16u);
        // The source is left as it was; the copy runs its way, or the other way.
        EXPECT_EQ(cornersOfFirst(*shell), before);
        // The target's own triangles are 0 to 11, so the first copied one is 12.
        const StlTriangle *copy = target.triangleAt(12);
        const StlTriangle *original = shell->triangles().front();
        EXPECT_TRUE(copy->vertex(0)->position().isSame(original->vertex(0)->position()));
        // Inverting keeps corner 0 and swaps the other two: corner 1 of the copy is corner 2 of
        // the original.
        EXPECT_TRUE(copy->vertex(1)->position().isSame(original->vertex(inverted ? 2 : 1)->position()));
        target.buildShells(false);
        EXPECT_EQ(target.shells().size(), 2u);
        EXPECT_EQ(checkMeshConsistency(target), "");
        EXPECT_EQ(checkMeshConsistency(source), "");
    }
}

TEST(ObjectShellOperationsTest, SearchStateAndVertexPairs)
{
    TestObject o;
    buildFromCorners(o, cubeCorners({}, 4));
    for (StlVertex *v : o.vertices())
        v->setFlags(3);
    o.resetSearchState(); // no octree: nothing
    EXPECT_EQ(o.vertexAt(0)->flags(), 3);
    o.rebuildOctree();
    o.resetSearchState();
    for (const StlVertex *v : o.vertices())
        EXPECT_EQ(v->flags(), 0);

    const std::size_t vertices = o.vertices().size();
    // The first point is a corner of the cube and gives back that vertex; the second has no vertex
    // yet and adds one.
    const auto pair = o.makeVertexPair({0, 0, 0}, {1, 2, 3});
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->first, vertexNear(o, {0, 0, 0}));
    EXPECT_TRUE(pair->second->position().isSame({1, 2, 3}));
    EXPECT_EQ(pair->zero, 0u);
    EXPECT_EQ(o.vertices().size(), vertices + 1);
    // Both points now lead to the same vertex, so there is no pair and the vertex count stays.
    EXPECT_EQ(o.makeVertexPair({1, 2, 3}, {1, 2, 3}), nullptr);
    EXPECT_EQ(o.vertices().size(), vertices + 1);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ObjectShellOperationsTest, AppendEdgesSizesAnEmptyArrayExactly)
{
    TestObject o;
    std::deque<StlEdge *> edges;
    for (int i = 0; i < 3; ++i)
        edges.push_back(new StlEdge());
    o.appendEdges(edges);
    EXPECT_EQ(o.edgeCount(), 3u);
    o.appendEdges(edges); // full: the room grows by the list's size
    EXPECT_EQ(o.edgeCount(), 6u);
    EXPECT_EQ(o.edgeArray()[5], edges[2]);
    // The same three edges were appended twice; dropping the second set leaves each listed once.
    o.dropLastEdges(3);
    for (StlEdge *e : edges)
        e->setKind(EdgeKind::Retired);
}

TEST(ObjectShellOperationsTest, BookkeepingOfReadyParts)
{
    TestObject o;
    std::vector<StlVertex *> vertices;
    for (const Point3d &p : {Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(1, 1, 0), Point3d(0, 1, 0)})
        vertices.push_back(new StlVertex(p));
    o.appendVertices(vertices);
    EXPECT_EQ(o.vertexAt(3)->index(), 3);
    // The result is the count now in use. A value of 0 or -1 brings back all 4 listed vertices,
    // even after the count was set to 2, so the list itself is not shortened.
    EXPECT_EQ(o.setVertexCount(0), 4);
    EXPECT_EQ(o.setVertexCount(2), 2);
    EXPECT_EQ(o.setVertexCount(-1), 4);

    // A unit square split along its diagonal, and a third triangle that names vertex 0 twice.
    std::vector<StlTriangle *> triangles{new StlTriangle(nullptr, vertices[0], vertices[1], vertices[2]),
                                         new StlTriangle(nullptr, vertices[0], vertices[2], vertices[3]),
                                         new StlTriangle(nullptr, vertices[0], vertices[0], vertices[3])};
    o.setTriangleArray(triangles);
    EXPECT_EQ(o.triangleCount(), 3u);
    EXPECT_EQ(o.triangleCapacity(), 13u);
    // The degenerate triangle still counts as live; linking the edges is what marks it deleted.
    EXPECT_EQ(o.liveTriangleCount(), 3u);
    EXPECT_EQ(o.triangleAt(2)->index(), 2);

    std::vector<StlEdge *> edges;
    o.linkTriangleEdges(triangles, edges);
    // Two triangles with three sides each and one side shared give 5 edges; the degenerate one
    // adds none.
    EXPECT_EQ(edges.size(), 5u);
    EXPECT_TRUE(triangles[2]->isDeleted());
    // Edge 2 of the first triangle runs from vertex 2 to vertex 0 and edge 0 of the second from 0
    // to 2: the same diagonal, met in opposite directions.
    const StlEdge *diagonal = triangles[0]->edge(2);
    ASSERT_NE(diagonal, nullptr);
    EXPECT_EQ(diagonal, triangles[1]->edge(0));
    EXPECT_EQ(diagonal->triangleCount(), 2u);
    for (StlEdge *e : edges)
        o.addEdge(e);
    // One of the three triangles is deleted by now, and the consistency check compares this count
    // with the live triangles it finds.
    o.setLiveTriangleCount(2);
    // The ready part gets its shells the usual way.
    o.buildShells(false);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ObjectShellOperationsTest, RefreshAfterLoadRebuildsTheArrayFromTheShells)
{
    TestObject o;
    buildFromCorners(o, join(cubeCorners(), cubeCorners({3, 0, 0})));
    // As the binary mesh format reads them: edges that list no triangle yet.
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
        o.triangleAt(i)->detachFromEdges();
    o.refreshAfterLoad();
    EXPECT_EQ(o.triangleCount(), 24u);
    // Two unit cubes with an area of 6 each.
    EXPECT_NEAR(o.area(), 12, 1e-9);
    int creases = 0;
    for (std::uint32_t i = 0; i < o.edgeCount(); ++i)
        creases += o.edgeArray()[i]->kind() == EdgeKind::Crease ? 1 : 0;
    // The diagonals across the cube faces join coplanar triangles and are not creases.
    EXPECT_EQ(creases, 24); // the twelve box edges of each cube
    EXPECT_EQ(checkMeshConsistency(o), "");
}

// The shells' triangles in the order the rebuilt array holds them.
std::vector<const StlTriangle *> shellOrder(const StlObject &o)
{
    std::vector<const StlTriangle *> order;
    // Within a shell the plain list comes before the inverted one. Empty entries are copied too,
    // so a caller whose lists have some must take them out.
    for (const StlShell *shell : o.shells())
        for (const StlShell::TriangleList *list : {&shell->triangles(), &shell->invertedTriangles()})
            order.insert(order.end(), list->begin(), list->end());
    return order;
}

TEST(ObjectShellOperationsTest, RefreshAfterLoadKeepsOnlyAnArrayThatFollowsTheShells)
{
    struct Case
    {
        const char *name;
        std::function<void(TestObject &)> disturb;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"rebuilt from the shells", [](TestObject &) {}, true},
        {"two triangles swapped, numbers too",
         [](TestObject &o) {
             StlTriangle **array = o.triangleArray();
             // Entries 3 and 17 belong to different cubes, as each shell fills 12 places. With the
             // numbers swapped as well, index and position still agree, and only the comparison
             // with the shells' lists can tell.
             std::swap(array[3], array[17]);
             array[3]->setIndex(3);
             array[17]->setIndex(17);
         },
         false},
        {"one number off", [](TestObject &o) { o.triangleAt(5)->setIndex(6); }, false},
        {"an entry past the shells' triangles",
         [](TestObject &o) {
             // This makes 25 entries for the 24 triangles in the shells.
             StlTriangle *none = nullptr;
             o.appendTriangleArray(1, &none);
         },
         false},
        {"a live count off", [](TestObject &o) { o.setLiveTriangleCount(23); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject o;
        buildFromCorners(o, join(cubeCorners(), cubeCorners({3, 0, 0})));
        for (std::uint32_t i = 0; i < o.triangleCount(); ++i)
            o.triangleAt(i)->detachFromEdges();
        // Puts the array in the shells' order first, so that the disturbance alone decides whether
        // it is kept.
        o.rebuildTriangleArrayFromShells();
        c.disturb(o);
        // Taken after the disturbance, so that a change of address can only come from
        // refreshAfterLoad. The pointer is compared and not followed, as the old array may be
        // gone.
        StlTriangle **const before = o.triangleArray();
        o.refreshAfterLoad();
        EXPECT_EQ(o.triangleArray() == before, c.kept);
        EXPECT_EQ(o.liveTriangleCount(), o.triangleCount());
        const std::vector<const StlTriangle *> order = shellOrder(o);
        ASSERT_EQ(o.triangleCount(), order.size());
        for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
            EXPECT_EQ(o.triangleAt(i), order[i]);
            EXPECT_EQ(o.triangleAt(i)->index(), static_cast<int>(i));
        }
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

// Lists long enough to be walked in several blocks on the cores, with empty entries
// among them: the array holds the live ones in the shells' order, as one pass would.
TEST(ObjectShellOperationsTest, LongListsRebuildAndFollowAsInOnePass)
{
    TestObject o;
    // Each sphere has 2 x 220 x 109 = 47960 triangles. The centres are 30 apart and the radii 10,
    // so the spheres do not touch and form two shells.
    MeshShape shapes = MeshShapes::sphere({0, 0, 0}, 10, 110, 220);
    MeshShapes::append(shapes, MeshShapes::sphere({30, 0, 0}, 10, 110, 220));
    MeshShapes::buildImported(o, shapes);
    ASSERT_EQ(o.shells().size(), 2u);
    StlShell::TriangleList &first = o.shells().front()->triangles();
    StlShell::TriangleList &last = o.shells().back()->triangles();
    // Below this size the lists would not be walked in blocks and the test would show nothing
    // about them.
    ASSERT_GT(first.size() + last.size(), Parallel::SerialBelow);
    // The three places are worked out before the first insertion. By the third one the list has
    // grown by two, so that empty entry lands in front of the last two triangles, not at the very
    // end.
    for (std::size_t at : {std::size_t(0), first.size() / 3, first.size()})
        first.insert(first.begin() + std::ptrdiff_t(at), nullptr);
    last.push_back(nullptr);
    o.rebuildTriangleArrayFromShells();
    std::vector<const StlTriangle *> order = shellOrder(o);
    order.erase(std::remove(order.begin(), order.end(), nullptr), order.end());
    ASSERT_EQ(o.triangleCount(), order.size());
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        ASSERT_EQ(o.triangleAt(i), order[i]);
        ASSERT_EQ(o.triangleAt(i)->index(), static_cast<int>(i));
    }
    // The lists still hold their empty entries here; these are passed over and do not count as a
    // difference.
    EXPECT_TRUE(o.triangleArrayFollowsShells());
    // A number off deep in the second shell's list shows.
    StlTriangle *deep = o.triangleAt(o.triangleCount() - 5);
    deep->setIndex(deep->index() + 1);
    EXPECT_FALSE(o.triangleArrayFollowsShells());
    deep->setIndex(deep->index() - 1);
    first.erase(std::remove(first.begin(), first.end(), nullptr), first.end());
    // The last entry is the empty one pushed above, so no triangle is lost.
    last.pop_back();
    EXPECT_TRUE(o.triangleArrayFollowsShells());
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(ObjectShellOperationsTest, AdoptAndBuildShells)
{
    TestObject o;
    buildFromCorners(o, join(cubeCorners(), cubeCorners({3, 0, 0})));
    for (StlShell *shell : o.m_shells)
        shell->setObject(nullptr);
    o.adoptShells(true);
    for (const StlShell *shell : o.shells())
        EXPECT_EQ(shell->object(), &o);
    EXPECT_EQ(checkMeshConsistency(o), "");

    // Shells built again from the triangle array replace the old ones.
    std::vector<StlTriangle *> triangles(o.triangleArray(), o.triangleArray() + o.triangleCount());
    std::deque<StlShell *> rebuilt;
    o.buildShellsFromTriangles(triangles, &rebuilt);
    EXPECT_EQ(rebuilt.size(), 2u);
    // The pass state must be back at 0 once the shells are built.
    for (const StlTriangle *t : triangles)
        EXPECT_EQ(t->passState(), 0);
    // The new shells went to the caller's list while m_shells still held the old ones. Deleting
    // those and putting the new list in place leaves the object with one set; the triangles
    // themselves stay.
    for (StlShell *shell : o.m_shells)
        delete shell;
    o.m_shells = rebuilt;
    EXPECT_EQ(checkMeshConsistency(o), "");
}

#include "MeshOperationsFixtures.h"

#include "MeshConsistency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Triangle 0 = (0, 1, 2) above the edge (0, 0, 0) - (2, 0, 0); vertex 3 = (1, 0, 0) lies
// on that edge with no triangle of its own.
StlShell *buildTriangleAndMidpoint(TestObject &object)
{
    return buildMesh(object, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 1, 2}});
}

// The edge a caller retires once its triangles were split.
void retire(StlEdge *e) { e->setKind(EdgeKind::Retired); }

bool hasVertices(const StlTriangle *t, const StlVertex *a, const StlVertex *b, const StlVertex *c)
{
    return t->vertex(0) == a && t->vertex(1) == b && t->vertex(2) == c;
}

TEST(TriangleSplitTest, MidpointSplitWithNothingBeyond)
{
    TestObject object;
    StlShell *shell = buildTriangleAndMidpoint(object);
    StlTriangle *t = object.triangleAt(0);
    StlEdge *e = t->edge(0);
    StlVertex *v0 = object.vertexAt(0), *v1 = object.vertexAt(1), *v2 = object.vertexAt(2), *w = object.vertexAt(3);
    const std::uint32_t edgesBefore = object.edgeCount();

    ASSERT_EQ(t->splitAt(e, w), 0);

    ASSERT_EQ(object.triangleCount(), 2u);
    StlTriangle *added = object.triangleAt(1);
    EXPECT_TRUE(hasVertices(t, v0, w, v2));
    EXPECT_TRUE(hasVertices(added, w, v1, v2));
    EXPECT_EQ(added->shell(), shell);
    EXPECT_EQ(shell->triangleCount(), 2u);
    // Three new edges: b = v0-w, c = v1-w and a = v2-w; e still lists the old triangle.
    EXPECT_EQ(object.edgeCount(), edgesBefore + 3);
    EXPECT_EQ(t->edge(0), v0->edgeTo(w));
    EXPECT_EQ(added->edge(0), v1->edgeTo(w));
    EXPECT_EQ(t->edge(1), added->edge(2));
    EXPECT_EQ(t->edge(1)->kind(), EdgeKind::Regular);
    EXPECT_EQ(e->triangleCount(), 1u);
    EXPECT_EQ(e->firstTriangle(), t);
    ASSERT_NE(added->normal(), nullptr);
    EXPECT_DOUBLE_EQ(added->normal()->z, 1);
    EXPECT_DOUBLE_EQ(t->area() + added->area(), 1);
    retire(e);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

TEST(TriangleSplitTest, NewTriangleInheritsStateButNotTheMark)
{
    TestObject object;
    buildTriangleAndMidpoint(object);
    StlTriangle *t = object.triangleAt(0);
    t->setPassState(5);
    t->setOverlapping(true);
    t->setMarked(true);
    ASSERT_EQ(t->splitAt(t->edge(0), object.vertexAt(3)), 0);
    StlTriangle *added = object.triangleAt(1);
    EXPECT_EQ(added->passState(), 5);
    EXPECT_TRUE(added->isOverlapping());
    EXPECT_FALSE(added->isMarked());

    TestObject stitched;
    buildTriangleAndMidpoint(stitched);
    StlTriangle *s = stitched.triangleAt(0);
    s->setPassState(5);
    ASSERT_EQ(s->splitAtJoiningShells(s->edge(0), stitched.vertexAt(3), nullptr), 0);
    EXPECT_EQ(stitched.triangleAt(1)->passState(), 0);
    // The stitching split lists its new edges from the old ends as border edges.
    EXPECT_EQ(stitched.borderEdges().size(), 2u);
    // Edge 0 of the array is the split edge of both.
    retire(object.edgeArray()[0]);
    retire(stitched.edgeArray()[0]);
    EXPECT_EQ(checkMeshConsistency(object), "");
    EXPECT_EQ(checkMeshConsistency(stitched), "");
}

TEST(TriangleSplitTest, LaterExtraVerticesGoToTheirSide)
{
    TestObject object;
    // Extra vertices on the edge (0, 0, 0) - (2, 0, 0): w = (1, 0, 0) first, then one
    // towards vertex 0 and one towards vertex 1.
    buildMesh(object, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0.5, 0, 0}, {1.5, 0, 0}}, {{0, 1, 2}});
    StlTriangle *t = object.triangleAt(0);
    StlEdge *e = t->edge(0);
    for (int v : {3, 4, 5})
        e->addVertex(object.vertexAt(v));
    ASSERT_EQ(t->splitAt(e, object.vertexAt(3)), 0);
    StlEdge *b = object.vertexAt(0)->edgeTo(object.vertexAt(3));
    StlEdge *c = object.vertexAt(1)->edgeTo(object.vertexAt(3));
    ASSERT_TRUE(b && c);
    EXPECT_EQ(b->vertexCount(), 3u);
    EXPECT_EQ(b->vertex(2), object.vertexAt(4));
    EXPECT_EQ(c->vertexCount(), 3u);
    EXPECT_EQ(c->vertex(2), object.vertexAt(5));
    retire(e);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

TEST(TriangleSplitTest, RefusedOrRemovedInsteadOfSplit)
{
    struct Case
    {
        const char *name;
        int vertex;   // the split vertex, -1 for none
        bool ownEdge; // the edge given is the triangle's own edge 0
        int result;
        std::uint32_t liveAfter;
    };
    const Case cases[] = {
        {"at the opposite vertex the triangle goes", 2, true, 1, 0},
        {"at an end of the edge", 1, true, -1, 1},
        {"no vertex", -1, true, -1, 1},
        {"an edge of another triangle", 3, false, -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject object;
        buildMesh(object, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 0}, {5, 0, 0}, {5, 1, 0}}, {{0, 1, 2}, {3, 4, 5}});
        StlTriangle *t = object.triangleAt(0);
        StlEdge *e = c.ownEdge ? t->edge(0) : object.triangleAt(1)->edge(0);
        StlVertex *w = c.vertex < 0 ? nullptr : object.vertexAt(static_cast<std::uint32_t>(c.vertex));
        EXPECT_EQ(t->splitAt(e, w), c.result);
        EXPECT_EQ(object.triangleCount(), 2u);
        EXPECT_EQ(object.liveTriangleCount(), c.liveAfter + 1);
        if (c.result == 1) {
            EXPECT_EQ(t->edge(0)->triangleCount(), 0u); // detached from its edges
        }
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
}

// A T-junction between two shells: triangle 0 (shell A) above the edge (0, 0, 0) -
// (2, 0, 0); below it two triangles of shell B meet the edge at w = (1, 0, 0), and a
// third one when largerBelow. The split gives A two triangles before the shells join.
struct TwoShells
{
    TestObject object;
    StlShell *above = nullptr;
    StlShell *below = nullptr;

    explicit TwoShells(bool largerBelow)
    {
        for (const Point3d &p : std::vector<Point3d>{
                 {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1, -1, 0}, {2, -1, 0}})
            object.addVertex(new StlVertex(p));
        above = addShell(object);
        below = addShell(object);
        addTriangle(object, above, 0, 1, 2);
        addTriangle(object, below, 0, 4, 3);
        addTriangle(object, below, 3, 4, 1);
        if (largerBelow)
            addTriangle(object, below, 4, 5, 1);
        connectEdges(object);
    }

    StlTriangle *top() const { return object.triangleAt(0); }
};

TEST(TriangleSplitTest, JoiningShellsSmallerGoesIntoLarger)
{
    struct Case
    {
        const char *name;
        bool largerBelow;
        bool withList;
        bool aboveAbsorbs;
    };
    const Case cases[] = {
        {"smaller shell above, listed", true, true, false},
        {"smaller shell above, destroyed", true, false, false},
        {"equal counts: the split triangle's shell absorbs", false, true, true},
        {"equal counts, destroyed", false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TwoShells mesh(c.largerBelow);
        StlShell *keeper = c.aboveAbsorbs ? mesh.above : mesh.below;
        StlShell *absorbed = c.aboveAbsorbs ? mesh.below : mesh.above;
        std::vector<StlShell *> removed;
        StlTriangle *t = mesh.top();
        StlEdge *e = t->edge(0);
        ASSERT_EQ(t->splitAtJoiningShells(e, mesh.object.vertexAt(3), c.withList ? &removed : nullptr), 0);
        ASSERT_EQ(mesh.object.shells().size(), 1u);
        EXPECT_EQ(mesh.object.shells().front(), keeper);
        EXPECT_EQ(keeper->triangleCount(), c.largerBelow ? 5u : 4u);
        for (std::uint32_t i = 0; i < mesh.object.triangleCount(); ++i)
            EXPECT_EQ(mesh.object.triangleAt(i)->shell(), keeper);
        if (c.withList) {
            ASSERT_EQ(removed.size(), 1u);
            EXPECT_EQ(removed.front(), absorbed);
            delete absorbed; // the undo that would have kept it
        }
        // Both former halves of the edge now join the two sheets.
        EXPECT_EQ(mesh.object.vertexAt(0)->edgeTo(mesh.object.vertexAt(3))->triangleCount(), 2u);
        EXPECT_EQ(mesh.object.vertexAt(1)->edgeTo(mesh.object.vertexAt(3))->triangleCount(), 2u);
        retire(e);
        EXPECT_EQ(checkMeshConsistency(mesh.object), "");
    }
}

// Deleting a triangle: a strip of three (the middle one's neighbours meet only at a
// vertex) against a fan around grid vertex 4.
TEST(TriangleSplitTest, NeighboursStayConnected)
{
    struct Case
    {
        const char *name;
        bool strip;
        int deleted;
        bool connected;
    };
    const Case cases[] = {
        {"middle of a strip", true, 1, false},
        {"end of a strip: one neighbour", true, 0, true},
        {"inside a fan", false, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject object;
        if (c.strip)
            buildMesh(object, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}}, {{0, 1, 2}, {1, 3, 2}, {1, 4, 3}});
        else
            buildGrid(object, 2);
        StlTriangle *t = object.triangleAt(static_cast<std::uint32_t>(c.deleted));
        object.removeTriangle(t, false);
        EXPECT_EQ(t->neighboursStayConnected(), c.connected);
        for (std::uint32_t i = 0; i < object.triangleCount(); ++i)
            EXPECT_EQ(object.triangleAt(i)->passState(), 0);
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
}

TEST(TriangleSplitTest, CollectNeighboursListsTheTrianglesAroundTheVertices)
{
    TestObject object;
    buildGrid(object, 2);
    // Triangle 1 = (0, 4, 3) of the first square: every other triangle at vertex 0, 3 or 4.
    std::set<StlTriangle *> around;
    StlTriangle *t = object.triangleAt(1);
    object.removeTriangle(object.triangleAt(0), false); // deleted ones count too
    const int n = t->collectNeighbours(around);
    std::set<StlTriangle *> expected;
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        StlTriangle *u = object.triangleAt(i);
        for (int k = 0; k < 3; ++k)
            if (u != t && (u->vertex(k) == t->vertex(0) || u->vertex(k) == t->vertex(1) || u->vertex(k) == t->vertex(2)))
                expected.insert(u);
    }
    EXPECT_EQ(around, expected);
    EXPECT_EQ(n, static_cast<int>(expected.size()));
    EXPECT_EQ(checkMeshConsistency(object), "");
}

} // namespace

namespace {

TEST(TriangleSplitTest, StitchingAnExtraVertexJoinsTheShells)
{
    TwoShells mesh(false);
    StlEdge *e = mesh.top()->edge(0);
    e->addVertex(mesh.object.vertexAt(3));
    // Reach min(2 / 5, 0.5) = 0.4: w, 1 from both ends, splits the edge.
    EXPECT_EQ(e->resolveExtraVerticesWithin(0.5, nullptr), 1);
    EXPECT_TRUE(e->isRetired());
    ASSERT_EQ(mesh.object.shells().size(), 1u);
    EXPECT_EQ(mesh.object.shells().front(), mesh.above);
    EXPECT_EQ(mesh.above->triangleCount(), 4u);
    EXPECT_EQ(checkMeshConsistency(mesh.object), "");
}

TEST(TriangleSplitTest, RepairSplitsEveryTriangleOfTheEdgeAndMovesTheVertexOntoIt)
{
    TestObject object;
    // Two triangles on the edge (0, 0, 0) - (2, 0, 0), one above and one below, and a
    // third whose corner w lies 1e-7 off the edge's middle.
    buildMesh(object, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, -1, 0}, {1, 1e-7, 0}, {1, 0, 1}, {1.2, 0, 1}},
              {{0, 1, 2}, {1, 0, 3}, {4, 6, 5}});
    StlEdge *e = object.triangleAt(0)->edge(0);
    StlVertex *w = object.vertexAt(4);
    e->addVertex(w);
    EXPECT_EQ(e->resolveExtraVertices(), 1);
    EXPECT_EQ(w->y, 0);
    EXPECT_EQ(object.triangleCount(), 5u);
    EXPECT_EQ(w->triangleCount(), 5u);
    EXPECT_TRUE(e->isRetired());
    EXPECT_EQ(checkMeshConsistency(object), "");
}

} // namespace

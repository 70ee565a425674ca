#include "NearPairRecord.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VSphereOctree_edge.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

using Node = BaseType::VSphereOctree<StlEdge, StlVertex>;

// Owns the vertices and edges a test puts into a tree (the tree never does).
struct Items
{
    std::vector<std::unique_ptr<StlVertex>> vertices;
    std::vector<std::unique_ptr<StlEdge>> edges;

    StlVertex *vertex(double x, double y, double z)
    {
        vertices.push_back(std::make_unique<StlVertex>(x, y, z));
        return vertices.back().get();
    }
    StlEdge *edge(const Point3d &a, const Point3d &b)
    {
        edges.push_back(std::make_unique<StlEdge>(vertex(a.x, a.y, a.z), vertex(b.x, b.y, b.z)));
        return edges.back().get();
    }
};

// The root cube of every tree here: corner at the origin, edge length 8.
const Point3d Origin;
constexpr double Side = 8;
constexpr unsigned Limit = 35;

unsigned insertVertex(Node &root, StlVertex *v, double tolerance = 0)
{
    int depth = 0;
    return root.insertVertex(Limit, Origin, Side, v, depth, tolerance);
}

unsigned insertEdge(Node &root, StlEdge *e)
{
    int depth = 0;
    return root.insertEdge(Limit, Origin, Side, e, depth, 0);
}

unsigned insertIntoLeaves(Node &root, StlVertex *v, double tolerance)
{
    int depth = 0;
    return root.insertVertexIntoLeaves(Origin, Side, v, depth, tolerance);
}

// Vertices of all the node's leaves, counted once per leaf.
std::uint32_t vertexTotal(const Node &node)
{
    if (node.isLeaf())
        return node.vertexCount();
    std::uint32_t total = 0;
    for (int i = 0; i < 8; ++i)
        if (node.child(i))
            total += vertexTotal(*node.child(i));
    return total;
}

// --- filling --------------------------------------------------------------------------

TEST(SphereOctreeTest, ArraysStartAtFiveSlotsAndGrowByFour)
{
    VSphereOctree_edge root;
    Items items;
    EXPECT_EQ(root.appendVertex(items.vertex(1, 1, 1)), 1);
    EXPECT_EQ(root.vertexCapacity(), 5u);
    for (int i = 0; i < 5; ++i)
        root.appendVertex(items.vertex(1, 1, 1));
    EXPECT_EQ(root.vertexCapacity(), 9u);
    EXPECT_EQ(root.vertexCount(), 6u);
    EXPECT_EQ(root.edgeCapacity(), 0u);
}

TEST(SphereOctreeTest, LeafSplitsOnlyAboveTheItemLimit)
{
    VSphereOctree_edge root;
    Items items;
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(insertVertex(root, items.vertex(0.5 + 0.03 * i, 0.5, 0.5)), 1u);
    EXPECT_TRUE(root.isLeaf());
    EXPECT_EQ(root.vertexCount(), 35u);

    insertVertex(root, items.vertex(0.5, 0.6, 0.5)); // the 36th
    EXPECT_FALSE(root.isLeaf());
    EXPECT_EQ(root.vertexCount(), 0u);
    EXPECT_EQ(root.vertexCapacity(), 0u);
    ASSERT_NE(root.child(0), nullptr);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(root.child(i), nullptr);
    // Children are made by the root's class.
    EXPECT_NE(dynamic_cast<VSphereOctree_edge *>(root.child(0)), nullptr);
    EXPECT_TRUE(root.child(0)->isLeaf());
    EXPECT_EQ(root.child(0)->vertexCount(), 36u);

    insertVertex(root, items.vertex(0.5, 0.7, 0.5)); // over the limit in child 0: it splits too
    EXPECT_FALSE(root.child(0)->isLeaf());
    EXPECT_EQ(vertexTotal(root), 37u);
}

TEST(SphereOctreeTest, DenseClusterFillsOneDeepestLeafPastSixteenBits)
{
    // More coincident points than a 16-bit count holds: the leaves split down to the
    // depth limit, and there the leaf keeps growing.
    constexpr std::uint32_t Count = 70000;
    VSphereOctree_edge root;
    Items items;
    items.vertices.reserve(Count + 2);
    for (std::uint32_t i = 0; i < Count; ++i)
        ASSERT_EQ(insertVertex(root, items.vertex(0.3, 0.3, 0.3)), 1u);

    const Node *node = &root;
    int depth = 1;
    while (!node->isLeaf()) {
        const Node *next = nullptr;
        for (int i = 0; i < 8; ++i)
            if (node->child(i)) {
                ASSERT_EQ(next, nullptr) << "the cluster lies in one cell";
                next = node->child(i);
            }
        ASSERT_NE(next, nullptr);
        node = next;
        ++depth;
    }
    EXPECT_EQ(depth, Node::DepthLimit);
    EXPECT_EQ(node->vertexCount(), Count);

    // The walk sees every vertex of that leaf: the first pairs with all the others.
    insertEdge(root, items.edge(Point3d(0.3, 0.3, 0.3), Point3d(0.301, 0.3, 0.3)));
    std::deque<NearPairRecord> pairs;
    root.findClosePairs(0.001, pairs);
    EXPECT_EQ(pairs.size(), Count - 1);
}

TEST(SphereOctreeTest, EdgeOnASharedFaceGoesToBothLeaves)
{
    VSphereOctree_edge root;
    Items items;
    for (int i = 0; i < 36; ++i)
        insertEdge(root, items.edge(Point3d(1, 1 + 0.05 * i, 1), Point3d(1.5, 1 + 0.05 * i, 1)));
    ASSERT_FALSE(root.isLeaf());

    // In the plane x = 4 between child 0 (x below 4) and child 4 (x above).
    StlEdge *onFace = items.edge(Point3d(4, 1, 1), Point3d(4, 1.5, 1.5));
    EXPECT_EQ(insertEdge(root, onFace), 2u);
    ASSERT_NE(root.child(4), nullptr);
    ASSERT_EQ(root.child(4)->edgeCount(), 1u);
    EXPECT_EQ(root.child(4)->edgeAt(0), onFace);
}

TEST(SphereOctreeTest, SplitDropsAnItemThatOnlyReachedTheMargin)
{
    VSphereOctree_edge root;
    Items items;
    // Taken by the root leaf through the tolerance, but outside every child cell.
    insertVertex(root, items.vertex(8.05, 1, 1), 0.1);
    for (int i = 0; i < 35; ++i)
        insertVertex(root, items.vertex(1 + 0.05 * i, 1, 1), 0.1);
    ASSERT_FALSE(root.isLeaf());
    EXPECT_EQ(vertexTotal(root), 35u);
}

TEST(SphereOctreeTest, InsertingIntoLeavesCreatesNothing)
{
    VSphereOctree_edge root;
    Items items;
    EXPECT_EQ(insertIntoLeaves(root, items.vertex(9, 9, 9), 0), 1u); // a leaf root takes anything

    VSphereOctree_edge tree;
    for (int i = 0; i < 36; ++i)
        insertEdge(tree, items.edge(Point3d(1, 1 + 0.05 * i, 1), Point3d(1.5, 1 + 0.05 * i, 1)));
    ASSERT_EQ(tree.child(7), nullptr);
    EXPECT_EQ(insertIntoLeaves(tree, items.vertex(6, 6, 6), 0.1), 0u);
    EXPECT_EQ(tree.child(7), nullptr);
    // Beyond child 0's cell but within the tolerance of it.
    EXPECT_EQ(insertIntoLeaves(tree, items.vertex(4.05, 1, 1), 0.1), 1u);
    EXPECT_EQ(tree.child(0)->vertexCount(), 1u);
}

// --- walks ------------------------------------------------------------------------------

TEST(SphereOctreeTest, ClosePairsAreStrictlyCloserAndTakeEachVertexOnce)
{
    VSphereOctree_edge root;
    Items items;
    root.appendEdge(items.edge(Point3d(6, 6, 6), Point3d(7, 7, 7)));
    StlVertex *p = items.vertex(1, 1, 1);
    StlVertex *q = items.vertex(1.5, 1, 1); // exactly the tolerance from p
    StlVertex *r = items.vertex(3, 3, 3);
    StlVertex *s = items.vertex(3.1, 3, 3);
    StlVertex *u = items.vertex(3, 3.2, 3);
    StlVertex *w = items.vertex(3, 3, 3.3);
    // r is listed twice: it is no pair with itself. Its state is tested once, before
    // its later partners, so it pairs with s, u and w.
    for (StlVertex *v : {p, q, r, r, s, u, w})
        root.appendVertex(v);

    std::deque<NearPairRecord> pairs;
    root.findClosePairs(0.5, pairs);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].vertex, r);
    EXPECT_EQ(pairs[0].targetVertex, s);
    EXPECT_EQ(pairs[1].targetVertex, u);
    EXPECT_EQ(pairs[2].targetVertex, w);
    EXPECT_EQ(pairs[0].kind, 0);
    EXPECT_EQ(pairs[0].targetTriangle, nullptr);
    EXPECT_EQ(p->flags(), 0);
    EXPECT_EQ(q->flags(), 0);
    EXPECT_EQ(s->flags(), 1);
}

TEST(SphereOctreeTest, ClosePairsNeedAnEdgeInTheLeafAndAreFoundOnce)
{
    Items items;
    VSphereOctree_edge vertexOnly;
    vertexOnly.appendVertex(items.vertex(1, 1, 1));
    vertexOnly.appendVertex(items.vertex(1.01, 1, 1));
    std::deque<NearPairRecord> pairs;
    vertexOnly.findClosePairs(0.1, pairs);
    EXPECT_TRUE(pairs.empty());

    // Two leaves with edges on both sides of x = 4; the close pair on the face goes into both.
    VSphereOctree_edge tree;
    for (int i = 0; i < 18; ++i) {
        insertEdge(tree, items.edge(Point3d(1, 1 + 0.05 * i, 1), Point3d(1.5, 1 + 0.05 * i, 1)));
        insertEdge(tree, items.edge(Point3d(5, 1 + 0.05 * i, 1), Point3d(5.5, 1 + 0.05 * i, 1)));
    }
    ASSERT_FALSE(tree.isLeaf());
    EXPECT_EQ(insertIntoLeaves(tree, items.vertex(4, 2, 2), 0.1), 2u);
    EXPECT_EQ(insertIntoLeaves(tree, items.vertex(4.05, 2, 2), 0.1), 2u);
    tree.findClosePairs(0.1, pairs);
    EXPECT_EQ(pairs.size(), 1u);
}

TEST(SphereOctreeTest, SnappingTakesTheFirstEdgeWhoseInsideIsStrictlyClose)
{
    struct Case
    {
        const char *name;
        Point3d vertex;
        double tolerance;
        bool taken;
        int edge; // index of the edge that records the vertex, -1 for none
    };
    // Edge 0 runs from (0,0,0) to (2,0,0), edge 1 from (0,0.05,0) to (2,0.05,0).
    const Case cases[] = {
        {"close to both edges", {1, 0.02, 0}, 0.1, false, 0},
        {"close to the second edge only", {1, 0.09, 0}, 0.05, false, 1},
        {"exactly the tolerance away", {1, -0.5, 0}, 0.5, false, -1},
        {"foot on an end point", {2, -0.01, 0}, 0.1, false, -1},
        {"foot beyond the end", {2.5, 0, 0}, 0.1, false, -1},
        {"already taken", {1, 0.02, 0}, 0.1, true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Items items;
        VSphereOctree_edge root;
        StlEdge *edges[2] = {items.edge(Point3d(0, 0, 0), Point3d(2, 0, 0)),
                             items.edge(Point3d(0, 0.05, 0), Point3d(2, 0.05, 0))};
        for (StlEdge *e : edges)
            root.appendEdge(e);
        StlVertex *v = items.vertex(c.vertex.x, c.vertex.y, c.vertex.z);
        v->setFlags(c.taken ? 1 : 0);
        root.appendVertex(v);

        root.snapVerticesToEdges(c.tolerance);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(edges[i]->vertexSlotOf(v), i == c.edge ? 2 : -1);
        EXPECT_EQ(v->flags(), c.taken || c.edge >= 0 ? 1 : 0);
    }
}

TEST(SphereOctreeTest, AnEndVertexIsNeverSnappedToItsOwnEdge)
{
    Items items;
    VSphereOctree_edge root;
    StlEdge *e = items.edge(Point3d(0, 0, 0), Point3d(2, 0, 0));
    root.appendEdge(e);
    root.appendVertex(e->vertex(0));
    root.appendVertex(e->vertex(1));
    root.snapVerticesToEdges(0.1);
    EXPECT_EQ(e->vertexCount(), 2u);
    EXPECT_EQ(e->vertex(0)->flags(), 0);
}

TEST(SphereOctreeTest, MergingKeepsTheEarlierVertexAndSkipsVerticesWithoutTriangles)
{
    Items items;
    StlVertex *lone = items.vertex(0.0005, 0, 0); // close, but without triangles
    StlVertex *a = items.vertex(0, 0, 0);
    StlVertex *d = items.vertex(0.001, 0, 0);
    StlVertex *far = items.vertex(0.1, 0, 0); // exactly the distance from a
    std::vector<std::unique_ptr<StlTriangle>> triangles;
    triangles.push_back(std::make_unique<StlTriangle>(nullptr, a, items.vertex(1, 0, 0), items.vertex(0, 1, 0)));
    triangles.push_back(std::make_unique<StlTriangle>(nullptr, d, items.vertex(0, 0, 1), items.vertex(0, -1, 0)));
    triangles.push_back(std::make_unique<StlTriangle>(nullptr, far, items.vertex(0, 0, -1), items.vertex(0, 1, 1)));

    VSphereOctree_edge root;
    for (StlVertex *v : {lone, a, d, far})
        root.appendVertex(v);
    root.mergeCloseVertices(0.1);

    EXPECT_EQ(lone->triangleCount(), 0u);
    EXPECT_EQ(a->triangleCount(), 2u);
    EXPECT_EQ(d->triangleCount(), 0u);
    EXPECT_EQ(triangles[1]->vertex(0), a);
    EXPECT_EQ(far->triangleCount(), 1u);
    EXPECT_EQ(triangles[2]->vertex(0), far);
}

} // namespace

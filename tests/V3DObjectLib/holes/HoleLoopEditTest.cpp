/*
 * Edits hole loops in place and checks the rings that result: an inner loop is merged into an
 * outer one over a bridge, a loop is split at flagged vertices, and long border edges are divided
 * together with the mesh triangles on them. Merging moves the inner loop's nodes into the outer
 * one and leaves the inner loop empty, while a refused merge changes neither. Merging and
 * splitting run on loops without an owner object; dividing edges needs one, since triangles have
 * to be replaced.
 */
#include "HoleLoopFixtures.h"
#include "MeshConsistency.h"
#include "MeshTestSupport.h"
#include "StlShell.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ring = std::vector<std::string>;

// --- merging an inner loop -----------------------------------------------------------

struct NestedSquares
{
    NestedSquares()
    {
        outerVertices = vertices.add({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
        outer.buildFromPoints(outerVertices);
        // The inner boundary runs the other way round.
        inner.buildFromPoints(vertices.add({{4, 4, 0}, {4, 6, 0}, {6, 6, 0}, {6, 4, 0}}));
    }
    FreeVertices vertices;
    std::vector<StlVertex *> outerVertices;
    HoleLoop outer{nullptr};
    HoleLoop inner{nullptr};
};

TEST(HoleLoopMergeTest, AnInnerLoopIsBridgedFromItsExtremeNode)
{
    NestedSquares s;
    double v = 0;
    // Axis 0 selects the largest x. v comes back as 6, the key that the bridge end on the outer
    // loop has to lie beyond.
    HoleNode *innerNode = s.inner.extremeNode(0, v); // (6, 6): the first with x = 6
    ASSERT_NE(innerNode, nullptr);
    EXPECT_TRUE(s.outer.mergeInnerLoop(&s.inner, innerNode, v));
    ASSERT_NE(s.outer.normal(), nullptr); // taken from the edge turns
    EXPECT_NEAR(s.outer.normal()->z, 1.0, 1e-12);
    EXPECT_TRUE(s.inner.isEmpty());
    EXPECT_EQ(checkLoopConsistency(s.outer), "");
    // 4 + 4 nodes and a second copy of (10, 10) and of (6, 6). The inner square keeps its own
    // direction, which is already opposite to the outer one's.
    EXPECT_EQ(ringXY(s.outer), (Ring{"0,0", "10,0", "10,10", "6,6", "6,4", "4,4", "4,6", "6,6", "10,10", "0,10"}));
}

TEST(HoleLoopMergeTest, WithoutABridgeNothingChangesAndTheCallerKeepsTheInnerLoop)
{
    struct Case
    {
        const char *name;
        double v;
        bool emptyInner;
    };
    // No outer node has x above 10, so the key 20 leaves no bridge end. The key 6 would do, but
    // with the inner loop emptied there is nothing to bring in.
    const std::vector<Case> cases = {
        {"no node beyond the key", 20, false},
        {"empty inner loop", 6, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NestedSquares s;
        HoleNode *innerNode = s.inner.nodes()[2];
        const Ring before = ringXY(s.outer);
        // The pointers are copied because releaseNodes takes the nodes out of the loop without
        // deleting them. They stay linked to each other, so one of them is enough to rebuild the
        // loop, which then owns them again.
        std::vector<HoleNode *> innerNodes(s.inner.nodes().begin(), s.inner.nodes().end());
        if (c.emptyInner)
            s.inner.releaseNodes();
        EXPECT_FALSE(s.outer.mergeInnerLoop(&s.inner, innerNode, c.v));
        EXPECT_EQ(ringXY(s.outer), before);
        EXPECT_EQ(checkLoopConsistency(s.outer), "");
        if (c.emptyInner)
            s.inner.rebuildFrom(innerNodes.front()); // back to the loop that owns them
        EXPECT_EQ(s.inner.nodeCount(), 4u);
    }
}

TEST(HoleLoopMergeTest, ABridgeThatWouldCrossTheLoopIsNotTaken)
{
    FreeVertices vertices;
    // A U whose right arm hides the inner square from the near corner (7, 9).
    HoleLoop outer(nullptr);
    outer.buildFromPoints(vertices.add({{0, 0, 0}, {12, 0, 0}, {12, 10, 0}, {9, 10, 0}, {9, 3, 0}, {7, 3, 0},
                                        {7, 9, 0}, {0, 10, 0}}));
    HoleLoop inner(nullptr);
    inner.buildFromPoints(vertices.add({{2, 4, 0}, {2, 6, 0}, {4, 6, 0}, {4, 4, 0}}));
    double v = 0;
    // Picks (4, 6) and sets v to 4. After the merge this node and the bridge end each occur twice,
    // so the ring has 8 + 4 + 2 = 14 entries.
    HoleNode *innerNode = inner.extremeNode(0, v);
    ASSERT_TRUE(outer.mergeInnerLoop(&inner, innerNode, v));
    const Ring ring = ringXY(outer);
    // The bridge runs to (7, 3), the nearest corner it can see.
    EXPECT_EQ(ring, (Ring{"0,0", "12,0", "12,10", "9,10", "9,3", "7,3", "4,6", "4,4", "2,4", "2,6", "4,6", "7,3",
                          "7,9", "0,10"}));
    EXPECT_EQ(checkLoopConsistency(outer), "");
}

// --- splitting at marked nodes -------------------------------------------------------

TEST(HoleLoopSplitTest, ThePartBetweenTheFirstTwoMarkedNodesSplitsOff)
{
    FreeVertices vertices;
    HoleLoop loop(nullptr);
    std::vector<StlVertex *> hexagon =
        vertices.add({{2, 0, 0}, {4, 0, 0}, {5, 2, 0}, {4, 4, 0}, {2, 4, 0}, {1, 2, 0}});
    loop.buildFromPoints(hexagon);
    loop.setNormal({0, 0, 1});
    // The marked corners have two unmarked ones between them on either side. Both parts keep the
    // marked corners and join them by a direct edge, so 6 nodes become 4 + 4, hence the two new
    // nodes counted below.
    hexagon[1]->setFlags(2);
    hexagon[4]->setFlags(2);
    const std::size_t before = liveNodes();
    std::unique_ptr<HoleLoop> piece(loop.splitAtMarkedNodes());
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(ringOf(loop), (std::vector<StlVertex *>{hexagon[1], hexagon[4], hexagon[5], hexagon[0]}));
    EXPECT_EQ(ringOf(*piece), (std::vector<StlVertex *>{hexagon[1], hexagon[2], hexagon[3], hexagon[4]}));
    // Unlike a piece from splitByChain, this one comes without a normal although the loop had one;
    // a caller that needs it has to provide it.
    EXPECT_EQ(piece->normal(), nullptr);
    EXPECT_EQ(liveNodes(), before + 2);
    EXPECT_EQ(checkLoopConsistency(loop), "");
    EXPECT_EQ(checkLoopConsistency(*piece), "");
}

TEST(HoleLoopSplitTest, WithoutTwoSeparateMarkedNodesNothingSplits)
{
    struct Case
    {
        const char *name;
        std::vector<int> marked;
    };
    // Neighbouring marks have no node between them, so the part cut off would be a single edge
    // with no area.
    const std::vector<Case> cases = {{"none", {}}, {"one", {3}}, {"two neighbours", {2, 3}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreeVertices vertices;
        HoleLoop loop(nullptr);
        std::vector<StlVertex *> hexagon =
            vertices.add({{2, 0, 0}, {4, 0, 0}, {5, 2, 0}, {4, 4, 0}, {2, 4, 0}, {1, 2, 0}});
        loop.buildFromPoints(hexagon);
        for (int k : c.marked)
            hexagon[std::size_t(k)]->setFlags(2);
        EXPECT_EQ(loop.splitAtMarkedNodes(), nullptr);
        EXPECT_EQ(ringOf(loop), hexagon);
    }
}

TEST(HoleLoopFlagTest, FreeVerticesKeepTheirFlags)
{
    FreeVertices vertices;
    HoleLoop loop(nullptr);
    std::vector<StlVertex *> square = vertices.add({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    loop.buildFromPoints(square);
    square[1]->setFlags(2);
    // A vertex that already carries a flag is left alone, so the 2 survives; setVerticesFlag below
    // overwrites it.
    loop.setFreeVerticesFlag(1);
    EXPECT_EQ(square[0]->flags(), 1);
    EXPECT_EQ(square[1]->flags(), 2);
    loop.setVerticesFlag(0);
    for (StlVertex *v : square)
        EXPECT_EQ(v->flags(), 0);
}

// --- subdividing long edges -----------------------------------------------------------

TEST(HoleLoopSubdivideTest, ALongBorderEdgeIsSplitWithTheTriangleOnIt)
{
    // One triangle a, b, c facing +z and a vertex d of no triangle: the loop b, a, d runs
    // against the triangle on b → a; a → d and d → b are bridges with no triangle.
    MeshShape shape;
    shape.positions = {{0, 0, 0}, {2.5, 0, 0}, {1.25, 1, 0}, {1.25, -1, 0}};
    shape.faces = {{0, 1, 2}};
    StlObject object;
    MeshShapes::addShape(object, shape);
    connectEdges(object);
    object.buildShells(false);
    StlVertex *a = object.vertexAt(0), *b = object.vertexAt(1), *c = object.vertexAt(2), *d = object.vertexAt(3);
    StlTriangle *old = object.triangleAt(0);

    HoleLoop loop(&object);
    loop.buildFromEdges(std::vector<StlVertex *>{b, a, d});
    std::vector<StlTriangle *> created, removed;
    std::vector<StlShell *> newShells, removedShells;
    // The edge from b to a is 2.5 long, so with a limit of 1 it needs three parts of about 0.833,
    // and the triangle on it gives way to a fan of three around c. The edges at d are about 1.6
    // long, also above the limit, but stay whole as they carry no triangle.
    loop.subdivideLongEdges(1.0, &created, &removed, &newShells, &removedShells);

    EXPECT_EQ(removed, std::vector<StlTriangle *>{old});
    EXPECT_TRUE(old->isDeleted());
    ASSERT_EQ(created.size(), 3u);
    for (StlTriangle *t : created) {
        EXPECT_TRUE(t->vertex(0) == c || t->vertex(1) == c || t->vertex(2) == c); // the fan shares the removed triangle's third vertex
        EXPECT_NEAR(t->normal()->z, 1.0, 1e-12);
    }
    EXPECT_EQ(ringXY(loop), (Ring{"2.5,0", "1.66667,0", "0.833333,0", "0,0", "1.25,-1"}));
    EXPECT_EQ(loop.nodeCount(), 5u);
    // List order and ring order differ: b, a and d keep places 0 to 2, while the ring visits the
    // new nodes between b and a.
    EXPECT_EQ(loop.nodes()[3]->point()->x, 2.5 * 2 / 3); // new nodes at the end of the list
    EXPECT_EQ(checkLoopConsistency(loop), "");
    EXPECT_EQ(object.liveTriangleCount(), 3u);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

TEST(HoleLoopSubdivideTest, ShortEdgesAndLoopsWithoutOwnerStayAsTheyAre)
{
    StlObject object;
    MeshShapes::addShape(object, MeshShapes::grid(2));
    connectEdges(object);
    object.buildShells(false);
    auto at = [&](int i, int j) { return object.vertexAt(std::uint32_t(i + 3 * j)); };
    const std::vector<StlVertex *> rim = {at(0, 0), at(0, 1), at(0, 2), at(1, 2), at(2, 2), at(2, 1), at(2, 0), at(1, 0)};
    std::vector<StlTriangle *> created;
    HoleLoop loop(&object);
    loop.buildFromEdges(rim);
    loop.subdivideLongEdges(1.0, &created, nullptr, nullptr, nullptr);
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(ringOf(loop), rim);
    HoleLoop ownerless(nullptr);
    ownerless.buildFromEdges(rim);
    // The limit is ten times smaller than above, but without an owner there is no mesh to put new
    // triangles into, so the loop stays as it is.
    ownerless.subdivideLongEdges(0.1, &created, nullptr, nullptr, nullptr);
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(ringOf(ownerless), rim);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

} // namespace

#include "MeshConsistency.h"
#include "MeshOperationsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// In the grid, the centre vertex 4 has six triangles: 0, 1, 3, 4, 6 and 7.

TEST(VertexOperationsTest, EdgeToSkipsDeletedTriangles)
{
    TestObject object;
    buildGrid(object);
    StlVertex *corner = object.vertexAt(0);
    StlVertex *centre = object.vertexAt(4);
    EXPECT_EQ(corner->edgeTo(centre), findEdge(object, 0, 4));
    EXPECT_EQ(corner->edgeTo(object.vertexAt(8)), nullptr);
    // The edge (0, 0) - (1, 0) is known only to triangle 0.
    object.triangleAt(0)->setDeleted(true);
    EXPECT_EQ(corner->edgeTo(object.vertexAt(1)), nullptr);
    EXPECT_EQ(corner->edgeTo(centre), findEdge(object, 0, 4)); // still through triangle 1
    StlVertex lonely(5, 5, 5);
    EXPECT_EQ(lonely.edgeTo(centre), nullptr);
}

TEST(VertexOperationsTest, QueriesOverTheLiveTriangles)
{
    TestObject object;
    buildGrid(object);
    StlVertex *centre = object.vertexAt(4);
    EXPECT_EQ(centre->object(), &object);
    Point3d n;
    centre->averageNormal(n);
    EXPECT_DOUBLE_EQ(n.z, 1);
    EXPECT_TRUE(centre->hasLiveTriangle());
    EXPECT_FALSE(centre->isUnused());
    EXPECT_FALSE(centre->hasMarkedTriangle());
    EXPECT_FALSE(centre->allLiveTrianglesMarked());

    for (std::uint32_t i = 0; i < centre->triangleCount(); ++i)
        centre->triangleAt(i)->setMarked(i != 0);
    centre->triangleAt(0)->setDeleted(true);
    EXPECT_TRUE(centre->allLiveTrianglesMarked());
    EXPECT_TRUE(centre->hasMarkedTriangle());

    for (std::uint32_t i = 0; i < centre->triangleCount(); ++i)
        centre->triangleAt(i)->setDeleted(true);
    EXPECT_TRUE(centre->isUnused());
    EXPECT_TRUE(centre->allLiveTrianglesMarked());
    centre->averageNormal(n);
    EXPECT_EQ(n.squaredLength(), 0);

    StlVertex lonely(5, 5, 5);
    Point3d untouched(1, 2, 3);
    lonely.averageNormal(untouched);
    EXPECT_EQ(untouched.y, 2);
    EXPECT_EQ(lonely.object(), nullptr);
}

TEST(VertexOperationsTest, NeighboursAndBox)
{
    TestObject object;
    buildGrid(object);
    StlVertex *centre = object.vertexAt(4);
    object.triangleAt(0)->setDeleted(true); // deleted triangles still count here
    std::vector<StlVertex *> neighbours{centre};
    centre->collectNeighbourVertices(neighbours);
    EXPECT_EQ(neighbours.size(), 6u);
    for (int i : {0, 1, 3, 5, 7, 8})
        EXPECT_NE(std::find(neighbours.begin(), neighbours.end(), object.vertexAt(i)), neighbours.end()) << i;

    EXPECT_TRUE(centre->isInBox({1, 1, 0}, 1, 0)); // on the lower corner
    EXPECT_TRUE(centre->isInBox({0, 0, -1}, 1, 0)); // on the upper face
    EXPECT_FALSE(centre->isInBox({1.1, 1, 0}, 1, 0));
    EXPECT_TRUE(centre->isInBox({1.1, 1, 0}, 1, 0.1));

    // The member answers as the free test does for the vertex position.
    EXPECT_EQ(centre->compareToBox({1, 1, 0}, 1), 1); // at the minimum corner
    EXPECT_EQ(centre->compareToBox({0.5, 0.5, -0.5}, 1), 0);
    EXPECT_EQ(centre->compareToBox({1.1, 1, 0}, 1), -1);
    EXPECT_EQ(centre->compareToBox({1 + 0.5e-6, 1, 0}, 1), 1); // within 1e-6 below the corner
}

TEST(VertexOperationsTest, TransformsAndNormals)
{
    TestObject object;
    buildGrid(object);
    StlVertex *centre = object.vertexAt(4);
    centre->translate({0, 0, 1});
    centre->scaleBy({2, 1, 3});
    EXPECT_EQ(centre->x, 2);
    EXPECT_EQ(centre->z, 3);
    Matrix3d quarterTurn; // about z: (x, y) -> (-y, x)
    quarterTurn.m[0] = 0;
    quarterTurn.m[1] = -1;
    quarterTurn.m[3] = 1;
    quarterTurn.m[4] = 0;
    centre->rotateBy(quarterTurn);
    EXPECT_EQ(centre->x, -1);
    EXPECT_EQ(centre->y, 2);

    centre->x = 1;
    centre->y = 1;
    centre->z = 1;
    StlTriangle *t = object.triangleAt(0);
    t->setDeleted(true);
    centre->recomputeNormals();
    EXPECT_EQ(t->normal()->z, 1); // deleted triangles keep their normal
    EXPECT_LT(object.triangleAt(1)->normal()->z, 1);
}

TEST(VertexOperationsTest, AttachEdgeNamesTheEdgeInEveryTriangleOfThePair)
{
    TestObject object;
    buildGrid(object);
    auto *replacement = new StlEdge(object.vertexAt(0), object.vertexAt(4));
    object.addEdge(replacement);
    object.vertexAt(0)->attachEdge(replacement, object.vertexAt(4));
    EXPECT_EQ(object.triangleAt(0)->edge(2), replacement);
    EXPECT_EQ(object.triangleAt(1)->edge(0), replacement);
    EXPECT_EQ(replacement->triangleCount(), 2u);
    EXPECT_EQ(replacement->kind(), EdgeKind::Regular);
}

TEST(VertexOperationsTest, MergeThatWouldCollapseATriangleRemovesIt)
{
    // Triangle 0 = (a, b, v); merging v into w, which lies on the line a-b, would flatten
    // it. Triangle 1 is w's own.
    TestObject object;
    StlShell *shell = buildMesh(object, {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1, -1, 0}, {2, -1, 0}},
                                {{0, 1, 2}, {3, 4, 5}});
    StlTriangle *collapsing = object.triangleAt(0);
    StlVertex *v = object.vertexAt(2);
    v->mergeInto(object.vertexAt(3));
    EXPECT_TRUE(collapsing->isDeleted());
    EXPECT_EQ(object.liveTriangleCount(), 1u);
    EXPECT_EQ(shell->triangleCount(), 1u);
    EXPECT_EQ(collapsing->vertex(2), v); // removed, not rewired
    EXPECT_EQ(findEdge(object, 0, 1)->kind(), EdgeKind::Retired);
    EXPECT_EQ(v->triangleCount(), 0u);
    EXPECT_EQ(v->triangleCapacity(), 0u);
    EXPECT_EQ(object.vertexAt(3)->triangleCount(), 1u);
}

TEST(VertexOperationsTest, MergingTheMiddleVertexIntoACommonOneRemovesBoth)
{
    TestObject object;
    // Triangles (0, 1, 2) and (2, 1, 3) share vertices 1 and 2; vertex 1 goes into 2.
    buildMesh(object, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
    object.vertexAt(1)->mergeInto(object.vertexAt(2));
    EXPECT_TRUE(object.triangleAt(0)->isDeleted());
    EXPECT_TRUE(object.triangleAt(1)->isDeleted());
    EXPECT_EQ(object.liveTriangleCount(), 0u);
    EXPECT_EQ(findEdge(object, 1, 2)->kind(), EdgeKind::Retired);
}

TEST(VertexOperationsTest, MergingAcrossARegularEdgeJoinsTheRemainingEdges)
{
    // The grid's centre vertex 4 goes into its neighbour 5 = (2, 1): triangles 3 and 6
    // (the two at the edge 4-5) collapse and the edge 4-5 is retired. Triangle 0 gives
    // up its edge 1-4 for the edge 1-5 of the collapsing triangle 3.
    TestObject object;
    buildGrid(object);
    StlEdge *spoke = findEdge(object, 4, 5);
    StlEdge *joinedInto = findEdge(object, 1, 5);
    StlEdge *replaced = findEdge(object, 1, 4);
    object.vertexAt(4)->mergeInto(object.vertexAt(5));

    EXPECT_TRUE(object.triangleAt(3)->isDeleted());
    EXPECT_TRUE(object.triangleAt(6)->isDeleted());
    EXPECT_EQ(object.liveTriangleCount(), 6u);
    EXPECT_EQ(object.triangleAt(0)->edge(1), joinedInto);
    EXPECT_EQ(spoke->kind(), EdgeKind::Retired);
    EXPECT_EQ(replaced->kind(), EdgeKind::Retired);
    EXPECT_EQ(liveTriangleCountOf(*joinedInto), 2);
    EXPECT_EQ(joinedInto->kind(), EdgeKind::Regular);
    EXPECT_EQ(object.vertexAt(4)->triangleCapacity(), 0u);
    // Its own three and the four rewired ones; the collapsed two stay listed, deleted.
    EXPECT_EQ(object.vertexAt(5)->triangleCount(), 7u);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

TEST(VertexOperationsTest, MergeDropsATriangleWithTwoSlotsOnOneVertex)
{
    // Triangle 0 = (a, a, v) has no area. Its edges a-v and v-a are two records, each
    // shared with one more triangle (1 and 2). When v goes into w, triangle 0 is dropped
    // and both neighbours end up on one edge a-w, which lists neither triangle 0 nor
    // any triangle twice.
    TestObject object;
    StlShell *shell = buildMesh(object, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5, -1, 0}, {0.5, 1, 0}}, {});
    StlVertex *a = object.vertexAt(0);
    StlVertex *v = object.vertexAt(1);
    StlTriangle *flat = addTriangle(object, shell, 0, 0, 1);
    StlTriangle *first = addTriangle(object, shell, 1, 0, 3);
    StlTriangle *second = addTriangle(object, shell, 0, 1, 4);
    StlEdge *edges[3] = {new StlEdge(a, a), new StlEdge(a, v), new StlEdge(v, a)};
    for (int i = 0; i < 3; ++i) {
        object.addEdge(edges[i]);
        flat->setEdge(i, edges[i]);
        edges[i]->addTriangle(flat);
    }
    first->setEdge(0, edges[1]);
    edges[1]->addTriangle(first);
    second->setEdge(0, edges[2]);
    edges[2]->addTriangle(second);

    v->mergeInto(object.vertexAt(2));
    EXPECT_TRUE(flat->isDeleted());
    EXPECT_FALSE(first->isDeleted());
    EXPECT_FALSE(second->isDeleted());
    EXPECT_EQ(second->edge(0), edges[1]);
    EXPECT_EQ(edges[1]->triangleCount(), 2u); // no stale entry of the dropped triangle
    EXPECT_EQ(edges[1]->kind(), EdgeKind::Regular);
    EXPECT_TRUE(edges[1]->hasVertex(object.vertexAt(2)));
    EXPECT_EQ(edges[0]->kind(), EdgeKind::Retired);
    EXPECT_EQ(edges[2]->kind(), EdgeKind::Retired);
    EXPECT_EQ(object.liveTriangleCount(), 2u);
}

TEST(VertexOperationsTest, RemoveFanRetiresTheTrianglesAndCollectsTheRing)
{
    TestObject object;
    buildGrid(object);
    StlVertex *centre = object.vertexAt(4);
    std::vector<StlEdge *> ring;
    centre->removeFan(object, ring);
    // The edges opposite the centre, in the order of its triangles 0, 1, 3, 4, 6, 7.
    const std::vector<StlEdge *> expected{findEdge(object, 0, 1), findEdge(object, 0, 3), findEdge(object, 1, 5),
                                          findEdge(object, 3, 7), findEdge(object, 5, 8), findEdge(object, 7, 8)};
    EXPECT_EQ(ring, expected);
    // Inner ring edges keep their outer triangle; those on the grid's outline had none.
    EXPECT_EQ(findEdge(object, 1, 5)->kind(), EdgeKind::Border);
    EXPECT_EQ(findEdge(object, 0, 1)->kind(), EdgeKind::Retired);
    EXPECT_EQ(findEdge(object, 0, 4)->kind(), EdgeKind::Retired);
    EXPECT_EQ(object.retiredTriangles().size(), 6u);
    EXPECT_EQ(object.liveTriangleCount(), 2u);
    EXPECT_EQ(centre->triangleCount(), 0u);
}

TEST(VertexOperationsTest, RemoveCreaseFanKeepsTheCreaseNeighbours)
{
    TestObject object;
    buildGrid(object);
    findEdge(object, 4, 3)->setKind(EdgeKind::Crease);
    findEdge(object, 4, 5)->setKind(EdgeKind::Crease);
    std::vector<StlEdge *> ring;
    object.vertexAt(4)->removeCreaseFan(object, ring);
    EXPECT_EQ(ring.size(), 6u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(object.vertexAt(i)->flags(), (i == 3 || i == 5) ? 2 : 0) << i;
}

TEST(VertexOperationsTest, MarkFacingTogglesEachTriangleOnce)
{
    TestObject object;
    buildGrid(object);
    StlVertex *centre = object.vertexAt(4);
    object.triangleAt(0)->setMarked(true);
    std::vector<StlTriangle *> list;
    centre->markFacing({0, 0, 1}, list);
    EXPECT_EQ(list.size(), 6u);
    EXPECT_FALSE(object.triangleAt(0)->isMarked());
    EXPECT_TRUE(object.triangleAt(1)->isMarked());
    EXPECT_EQ(object.triangleAt(1)->passState(), 4);
    centre->markFacing({0, 0, 1}, list); // all are in state 4 now
    EXPECT_EQ(list.size(), 6u);
    EXPECT_TRUE(object.triangleAt(1)->isMarked());

    std::vector<StlTriangle *> away;
    object.vertexAt(0)->markFacing({0, 0, -1}, away);
    EXPECT_TRUE(away.empty());
}

TEST(VertexOperationsTest, SetPassStatesAdvancesOrSets)
{
    // State before -> after setPassStates(3), and after setPassStates(5).
    const int before[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const int advanced[8] = {3, 1, 2, 6, 4, 0, 2, 2};
    const int set[8] = {5, 1, 2, 5, 4, 5, 5, 5};
    for (int s : {3, 5}) {
        TestObject object;
        std::vector<Point3d> positions{{0, 0, 0}};
        std::vector<std::array<int, 3>> faces;
        for (int i = 0; i < 8; ++i) {
            positions.push_back(onCircle(40 * i));
            positions.push_back(onCircle(40 * i + 20));
            faces.push_back({0, 2 * i + 1, 2 * i + 2});
        }
        buildMesh(object, positions, faces);
        for (int i = 0; i < 8; ++i)
            object.triangleAt(i)->setPassState(before[i]);
        object.vertexAt(0)->setPassStates(s);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(object.triangleAt(i)->passState(), s == 3 ? advanced[i] : set[i]) << "s " << s << " state " << i;
    }
}

TEST(VertexOperationsTest, PlaneCostOfFlatAndRaisedFans)
{
    TestObject flat;
    buildGrid(flat);
    EXPECT_DOUBLE_EQ(flat.vertexAt(4)->planeCost(), 0);

    // A square pyramid of height h: the mean plane lies at h / 3, so the cost is
    // (2h / 3)^2.
    TestObject pyramid;
    const double h = 0.3;
    buildMesh(pyramid, {{0, 0, h}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
              {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}});
    EXPECT_NEAR(pyramid.vertexAt(0)->planeCost(), (2 * h / 3) * (2 * h / 3), 1e-12);

    StlVertex lonely(5, 5, 5);
    EXPECT_EQ(lonely.planeCost(), -1);
    pyramid.triangleAt(0)->setDeleted(true);
    pyramid.triangleAt(1)->setDeleted(true);
    pyramid.triangleAt(2)->setDeleted(true);
    pyramid.triangleAt(3)->setDeleted(true);
    EXPECT_EQ(pyramid.vertexAt(0)->planeCost(), -1);
}

TEST(VertexOperationsTest, PlaneCostOfAFanWhoseNormalsCancelIsUndefined)
{
    // Two triangles on top of each other, wound opposite ways.
    TestObject object;
    buildMesh(object, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}});
    EXPECT_EQ(object.vertexAt(0)->planeCost(), -1);
}

TEST(VertexOperationsTest, CreaseAndBorderCosts)
{
    TestObject object;
    buildGrid(object);
    StlVertex *centre = object.vertexAt(4);
    findEdge(object, 4, 3)->setKind(EdgeKind::Crease);
    findEdge(object, 4, 8)->setKind(EdgeKind::Crease);
    // Distance of (1, 1) from the segment (0, 1) - (2, 2): 1 / sqrt(5).
    EXPECT_NEAR(centre->creaseCost(), 0.2, 1e-12);
    findEdge(object, 4, 0)->setKind(EdgeKind::Crease);
    EXPECT_EQ(centre->creaseCost(), -1); // three crease neighbours
    EXPECT_EQ(object.vertexAt(0)->creaseCost(), -1); // one

    // Corner (2, 0): its border neighbours are (1, 0) and (2, 1).
    EXPECT_NEAR(object.vertexAt(2)->borderCost(), 0.5, 1e-12);
    EXPECT_EQ(object.vertexAt(1)->borderCost(), 0);
    EXPECT_EQ(centre->borderCost(), HUGE_VAL); // no border neighbour

    TestObject wedges;
    buildWedges(wedges);
    EXPECT_EQ(wedges.vertexAt(0)->borderCost(), HUGE_VAL); // six border neighbours
}

// --- border walks -------------------------------------------------------------------

TEST(VertexOperationsTest, NextBorderVertexFollowsTheEdgeThatEndsHere)
{
    TestObject object;
    buildGrid(object);
    StlVertex *corner = object.vertexAt(2); // (2, 0)
    StlEdge *edge = nullptr;
    // The bottom edge (1, 0) -> (2, 0) ends here; the right edge starts here.
    EXPECT_EQ(corner->nextBorderVertex(edge), object.vertexAt(1));
    EXPECT_EQ(edge, findEdge(object, 1, 2));
    edge->setFlag(1, true); // visited
    StlEdge *none = nullptr;
    EXPECT_EQ(corner->nextBorderVertex(none), nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(object.vertexAt(4)->nextBorderVertex(none), nullptr); // interior vertex
}

TEST(VertexOperationsTest, BorderWalksAcrossADirection)
{
    TestObject object;
    buildGrid(object);
    StlVertex *corner = object.vertexAt(2);
    StlEdge *edge = nullptr;
    // Across x only the right edge (2, 0) -> (2, 1) qualifies; across y the bottom one.
    EXPECT_EQ(corner->nextBorderVertexAcross({1, 0, 0}, edge), object.vertexAt(5));
    EXPECT_EQ(corner->nextBorderVertexAcross({0, 1, 0}, edge), object.vertexAt(1));
    // Only edges that start here: the right edge across x; nothing across y.
    edge = nullptr;
    EXPECT_EQ(corner->previousBorderVertexAcross({1, 0, 0}, edge), object.vertexAt(5));
    EXPECT_EQ(edge, findEdge(object, 2, 5));
    StlEdge *none = nullptr;
    EXPECT_EQ(corner->previousBorderVertexAcross({0, 1, 0}, none), nullptr);
}

TEST(VertexOperationsTest, ShellBorderWalkTakesEdgesThatBorderTheShell)
{
    TestObject object;
    StlShell *grid = buildGrid(object);
    StlVertex *corner = object.vertexAt(2);
    StlEdge *edge = nullptr;
    EXPECT_EQ(corner->nextShellBorderVertex(edge, grid, false), object.vertexAt(1));
    StlShell *elsewhere = addShell(object);
    edge = nullptr;
    EXPECT_EQ(corner->nextShellBorderVertex(edge, elsewhere, false), nullptr);
}

TEST(VertexOperationsTest, ShellBorderWalkTakesANonManifoldEdgeWithOneTriangleOfTheShell)
{
    // Two fins of another shell on the grid's bottom edge (1, 0) - (2, 0) make it
    // NonManifold; it still borders the grid's shell, but not the fins' shell.
    TestObject object;
    StlShell *grid = buildGrid(object);
    StlShell *fins = addShell(object);
    std::vector<StlVertex *> tips{new StlVertex(1.5, 0, 1), new StlVertex(1.5, 0, -1)};
    object.vertices().push_back(tips[0]);
    object.vertices().push_back(tips[1]);
    StlEdge *bottom = findEdge(object, 1, 2);
    for (int i = 0; i < 2; ++i) {
        StlTriangle *fin = addTriangle(object, fins, 2, 1, 9 + i);
        fin->setEdge(0, bottom);
        bottom->addTriangle(fin);
    }
    ASSERT_EQ(bottom->kind(), EdgeKind::NonManifold);
    StlVertex *corner = object.vertexAt(2);
    StlEdge *edge = nullptr;
    EXPECT_EQ(corner->nextShellBorderVertex(edge, grid, false), object.vertexAt(1));
    EXPECT_EQ(edge, bottom);
    // The edge ends at (1, 0) in the fins' winding, but two of its triangles are fins:
    // it does not border their shell.
    StlEdge *none = nullptr;
    EXPECT_EQ(object.vertexAt(1)->nextShellBorderVertex(none, fins, false), nullptr);
}

TEST(VertexOperationsTest, TurnRulePrefersThePositiveSideClosestToTheIncomingDirection)
{
    // Three wedges touch at the origin. Coming in along the first side of wedge 0
    // (towards -15 degrees), the edges back into the origin run from 15, 215 and 315
    // degrees. Seen from +z, 215 and 315 lie on the positive side; 315 turns least.
    TestObject object;
    buildWedges(object);
    StlVertex *centre = object.vertexAt(0);
    StlEdge *incoming = findEdge(object, 0, 1);
    incoming->setFlag(1, true);

    StlEdge *edge = incoming;
    EXPECT_EQ(centre->nextBorderVertex(edge), object.vertexAt(6));
    EXPECT_EQ(edge, findEdge(object, 0, 6));

    // Seen from -z (reverse), only the edge from 15 degrees lies on the positive side.
    edge = incoming;
    EXPECT_EQ(centre->nextShellBorderVertex(edge, object.triangleAt(0)->shell(), true), object.vertexAt(2));

    // Across z every edge qualifies, starting or ending here: of those on the positive
    // side, the edge to 315 degrees still turns least.
    edge = incoming;
    EXPECT_EQ(centre->nextBorderVertexAcross({0, 0, 1}, edge), object.vertexAt(6));

    // Edges starting here, judged from -z and coming in from 15 degrees: the one to 185
    // degrees is the only one on the positive side.
    StlEdge *fromFifteen = findEdge(object, 0, 2);
    fromFifteen->setFlag(1, true);
    edge = fromFifteen;
    EXPECT_EQ(centre->previousBorderVertexAcross({0, 0, 1}, edge), object.vertexAt(3));
}

TEST(VertexOperationsTest, TurnRuleWithoutAPositiveSideTakesTheWidestTurn)
{
    // Without wedge 0, coming in along wedge 1's first side (towards 185 degrees), the
    // edges back into the origin run from 215 and 315 degrees, neither on the positive
    // side. The later one turns wider and wins over the first.
    TestObject object;
    buildWedges(object);
    object.triangleAt(0)->setDeleted(true);
    StlVertex *centre = object.vertexAt(0);
    StlEdge *incoming = findEdge(object, 0, 3);
    incoming->setFlag(1, true);
    StlEdge *edge = incoming;
    EXPECT_EQ(centre->nextBorderVertex(edge), object.vertexAt(6));
}

} // namespace

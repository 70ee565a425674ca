/*
 * Checks the operations of StlEdge on small meshes whose outcome can be worked out by hand:
 * finding the triangle across an edge, measuring, marking creases, moving or discarding triangles,
 * and absorbing vertices that lie on the edge. Most tests build a mesh from a list of points and a
 * list of index triples, then look up triangles and vertices by their place in those lists, so
 * reordering a literal changes what the expectations refer to. Order matters inside the edge too:
 * its triangle entries are paired by position, and its extra vertices are handled in a mesh where
 * each has a different fate.
 */
#include "MeshOperationsFixtures.h"

#include "MeshConsistency.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Four fins on the edge (0, 0, 0) - (1, 0, 0): triangles 0 to 3 in list order.
StlEdge *buildFins(TestObject &object)
{
    // Every face contains both vertex 0 and vertex 1, so all four share one edge, which makes it
    // NonManifold. The faces run along it in alternating directions.
    buildMesh(object, {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 0, 1}, {0.5, 0, -1}},
              {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {1, 0, 5}});
    return findEdge(object, 0, 1);
}

TEST(EdgeOperationsTest, OtherTrianglePairsTheEntries)
{
    TestObject object;
    StlEdge *e = buildFins(object);
    StlTriangle *t[4];
    for (int i = 0; i < 4; ++i)
        t[i] = object.triangleAt(i);
    ASSERT_EQ(e->kind(), EdgeKind::NonManifold);
    // Partners go by position in the edge's list, entries 0 and 1 together and 2 and 3 together,
    // not by the angle between the fins.
    EXPECT_EQ(e->otherTriangle(t[0]), t[1]);
    EXPECT_EQ(e->otherTriangle(t[1]), t[0]);
    EXPECT_EQ(e->otherTriangle(t[2]), t[3]);
    EXPECT_EQ(e->otherTriangle(t[3]), t[2]);

    StlTriangle stranger;
    // A triangle the edge doesn't list has no position there, hence no partner.
    EXPECT_EQ(e->otherTriangle(&stranger), nullptr);

    // With t null: the first entry that has a shell.
    EXPECT_EQ(e->otherTriangle(nullptr), t[0]);
    t[0]->setShell(nullptr);
    EXPECT_EQ(e->otherTriangle(nullptr), t[1]);

    // Three entries: the third has no partner.
    e->removeTriangle(t[3]);
    // The list is now t[0], t[1], t[2], so t[2] sits at position 2 and position 3 is empty.
    EXPECT_EQ(e->otherTriangle(t[2]), nullptr);
}

TEST(EdgeOperationsTest, OtherTriangleOfNullWithoutShellsIsTheFirstEntry)
{
    LooseTriangle a({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    LooseTriangle b({1, 0, 0}, {0, 0, 0}, {0, -1, 0});
    StlEdge e(&a.a, &a.b);
    e.addTriangle(&a.t);
    e.addTriangle(&b.t);
    // Neither triangle was given a shell, so the search for an entry with one finds nothing and
    // falls back to the first entry.
    EXPECT_EQ(e.otherTriangle(nullptr), &a.t);
    StlEdge empty(&a.a, &a.b);
    EXPECT_EQ(empty.otherTriangle(nullptr), nullptr);
    EXPECT_EQ(empty.otherTriangle(&a.t), nullptr);
    EXPECT_EQ(empty.object(), nullptr);
}

TEST(EdgeOperationsTest, NeighboursByShell)
{
    TestObject object;
    StlEdge *e = buildFins(object);
    StlTriangle *t[4];
    for (int i = 0; i < 4; ++i)
        t[i] = object.triangleAt(i);
    StlShell *other = addShell(object);
    // Changing the shell leaves the edge's own list alone, so the entries now read first shell,
    // first shell, other, other.
    t[2]->setShell(other);
    t[3]->setShell(other);

    EXPECT_EQ(e->neighbourInShell(t[0]), t[1]);
    EXPECT_EQ(e->neighbourInShell(t[3]), t[2]);
    EXPECT_EQ(e->neighbourInShell(nullptr), t[0]);
    // Both t[2] and t[3] are in another shell than t[0]; the earlier entry is returned.
    EXPECT_EQ(e->neighbourInOtherShell(t[0]), t[2]);
    EXPECT_EQ(e->neighbourInOtherShell(t[2]), t[0]);
    EXPECT_EQ(e->neighbourInOtherShell(nullptr), t[0]);
    EXPECT_EQ(e->trianglesInShell(other), 2);
    EXPECT_EQ(e->object(), &object);

    // Now t[0], t[1] and t[2] share the first shell and t[3] is the only one left in the other.
    t[2]->setShell(t[0]->shell());
    EXPECT_EQ(e->neighbourInOtherShell(t[3]), t[0]);
    EXPECT_EQ(e->neighbourInShell(t[3]), nullptr); // alone in its shell

    // Only a Regular edge has a pair partner.
    EXPECT_EQ(e->otherTriangleOfPair(t[0]), nullptr);
    StlEdge *diagonal = findEdge(object, 0, 2); // border of triangle 0
    EXPECT_EQ(diagonal->otherTriangleOfPair(t[0]), nullptr);
}

TEST(EdgeOperationsTest, OtherTriangleOfPairOnARegularEdge)
{
    TestObject object;
    buildGrid(object);
    StlEdge *diagonal = findEdge(object, 0, 4);
    ASSERT_EQ(diagonal->kind(), EdgeKind::Regular);
    EXPECT_EQ(diagonal->otherTriangleOfPair(object.triangleAt(0)), object.triangleAt(1));
    EXPECT_EQ(diagonal->otherTriangleOfPair(object.triangleAt(1)), object.triangleAt(0));
}

TEST(EdgeOperationsTest, MeasuresAndPointTests)
{
    StlVertex a(0, 0, 0);
    StlVertex b(3, 4, 0);
    StlVertex c(1, 1, 1);
    StlEdge e(&a, &b);
    EXPECT_DOUBLE_EQ(e.length(), 5);
    EXPECT_DOUBLE_EQ(e.squaredLength(), 25);
    Point3d d;
    e.direction(d);
    EXPECT_EQ(d.x, 3);
    EXPECT_EQ(d.y, 4);
    e.midpoint(d);
    EXPECT_EQ(d.x, 1.5);
    EXPECT_EQ(d.y, 2);
    EXPECT_EQ(e.nearerEnd({3, 3, 0}), &b);
    EXPECT_EQ(e.nearerEnd({1.5, 2, 0}), &a); // a tie keeps end 0

    // The vertex off the edge is put in the middle slot and the ends are in reverse order, so the
    // answer can't come from a fixed slot.
    StlTriangle t(nullptr, &b, &c, &a);
    EXPECT_EQ(e.thirdVertexOf(t), &c);

    // The sphere has the edge as its diameter: centre (1.5, 2, 0), radius 2.5. The second point is
    // off the centre by (-2, 1.5), and 4 + 2.25 = 6.25 = 2.5 squared, so it counts as inside; the
    // third gives 3.24 + 5.76 = 9.
    EXPECT_TRUE(e.sphereContains({0, 0, 0}));
    EXPECT_TRUE(e.sphereContains({-0.5, 3.5, 0})); // on the sphere
    EXPECT_FALSE(e.sphereContains({3.3, 4.4, 0}));  // beyond an end

    StlVertex onLine(6, 8, 0);
    StlVertex justOff(0, 0.001, 0); // 0.0006 from the line
    StlVertex off(0, 0.01, 0);      // 0.006 from it
    EXPECT_TRUE(e.isOnLine(&a));
    // This vertex is twice as far out as end b, so the test is against the endless line, not the
    // segment.
    EXPECT_TRUE(e.isOnLine(&onLine));
    EXPECT_TRUE(e.isOnLine(&justOff));
    EXPECT_FALSE(e.isOnLine(&off));

    EXPECT_TRUE(e.touchesSquare({1, 1}, 1));
    EXPECT_FALSE(e.touchesSquare({2, 0}, 0.5));
    EXPECT_TRUE(e.touchesCube({1, 1, -0.5}, 1, 0));
    EXPECT_FALSE(e.touchesCube({2, 0, 0}, 0.5, 0));
    // The same cube as the line before, missed with a last argument of 0, is reached with 1.
    EXPECT_TRUE(e.touchesCube({2, 0, 0}, 0.5, 1));
}

TEST(EdgeOperationsTest, CreaseClassificationByAngle)
{
    // Two triangles on the edge (0, 0, 0) - (1, 0, 0), the second bent up by the angle.
    for (double degrees : {10.0, 30.0}) {
        TestObject object;
        const double r = degrees * 3.141592653 / 180;
        buildMesh(object, {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -std::cos(r), std::sin(r)}},
                  {{0, 1, 2}, {1, 0, 3}});
        StlEdge *e = findEdge(object, 0, 1);
        // The threshold is the cosine of 20 degrees, compared with the dot product of the two unit
        // normals. At 10 degrees that is about 0.985, above it, so the edge stays Regular; at 30
        // degrees it is about 0.866, below it, and the edge becomes a Crease.
        e->classifyCrease(0.9396926);
        EXPECT_EQ(e->kind(), degrees > 20 ? EdgeKind::Crease : EdgeKind::Regular) << degrees;
        // A Retired edge that still lists its two triangles stays Retired.
        e->setKind(EdgeKind::Retired);
        e->classifyCrease(0.9396926);
        EXPECT_EQ(e->kind(), EdgeKind::Retired);
    }
}

TEST(EdgeOperationsTest, CreaseClassificationLeavesOtherKindsAlone)
{
    TestObject object;
    StlEdge *fins = buildFins(object);
    fins->classifyCrease(2); // every dot product would be below 2
    EXPECT_EQ(fins->kind(), EdgeKind::NonManifold);
    StlEdge *border = findEdge(object, 0, 2);
    border->classifyCrease(2);
    EXPECT_EQ(border->kind(), EdgeKind::Border);
}

TEST(EdgeOperationsTest, MoveTrianglesToTakesTheLiveOnes)
{
    TestObject object;
    buildGrid(object);
    StlEdge *diagonal = findEdge(object, 0, 4);
    StlTriangle *live = object.triangleAt(0);
    StlTriangle *gone = object.triangleAt(1);
    // Setting the flag doesn't take the triangle off the edge's list, so the move itself has to
    // skip it.
    gone->setDeleted(true);
    auto *target = new StlEdge(object.vertexAt(0), object.vertexAt(4));
    object.addEdge(target);

    diagonal->moveTrianglesTo(target);
    EXPECT_EQ(live->edge(2), target);
    EXPECT_EQ(gone->edge(0), diagonal);
    EXPECT_EQ(target->triangleCount(), 1u);
    // One triangle arrived, so the target's kind follows its new count.
    EXPECT_EQ(target->kind(), EdgeKind::Border);
    EXPECT_EQ(diagonal->triangleCount(), 2u); // the source keeps its list
}

TEST(EdgeOperationsTest, DuplicateTrianglesAreDiscarded)
{
    TestObject object;
    // The second face has the same three vertices as the first in the opposite winding, and still
    // counts as its duplicate. The third shares only the edge and must survive.
    buildMesh(object, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {{0, 1, 2}, {2, 1, 0}, {1, 0, 3}});
    StlEdge *e = findEdge(object, 0, 1);
    ASSERT_EQ(e->triangleCount(), 3u);
    e->removeDuplicateTriangles(object);
    EXPECT_TRUE(object.triangleAt(1)->isDeleted());
    EXPECT_FALSE(object.triangleAt(0)->isDeleted());
    EXPECT_EQ(object.liveTriangleCount(), 2u);
    EXPECT_EQ(e->triangleCount(), 2u);
    EXPECT_EQ(e->kind(), EdgeKind::Regular);
    // Vertex 2 belonged to both copies; the discarded one must also leave the vertex's list.
    EXPECT_EQ(object.vertexAt(2)->triangleCount(), 1u);
}

// Triangle 0 = (0, 1, 2) owns the edge (0, 0, 0) - (1, 0, 0); triangles 1 and 2 lie
// below it, each with its first vertex (3 and 6) close to the edge.
StlEdge *buildTJunction(TestObject &object, const Point3d &first, const Point3d &second)
{
    buildMesh(object, {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, first, {0.2, -1, 0}, {0.3, -1, 0}, second,
                       {0.6, -1, 0}, {0.7, -1, 0}},
              {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
    StlEdge *e = findEdge(object, 0, 1);
    // The edge doesn't find nearby vertices by itself here: they have to be added to its list
    // before a resolve call can merge them or split at them.
    e->addVertex(object.vertexAt(3));
    e->addVertex(object.vertexAt(6));
    return e;
}

TEST(EdgeOperationsTest, ExtraVertexNearAnEndIsMergedIntoIt)
{
    TestObject object;
    // Vertex 3 lies 0.00004 from end 0 (1.6e-9 squared, below 2.5e-9); vertex 6 halfway.
    StlEdge *e = buildTJunction(object, {0.00004, 0, 0}, {0.5, 0, 0});
    EXPECT_EQ(e->resolveExtraVertices(), 1); // vertex 6 splits the edge
    StlTriangle *merged = object.triangleAt(1);
    EXPECT_EQ(merged->vertex(0), object.vertexAt(0));
    EXPECT_EQ(object.vertexAt(3)->triangleCount(), 0u);
    EXPECT_DOUBLE_EQ(object.vertexAt(0)->x, 0.00002); // moved to the midpoint
    // These are triangle 1, which was moved over from vertex 3, and the half of triangle 0 that
    // kept end 0.
    EXPECT_EQ(object.vertexAt(0)->triangleCount(), 2u);
    // The vertex inside the edge split triangle 0 in two; its own triangle keeps it.
    EXPECT_EQ(object.triangleAt(2)->vertex(0), object.vertexAt(6));
    EXPECT_EQ(object.triangleAt(0)->vertex(1), object.vertexAt(6));
    // Three triangles were built and the split added one.
    EXPECT_EQ(object.triangleCount(), 4u);
    EXPECT_EQ(e->vertexCount(), 4u);
    EXPECT_TRUE(e->isRetired());
    EXPECT_EQ(checkMeshConsistency(object), "");
}

TEST(EdgeOperationsTest, ExtraVertexBeyondTheFixedToleranceStays)
{
    TestObject object;
    // 0.00006 from end 1: 3.6e-9 squared is above 2.5e-9.
    StlEdge *e = buildTJunction(object, {1 - 0.00006, 0, 0}, {0.5, 0, 0});
    EXPECT_EQ(e->resolveExtraVertices(), 1); // split at vertex 3 instead
    // Vertex 3 wasn't merged, so its triangle keeps it and end 1 isn't pulled to a midpoint.
    EXPECT_EQ(object.triangleAt(1)->vertex(0), object.vertexAt(3));
    EXPECT_EQ(object.vertexAt(1)->x, 1);
}

TEST(EdgeOperationsTest, StitchingReachIsAFifthOfTheEdge)
{
    TestObject object;
    // Edge length 1 and x = 0.5: the reach is 0.2. Vertex 3 lies 0.15 from end 1,
    // vertex 6 0.3 from end 0.
    StlEdge *e = buildTJunction(object, {0.85, 0, 0}, {0.3, 0, 0});
    EXPECT_EQ(e->resolveExtraVerticesWithin(0.5, nullptr), 1); // vertex 6 splits it
    EXPECT_EQ(object.triangleAt(1)->vertex(0), object.vertexAt(1));
    // The merged end moves halfway to the vertex it took in: (1 + 0.85) / 2 = 0.925.
    EXPECT_DOUBLE_EQ(object.vertexAt(1)->x, 0.925);
    EXPECT_EQ(object.triangleAt(2)->vertex(0), object.vertexAt(6));

    TestObject narrow;
    StlEdge *f = buildTJunction(narrow, {0.85, 0, 0}, {0.3, 0, 0});
    // The smaller of the argument and a fifth of the length applies, so 0.15 from the end is now
    // out of reach.
    EXPECT_EQ(f->resolveExtraVerticesWithin(0.1, nullptr), 1); // reach 0.1 now: vertex 3 splits
    EXPECT_EQ(narrow.triangleAt(1)->vertex(0), narrow.vertexAt(3));
}

TEST(EdgeOperationsTest, StitchingDropsAnEdgeTooShortToSplit)
{
    TestObject object;
    buildMesh(object, {{0, 0, 0}, {1e-7, 0, 0}, {0, 1, 0}, {5e-8, 0, 0}, {0, -1, 0}, {1, -1, 0}},
              {{0, 1, 2}, {3, 4, 5}});
    StlEdge *e = findEdge(object, 0, 1);
    e->addVertex(object.vertexAt(3));
    // Vertex 3 is 5e-8 from both ends, beyond a fifth of the length (2e-8), so it can't be merged;
    // the edge is retired instead, and the call still returns 1.
    EXPECT_EQ(e->resolveExtraVerticesWithin(0.5, nullptr), 1);
    EXPECT_TRUE(e->isRetired());
}

} // namespace

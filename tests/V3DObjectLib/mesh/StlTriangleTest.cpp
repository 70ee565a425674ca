/*
 * Checks a mesh triangle alone and in pairs: what construction, snapshots, clones and swaps carry
 * over, how the flag word is divided, and how the lists of vertices, edges and shells follow the
 * triangle. Vertices and shells are declared before the triangles that take their addresses, so
 * they outlive them. The pair tests share a fixture that first fills the edge slots and then
 * attaches the triangles to the edges; the edge kinds and triangle counts they expect rest on that
 * order. Expected values come from small coordinates that can be worked out by hand.
 */
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(StlTriangleTest, DefaultTriangleIsEmpty)
{
    const StlTriangle t;
    EXPECT_EQ(t.flags(), 0u);
    EXPECT_EQ(t.index(), 0);
    EXPECT_EQ(t.shell(), nullptr);
    EXPECT_EQ(t.normal(), nullptr);
    EXPECT_FALSE(t.hasIntersectionRecord());
    EXPECT_FALSE(t.hasIntersections());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.vertex(i), nullptr);
        EXPECT_EQ(t.edge(i), nullptr);
    }
    // getNormal has to overwrite its argument even when no normal is stored. Had it left n alone,
    // the squared length would be 14.
    Point3d n(1, 2, 3);
    t.getNormal(n);
    EXPECT_EQ(n.squaredLength(), 0);
}

TEST(StlTriangleTest, ConstructorListsTheTriangleAndComputesItsNormal)
{
    StlShell shell;
    StlVertex a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    const StlTriangle t(&shell, &a, &b, &c);
    EXPECT_EQ(t.shell(), &shell);
    for (StlVertex *v : {&a, &b, &c}) {
        ASSERT_EQ(v->triangleCount(), 1u);
        EXPECT_EQ(v->triangleAt(0), &t);
    }
    // The cross product (2, 0, 0) x (0, 2, 0) is (0, 0, 4), so the unit normal points along +z and
    // the area is half the length, 2.
    ASSERT_NE(t.normal(), nullptr);
    EXPECT_DOUBLE_EQ(t.normal()->z, 1);
    EXPECT_EQ(t.flags(), 0u); // having a normal is not a flag
    EXPECT_DOUBLE_EQ(t.area(), 2);
}

TEST(StlTriangleTest, CollinearTriangleIsListedWithAZeroNormal)
{
    StlVertex a(0, 0, 0), b(1, 1, 1), c(2, 2, 2);
    StlTriangle t(nullptr, &a, &b, &c);
    // The corners lie on one line, so the cross product is zero. The vertices must list the
    // triangle all the same, and its normal exists with length zero, unlike the null normal of an
    // empty triangle.
    EXPECT_EQ(a.triangleCount() + b.triangleCount() + c.triangleCount(), 3u);
    ASSERT_NE(t.normal(), nullptr);
    EXPECT_EQ(t.normal()->squaredLength(), 0);
    EXPECT_EQ(t.computeNormal(), 0);
    EXPECT_EQ(t.area(), 0);
}

// A triangle made of vertices, as creation and splitting make them: a sliver keeps the
// unit normal of its cross product and its area, however small.
TEST(StlTriangleTest, SliverTriangleHasItsUnitNormalAndArea)
{
    StlVertex a(0, 0, 0), b(0.01, 0, 0), c(0.005, 0.000002, 0);
    StlTriangle t(nullptr, &a, &b, &c);
    ASSERT_NE(t.normal(), nullptr);
    EXPECT_NEAR(t.normal()->z, 1, 1e-12);
    // computeNormal returns the length of the cross product, here 0.01 * 0.000002 = 2e-8, and the
    // area is half of that. The tolerance is far below both values, so rounding a sliver down to
    // zero would fail.
    EXPECT_NEAR(t.computeNormal(), 2e-8, 1e-20);
    EXPECT_NEAR(t.area(), 1e-8, 1e-20);
}

TEST(StlTriangleTest, PassStateAndSurfaceNumberShareTheWordWithoutTouchingFlags)
{
    StlTriangle t;
    t.setDeleted(true);
    t.setOverlapping(true);
    // The pass state has bits 9 to 11, so 9 is stored modulo 8 as 1. Unmasked, 9 << 9 would also
    // set bit 12, the lowest bit of the surface number.
    t.setPassState(9);
    EXPECT_EQ(t.passState(), 1);
    t.setSurfaceNumber(3);
    EXPECT_EQ(t.surfaceNumber(), 3u);
    // Bits 0 to 11 add up to at most 4095, so a larger word means a nonzero surface number.
    EXPECT_GT(t.flags(), 4095u); // a triangle of a surface
    t.setPassState(6);
    EXPECT_EQ(t.passState(), 6);
    EXPECT_EQ(t.surfaceNumber(), 3u);
    EXPECT_TRUE(t.isDeleted());
    EXPECT_TRUE(t.isOverlapping());
    EXPECT_FALSE(t.isIntersecting());
    EXPECT_EQ(t.flags(), StlTriangle::DeletedBit | StlTriangle::OverlappingBit | (6u << 9) | (3u << 12));

    // Writing the whole word keeps the normal.
    t.setNormal(Point3d(0, 0, 1));
    t.setFlags(0);
    EXPECT_EQ(t.flags(), 0u);
    ASSERT_NE(t.normal(), nullptr);
    EXPECT_EQ(t.normal()->z, 1);
}

TEST(StlTriangleTest, MarkingKeepsTheShellCountInStep)
{
    StlShell shell;
    StlTriangle t(&shell);
    t.setMarked(true);
    // The shell counts changes of the mark, not calls: marking twice gives 1, and unmarking twice
    // must not take the count below zero.
    t.setMarked(true);
    EXPECT_TRUE(t.isMarked());
    EXPECT_EQ(shell.markedCount(), 1);
    t.setMarked(false);
    t.setMarked(false);
    EXPECT_EQ(shell.markedCount(), 0);

    // Without a shell there is no count to keep, but the mark is still set.
    StlTriangle loose;
    loose.setMarked(true);
    EXPECT_TRUE(loose.isMarked());
}

TEST(StlTriangleTest, SnapshotCopiesEveryFieldButTheIntersectionRecord)
{
    StlShell shell;
    StlVertex a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    StlTriangle t(&shell, &a, &b, &c);
    StlEdge e(&a, &b);
    t.setEdge(0, &e);
    t.setIndex(42);
    t.setMarked(true);
    t.setPassState(3);
    t.setSurfaceNumber(5);

    StlTriangle saved;
    saved.snapshotFrom(t);
    EXPECT_EQ(saved.flags(), t.flags());
    EXPECT_EQ(saved.index(), 42);
    EXPECT_EQ(saved.shell(), &shell);
    EXPECT_EQ(saved.vertex(2), &c);
    EXPECT_EQ(saved.edge(0), &e);
    ASSERT_NE(saved.normal(), nullptr);
    // Shell, vertices and edges are shared by pointer, but the normal is a record of the
    // snapshot's own with the same value.
    EXPECT_NE(saved.normal(), t.normal());
    EXPECT_EQ(saved.normal()->z, 1);
    EXPECT_FALSE(saved.hasIntersectionRecord());
}

TEST(StlTriangleTest, CloneForCopyKeepsTheUserFlagsAndTheNormalOnly)
{
    StlShell shell;
    StlVertex a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    StlTriangle t(&shell, &a, &b, &c);
    t.setMarked(true);
    t.setInverted(true);
    t.setShellOverlap(true);
    t.setIntersecting(true);
    t.setPassState(2);
    t.setSurfaceNumber(4);
    t.setIndex(8);

    // The clone is built in memory the caller supplies. It comes from StlTriangle::operator new so
    // that the delete in unique_ptr matches it.
    const std::unique_ptr<StlTriangle> clone(t.cloneForCopy(StlTriangle::operator new(sizeof(StlTriangle))));
    // The intersecting flag, the pass state and the surface number are dropped, as are the index,
    // the shell and the vertices.
    EXPECT_EQ(clone->flags(), StlTriangle::MarkedBit | StlTriangle::InvertedBit | StlTriangle::ShellOverlapBit);
    EXPECT_EQ(clone->index(), 0);
    EXPECT_EQ(clone->shell(), nullptr);
    EXPECT_EQ(clone->vertex(0), nullptr);
    ASSERT_NE(clone->normal(), nullptr);
    EXPECT_EQ(clone->normal()->z, 1);

    const StlTriangle noNormal;
    const std::unique_ptr<StlTriangle> bare(noNormal.cloneForCopy(StlTriangle::operator new(sizeof(StlTriangle))));
    EXPECT_EQ(bare->normal(), nullptr);
}

TEST(StlTriangleTest, SwappingTwiceRestoresBoth)
{
    StlShell s1, s2;
    StlVertex a(0, 0, 0), b(1, 0, 0), c(0, 1, 0), d(0, 0, 1);
    StlTriangle t1(&s1, &a, &b, &c);
    StlTriangle t2(&s2);
    t2.setVertex(0, &d);
    t1.setIndex(1);
    t2.setIndex(2);
    t2.setDeleted(true);

    t1.swapContents(t2);
    EXPECT_EQ(t1.index(), 2);
    EXPECT_TRUE(t1.isDeleted());
    // t2 got its vertex through setVertex and has no normal. The swap passes that null to t1 and
    // the normal of t1 to t2.
    EXPECT_EQ(t1.normal(), nullptr);
    EXPECT_EQ(t2.vertex(2), &c);
    ASSERT_NE(t2.normal(), nullptr);

    t1.swapContents(t2);
    EXPECT_EQ(t1.index(), 1);
    EXPECT_EQ(t1.shell(), &s1);
    EXPECT_EQ(t1.vertex(1), &b);
    EXPECT_EQ(t1.normal()->z, 1);
    EXPECT_EQ(t2.shell(), &s2);
    EXPECT_EQ(t2.vertex(0), &d);
    EXPECT_TRUE(t2.isDeleted());
}

// Two triangles over the square a b c d, sharing the diagonal b-d:
//   left  = (a, b, d): edges ab, bd, da
//   right = (b, c, d): edges bc, cd, db
class TrianglePairTest : public ::testing::Test
{
protected:
    // Edge i joins corner i to the next one, the last edge leading back to corner 0. Once
    // attached, bd lists both triangles and the four outer edges list one each.
    TrianglePairTest()
    {
        left.setEdge(0, &ab);
        left.setEdge(1, &bd);
        left.setEdge(2, &da);
        right.setEdge(0, &bc);
        right.setEdge(1, &cd);
        right.setEdge(2, &bd);
        for (StlTriangle *t : {&left, &right})
            t->attachToEdges();
    }

    // Members are built in this order, so the vertices exist before the triangles and edges that
    // point to them.
    StlVertex a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
    StlTriangle left{nullptr, &a, &b, &d};
    StlTriangle right{nullptr, &b, &c, &d};
    StlEdge ab{&a, &b}, bd{&b, &d}, da{&d, &a}, bc{&b, &c}, cd{&c, &d};
};

TEST_F(TrianglePairTest, EdgeAndVertexQueries)
{
    EXPECT_EQ(left.edgeIndex(&bd), 1);
    EXPECT_EQ(left.edgeIndex(&bc), -1);
    // The order of the two vertices does not matter: slot 1 runs from b to d and is also found as
    // (d, b).
    EXPECT_EQ(left.edgeSlotOf(&d, &b), 1);
    EXPECT_EQ(left.edgeSlotOf(&a, &d), 2);
    EXPECT_EQ(left.edgeSlotOf(&a, &c), -1);
    EXPECT_EQ(left.edgeBetween(&d, &b), &bd);
    // The edge opposite corner i is in slot (i + 1) % 3: for d, corner 2, that is slot 0, ab.
    EXPECT_EQ(left.edgeOpposite(&a), &bd);
    EXPECT_EQ(left.edgeOpposite(&b), &da);
    EXPECT_EQ(left.edgeOpposite(&d), &ab);
    EXPECT_EQ(left.edgeOpposite(&c), nullptr);
    EXPECT_EQ(left.otherVertex(&b, &d), &a);
    // With a given twice, both b and d qualify; the first in corner order is returned.
    EXPECT_EQ(left.otherVertex(&a, &a), &b);
    EXPECT_TRUE(left.hasSameVertices(left));
    EXPECT_FALSE(left.hasSameVertices(right));

    // Slot 1 still holds bd, but a retired edge no longer counts as a connection.
    bd.setKind(EdgeKind::Retired);
    EXPECT_EQ(left.edgeBetween(&b, &d), nullptr);
}

TEST_F(TrianglePairTest, BorderEdgesAreCounted)
{
    EXPECT_EQ(bd.kind(), EdgeKind::Regular);
    EXPECT_TRUE(left.hasBorderEdge());
    EXPECT_TRUE(left.hasTwoBorderEdges());
    ab.addTriangle(&right); // ab no longer a border edge
    EXPECT_TRUE(left.hasBorderEdge());
    EXPECT_FALSE(left.hasTwoBorderEdges());
}

TEST_F(TrianglePairTest, WindingAcrossTheSharedEdge)
{
    // A consistent pair runs the shared edge in opposite directions: left from b to d, right from
    // d to b.
    EXPECT_TRUE(left.isConsistentAcross(&bd, right));
    EXPECT_TRUE(right.isConsistentAcross(&bd, left));
    EXPECT_FALSE(left.isConsistentAcross(&ab, right));

    right.reverseWinding(); // (b, d, c) with edges db, dc, cb
    EXPECT_EQ(right.vertex(1), &d);
    // Edges 0 and 2 trade places along with corners 1 and 2, so each slot still starts at its own
    // corner. Both triangles now run from b to d.
    EXPECT_EQ(right.edge(0), &bd);
    EXPECT_EQ(right.edge(2), &bc);
    EXPECT_FALSE(left.isConsistentAcross(&bd, right));
}

TEST_F(TrianglePairTest, DetachingAndAttachingKeepsTheListsInStep)
{
    right.detachFromEdges();
    // bd keeps left and stays in use, while bc loses its last triangle and is retired.
    EXPECT_EQ(bd.triangleCount(), 1u);
    EXPECT_EQ(bc.kind(), EdgeKind::Retired);
    right.detachFromVertices();
    EXPECT_EQ(c.triangleCount(), 0u);
    EXPECT_EQ(b.triangleCount(), 1u);

    EXPECT_EQ(right.attachToEdges(), 1);
    EXPECT_EQ(right.attachToEdges(), 1); // already listed: not added twice
    EXPECT_EQ(bd.triangleCount(), 2u);
    // Attaching revives a retired edge with the kind that fits its one triangle.
    EXPECT_EQ(bc.kind(), EdgeKind::Border);

    right.replaceEdge(&cd, &da);
    EXPECT_EQ(right.edge(1), &da);
    right.replaceEdge(&ab, &cd); // not an edge of right: nothing
    EXPECT_EQ(right.edgeIndex(&cd), -1);

    // A vertex keeps two scratch bits, so 6 becomes 6 mod 4 = 2. c is not a corner of left and
    // stays 0.
    left.setVertexScratch(6);
    EXPECT_EQ(a.flags(), 2);
    EXPECT_EQ(d.flags(), 2);
    EXPECT_EQ(c.flags(), 0);
}

} // namespace

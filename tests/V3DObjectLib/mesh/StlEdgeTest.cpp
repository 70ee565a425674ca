/*
 * Checks the bookkeeping of a mesh edge: its list of vertices, its list of triangles, and the kind
 * that follows from how many triangles it holds. The fixture makes triangles and vertices on
 * demand and owns them, so an edge under test works on plain pointers. Most tests take one edge
 * through a run of calls in which each step builds on the one before, and read the lists, kind,
 * index and state back in between.
 */
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class EdgeTest : public ::testing::Test
{
protected:
    StlTriangle *triangle(std::size_t i)
    {
        // Asking for number i also makes the ones below it. Each element sits behind its own
        // unique_ptr, so growth of the vector moves the owners and pointers handed out earlier
        // stay good.
        while (m_triangles.size() <= i)
            m_triangles.push_back(std::make_unique<StlTriangle>());
        return m_triangles[i].get();
    }
    StlVertex *vertex(std::size_t i)
    {
        // The size before the push is the new vertex's number, so vertex i lies at (i, 0, 0) and
        // no two share a position.
        while (m_vertices.size() <= i)
            m_vertices.push_back(std::make_unique<StlVertex>(double(m_vertices.size()), 0, 0));
        return m_vertices[i].get();
    }

    // Both lists live in the fixture, so they outlast the edges that are local to a test body.
    std::vector<std::unique_ptr<StlTriangle>> m_triangles;
    std::vector<std::unique_ptr<StlVertex>> m_vertices;
};

TEST_F(EdgeTest, NewEdgeHoldsItsEndsAndTwoEmptyTriangleSlots)
{
    const StlEdge e(vertex(0), vertex(1));
    EXPECT_EQ(e.vertexCount(), 2u);
    EXPECT_EQ(e.vertexCapacity(), 2u);
    EXPECT_EQ(e.vertex(0), vertex(0));
    EXPECT_EQ(e.vertex(1), vertex(1));
    EXPECT_EQ(e.vertex(2), nullptr);
    EXPECT_EQ(e.triangleCount(), 0u);
    EXPECT_EQ(e.triangleCapacity(), 2u);
    // The two-slot array is there from the start, so a non-null list does not mean that the edge
    // has a triangle.
    EXPECT_NE(e.triangles(), nullptr);
    EXPECT_EQ(e.firstTriangle(), nullptr);
    // An edge that has had no triangle yet is Regular. Retired comes from removing the last one,
    // not from a count of 0.
    EXPECT_EQ(e.kind(), EdgeKind::Regular);
    EXPECT_EQ(e.index(), 0);
    EXPECT_EQ(e.state(), 0);

    const StlEdge bare;
    EXPECT_EQ(bare.vertexCapacity(), 0u);
    EXPECT_EQ(bare.triangleCapacity(), 0u);
    EXPECT_EQ(bare.triangles(), nullptr);
    EXPECT_EQ(bare.kind(), EdgeKind::Regular);
}

TEST_F(EdgeTest, KindFollowsTheTriangleCount)
{
    StlEdge e(vertex(0), vertex(1));
    struct Step
    {
        bool add;
        std::size_t t;
        std::uint32_t count;
        EdgeKind kind;
    };
    // The edge holds 0, then 0 and 1, then 0, 1 and 2. Removing 1 leaves two, and removing 9,
    // which it does not hold, changes nothing. Once 0 and 2 are gone the edge is Retired, and
    // adding 5 brings it back as Border.
    const Step steps[] = {
        {true, 0, 1, EdgeKind::Border},   {true, 1, 2, EdgeKind::Regular}, {true, 2, 3, EdgeKind::NonManifold},
        {false, 1, 2, EdgeKind::Regular}, {false, 9, 2, EdgeKind::Regular}, {false, 0, 1, EdgeKind::Border},
        {false, 2, 0, EdgeKind::Retired}, {true, 5, 1, EdgeKind::Border},
    };
    for (const Step &s : steps) {
        // Both calls return the count after the change, so they can share one check.
        const std::uint32_t count = s.add ? e.addTriangle(triangle(s.t)) : e.removeTriangle(triangle(s.t));
        EXPECT_EQ(count, s.count);
        EXPECT_EQ(e.triangleCount(), s.count);
        EXPECT_EQ(e.kind(), s.kind) << (s.add ? "adding " : "removing ") << s.t;
    }
}

TEST_F(EdgeTest, CreaseTurnsBorderAndThenRegularAgain)
{
    StlEdge e(vertex(0), vertex(1));
    e.addTriangle(triangle(0));
    e.addTriangle(triangle(1));
    // A kind set by hand lasts until the triangle list next changes. The removal derives Border
    // from the count of one, and the second add gives Regular, so the crease is lost.
    EXPECT_EQ(e.setKind(EdgeKind::Crease), 1);
    e.removeTriangle(triangle(1));
    EXPECT_EQ(e.kind(), EdgeKind::Border);
    e.addTriangle(triangle(1));
    EXPECT_EQ(e.kind(), EdgeKind::Regular);
}

// The old 7-bit count refused the 127th triangle, leaving a triangle that named an
// edge which did not list it.
TEST_F(EdgeTest, TriangleListHasNoUpperLimit)
{
    StlEdge e(vertex(0), vertex(1));
    for (std::size_t i = 0; i < 200; ++i)
        ASSERT_EQ(e.addTriangle(triangle(i)), i + 1);
    EXPECT_EQ(e.kind(), EdgeKind::NonManifold);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(e.triangleAt(i), triangle(std::size_t(i)));
    EXPECT_EQ(e.triangleAt(200), nullptr);
    EXPECT_EQ(e.triangleAt(-1), nullptr);
    EXPECT_TRUE(e.holdsTriangle(triangle(150)));

    // Removal closes the gap and keeps the order: triangle 1 moves to slot 0 and triangle 199 from
    // slot 199 to 198.
    EXPECT_EQ(e.removeTriangle(triangle(0)), 199u);
    EXPECT_EQ(e.firstTriangle(), triangle(1));
    EXPECT_EQ(e.triangles()[198], triangle(199));
    EXPECT_EQ(e.triangles()[199], nullptr); // the freed last slot
}

TEST_F(EdgeTest, SecondTriangleIsNullForASingleSide)
{
    StlEdge e(vertex(0), vertex(1));
    e.addTriangle(triangle(0));
    e.addTriangle(triangle(1));
    EXPECT_EQ(e.secondTriangle(), triangle(1));
    // Replaces the whole list rather than slot 0: the edge had two triangles and is left with one.
    e.setFirstTriangle(triangle(2));
    EXPECT_EQ(e.triangleCount(), 1u);
    EXPECT_EQ(e.firstTriangle(), triangle(2));
    EXPECT_EQ(e.secondTriangle(), nullptr);
    EXPECT_EQ(e.kind(), EdgeKind::Border);

    StlEdge bare;
    // A bare edge has room for no triangle, so the call has to make that room itself.
    bare.setFirstTriangle(triangle(3));
    EXPECT_EQ(bare.firstTriangle(), triangle(3));
    EXPECT_EQ(bare.kind(), EdgeKind::Border);
}

TEST_F(EdgeTest, ReplaceTriangleOverwritesTheFirstMatch)
{
    StlEdge e(vertex(0), vertex(1));
    e.addTriangle(triangle(0));
    e.addTriangle(triangle(1));
    EXPECT_EQ(e.replaceTriangle(triangle(1), triangle(2)), 1);
    EXPECT_EQ(e.secondTriangle(), triangle(2));
    // Triangle 7 is not in the list, so the result is 0 and triangle 3 is not added in its place.
    EXPECT_EQ(e.replaceTriangle(triangle(7), triangle(3)), 0);
    EXPECT_EQ(e.triangleCount(), 2u);
}

// The old 6-bit count refused the 31st vertex waiting on an edge.
TEST_F(EdgeTest, ExtraVerticesAreUniqueUnlimitedAndDropped)
{
    StlEdge e(vertex(0), vertex(1));
    // Vertex 1 is already an end, so it is refused with 0 and the list does not grow.
    EXPECT_EQ(e.addVertex(vertex(1)), 0);
    EXPECT_EQ(e.vertexCount(), 2u);
    EXPECT_EQ(e.vertexCapacity(), 2u);
    // Vertices 2 to 39 join behind the two ends, 40 in all, and vertex i lands in slot i.
    for (std::size_t i = 2; i < 40; ++i)
        ASSERT_EQ(e.addVertex(vertex(i)), 1);
    EXPECT_EQ(e.vertexCount(), 40u);
    EXPECT_EQ(e.vertexSlotOf(vertex(39)), 39);
    EXPECT_EQ(e.addVertex(vertex(20)), 0);
    EXPECT_TRUE(e.hasVertex(vertex(1)));
    EXPECT_FALSE(e.hasVertex(vertex(2))); // waiting on the edge, not an end

    // Cuts the list back to slots 0 and 1, the ends.
    e.dropExtraVertices();
    EXPECT_EQ(e.vertexCount(), 2u);
    EXPECT_EQ(e.vertex(2), nullptr);
    EXPECT_EQ(e.vertexSlotOf(vertex(3)), -1);
    EXPECT_EQ(e.vertex(1), vertex(1));
}

TEST_F(EdgeTest, ScratchBitsServeAsStateOrThreeFlags)
{
    StlEdge e(vertex(0), vertex(1));
    // Flags 0, 1 and 2 are the state's bits of value 1, 2 and 4, so the state goes 1, 3 and then
    // 7.
    e.setFlag(0, true);
    EXPECT_EQ(e.state(), 1);
    e.setFlag(1, true);
    EXPECT_EQ(e.state(), 3);
    e.setFlag(7, true); // any other number is flag 2
    EXPECT_TRUE(e.flag(2));
    EXPECT_EQ(e.state(), 7);
    e.setFlag(0, false);
    EXPECT_FALSE(e.flag(0));
    EXPECT_TRUE(e.flag(1));
    // The upper bit of 0x12 is cut off, leaving 2, and the flags set before are overwritten.
    e.setState(0x12); // four bits only
    EXPECT_EQ(e.state(), 2);
    // A large index must not spill into the state or the kind. It is tried at 65535 and again with
    // all 20 bits set, 1048575.
    e.setIndex(65535);
    EXPECT_EQ(e.index(), 65535);
    EXPECT_EQ(e.state(), 2);
    e.setIndex((1u << 20) - 1); // the last surface number
    EXPECT_EQ(e.index(), (1u << 20) - 1);
    EXPECT_EQ(e.state(), 2);
    EXPECT_EQ(e.kind(), EdgeKind::Regular);
}

TEST_F(EdgeTest, OtherVertexComparesPositionsFuzzily)
{
    const StlEdge e(vertex(0), vertex(1)); // at x = 0 and x = 1
    // A point 1e-7 away from vertex 0 still counts as that end, so the answer is the opposite one.
    EXPECT_EQ(e.otherVertex(Point3d(1e-7, 0, 0)), vertex(1));
    EXPECT_EQ(e.otherVertex(Point3d(1, 0, 0)), vertex(0));
    // A point at neither end also gives vertex 0, so the result does not tell a caller whether the
    // point matched.
    EXPECT_EQ(e.otherVertex(Point3d(5, 5, 5)), vertex(0));
}

TEST_F(EdgeTest, CopiesAndSwapsCarryBothLists)
{
    for (std::size_t sides : {1u, 5u}) { // inline and heap triangle lists
        StlEdge source(vertex(0), vertex(1));
        source.addVertex(vertex(2));
        for (std::size_t i = 0; i < sides; ++i)
            source.addTriangle(triangle(i));
        source.setIndex(9);
        source.setState(2);

        StlEdge copy;
        // The target starts bare, so the copy must also take over the capacities, index, state and
        // kind.
        copy.copyFrom(source);
        EXPECT_EQ(copy.kind(), source.kind());
        EXPECT_EQ(copy.index(), 9);
        EXPECT_EQ(copy.state(), 2);
        EXPECT_EQ(copy.vertexCount(), 3u);
        EXPECT_EQ(copy.vertexCapacity(), source.vertexCapacity());
        EXPECT_EQ(copy.triangleCapacity(), source.triangleCapacity());
        ASSERT_EQ(copy.triangleCount(), sides);
        // The source keeps its first triangle, which shows that the two edges do not share one
        // list.
        copy.removeTriangle(triangle(0));
        EXPECT_EQ(source.firstTriangle(), triangle(0));

        StlEdge other(vertex(3), vertex(4));
        other.addTriangle(triangle(10));
        // With five sides this swaps a heap list with an inline one. The second swap must bring
        // back the waiting vertex in slot 2 as well as the triangles.
        source.swapContents(other);
        EXPECT_EQ(source.vertex(0), vertex(3));
        EXPECT_EQ(source.firstTriangle(), triangle(10));
        EXPECT_EQ(other.triangleCount(), sides);
        source.swapContents(other);
        EXPECT_EQ(source.vertex(2), vertex(2));
        EXPECT_EQ(source.triangleCount(), sides);
        EXPECT_EQ(other.firstTriangle(), triangle(10));
        EXPECT_EQ(other.kind(), EdgeKind::Border);
    }
}

} // namespace

/*
 * Checks a mesh vertex: its starting state, its two scratch bits and above all its list of
 * triangles, which grows in fixed steps, accepts duplicates and keeps its order on removal. The
 * list holds pointers and the tests compare addresses, so a fixture hands out empty triangle
 * records by number. Copying and swapping are tried with short and long lists, since the two are
 * stored differently.
 */
#include "StlTriangle.h"
#include "StlVertex.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Distinct triangle records to list; their contents do not matter here.
class VertexListTest : public ::testing::Test
{
protected:
    // Returns record i and first creates the records up to it, so triangle(99) makes a hundred. A
    // number gives the same address throughout a test, because growth of the vector moves the
    // owning pointers and not the triangles.
    StlTriangle *triangle(std::size_t i)
    {
        while (m_triangles.size() <= i)
            m_triangles.push_back(std::make_unique<StlTriangle>());
        return m_triangles[i].get();
    }

    // Outlives the test body, so the local vertices are gone before the records they list.
    std::vector<std::unique_ptr<StlTriangle>> m_triangles;
};

TEST(StlVertexTest, EveryConstructorStartsUnlisted)
{
    // These values are exact in binary, so the conversion to double can be compared for equality.
    const float p[3] = {1.5f, 2.5f, 3.5f};
    const StlVertex fromFloats(p);
    const StlVertex fromPoint(Point3d(4, 5, 6));
    const StlVertex fromDoubles(7, 8, 9);
    const StlVertex atOrigin;
    for (const StlVertex *v : {&fromFloats, &fromPoint, &fromDoubles, &atOrigin}) {
        EXPECT_EQ(v->index(), -1);
        EXPECT_EQ(v->flags(), 0);
        EXPECT_EQ(v->triangles(), nullptr);
        EXPECT_EQ(v->triangleCount(), 0u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v->colour(i), 255);
    }
    EXPECT_EQ(fromFloats.position().x, 1.5);
    EXPECT_EQ(fromPoint.position().z, 6);
    EXPECT_EQ(fromDoubles.y, 8);
    EXPECT_EQ(atOrigin.position().squaredLength(), 0);
}

TEST(StlVertexTest, ScratchBitsStoreTheValueModFour)
{
    StlVertex v;
    v.setFlags(5);
    EXPECT_EQ(v.flags(), 1);
    // The new value replaces the old one; combining the bits would give 1 | 2 = 3.
    v.setFlags(2);
    EXPECT_EQ(v.flags(), 2);
}

TEST_F(VertexListTest, ListStartsWithFiveSlotsAndGrowsByThree)
{
    StlVertex v;
    // The first triangle brings five slots, and a full list gains three more, so the steps fall at
    // the sixth, ninth and twelfth triangle.
    const std::uint32_t expectedCapacity[] = {5, 5, 5, 5, 5, 8, 8, 8, 11, 11, 11, 14};
    for (std::uint32_t i = 0; i < 12; ++i) {
        v.addTriangle(triangle(i));
        EXPECT_EQ(v.triangleCount(), i + 1);
        EXPECT_EQ(v.triangleCapacity(), expectedCapacity[i]) << "after triangle " << i + 1;
    }
    for (std::uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(v.triangleAt(i), triangle(i));
    // Place 12 lies within the 14 slots but past the count, so it gives null.
    EXPECT_EQ(v.triangleAt(12), nullptr);
    EXPECT_EQ(v.triangles()[3], triangle(3));
}

// The old 15-bit count refused triangles past 32765 and left them pointing at a vertex
// that did not list them.
TEST_F(VertexListTest, ListHasNoUpperLimit)
{
    StlVertex v;
    const std::uint32_t n = 40000;
    // Duplicates are accepted, so one record is enough to fill the list. The different one added
    // last shows that the end is still reached.
    for (std::uint32_t i = 0; i < n; ++i)
        v.addTriangle(triangle(0));
    v.addTriangle(triangle(1));
    EXPECT_EQ(v.triangleCount(), n + 1);
    EXPECT_GE(v.triangleCapacity(), n + 1);
    EXPECT_EQ(v.triangleAt(n), triangle(1));
}

TEST_F(VertexListTest, RemovalKeepsOrderAndNeverShrinks)
{
    StlVertex v;
    for (std::size_t i = 0; i < 10; ++i)
        v.addTriangle(triangle(i));
    v.addTriangle(triangle(3)); // listed twice: only the first goes
    v.removeTriangle(triangle(3));
    v.removeTriangle(triangle(0));
    v.removeTriangle(triangle(99)); // not listed: nothing happens
    // The first 3 and then the 0 are taken out and the later entries close up, so the second 3
    // stays last.
    const std::size_t expected[] = {1, 2, 4, 5, 6, 7, 8, 9, 3};
    ASSERT_EQ(v.triangleCount(), 9u);
    for (std::uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(v.triangleAt(i), triangle(expected[i]));
    // Eleven additions took the capacity from 5 to 8 to 11, and removals leave it there, even when
    // the list becomes empty.
    EXPECT_EQ(v.triangleCapacity(), 11u);

    while (v.triangleCount())
        v.removeTriangle(v.triangleAt(0));
    EXPECT_NE(v.triangles(), nullptr);
    EXPECT_EQ(v.triangleCapacity(), 11u);
}

TEST_F(VertexListTest, CopiesGetListsOfTheirOwn)
{
    for (std::size_t listed : {3u, 12u}) { // inline and heap lists
        StlVertex source(1, 2, 3);
        source.setIndex(7);
        source.setFlags(2);
        source.setColour(10, 20, 30);
        for (std::size_t i = 0; i < listed; ++i)
            source.addTriangle(triangle(i));

        StlVertex copy;
        copy.addTriangle(triangle(50)); // replaced by the copy
        copy.copyFrom(source);
        EXPECT_EQ(copy.position().y, 2);
        EXPECT_EQ(copy.index(), 7);
        EXPECT_EQ(copy.flags(), 2);
        EXPECT_EQ(copy.colour(1), 20);
        EXPECT_EQ(copy.colour(3), 255);
        // The capacity is copied as well: 5 slots for three triangles, 14 for twelve.
        EXPECT_EQ(copy.triangleCapacity(), source.triangleCapacity());
        ASSERT_EQ(copy.triangleCount(), listed);
        // With shared storage, the removal below would also change the source.
        EXPECT_NE(copy.triangles(), source.triangles());
        copy.removeTriangle(triangle(0));
        EXPECT_EQ(source.triangleCount(), listed);
        EXPECT_EQ(source.triangleAt(0), triangle(0));

        StlVertex bare;
        bare.addTriangle(triangle(1));
        bare.copyWithoutTriangles(source);
        EXPECT_EQ(bare.index(), 7);
        EXPECT_EQ(bare.colour(2), 30);
        // The scratch bits are left behind along with the list, and the list that bare had before
        // is dropped.
        EXPECT_EQ(bare.flags(), 0);
        EXPECT_EQ(bare.triangles(), nullptr);
        EXPECT_EQ(bare.triangleCount(), 0u);
    }
}

TEST_F(VertexListTest, SwappingTwiceRestoresBoth)
{
    StlVertex a(1, 1, 1);
    StlVertex b(2, 2, 2);
    // One list is long and the other short, so the swap has to exchange two kinds of storage.
    // Trading bare pointers could leave a vertex pointing into the other one.
    for (std::size_t i = 0; i < 12; ++i)
        a.addTriangle(triangle(i));
    b.addTriangle(triangle(20));
    a.setIndex(1);
    b.setIndex(2);

    a.swapContents(b);
    EXPECT_EQ(a.x, 2);
    EXPECT_EQ(a.index(), 2);
    EXPECT_EQ(a.triangleCount(), 1u);
    EXPECT_EQ(b.triangleCount(), 12u);
    EXPECT_EQ(b.triangleAt(11), triangle(11));

    a.swapContents(b);
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(b.index(), 2);
    EXPECT_EQ(a.triangleCount(), 12u);
    EXPECT_EQ(a.triangleAt(11), triangle(11));
    EXPECT_EQ(b.triangleAt(0), triangle(20));
}

} // namespace

#include "HoleLoopFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Fake node addresses: the list only stores and hands back pointers.
HoleNode *fakeNode(std::size_t i) { return reinterpret_cast<HoleNode *>(std::uintptr_t(8 * (i + 1))); }

std::vector<HoleNode *> entriesOf(const HoleNodeList &list) { return {list.begin(), list.end()}; }

// Rings shorter than, as long as and longer than the room inside the list: entries keep
// their order through growth, pops and a refill after clear.
TEST(HoleNodeListTest, KeepsOrderAcrossTheInlineRoom)
{
    const std::size_t room = HoleNodeList::InlineCapacity;
    for (std::size_t n : {std::size_t(1), room, room + 1, 4 * room + 3}) {
        SCOPED_TRACE(n);
        HoleNodeList list;
        std::vector<HoleNode *> expected;
        for (std::size_t i = 0; i < n; ++i) {
            list.push_back(fakeNode(i));
            expected.push_back(fakeNode(i));
        }
        EXPECT_EQ(entriesOf(list), expected);
        EXPECT_EQ(list.size(), n);
        EXPECT_EQ(list.front(), fakeNode(0));
        EXPECT_EQ(list.back(), fakeNode(n - 1));
        EXPECT_EQ(list[n / 2], fakeNode(n / 2));

        list.pop_back();
        expected.pop_back();
        EXPECT_EQ(entriesOf(list), expected);

        HoleNode *const *storage = list.data();
        list.clear();
        EXPECT_TRUE(list.empty());
        list.push_back(fakeNode(7));
        EXPECT_EQ(list.data(), storage); // the room stays for the next ring
        EXPECT_EQ(entriesOf(list), std::vector<HoleNode *>{fakeNode(7)});
    }
}

TEST(HoleNodeListTest, ReserveKeepsTheEntriesAndResizeTakesTheWrittenOnes)
{
    HoleNodeList list;
    list.push_back(fakeNode(0));
    list.push_back(fakeNode(1));
    list.reserve(40);
    EXPECT_EQ(entriesOf(list), (std::vector<HoleNode *>{fakeNode(0), fakeNode(1)}));
    for (std::size_t i = 2; i < 40; ++i)
        list.data()[i] = fakeNode(i);
    list.resizeForOverwrite(40);
    ASSERT_EQ(list.size(), 40u);
    for (std::size_t i = 0; i < 40; ++i)
        EXPECT_EQ(list[i], fakeNode(i));
}

// Loops around the inline room: built, reloaded and updated, each ring keeps its order
// and its links, and destroying the loop frees every node.
TEST(HoleNodeListTest, LoopsOfEveryLengthKeepTheirRingsAndFreeTheirNodes)
{
    const std::size_t room = HoleNodeList::InlineCapacity;
    for (std::size_t n : {std::size_t(3), room, room + 1, 3 * room}) {
        SCOPED_TRACE(n);
        const std::size_t before = liveNodes();
        FreeVertices vertices;
        std::vector<Point3d> points;
        for (std::size_t k = 0; k < n; ++k) {
            const double a = 2 * 3.141592653589793 * double(k) / double(n);
            points.push_back({std::cos(a), std::sin(a), 0});
        }
        const std::vector<StlVertex *> ring = vertices.add(points);
        {
            HoleLoop loop(nullptr);
            loop.buildFromPoints(ring);
            EXPECT_EQ(ringOf(loop), ring);
            loop.rebuildFrom(loop.nodes()[1]);
            std::vector<StlVertex *> turned(ring.begin() + 1, ring.end());
            turned.push_back(ring.front());
            EXPECT_EQ(ringOf(loop), turned);
            EXPECT_EQ(loop.updateNodesWithNormal({0, 0, 1}), int(n));
            EXPECT_EQ(checkLoopConsistency(loop), "");
            EXPECT_EQ(liveNodes(), before + n);
        }
        EXPECT_EQ(liveNodes(), before);
    }
}

} // namespace

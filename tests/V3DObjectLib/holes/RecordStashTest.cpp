#include "HoleLoopFixtures.h"

#include "HoleLoop.h"
#include "HoleNode.h"
#include "RecordStash.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::size_t liveLoops() { return HoleLoop::recordPool().liveBlocks(); }

// Builds and fills square loops one after the other, as vertex removals do.
void buildAndFreeSquares(FreeVertices &vertices, int count)
{
    const std::vector<StlVertex *> square = vertices.add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    for (int i = 0; i < count; ++i) {
        auto *loop = new HoleLoop(nullptr);
        loop->buildFromPoints(square);
        delete new HoleNode(square[0]);
        delete loop;
    }
}

} // namespace

TEST(RecordStashTest, FreedRecordsAreTakenAgainAndGivenBackWhenItEnds)
{
    FreeVertices vertices;
    const StlVertex *v = vertices.add(0, 0);
    const std::size_t nodesBefore = liveNodes();
    const std::size_t loopsBefore = liveLoops();
    {
        RecordStash<HoleNode> nodes;
        RecordStash<HoleLoop> loops;
        auto *first = new HoleNode(const_cast<StlVertex *>(v));
        delete first;
        // Still the pool's until the stash ends, and the next node takes that very block.
        EXPECT_EQ(liveNodes(), nodesBefore + 1);
        auto *second = new HoleNode(const_cast<StlVertex *>(v));
        EXPECT_EQ(second, first);
        delete second;

        // Loops and their nodes built in a row reuse the same few blocks.
        buildAndFreeSquares(vertices, 100);
        EXPECT_LE(liveNodes(), nodesBefore + 5);
        EXPECT_LE(liveLoops(), loopsBefore + 1);
    }
    EXPECT_EQ(liveNodes(), nodesBefore);
    EXPECT_EQ(liveLoops(), loopsBefore);
}

TEST(RecordStashTest, WithoutAStashRecordsGoStraightBackToThePool)
{
    FreeVertices vertices;
    const std::size_t nodesBefore = liveNodes();
    const std::size_t loopsBefore = liveLoops();
    {
        RecordStash<HoleNode> nodes;
        // Another thread has no stash of its own: its records never reach this one.
        std::thread other([&vertices] { buildAndFreeSquares(vertices, 10); });
        other.join();
        EXPECT_EQ(liveNodes(), nodesBefore);
        EXPECT_EQ(liveLoops(), loopsBefore);
    }
    EXPECT_EQ(liveNodes(), nodesBefore);
}

TEST(RecordStashTest, TheInnermostStashServesAndEachGivesBackItsOwn)
{
    FreeVertices vertices;
    StlVertex *v = vertices.add(0, 0);
    const std::size_t before = liveNodes();
    RecordStash<HoleNode> outer;
    auto *kept = new HoleNode(v);
    {
        RecordStash<HoleNode> inner;
        delete kept;
        EXPECT_EQ(liveNodes(), before + 1);
    }
    // The inner stash gave its block back to the pool when it ended.
    EXPECT_EQ(liveNodes(), before);
    auto *fresh = new HoleNode(v);
    EXPECT_EQ(liveNodes(), before + 1);
    delete fresh;
    // Now held by the outer stash until it ends.
    EXPECT_EQ(liveNodes(), before + 1);
}

#include "ParallelLoop.h"
#include "ParallelTeam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Rounds of uneven sizes, each chunk counting itself and checking that the round before
// had ended: every chunk of every round runs once, and no round overlaps the next.
struct RoundsRecord
{
    std::vector<std::vector<int>> runs;
    bool overlapped = false;
    bool leftTheCaller = false;
};

RoundsRecord runRounds()
{
    const std::vector<std::size_t> sizes = {1, 7, 64, 3, 200, 1, 33, 500, 2};
    RoundsRecord record;
    for (std::size_t size : sizes)
        record.runs.emplace_back(size, 0);
    std::vector<std::atomic<int>> ended(sizes.size());
    for (auto &count : ended)
        count.store(0);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> overlapped{false};
    std::atomic<bool> elsewhere{false};
    Parallel::Team::run([&](Parallel::Team &team) {
        for (std::size_t r = 0; r < sizes.size(); ++r)
            team.runRound(sizes[r], [&, r](std::size_t c) {
                if (r > 0 && ended[r - 1].load() != int(sizes[r - 1]))
                    overlapped = true;
                if (std::this_thread::get_id() != caller)
                    elsewhere = true;
                ++record.runs[r][c];
                ended[r].fetch_add(1);
            });
    });
    record.overlapped = overlapped.load();
    record.leftTheCaller = elsewhere.load();
    return record;
}

void expectEveryChunkOnce(const RoundsRecord &record)
{
    for (std::size_t r = 0; r < record.runs.size(); ++r)
        for (std::size_t c = 0; c < record.runs[r].size(); ++c)
            EXPECT_EQ(record.runs[r][c], 1) << "round " << r << " chunk " << c;
    EXPECT_FALSE(record.overlapped);
}

} // namespace

TEST(ParallelTeamTest, EveryChunkOfEveryRoundRunsOnceAndRoundsFollowOneAnother)
{
    expectEveryChunkOnce(runRounds());
}

// With the workers out of reach the leader runs every round alone, on the calling thread.
TEST(ParallelTeamTest, WithoutWorkersTheLeaderRunsEveryRoundOnTheCaller)
{
    {
        SCOPED_TRACE("forced serial");
        Parallel::forceSerial(true);
        const RoundsRecord record = runRounds();
        Parallel::forceSerial(false);
        expectEveryChunkOnce(record);
        EXPECT_FALSE(record.leftTheCaller);
    }
    SCOPED_TRACE("inside a block of a loop");
    RoundsRecord inside;
    Parallel::runBlocks(
        2,
        [&](std::size_t b) {
            if (b == 0)
                inside = runRounds();
        },
        true);
    expectEveryChunkOnce(inside);
}

// A chunk's exception ends the lead once its round is over, and is thrown by run; the
// round's other chunks still ran, and the team can be run again.
TEST(ParallelTeamTest, AChunksExceptionIsThrownOnceItsRoundHasEnded)
{
    std::atomic<int> ran{0};
    bool nextRoundStarted = false;
    EXPECT_THROW(Parallel::Team::run([&](Parallel::Team &team) {
                     team.runRound(50, [&](std::size_t c) {
                         ran.fetch_add(1);
                         if (c == 17)
                             throw std::runtime_error("chunk 17");
                     });
                     nextRoundStarted = true;
                 }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 50);
    EXPECT_FALSE(nextRoundStarted);
    expectEveryChunkOnce(runRounds());
}

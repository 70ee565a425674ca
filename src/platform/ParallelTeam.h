#pragma once

#include "ParallelFailure.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace Parallel {

// For work made of many short rounds that must follow one another, such as the levels
// of a breadth-first walk: waking the pool for each round would cost more than the
// round. A team holds the pool's workers for the whole work: one thread leads, the others
// spin between rounds. Each member first takes its own share of a round's chunks, the
// same share of every round, so that work whose chunks touch the same memory from round
// to round stays in one core's cache; then it takes whatever chunks are left. The leader
// needs no helper to arrive, so a team whose workers are held elsewhere (a loop inside a
// block, another thread's loop, forced serial runs) is the leader alone and runs every
// round in order.
class Team
{
public:
    // Runs lead(team) on one thread with the pool's workers helping in its rounds; the
    // first exception of the leader or of a chunk is thrown again here.
    static void run(const std::function<void(Team &)> &lead);

    // body(c) for every chunk c of [0, count) on the team; returns once all have ended.
    void runRound(std::size_t count, const std::function<void(std::size_t)> &body);

private:
    explicit Team(std::size_t members);
    void help(std::size_t member);
    void waitForMembers(std::uint32_t round) const;
    void takeChunks(std::size_t member, std::uint32_t round);
    void runChunk(std::size_t chunk, std::uint32_t round);

    const std::size_t m_members;
    // The round under way, 0 before the first; published last.
    std::atomic<std::uint32_t> m_round{0};
    // Per member, the last round it is done with: it reads nothing of that round again.
    std::unique_ptr<std::atomic<std::uint32_t>[]> m_doneWith;
    std::size_t m_count = 0;
    const std::function<void(std::size_t)> *m_body = nullptr;
    // Per chunk, the last round it was taken in.
    std::unique_ptr<std::atomic<std::uint32_t>[]> m_taken;
    std::size_t m_takenRoom = 0;
    std::atomic<std::size_t> m_done{0};
    std::atomic<std::size_t> m_arrived{1};
    std::atomic<bool> m_over{false};
    ParallelFailure m_failure;
};

} // namespace Parallel

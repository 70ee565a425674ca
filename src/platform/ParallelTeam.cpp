#include "ParallelTeam.h"

#include "ParallelLoop.h"

#include <stdexcept>

namespace Parallel {

namespace {

inline void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

Team::Team(std::size_t members) : m_members(members), m_doneWith(new std::atomic<std::uint32_t>[members])
{
    for (std::size_t m = 0; m < members; ++m)
        m_doneWith[m].store(0, std::memory_order_relaxed);
}

// Block 0 leads and the others help, numbered in the order they arrive; whichever thread
// takes a block. Helpers leave when the leader is over, so blocks that start only then
// end at once.
void Team::run(const std::function<void(Team &)> &lead)
{
    Team team{std::size_t(threadCount())};
    const auto block = [&](std::size_t b) {
        if (b != 0) {
            team.help(team.m_arrived.fetch_add(1));
            return;
        }
        team.m_failure.run([&] { lead(team); });
        team.m_over.store(true, std::memory_order_release);
    };
    runBlocks(team.m_members, block, true);
    team.m_failure.rethrow();
}

// The round goes last: a helper that sees it sees its count, body and chunk marks. The
// leader changes none of them before every member that may read them is done with the
// round.
void Team::runRound(std::size_t count, const std::function<void(std::size_t)> &body)
{
    if (count == 0)
        return;
    const std::uint32_t round = m_round.load(std::memory_order_relaxed) + 1;
    if (round == 0)
        throw std::length_error("a team of more than 2^32 rounds");
    if (count > m_takenRoom) {
        m_taken.reset(new std::atomic<std::uint32_t>[count]);
        for (std::size_t c = 0; c < count; ++c)
            m_taken[c].store(0, std::memory_order_relaxed);
        m_takenRoom = count;
    }
    m_count = count;
    m_body = &body;
    m_done.store(0, std::memory_order_relaxed);
    m_round.store(round);
    takeChunks(0, round);
    while (m_done.load(std::memory_order_acquire) < count)
        pause();
    waitForMembers(round);
    m_failure.rethrow();
}

// A member arriving after this reads the round under way and is done with it at once.
void Team::waitForMembers(std::uint32_t round) const
{
    const std::size_t arrived = m_arrived.load();
    for (std::size_t m = 1; m < arrived; ++m)
        while (m_doneWith[m].load() < round)
            pause();
}

// A member joins at the round after the one under way, whose data may be changing.
void Team::help(std::size_t member)
{
    std::uint32_t seen = m_round.load();
    m_doneWith[member].store(seen);
    while (!m_over.load(std::memory_order_acquire)) {
        const std::uint32_t round = m_round.load(std::memory_order_acquire);
        if (round == seen) {
            pause();
            continue;
        }
        takeChunks(member, round);
        m_doneWith[member].store(round, std::memory_order_release);
        seen = round;
    }
}

// The member's own share in order, then every chunk from the share's end on, wrapping.
void Team::takeChunks(std::size_t member, std::uint32_t round)
{
    const std::size_t first = member * m_count / m_members;
    for (std::size_t k = 0; k < m_count; ++k)
        runChunk((first + k) % m_count, round);
}

// Runs the chunk unless another member took it in this round.
void Team::runChunk(std::size_t chunk, std::uint32_t round)
{
    if (m_taken[chunk].load(std::memory_order_relaxed) == round ||
        m_taken[chunk].exchange(round, std::memory_order_acq_rel) == round)
        return;
    m_failure.run([&] { (*m_body)(chunk); });
    m_done.fetch_add(1, std::memory_order_release);
}

} // namespace Parallel

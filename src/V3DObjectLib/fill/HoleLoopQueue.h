#pragma once

#include "HoleLoop.h"
#include "VLOG.h"

#include <cstddef>
#include <deque>

// Every step removes a node or splits a loop, so a queue of loops with n nodes in all
// ends within this many steps; past it the fill is stopped.
inline std::size_t flatRoundLimit(std::size_t nodes) { return 4 * nodes + 16; }

// Runs steps on the front loop of the queue: an emptied loop is destroyed, a split-off
// loop is prepared and appended. After `limit` steps the loops left are destroyed and a
// line is logged; the queue is empty at the end either way.
template <typename Step, typename Prepare>
void runLoopQueue(std::deque<HoleLoop *> &queue, std::size_t limit, Step step, Prepare prepare, const char *what)
{
    for (std::size_t round = 0; round < limit && !queue.empty(); ++round) {
        HoleLoop *loop = queue.front();
        HoleLoop *piece = step(*loop);
        if (loop->isEmpty()) {
            queue.pop_front();
            delete loop;
        }
        if (piece) {
            prepare(*piece);
            queue.push_back(piece);
        }
    }
    if (queue.empty())
        return;
    VLOG_AT(VLOG::Warn) << what << "stopped at its round limit with" << int(queue.size()) << "loops open";
    for (HoleLoop *loop : queue)
        delete loop;
    queue.clear();
}

// The same for a queue that starts with one loop.
template <typename Step, typename Prepare>
void runLoopQueue(HoleLoop *first, std::size_t limit, Step step, Prepare prepare, const char *what)
{
    std::deque<HoleLoop *> queue{first};
    runLoopQueue(queue, limit, step, prepare, what);
}

#pragma once

#include "HoleLoop.h"
#include "VLOG.h"

#include <cstddef>
#include <deque>

// Every step removes a node or splits a loop, so a queue of loops with n nodes in all
// ends within this many steps; past it the fill is stopped.
inline std::size_t flatRoundLimit(std::size_t nodes) { return 4 * nodes + 16; }

// Which loop of the queue a step works on: the first (a split-off loop waits its turn)
// or the last (a split-off loop is worked on next).
enum class LoopOrder { FirstFirst, LastFirst };

// Runs steps on the queue's first or last loop: an emptied loop is destroyed, a split-off
// loop is prepared and appended. After `limit` steps the loops left are destroyed and,
// unless `what` is null, a line is logged; the queue is empty at the end either way.
// True when the loops were used up within the limit.
template <typename Step, typename Prepare>
bool runLoopQueue(std::deque<HoleLoop *> &queue, std::size_t limit, Step step, Prepare prepare, const char *what,
                  LoopOrder order = LoopOrder::FirstFirst)
{
    const bool lastFirst = order == LoopOrder::LastFirst;
    for (std::size_t round = 0; round < limit && !queue.empty(); ++round) {
        HoleLoop *loop = lastFirst ? queue.back() : queue.front();
        HoleLoop *piece = step(*loop);
        if (loop->isEmpty()) {
            if (lastFirst)
                queue.pop_back();
            else
                queue.pop_front();
            delete loop;
        }
        if (piece) {
            prepare(*piece);
            queue.push_back(piece);
        }
    }
    if (queue.empty())
        return true;
    if (what) {
        VLOG_AT(VLOG::Warn) << what << "stopped at its round limit with" << int(queue.size()) << "loops open";
    }
    for (HoleLoop *loop : queue)
        delete loop;
    queue.clear();
    return false;
}

// The same for a queue that starts with one loop.
template <typename Step, typename Prepare>
bool runLoopQueue(HoleLoop *first, std::size_t limit, Step step, Prepare prepare, const char *what,
                  LoopOrder order = LoopOrder::FirstFirst)
{
    std::deque<HoleLoop *> queue{first};
    return runLoopQueue(queue, limit, step, prepare, what, order);
}

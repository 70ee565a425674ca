#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// The one way to run a loop on the cores. A loop over n items is cut into blocks of
// consecutive items; a loop with less work than SerialBelow is one block, run on the
// calling thread. The blocks of a larger loop are taken one by one by a small pool of
// workers and by the calling thread, which returns once all have ended.
//
// The workers sleep while there is no loop to run. An OpenMP team spins between its
// regions instead, and during an import, whose loops come between reads, that burnt a
// core per worker for nothing and slowed the other programs of a loaded machine.
//
// A loop started inside a block, or while another thread's loop holds the workers, runs
// on its calling thread alone. The first exception a block throws is thrown again once
// the loop has ended; blocks not yet started then do not start. A stop check is asked on
// the calling thread alone, so it needs no locking: before the loop starts and again
// between the blocks that thread takes; once it answers true, no further block starts.
namespace Parallel {

// Below this much work a loop runs on the calling thread: about a tenth of a
// millisecond, the work of this many light items (a comparison and a store each).
constexpr std::size_t SerialBelow = std::size_t(1) << 16;
// An item that alone repays a thread, such as backing two megabytes of memory.
constexpr std::size_t WholeBlock = SerialBelow;

// The threshold loops go by: SerialBelow, or what a test set. Tests lower it, so that a
// small input is cut into several blocks as a large one is; 0 restores SerialBelow.
// Applies to the whole program.
std::size_t serialBelow();
void setSerialBelowForTests(std::size_t work);

// Runs every loop on the calling thread while on, so that tests can compare both paths.
// Applies to the whole program.
void forceSerial(bool on);
bool isSerialForced();

// The threads a loop may use, the calling thread included: 1 while forced serial.
int threadCount();

// Whether a loop over n items that each cost `weight` light items is worth the cores;
// answered without making the blocks, so that short loops may ask it cheaply.
bool runsOnCores(std::size_t n, std::size_t weight = 1);

// [0, n) cut into blocks of consecutive items: block b holds begin(b) to end(b) - 1.
struct Blocks
{
    std::vector<std::size_t> starts; // count() + 1 entries, the last n

    std::size_t count() const { return starts.size() - 1; }
    std::size_t begin(std::size_t b) const { return starts[b]; }
    std::size_t end(std::size_t b) const { return starts[b + 1]; }
};

// The blocks of a loop over n items of this weight: one below SerialBelow, else at least
// two, each with half of SerialBelow of work or more, up to perThread blocks per thread
// (more blocks even out uneven items, fewer keep per-block tables small); none is empty
// unless n is 0.
Blocks blocksFor(std::size_t n, std::size_t weight = 1, int perThread = 1);

// Answers true when the loop should stop early.
using StopCheck = std::function<bool()>;

// Runs body(b) for every b in [0, count): on the cores when onCores, else in order on the
// calling thread. Returns false when the stop check ended it early.
bool runBlocks(std::size_t count, const std::function<void(std::size_t)> &body, bool onCores,
               const StopCheck &stop = {});

// Work beside a loop that holds the cores, such as reading the next part of a file while
// the cores make the last, goes to a second pool of SideThreads threads, the calling one
// included, that sleeps as the first does: body(b) for every b in [0, count), the blocks
// shared out as runBlocks does. It runs in order on the calling thread while serial runs
// are forced, inside a block, or while another thread's work holds the side pool. The first
// exception a block throws is thrown again once all have ended.
constexpr int SideThreads = 4;
void runBlocksAside(std::size_t count, const std::function<void(std::size_t)> &body);

// body(b, begin, end) for every block.
template <typename Body>
bool forEachBlock(const Blocks &blocks, Body body, const StopCheck &stop = {})
{
    return runBlocks(
        blocks.count(), [&](std::size_t b) { body(b, blocks.begin(b), blocks.end(b)); }, blocks.count() > 1, stop);
}

// body(i) for every item of [0, n).
template <typename Body>
bool forEach(std::size_t n, Body body, std::size_t weight = 1, int perThread = 1, const StopCheck &stop = {})
{
    return forEachBlock(
        blocksFor(n, weight, perThread),
        [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                body(i);
        },
        stop);
}

// What each block gives, in block order: result(begin, end) for every block.
template <typename T, typename Result>
std::vector<T> eachBlockGives(const Blocks &blocks, Result result)
{
    std::vector<T> results(blocks.count());
    forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) { results[b] = result(begin, end); });
    return results;
}

// Count, scan, fill, for making items in parallel in the serial order: each block counts
// what it makes (count(begin, end)), and the prefix sum gives where each block's items go
// in the output. Entry b is block b's first output position; the last entry is the
// total. Each block then fills its own range, with forEachBlock over the same blocks.
template <typename Count>
std::vector<std::size_t> firstOutputOfBlocks(const Blocks &blocks, Count count)
{
    std::vector<std::size_t> first = eachBlockGives<std::size_t>(blocks, count);
    first.insert(first.begin(), 0);
    for (std::size_t b = 1; b < first.size(); ++b)
        first[b] += first[b - 1];
    return first;
}

// firstOutputOfBlocks for a fill that makes one item for each i that matches(i).
template <typename Matches>
std::vector<std::size_t> firstOutputOfMatches(const Blocks &blocks, Matches matches)
{
    return firstOutputOfBlocks(blocks, [&](std::size_t begin, std::size_t end) {
        std::size_t count = 0;
        for (std::size_t i = begin; i < end; ++i)
            count += matches(i) ? 1 : 0;
        return count;
    });
}

} // namespace Parallel

/*
 * Decides whether a list repeats a pointer, or holds each one in pairs, by sorting so that equal
 * pointers become neighbours. Both public functions pass a check on a sorted range to
 * everyBucketPasses, which applies it to the whole list or to each hash bucket. Equal pointers
 * share a bucket, so the buckets can be judged apart and the list passes when all of them do.
 * Pointers are compared as addresses and never followed.
 */
#include "PointerMultiplicity.h"

#include "ParallelLoop.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace SupportGen {

namespace {

using Pointers = std::vector<const void *>;
// A sort costs some light items per pointer.
constexpr std::size_t SortWeight = 8;
constexpr unsigned BucketBits = 8;
constexpr std::size_t Buckets = std::size_t(1) << BucketBits;

// Records lie 8 or more bytes apart, so the low bits say nothing; a multiplicative hash
// spreads the rest over the buckets.
std::size_t bucketOf(const void *p)
{
    // The product's top bits depend on all the bits below them, so the top 8 are kept, giving 0 to
    // 255.
    return std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(p)) >> 3) * 0x9E3779B97F4A7C15ull
                       >> (64 - BucketBits));
}

using SortedCheck = std::function<bool(const void *const *begin, const void *const *end)>;

bool sortedPasses(const void **begin, const void **end, const SortedCheck &check)
{
    // std::less orders unrelated pointers consistently, which a plain < does not promise.
    std::sort(begin, end, std::less<const void *>());
    return check(begin, end);
}

// Each block counts its pointers per bucket; a bucket's pointers then go, block by block,
// to the bucket's own stretch of `dealt`. Returns where each bucket starts (and the end).
std::vector<std::size_t> dealIntoBuckets(const Pointers &pointers, const Parallel::Blocks &blocks, Pointers &dealt)
{
    // One row of bucket counters per block, so blocks write without sharing; the rows later become
    // write positions.
    std::vector<std::size_t> next(blocks.count() * Buckets);
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::size_t *counts = &next[b * Buckets];
        for (std::size_t i = begin; i < end; ++i)
            ++counts[bucketOf(pointers[i])];
    });
    std::vector<std::size_t> starts(Buckets + 1);
    std::size_t at = 0;
    // If bucket 0 has 2 pointers from block 0 and 3 from block 1, they write from 0 and 2, and
    // bucket 1 starts at 5.
    for (std::size_t k = 0; k < Buckets; ++k) {
        starts[k] = at;
        for (std::size_t b = 0; b < blocks.count(); ++b) {
            const std::size_t count = next[b * Buckets + k];
            next[b * Buckets + k] = at;
            at += count;
        }
    }
    starts[Buckets] = at;
    dealt.resize(pointers.size());
    // Must run over the same blocks as the count, or the reserved stretches would not fit.
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::size_t *bucketEnds = &next[b * Buckets];
        for (std::size_t i = begin; i < end; ++i)
            dealt[bucketEnds[bucketOf(pointers[i])]++] = pointers[i];
    });
    return starts;
}

bool everyBucketPasses(Pointers &pointers, const SortedCheck &check)
{
    const std::size_t n = pointers.size();
    const Parallel::Blocks blocks = Parallel::blocksFor(n, SortWeight);
    if (blocks.count() < 2)
        return sortedPasses(pointers.data(), pointers.data() + n, check);
    Pointers dealt;
    const std::vector<std::size_t> starts = dealIntoBuckets(pointers, blocks, dealt);
    // Not vector<bool>, whose packed bits would make parallel writes to neighbouring buckets race.
    std::vector<char> passed(Buckets);
    Parallel::forEach(
        Buckets,
        [&](std::size_t k) { passed[k] = sortedPasses(dealt.data() + starts[k], dealt.data() + starts[k + 1], check); },
        std::max<std::size_t>(n / Buckets, 1) * SortWeight);
    pointers.swap(dealt);
    return std::all_of(passed.begin(), passed.end(), [](char p) { return p != 0; });
}

} // namespace

bool noPointerRepeated(Pointers &pointers)
{
    return everyBucketPasses(pointers, [](const void *const *begin, const void *const *end) {
        return std::adjacent_find(begin, end) == end;
    });
}

bool everyPointerPaired(Pointers &pointers)
{
    return everyBucketPasses(pointers, [](const void *const *begin, const void *const *end) {
        // Equal pointers are adjacent, so an odd run shows up as a mismatched pair or a lone last
        // item: A A A B fails at A B.
        for (const void *const *p = begin; p != end; p += 2)
            if (p + 1 == end || p[0] != p[1])
                return false;
        return true;
    });
}

} // namespace SupportGen

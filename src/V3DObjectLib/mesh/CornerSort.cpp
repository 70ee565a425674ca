#include "CornerSort.h"

#include "HugePages.h"
#include "ParallelLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

// Large lists are sorted in two steps. A first pass spreads the records over buckets of
// about BucketRecords each by x, taken as a linear map of the x range, so that every
// bucket holds an x interval and the buckets come in ascending order; each bucket is
// then small enough to be sorted within the processor's caches. Buckets that stay large,
// because many corners share an x (the faces of a box, say), are sorted by a radix sort
// on all three coordinates instead.

namespace {

// Below this many records one comparison sort is quicker than the radix passes.
constexpr std::size_t RadixThreshold = std::size_t(1) << 14;
// 0 while the sort goes by RadixThreshold.
std::atomic<std::size_t> radixFromSet{0};

std::size_t radixSortFrom()
{
    const std::size_t set = radixFromSet.load(std::memory_order_relaxed);
    return set ? set : RadixThreshold;
}

// The records per bucket aimed at by the spreading pass.
constexpr std::size_t BucketRecords = 32;
// At most this many buckets, which bounds the per-block counters.
constexpr std::size_t MaxBuckets = std::size_t(1) << 22;

// Each coordinate is taken as three digits of 11, 11 and 10 bits: nine passes.
constexpr int DigitBits = 11;
constexpr std::uint32_t DigitValues = 1u << DigitBits;
constexpr int DigitsPerCoordinate = 3;
constexpr int PassCount = 3 * DigitsPerCoordinate;

// The float's bits as an unsigned number that sorts as the float does, -0 as +0.
// Any bit pattern gets a place, so a stray NaN cannot break the sort's ordering.
std::uint32_t orderedBits(float f)
{
    if (f == 0)
        f = 0;
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// By position; equal positions by corner number, so that the order is the same
// whichever way a range was sorted.
bool positionLess(const VertexKey &a, const VertexKey &b)
{
    const std::uint32_t ax = orderedBits(a.x), bx = orderedBits(b.x);
    if (ax != bx)
        return ax < bx;
    const std::uint32_t ay = orderedBits(a.y), by = orderedBits(b.y);
    if (ay != by)
        return ay < by;
    const std::uint32_t az = orderedBits(a.z), bz = orderedBits(b.z);
    if (az != bz)
        return az < bz;
    return a.index < b.index;
}

// positionLess for records without a NaN, where float comparison orders as orderedBits
// does (-0 equal to +0) and costs much less.
bool numberLess(const VertexKey &a, const VertexKey &b)
{
    if (a.x != b.x)
        return a.x < b.x;
    if (a.y != b.y)
        return a.y < b.y;
    if (a.z != b.z)
        return a.z < b.z;
    return a.index < b.index;
}

// Least significant first: passes 0-2 take z from its low bits up, 3-5 y, 6-8 x.
std::uint32_t digitOf(const VertexKey &k, int pass)
{
    const int coordinate = pass / DigitsPerCoordinate;
    const float f = coordinate == 0 ? k.z : (coordinate == 1 ? k.y : k.x);
    return (orderedBits(f) >> (DigitBits * (pass % DigitsPerCoordinate))) & (DigitValues - 1);
}

// Turns per-block key counts (block b's count of key k at b * keyCount + k) into each
// block's first target position per key. Returns false when one key holds every
// record: moving them would change nothing.
bool countsToOffsets(std::vector<std::uint32_t> &counts, std::size_t blocks, std::size_t keyCount, std::size_t n)
{
    std::size_t position = 0;
    for (std::size_t k = 0; k < keyCount; ++k) {
        const std::size_t first = position;
        for (std::size_t b = 0; b < blocks; ++b) {
            std::uint32_t &count = counts[b * keyCount + k];
            const std::uint32_t c = count;
            count = static_cast<std::uint32_t>(position);
            position += c;
        }
        if (position - first == n)
            return false;
    }
    return true;
}

// Moves the n records of source to target grouped by keyOf (0 to keyCount - 1), keys
// ascending, keeping the order of the records within a key. Every block of the records
// counts its keys, then moves its records to the positions its counts reserve. When
// keyStarts is given it receives each key's first position, and one entry more holding
// n. Returns false, having moved nothing, when all records share one key.
template <typename KeyOf>
bool distribute(const VertexKey *source, VertexKey *target, std::size_t n, std::size_t keyCount, KeyOf keyOf,
                std::vector<std::size_t> *keyStarts = nullptr)
{
    const Parallel::Blocks blocks = Parallel::blocksFor(n);
    std::vector<std::uint32_t> counts(blocks.count() * keyCount);
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::uint32_t *mine = &counts[b * keyCount];
        for (std::size_t i = begin; i < end; ++i)
            ++mine[keyOf(source[i])];
    });
    if (!countsToOffsets(counts, blocks.count(), keyCount, n))
        return false;
    if (keyStarts) {
        keyStarts->assign(counts.begin(), counts.begin() + std::ptrdiff_t(keyCount));
        keyStarts->push_back(n);
    }
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::uint32_t *mine = &counts[b * keyCount];
        for (std::size_t i = begin; i < end; ++i)
            target[mine[keyOf(source[i])]++] = source[i];
    });
    return true;
}

// A stable least-significant-digit radix sort of data[0, n), with scratch as large.
// Returns where the sorted records are: data or scratch.
VertexKey *radixSort(VertexKey *data, VertexKey *scratch, std::size_t n)
{
    VertexKey *source = data;
    VertexKey *target = scratch;
    for (int pass = 0; pass < PassCount; ++pass)
        if (distribute(source, target, n, DigitValues, [pass](const VertexKey &k) { return digitOf(k, pass); }))
            std::swap(source, target);
    return source;
}

// A second list as large as the first, in memory taken at once on the cores: taken by
// the passes instead, its pages would be claimed from all threads at once, each writing
// all over the list.
std::vector<VertexKey> scratchFor(std::size_t n)
{
    std::vector<VertexKey> scratch;
    Platform::reserveOnHugePages(scratch, n);
    Platform::prefaultPages(scratch.data(), n * sizeof(VertexKey));
    scratch.resize(n);
    return scratch;
}

// The bucket of x: a linear map of [lo, hi] onto 0 to buckets - 1, so that a larger x
// never has a lower bucket; -0 and +0 share one.
struct XBuckets
{
    float lo;
    double scale;
    std::size_t last;

    std::size_t operator()(const VertexKey &k) const
    {
        return static_cast<std::size_t>(std::min(double(last), (double(k.x) - lo) * scale));
    }
};

// The x range of the corners, for spreading them over buckets; false when they cannot
// be spread: all at one x, an infinite x, or a NaN anywhere (the buckets are sorted by
// float comparison, which a NaN would make inconsistent).
bool spreadRange(const std::vector<VertexKey> &corners, float &lo, float &hi)
{
    struct Range
    {
        float low, high;
        bool hasNaN;
    };
    const std::vector<Range> ranges = Parallel::eachBlockGives<Range>(
        Parallel::blocksFor(corners.size()), [&](std::size_t begin, std::size_t end) {
            Range range{corners[begin].x, corners[begin].x, false};
            for (std::size_t i = begin; i < end; ++i) {
                const VertexKey &k = corners[i];
                range.low = std::min(range.low, k.x);
                range.high = std::max(range.high, k.x);
                range.hasNaN = range.hasNaN || std::isnan(k.x) || std::isnan(k.y) || std::isnan(k.z);
            }
            return range;
        });
    lo = ranges.front().low;
    hi = ranges.front().high;
    bool hasNaN = false;
    for (const Range &range : ranges) {
        lo = std::min(lo, range.low);
        hi = std::max(hi, range.high);
        hasNaN = hasNaN || range.hasNaN;
    }
    return !hasNaN && std::isfinite(lo) && std::isfinite(hi) && hi > lo;
}

// Sorts each bucket of data in place, scratch (as large as data) lending room to the
// radix sorts of large buckets, which run one after another, each on all the cores.
void sortBuckets(VertexKey *data, VertexKey *scratch, const std::vector<std::size_t> &starts)
{
    const auto buckets = static_cast<std::int64_t>(starts.size() - 1);
    const auto size = [&](std::int64_t b) { return starts[std::size_t(b) + 1] - starts[std::size_t(b)]; };
    const std::size_t radixFrom = radixSortFrom();
    for (std::int64_t b = 0; b < buckets; ++b)
        if (size(b) >= radixFrom) {
            VertexKey *bucket = data + starts[std::size_t(b)];
            const VertexKey *sorted = radixSort(bucket, scratch + starts[std::size_t(b)], size(b));
            if (sorted != bucket)
                std::copy(sorted, sorted + size(b), bucket);
        }
    // Buckets of BucketRecords records on average, some far larger: many blocks even out.
    // The comparison goes in as a lambda, which the sort inlines; a function pointer it
    // calls for every comparison.
    Parallel::forEach(
        std::size_t(buckets),
        [&](std::size_t b) {
            if (size(std::int64_t(b)) > 1 && size(std::int64_t(b)) < radixFrom)
                std::sort(data + starts[b], data + starts[b + 1],
                          [](const VertexKey &l, const VertexKey &r) { return numberLess(l, r); });
        },
        BucketRecords, 4);
}

void bucketSort(std::vector<VertexKey> &corners)
{
    const std::size_t n = corners.size();
    std::vector<VertexKey> scratch = scratchFor(n);
    float lo, hi;
    const std::size_t buckets = std::clamp<std::size_t>(n / BucketRecords, 1, MaxBuckets);
    std::vector<std::size_t> starts;
    const bool spread = spreadRange(corners, lo, hi)
                        && distribute(corners.data(), scratch.data(), n, buckets,
                                      XBuckets{lo, double(buckets) / (double(hi) - lo), buckets - 1}, &starts);
    if (!spread) {
        if (radixSort(corners.data(), scratch.data(), n) != corners.data())
            corners.swap(scratch);
        return;
    }
    sortBuckets(scratch.data(), corners.data(), starts);
    corners.swap(scratch);
}

} // namespace

void sortCorners(std::vector<VertexKey> &corners)
{
    if (corners.size() < radixSortFrom())
        std::sort(corners.begin(), corners.end(), positionLess);
    else
        bucketSort(corners);
}

void setCornerRadixSortFromForTests(std::size_t records)
{
    radixFromSet.store(records, std::memory_order_relaxed);
}

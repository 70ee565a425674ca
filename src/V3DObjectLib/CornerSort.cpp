#include "CornerSort.h"

#include "HugePages.h"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Below this many records one comparison sort is quicker than the radix passes.
constexpr std::size_t RadixThreshold = std::size_t(1) << 14;
// Fewer records than this per thread do not repay starting the thread.
constexpr std::size_t MinRecordsPerThread = std::size_t(1) << 16;

// Each coordinate is taken as three digits of 11, 11 and 10 bits: nine passes.
constexpr int DigitBits = 11;
constexpr std::uint32_t DigitValues = 1u << DigitBits;
constexpr int DigitsPerCoordinate = 3;
constexpr int PassCount = 3 * DigitsPerCoordinate;

using DigitCounts = std::array<std::size_t, DigitValues>;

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

bool positionLess(const VertexKey &a, const VertexKey &b)
{
    const std::uint32_t ax = orderedBits(a.x), bx = orderedBits(b.x);
    if (ax != bx)
        return ax < bx;
    const std::uint32_t ay = orderedBits(a.y), by = orderedBits(b.y);
    if (ay != by)
        return ay < by;
    return orderedBits(a.z) < orderedBits(b.z);
}

// Least significant first: passes 0-2 take z from its low bits up, 3-5 y, 6-8 x.
std::uint32_t digitOf(const VertexKey &k, int pass)
{
    const int coordinate = pass / DigitsPerCoordinate;
    const float f = coordinate == 0 ? k.z : (coordinate == 1 ? k.y : k.x);
    return (orderedBits(f) >> (DigitBits * (pass % DigitsPerCoordinate))) & (DigitValues - 1);
}

// Turns per-thread digit counts into each thread's first target position per digit.
// Returns false when one digit holds every record: the pass would change nothing.
bool countsToOffsets(std::vector<DigitCounts> &counts, int threads, std::size_t n)
{
    std::size_t position = 0;
    for (std::uint32_t d = 0; d < DigitValues; ++d) {
        const std::size_t first = position;
        for (int t = 0; t < threads; ++t) {
            const std::size_t c = counts[t][d];
            counts[t][d] = position;
            position += c;
        }
        if (position - first == n)
            return false;
    }
    return true;
}

// A stable least-significant-digit radix sort. Every pass counts digits per thread over
// a block of the records, then each thread moves its block to the positions its counts
// reserve, so the passes keep the order of the previous ones.
void radixSort(std::vector<VertexKey> &corners)
{
    const std::size_t n = corners.size();
    std::vector<VertexKey> buffer;
    buffer.reserve(n);
    Platform::adviseHugePages(buffer.data(), n * sizeof(VertexKey));
    buffer.resize(n);
    VertexKey *source = corners.data();
    VertexKey *target = buffer.data();
    const int maxThreads =
        static_cast<int>(std::clamp<std::size_t>(n / MinRecordsPerThread, 1, std::size_t(omp_get_max_threads())));
    std::vector<DigitCounts> counts(static_cast<std::size_t>(maxThreads));

    for (int pass = 0; pass < PassCount; ++pass) {
        bool moves = true;
#pragma omp parallel num_threads(maxThreads)
        {
            const int threads = omp_get_num_threads();
            const int t = omp_get_thread_num();
            const std::size_t begin = n * std::size_t(t) / std::size_t(threads);
            const std::size_t end = n * std::size_t(t + 1) / std::size_t(threads);
            DigitCounts &mine = counts[std::size_t(t)];
            mine.fill(0);
            for (std::size_t i = begin; i < end; ++i)
                ++mine[digitOf(source[i], pass)];
#pragma omp barrier
#pragma omp single
            moves = countsToOffsets(counts, threads, n);
            if (moves)
                for (std::size_t i = begin; i < end; ++i)
                    target[mine[digitOf(source[i], pass)]++] = source[i];
        }
        if (moves)
            std::swap(source, target);
    }
    if (source != corners.data())
        corners.swap(buffer);
}

} // namespace

void sortCorners(std::vector<VertexKey> &corners)
{
    if (corners.size() < RadixThreshold)
        std::sort(corners.begin(), corners.end(), positionLess);
    else
        radixSort(corners);
}

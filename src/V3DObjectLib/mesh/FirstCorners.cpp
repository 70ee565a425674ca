/*
 * Finds the lowest corner number that refers to each vertex, or none for an unused vertex. Each
 * block scans the whole corner list but writes only its own vertices' entries, so the threads need
 * no locks.
 */
#include "FirstCorners.h"

#include "HugePages.h"
#include "ParallelLoop.h"

#include <algorithm>

namespace {

// Scanning the corners for one range of vertices costs about this many light items per
// corner (a compare and, rarely, a store).
constexpr std::size_t CornerScanWeight = 2;

} // namespace

std::vector<std::uint32_t> firstCornerOfEachVertex(const std::vector<std::uint32_t> &corners,
                                                   std::uint32_t firstVertex, std::size_t vertexCount,
                                                   std::uint32_t none)
{
    std::vector<std::uint32_t> first = Platform::listOnHugePages<std::uint32_t>(vertexCount, none);
    const std::size_t cornersPerVertex = corners.size() / std::max<std::size_t>(vertexCount, 1);
    const Parallel::Blocks ranges =
        Parallel::blocksFor(vertexCount, CornerScanWeight * std::max<std::size_t>(cornersPerVertex, 1));
    Parallel::forEachBlock(ranges, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t c = 0; c < corners.size(); ++c) {
            if (corners[c] == none)
                continue;
            // With firstVertex 10, corners 11, 10, 11 give first = 1, 0. A corner below
            // firstVertex wraps to a large unsigned number, which the test against end turns away.
            const std::size_t v = corners[c] - firstVertex;
            if (v >= begin && v < end && first[v] == none)
                first[v] = static_cast<std::uint32_t>(c);
        }
    });
    return first;
}

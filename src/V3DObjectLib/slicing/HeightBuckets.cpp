#include "HeightBuckets.h"

#include "HugePages.h"
#include "ParallelLoop.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>

// The triangles are handed to the heights through one bucket table (counts, offsets,
// fill, in array order), so that each height looks at the few triangles it can cut.

namespace {

// The heights a triangle can touch: a plane further than the tolerance from its height
// range misses it, so twice the tolerance is safe. Empty for a triangle no plane cuts.
void layerRange(const StlTriangle &t, const LayerHeights &heights, std::int64_t &first, std::int64_t &end)
{
    double low, high;
    first = end = 0;
    if (!sliceableHeights(t, low, high))
        return;
    first = heights.firstAtOrAbove(low - 2 * SlicePlaneTolerance);
    end = heights.firstAtOrAbove(high + 2 * SlicePlaneTolerance);
    while (end < heights.count() && heights.at(end) <= high + 2 * SlicePlaneTolerance)
        ++end;
}

// Blocks per thread of the bucketing: each block keeps a count per height, so few.
constexpr int BucketBlocksPerThread = 4;

} // namespace

bool sliceableHeights(const StlTriangle &t, double &low, double &high)
{
    if (t.isDeleted())
        return false;
    const double z0 = t.vertex(0)->z, z1 = t.vertex(1)->z, z2 = t.vertex(2)->z;
    if (!std::isfinite(z0) || !std::isfinite(z1) || !std::isfinite(z2))
        return false;
    low = std::min({z0, z1, z2});
    high = std::max({z0, z1, z2});
    return true;
}

LayerHeights::LayerHeights(double base, double step, double offset, std::int64_t count)
    : m_base(base), m_step(step), m_offset(offset), m_count(std::max<std::int64_t>(0, count))
{
}

LayerHeights LayerHeights::below(double base, double top, double step, double offset)
{
    LayerHeights heights(base, step, offset, 0);
    if (!(base < top))
        return heights;
    std::int64_t &n = heights.m_count;
    n = std::max<std::int64_t>(0, std::int64_t(std::ceil((top - base) / step - offset)));
    while (n > 0 && heights.at(n - 1) >= top)
        --n;
    while (heights.at(n) < top)
        ++n;
    return heights;
}

LayerHeights LayerHeights::upTo(double base, double top, double step)
{
    LayerHeights heights(base, step, 0, 0);
    if (!(base <= top))
        return heights;
    std::int64_t &n = heights.m_count;
    n = std::int64_t(std::floor((top - base) / step)) + 1;
    while (n > 0 && heights.at(n - 1) > top)
        --n;
    while (heights.at(n) <= top)
        ++n;
    return heights;
}

std::int64_t LayerHeights::firstAtOrAbove(double z) const
{
    const double guess = std::clamp(std::ceil((z - m_base) / m_step - m_offset), 0.0, double(m_count));
    std::int64_t k = std::int64_t(guess);
    while (k > 0 && at(k - 1) >= z)
        --k;
    while (k < m_count && at(k) < z)
        ++k;
    return k;
}

// Count, scan, fill: each block of the triangle array counts its triangles per height,
// the counts become each block's start in each height's list, and each block fills its
// own places, so every list keeps array order.
TriangleBuckets::TriangleBuckets(StlTriangle *const *triangles, std::size_t count, const LayerHeights &heights)
{
    const std::size_t layers = std::size_t(heights.count());
    const Parallel::Blocks triangleBlocks = Parallel::blocksFor(count, 1, BucketBlocksPerThread);
    const std::size_t blocks = triangleBlocks.count();

    // starts[b · layers + k]: first the count, then the place, of block b's triangles in list k.
    std::vector<std::int64_t> starts(blocks * layers, 0);
    // Each triangle's heights [first, end), kept from the count for the fill.
    std::vector<std::int32_t> ranges = Platform::listOnHugePages<std::int32_t>(2 * count);
    Parallel::forEachBlock(triangleBlocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::int64_t *counts = &starts[b * layers];
        for (std::size_t i = begin; i < end; ++i) {
            std::int64_t first, end;
            layerRange(*triangles[i], heights, first, end);
            ranges[2 * i] = std::int32_t(first);
            ranges[2 * i + 1] = std::int32_t(end);
            for (std::int64_t k = first; k < end; ++k)
                ++counts[k];
        }
    });
    m_offsets.resize(layers + 1);
    std::int64_t place = 0;
    for (std::size_t k = 0; k < layers; ++k) {
        m_offsets[k] = place;
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::int64_t n = starts[b * layers + k];
            starts[b * layers + k] = place;
            place += n;
        }
    }
    m_offsets[layers] = place;

    m_triangles = Platform::listOnHugePages<StlTriangle *>(std::size_t(place), nullptr);
    Parallel::forEachBlock(triangleBlocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::int64_t *cursor = &starts[b * layers];
        for (std::size_t i = begin; i < end; ++i)
            for (std::int32_t k = ranges[2 * i]; k < ranges[2 * i + 1]; ++k)
                m_triangles[std::size_t(cursor[k]++)] = triangles[i];
    });
}

#include "MeshSlices.h"

#include "HugePages.h"
#include "ParallelLoop.h"
#include "SegmentChain.h"
#include "SegmentContourList.h"
#include "SliceContour.h"
#include "SliceSampleEntry.h"
#include "SliceStack.h"
#include "SliceSegment.h"
#include "SlicesCalculation.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>

// The triangles are handed to the heights through one bucket table (counts, offsets,
// fill, in array order), so that each height looks at the few triangles it can cut;
// then the heights are sliced on the cores, each into its own layer.

namespace {

// The plane tolerance of the slice operation: single-precision 1e-7, widened.
const double PlaneTolerance = double(1e-7f);

struct HeightRange
{
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    bool isEmpty() const { return !(min <= max); }
};

// The height range of a live triangle; false for a deleted one or one whose heights
// are not all finite, which no plane is asked to cut.
bool heightsOf(const StlTriangle &t, double &low, double &high)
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

HeightRange liveHeightRange(const StlObject &object)
{
    StlTriangle *const *triangles = object.triangleArray();
    const std::vector<HeightRange> ranges = Parallel::eachBlockGives<HeightRange>(
        Parallel::blocksFor(object.triangleCount()), [&](std::size_t begin, std::size_t end) {
            HeightRange range;
            for (std::size_t i = begin; i < end; ++i) {
                double l, h;
                if (!heightsOf(*triangles[i], l, h))
                    continue;
                range.min = std::min(range.min, l);
                range.max = std::max(range.max, h);
            }
            return range;
        });
    HeightRange whole;
    for (const HeightRange &range : ranges) {
        whole.min = std::min(whole.min, range.min);
        whole.max = std::max(whole.max, range.max);
    }
    return whole;
}

// The heights z_k = min + (k + ½) · step below max.
class LayerHeights
{
public:
    LayerHeights(double minZ, double maxZ, double step) : m_min(minZ), m_step(step)
    {
        if (!(minZ < maxZ))
            return;
        m_count = std::max<std::int64_t>(0, std::int64_t(std::ceil((maxZ - minZ) / step - 0.5)));
        while (m_count > 0 && at(m_count - 1) >= maxZ)
            --m_count;
        while (at(m_count) < maxZ)
            ++m_count;
    }

    std::int64_t count() const { return m_count; }
    double at(std::int64_t k) const { return m_min + (double(k) + 0.5) * m_step; }

    // The first k with at(k) ≥ z, clamped to [0, count].
    std::int64_t firstAtOrAbove(double z) const
    {
        const double guess = std::clamp(std::ceil((z - m_min) / m_step - 0.5), 0.0, double(m_count));
        std::int64_t k = std::int64_t(guess);
        while (k > 0 && at(k - 1) >= z)
            --k;
        while (k < m_count && at(k) < z)
            ++k;
        return k;
    }

private:
    double m_min;
    double m_step;
    std::int64_t m_count = 0;
};

// The heights a triangle can touch: a plane further than the tolerance from its height
// range misses it, so twice the tolerance is safe.
// Empty for a triangle no plane cuts.
void layerRange(const StlTriangle &t, const LayerHeights &heights, std::int64_t &first, std::int64_t &end)
{
    double low, high;
    first = end = 0;
    if (!heightsOf(t, low, high))
        return;
    first = heights.firstAtOrAbove(low - 2 * PlaneTolerance);
    end = heights.firstAtOrAbove(high + 2 * PlaneTolerance);
    while (end < heights.count() && heights.at(end) <= high + 2 * PlaneTolerance)
        ++end;
}

// Every live triangle listed under each height it can touch, in array order.
struct TriangleBuckets
{
    std::vector<std::int64_t> offsets; // count + 1 entries
    std::vector<StlTriangle *> triangles;
};

// Blocks per thread of the bucketing: each block keeps a count per height, so few.
constexpr int BucketBlocksPerThread = 4;

// Count, scan, fill: each block of the triangle array counts its triangles per height,
// the counts become each block's start in each height's list, and each block fills its
// own places, so every list keeps array order.
TriangleBuckets bucketTriangles(const StlObject &object, const LayerHeights &heights)
{
    StlTriangle *const *triangles = object.triangleArray();
    const std::size_t count = object.triangleCount();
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
    TriangleBuckets buckets;
    buckets.offsets.resize(layers + 1);
    std::int64_t place = 0;
    for (std::size_t k = 0; k < layers; ++k) {
        buckets.offsets[k] = place;
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::int64_t n = starts[b * layers + k];
            starts[b * layers + k] = place;
            place += n;
        }
    }
    buckets.offsets[layers] = place;

    buckets.triangles = Platform::listOnHugePages<StlTriangle *>(std::size_t(place), nullptr);
    Parallel::forEachBlock(triangleBlocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::int64_t *cursor = &starts[b * layers];
        for (std::size_t i = begin; i < end; ++i)
            for (std::int32_t k = ranges[2 * i]; k < ranges[2 * i + 1]; ++k)
                buckets.triangles[std::size_t(cursor[k]++)] = triangles[i];
    });
    return buckets;
}

// The closed chain as a contour: every segment start, then the first again.
SliceContour *contourOf(const SegmentChain &chain, std::vector<Point2D> &scratch)
{
    scratch.clear();
    for (std::size_t k = 0; k < chain.size(); ++k)
        scratch.push_back(chain.segment(k)->start);
    scratch.push_back(chain.firstStart());
    auto contour = std::make_unique<SliceContour>();
    contour->appendPoints(scratch.data(), scratch.size());
    contour->updateOrientation();
    float minX = contour->points[0]->x, maxX = minX, minY = contour->points[0]->y, maxY = minY;
    for (const SlicePoint *p : contour->points) {
        minX = std::min(minX, p->x);
        maxX = std::max(maxX, p->x);
        minY = std::min(minY, p->y);
        maxY = std::max(maxY, p->y);
    }
    contour->extentX = maxX - minX;
    contour->extentY = maxY - minY;
    return contour.release();
}

struct LayerFigures
{
    std::int64_t contours = 0;
    std::int64_t open = 0;
    double area = 0;
};

// The contours of the cut at z.
std::unique_ptr<SliceLayer> sliceAt(StlTriangle *const *triangles, std::size_t count, double z, double thickness,
                                    LayerFigures &figures)
{
    // Scratch kept by each thread from layer to layer: fresh memory costs page faults.
    thread_local std::vector<SliceSegment *> segments;
    thread_local std::vector<Point2D> scratch;
    segments.clear();
    SegmentContourList chains(true);
    if (SlicesCalculation::intersectZPlane(triangles, count, z, segments, nullptr, nullptr, PlaneTolerance) < 0) {
        for (SliceSegment *segment : segments)
            delete segment;
        segments.clear();
        throw std::bad_alloc();
    }
    SlicesCalculation::linkSegments(segments, z, nullptr, chains);
    segments.clear();
    chains.mergeAll();
    chains.computeOrientation();

    auto layer = std::make_unique<SliceLayer>();
    layer->z = float(z);
    layer->thickness = float(thickness);
    for (std::size_t i = 0; i < chains.size(); ++i) {
        const SegmentChain &chain = *chains.chain(i);
        if (chain.isOpen() || chain.size() == 0) {
            ++figures.open;
            continue;
        }
        layer->contours.push_back(nullptr);
        layer->contours.back() = contourOf(chain, scratch);
        ++figures.contours;
    }
    figures.area = layer->area();
    return layer;
}

std::string describeRefusal(double layerHeight, double minZ, double maxZ)
{
    if (!(layerHeight > 0) || !std::isfinite(layerHeight))
        return "the layer height must be positive and finite";
    if (!(minZ < maxZ))
        return {};
    const double layers = (maxZ - minZ) / layerHeight;
    if (layers > double(MaxSliceLayers) + 1 || LayerHeights(minZ, maxZ, layerHeight).count() > MaxSliceLayers) {
        std::ostringstream text;
        text << "the layer height " << layerHeight << " mm gives more than " << MaxSliceLayers << " layers";
        return text.str();
    }
    return {};
}

} // namespace

std::string sliceLayerRefusal(double layerHeight, double minZ, double maxZ)
{
    return describeRefusal(layerHeight, minZ, maxZ);
}

std::string sliceLayerRefusal(const StlObject &object, double layerHeight)
{
    if (!(layerHeight > 0) || !std::isfinite(layerHeight))
        return describeRefusal(layerHeight, 0, 0);
    const HeightRange range = liveHeightRange(object);
    return range.isEmpty() ? std::string() : describeRefusal(layerHeight, range.min, range.max);
}

MeshSlices sliceMesh(const StlObject &object, double layerHeight)
{
    const std::string refusal = sliceLayerRefusal(object, layerHeight);
    if (!refusal.empty())
        throw std::invalid_argument(refusal);
    MeshSlices result;
    const HeightRange range = liveHeightRange(object);
    if (range.isEmpty())
        return result;
    const LayerHeights heights(range.min, range.max, layerHeight);
    const TriangleBuckets buckets = bucketTriangles(object, heights);

    const std::int64_t count = heights.count();
    result.layers.resize(std::size_t(count));
    std::vector<LayerFigures> figures(static_cast<std::size_t>(count));
    // A layer is heavy work, and layers differ: many small blocks even them out.
    Parallel::forEach(
        std::size_t(count),
        [&](std::size_t b) {
            result.layers[b] = sliceAt(buckets.triangles.data() + buckets.offsets[b],
                                       std::size_t(buckets.offsets[b + 1] - buckets.offsets[b]),
                                       heights.at(std::int64_t(b)), layerHeight, figures[b]);
        },
        Parallel::WholeBlock / 8, 8);

    MeshSliceStats &stats = result.stats;
    stats.layers = count;
    for (std::int64_t k = 0; k < count; ++k) {
        const LayerFigures &f = figures[std::size_t(k)];
        stats.contours += f.contours;
        stats.open += f.open;
        stats.sliceArea += f.area;
        stats.sliceMoment += (heights.at(k) - range.min) * f.area;
    }
    return result;
}

std::unique_ptr<SliceStack> stackOfSlices(MeshSlices &slices, double layerHeight)
{
    auto stack = std::make_unique<SliceStack>();
    stack->layers.reserve(slices.layers.size());
    for (std::unique_ptr<SliceLayer> &layer : slices.layers)
        stack->layers.push_back(layer.release());
    slices.layers.clear();
    auto row = std::make_unique<SliceSampleEntry>();
    row->minZ = stack->layers.empty() ? 0.0f : stack->layers.front()->z;
    row->layerThickness = float(layerHeight);
    row->lineWidthCompensation = 0.001f;
    row->reserved = 0;
    stack->samples.push_back(row.release());
    stack->applySampleTable();
    stack->updateBounds();
    return stack;
}

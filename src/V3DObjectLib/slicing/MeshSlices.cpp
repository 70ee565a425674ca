/*
 * Cuts a triangle mesh into layers of closed contours and packs them into a stack. sliceMesh has
 * the layer height checked, takes the height range of the live triangles, sets one cutting height
 * in the middle of each layer and sorts the triangles into buckets by height. Each height then
 * goes through sliceAt, which chains the cut segments and turns the closed chains into contours.
 * Parallel work writes only to its own layer and figures, and the totals are added afterwards in
 * height order. stackOfSlices finally takes the layers away from the result.
 */
#include "MeshSlices.h"

#include "HeightBuckets.h"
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

// The triangles are handed to the heights through one bucket table (HeightBuckets.h),
// so that each height looks at the few triangles it can cut; then the heights are sliced
// on the cores, each into its own layer.

namespace {

// Starts inside out, so the first height replaces both bounds and merging in a range that saw no
// triangle changes nothing. A flat mesh (min equal to max) is not empty, yet it gets no layers,
// because midLayerHeights needs min below max.
struct HeightRange
{
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    bool isEmpty() const { return !(min <= max); }
};

// Each block folds its own range and the blocks are merged on the calling thread, so no bound is
// shared between cores. It skips the same triangles as the buckets do, since both ask
// sliceableHeights.
HeightRange liveHeightRange(const StlObject &object)
{
    StlTriangle *const *triangles = object.triangleArray();
    const std::vector<HeightRange> ranges = Parallel::eachBlockGives<HeightRange>(
        Parallel::blocksFor(object.triangleCount()), [&](std::size_t begin, std::size_t end) {
            HeightRange range;
            for (std::size_t i = begin; i < end; ++i) {
                double l, h;
                if (!sliceableHeights(*triangles[i], l, h))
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
LayerHeights midLayerHeights(double minZ, double maxZ, double step)
{
    // From 0 to 1 with step 0.3 this gives 0.15, 0.45 and 0.75; the next, 1.05, is no longer below
    // the top.
    return LayerHeights::below(minZ, maxZ, step, 0.5);
}

// The closed chain as a contour: every segment start, then the first again.
SliceContour *contourOf(const SegmentChain &chain, std::vector<Point2D> &scratch)
{
    scratch.clear();
    for (std::size_t k = 0; k < chain.size(); ++k)
        scratch.push_back(chain.segment(k)->start);
    // SliceContour::contains and intersectsSegment walk only the stored edges, so the first point
    // must be repeated to give them the closing edge. A triangle thus has four points. The chain
    // must not be empty, which sliceAt checks first.
    scratch.push_back(chain.firstStart());
    auto contour = std::make_unique<SliceContour>();
    contour->appendPoints(scratch.data(), scratch.size());
    contour->updateOrientation();
    contour->updateExtents();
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
    thread_local std::vector<Point2D> scratch;
    SegmentContourList chains(true);
    if (SlicesCalculation::chainsAtHeight(triangles, count, z, nullptr, chains) < 0)
        throw std::bad_alloc();

    auto layer = std::make_unique<SliceLayer>();
    // The cut was made at the double height; the layer keeps it rounded to float.
    layer->z = float(z);
    layer->thickness = float(thickness);
    for (std::size_t i = 0; i < chains.size(); ++i) {
        const SegmentChain &chain = *chains.chain(i);
        if (chain.isOpen() || chain.size() == 0) {
            ++figures.open;
            continue;
        }
        // The slot comes before the contour: should growing the list throw, there is no contour
        // yet that nobody owns.
        layer->contours.push_back(nullptr);
        layer->contours.back() = contourOf(chain, scratch);
        ++figures.contours;
    }
    figures.area = layer->area();
    return layer;
}

std::string describeRefusal(double layerHeight, double minZ, double maxZ)
{
    // Written as a negation so that NaN is refused too.
    if (!(layerHeight > 0) || !std::isfinite(layerHeight))
        return "the layer height must be positive and finite";
    if (!(minZ < maxZ))
        return {};
    // The plain quotient is tested first, so that a huge or infinite count never reaches the
    // conversion to an integer in LayerHeights::below. A range of 10 at height 0.000001 gives
    // 10000000 and is refused here. The extra 1 leaves room for rounding near the limit, where the
    // exact count decides.
    const double layers = (maxZ - minZ) / layerHeight;
    if (layers > double(MaxSliceLayers) + 1 || midLayerHeights(minZ, maxZ, layerHeight).count() > MaxSliceLayers) {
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
    // A bad height is refused without a pass over the triangles; the zeros passed on are not
    // looked at, as the height test returns first.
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
    // Without live triangles the result has no layers and all figures stay zero.
    if (range.isEmpty())
        return result;
    const LayerHeights heights = midLayerHeights(range.min, range.max, layerHeight);
    const TriangleBuckets buckets(object.triangleArray(), object.triangleCount(), heights);

    const std::int64_t count = heights.count();
    // Both lists get their full size before the loop, so that the tasks can write their own
    // elements while nothing moves.
    result.layers.resize(std::size_t(count));
    std::vector<LayerFigures> figures(static_cast<std::size_t>(count));
    // A layer is heavy work, and layers differ: many small blocks even them out.
    Parallel::forEach(
        std::size_t(count),
        [&](std::size_t b) {
            const auto k = std::int64_t(b);
            result.layers[b] = sliceAt(buckets.trianglesAt(k), buckets.countAt(k), heights.at(k), layerHeight,
                                       figures[b]);
        },
        Parallel::WholeBlock / 8, 8);

    MeshSliceStats &stats = result.stats;
    stats.layers = count;
    // Added serially from the lowest layer up, so the rounding of the sums does not depend on how
    // the layers were spread over threads.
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
    // With the room reserved, push_back cannot fail after release has given up a layer.
    stack->layers.reserve(slices.layers.size());
    for (std::unique_ptr<SliceLayer> &layer : slices.layers)
        stack->layers.push_back(layer.release());
    slices.layers.clear();
    auto row = std::make_unique<SliceSampleEntry>();
    // This is the middle height of the lowest layer, half a layer height above the bottom of the
    // mesh.
    row->minZ = stack->layers.empty() ? 0.0f : stack->layers.front()->z;
    row->layerThickness = float(layerHeight);
    row->lineWidthCompensation = 0.001f;
    row->reserved = 0;
    stack->samples.push_back(row.release());
    stack->applySampleTable();
    stack->updateBounds();
    return stack;
}

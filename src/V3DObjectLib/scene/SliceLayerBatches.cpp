#include "SliceLayerBatches.h"

#include "MemoryCheckHook.h"
#include "ParallelLoop.h"
#include "SegmentChain.h"
#include "SegmentContourList.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SliceSegment.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

// A batch holds one layer a thread and waits for its slowest layer; neighbouring heights
// cost about the same, so little is lost, and the layers come out in order without a
// table of them all.

namespace {

// What cutting one triangle of a layer can take: its segment, its share of the chain and
// its contour point, with room to spare. The memory check is asked for this much per
// triangle of the batch's lists before the batch is cut.
constexpr std::uint64_t LayerBytesPerTriangle = 160;

std::unique_ptr<SliceContour> contourOfChain(const SegmentChain &chain, std::vector<Point2D> &points)
{
    points.clear();
    for (std::size_t k = 0; k < chain.size(); ++k)
        points.push_back(chain.segment(k)->start);
    points.push_back(chain.lastEnd());
    auto contour = std::make_unique<SliceContour>();
    contour->appendPoints(points.data(), points.size());
    const SlicePoint &first = *contour->points.front();
    const SlicePoint &last = *contour->points.back();
    contour->closed = first.x == last.x && first.y == last.y;
    contour->updateOrientation();
    contour->updateExtents();
    return contour;
}

} // namespace

SliceLayerBatches::SliceLayerBatches(StlTriangle *const *triangles, std::size_t count, const LayerHeights &heights,
                                     StlObject *owner)
    : m_heights(heights), m_buckets(triangles, count, heights), m_owner(owner)
{
}

std::unique_ptr<SliceLayer> SliceLayerBatches::layerOfChains(const SegmentContourList &chains, double h)
{
    // Scratch kept by each thread from layer to layer: fresh memory costs page faults.
    thread_local std::vector<Point2D> points;
    auto layer = std::make_unique<SliceLayer>();
    layer->z = static_cast<float>(h);
    layer->contours.reserve(chains.size());
    for (std::size_t i = 0; i < chains.size(); ++i) {
        const SegmentChain &chain = *chains.chain(i);
        if (chain.size() == 0)
            continue;
        layer->contours.push_back(nullptr);
        layer->contours.back() = contourOfChain(chain, points).release();
    }
    return layer;
}

std::uint64_t SliceLayerBatches::bytesOfBatch(std::int64_t first, std::int64_t end) const
{
    std::uint64_t triangles = 0;
    for (std::int64_t k = first; k < end; ++k)
        triangles += m_buckets.countAt(k);
    return LayerBytesPerTriangle * triangles;
}

std::unique_ptr<SliceLayer> SliceLayerBatches::layerAt(std::int64_t k) const
{
    const std::size_t count = m_buckets.countAt(k);
    const double h = m_heights.at(k);
    SegmentContourList chains(true);
    if (SlicesCalculation::chainsAtHeight(m_buckets.trianglesAt(k), count, h, m_owner, chains) < 0)
        throw std::bad_alloc();
    std::unique_ptr<SliceLayer> layer = layerOfChains(chains, h);
    layer->thickness = static_cast<float>(m_heights.step());
    return layer;
}

bool SliceLayerBatches::run(const TakeLayer &take, const BatchDone &batchDone)
{
    const std::int64_t n = m_heights.count();
    const std::int64_t p = std::max(1, Parallel::threadCount());
    std::vector<std::unique_ptr<SliceLayer>> batchLayers(static_cast<std::size_t>(p));
    for (std::int64_t i = 0; i < n; i += p) {
        const auto jobs = static_cast<std::size_t>(std::min(p, n - i));
        std::atomic<bool> failed{false};
        // A layer alone repays a thread.
        const bool onCores = jobs > 1 && Parallel::runsOnCores(jobs, Parallel::WholeBlock);
        Parallel::runBlocks(
            jobs,
            [&](std::size_t s) {
                try {
                    // The first job asks for the batch: the check reads the system's figures,
                    // which costs more than a layer should wait.
                    if (s == 0 && memoryCheckRefuses(bytesOfBatch(i, i + std::int64_t(jobs))))
                        throw std::bad_alloc();
                    batchLayers[s] = layerAt(i + std::int64_t(s));
                } catch (...) {
                    failed = true;
                }
            },
            onCores);
        if (failed)
            return false;
        for (std::size_t s = 0; s < jobs; ++s)
            take(std::move(batchLayers[s]));
        batchDone(i + std::int64_t(jobs));
    }
    return true;
}

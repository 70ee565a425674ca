#pragma once

#include "HeightBuckets.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class SegmentContourList;
class SliceLayer;
class StlObject;
class StlTriangle;

// The layers of a mesh at a run of heights, made on the cores in joined batches of one
// layer per thread: a batch ends before the next starts, so the layers go on in height
// order and no more than a batch of them is held at once. Each height cuts only the
// triangles it can meet (TriangleBuckets), with the same segments in the same order as a
// cut of the whole array. The jobs share nothing but the triangles, which they only read.
class SliceLayerBatches
{
public:
    // owner is the chains' owner (SegmentChain::setOwner). The triangles must outlive run.
    SliceLayerBatches(StlTriangle *const *triangles, std::size_t count, const LayerHeights &heights,
                      StlObject *owner);

    using TakeLayer = std::function<void(std::unique_ptr<SliceLayer> layer)>;
    using BatchDone = std::function<void(std::int64_t layersDone)>;
    // Every layer, thickness the heights' step, to take in height order on the calling
    // thread once its batch has ended; batchDone after each batch. False when a layer job
    // failed: it threw, its cut could not allocate its segments, or the memory check
    // refused the batch's layers (asked by the batch's first job). The failing batch's
    // layers are then dropped and no later batch runs.
    bool run(const TakeLayer &take, const BatchDone &batchDone);

    // The chains as a layer at h: each chain's segment starts and its last end, in single
    // precision, a contour closed when its last point is its first (an open chain stays,
    // flagged open), oriented and measured.
    static std::unique_ptr<SliceLayer> layerOfChains(const SegmentContourList &chains, double h);

private:
    std::unique_ptr<SliceLayer> layerAt(std::int64_t k) const;
    // What cutting the layers [first, end) may take.
    std::uint64_t bytesOfBatch(std::int64_t first, std::int64_t end) const;

    LayerHeights m_heights;
    TriangleBuckets m_buckets;
    StlObject *m_owner;
};

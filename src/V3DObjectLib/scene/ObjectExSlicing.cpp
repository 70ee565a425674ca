#include "ObjectEx.h"

#include "MappedTriangles.h"
#include "Progress.h"
#include "SegmentContourList.h"
#include "SliceLayer.h"
#include "SliceLayerBatches.h"
#include "SliceSampleEntry.h"
#include "SliceStack.h"
#include "SlicedMesh.h"
#include "SlicesCalculation.h"
#include "VLOG.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <new>

// A scene object cut into slice layers: the contours at one height, one layer, and the
// whole mesh turned into a slice stack. The stack is built aside and takes the mesh's
// place only once every layer is there, so a conversion that fails leaves the object,
// its mesh and a copy's link as they were. A virtual copy is cut from moved copies of its
// source's triangles (SlicedMesh, MappedTriangles); the source is only read.

namespace {

// The task text of the conversion: "<b>[%1]</b>: Converting to SLC ... <b>%2</b>".
constexpr unsigned ConvertingToSlcTask = 52;
// A layer job that fails is logged with this number.
constexpr int LayerJobFailureCode = 11299;

// The progress of the batches: the larger of 1.1 % and 95 % of the layers done.
void reportConversionProgress(std::int64_t done, std::int64_t n)
{
    const double shown = std::max(0.011 * double(n), 0.95 * double(done));
    reportProgress(static_cast<int>(shown), static_cast<int>(n));
}

std::unique_ptr<SliceSampleEntry> sampleRowOf(double zmin, double thickness)
{
    auto row = std::make_unique<SliceSampleEntry>();
    row->minZ = static_cast<float>(zmin);
    row->layerThickness = static_cast<float>(thickness);
    row->lineWidthCompensation = 0;
    row->reserved = 0;
    return row;
}

} // namespace

bool ObjectEx::calculateSliceContour2(double h, SegmentContourList &contours, bool transformSource)
{
    int cut = 0;
    if (m_isVirtual && m_sourceObject && transformSource) {
        const MappedTriangles placed(*m_sourceObject, m_transform, h, 2 * SlicePlaneTolerance);
        cut = SlicesCalculation::chainsAtHeight(placed.array(), placed.count(), h, this, contours);
        placed.nameSourceTriangles(contours);
    } else {
        const ObjectEx &mesh = *actualObject();
        cut = SlicesCalculation::chainsAtHeight(mesh.triangleArray(), mesh.triangleCount(), h, this, contours);
    }
    if (cut < 0) {
        VLOG_AT(VLOG::Warn) << "ObjectEx::calculateSliceContour2 - IsVirtual:" << m_isVirtual;
        return false;
    }
    return true;
}

SliceLayer *ObjectEx::sliceLayerAt(double h)
{
    SegmentContourList chains(true);
    calculateSliceContour2(h, chains, m_isVirtual);
    return SliceLayerBatches::layerOfChains(chains, h).release();
}

bool ObjectEx::convert2Slc(double thickness)
{
    const auto start = std::chrono::steady_clock::now();
    std::string refusal;
    if (hasSliceStack())
        refusal = "it holds slice layers already";
    std::unique_ptr<SlicedMesh> mesh;
    try {
        if (refusal.empty()) {
            mesh = std::make_unique<SlicedMesh>(*this);
            refusal = mesh->refusal(thickness, false);
        }
    } catch (const std::exception &) {
        VLOG_AT(VLOG::Info) << "ObjectEx::convert2Slc" << "Exception while convert to SLC";
        return false;
    }
    if (!refusal.empty()) {
        VLOG_AT(VLOG::Warn) << "Conversion of" << m_name << "to slice layers refused:" << refusal.c_str();
        return false;
    }
    const double zmin = mesh->zmin();
    const LayerHeights heights = mesh->heights(thickness, false);
    const std::int64_t n = heights.count();

    callProgressSink(0, ConvertingToSlcTask, m_name.toStdWString());
    try {
        auto stack = std::make_unique<SliceStack>();
        stack->layers.reserve(static_cast<std::size_t>(n));
        SliceLayerBatches batches(mesh->triangles(), mesh->count(), heights, this);
        const bool allLayers = batches.run(
            [&](std::unique_ptr<SliceLayer> layer) { stack->layers.push_back(layer.release()); },
            [n](std::int64_t done) { reportConversionProgress(done, n); });
        if (!allLayers) {
            VLOG_AT(VLOG::Info) << "ObjectEx::convert2Slc"
                                << " Exception while convert to SLC" << LayerJobFailureCode;
            reportProgressDone();
            return false;
        }
        stack->samples.push_back(sampleRowOf(zmin, thickness).release());
        stack->updateBounds();
        stack->applySampleTable();
        mesh.reset();
        adoptConvertedStack(stack.release());
    } catch (const std::exception &) {
        VLOG_AT(VLOG::Info) << "ObjectEx::convert2Slc" << "Exception while convert to SLC";
        reportProgressDone();
        return false;
    }
    reportProgressDone();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    VLOG_AT(VLOG::Info) << "convert SLC takes" << seconds << "seconds";
    return true;
}

void ObjectEx::adoptConvertedStack(SliceStack *stack)
{
    if (m_isVirtual) {
        // The source is left as it is: the copy's link alone goes.
        m_meshReady = true;
        m_isVirtual = false;
        m_transform.setIdentity();
        m_sourceObject = nullptr;
    } else {
        clearMesh();
    }
    setSliceStack(stack);
    // Its points were vertices of the mesh that the stack replaces.
    clearHoleFillResult();
    m_boundingBoxMin = stack->min;
    m_boundingBoxMax = stack->max;
    m_centre = (m_boundingBoxMin + m_boundingBoxMax) * 0.5;
    m_sliceDisplayDirty = true;
}

#include "ObjectEx.h"

#include "BinaryStreamWriter.h"
#include "Progress.h"
#include "ReplacingFile.h"
#include "SceneCalcTasks.h"
#include "SlcFileHandling.h"
#include "SlcHeader.h"
#include "SlcRecords.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SliceLayerBatches.h"
#include "SliceStack.h"
#include "SlicedMesh.h"
#include "VLOG.h"

#include <QString>

#include <cmath>
#include <exception>
#include <memory>
#include <string>

// SLC files written from a scene object, and slice objects turned back into meshes.
// Every file is written under a temporary name beside its path and renamed over it once
// complete (ReplacingFile), so a failed export leaves an existing file as it was.

namespace {

// The task text of a save: "<b>[%1]</b>: Saving ...".
constexpr unsigned SavingSlcTask = 16;
// The task text that the logged meshing closes.
constexpr unsigned SlcMeshingTask = 47;
// Fewer layers than this give too little to mesh.
constexpr std::size_t FewestMeshingLayers = 6;
// The checks a meshed slice object starts after the octree.
constexpr int SlcMeshChecksTask = 7;

void logExportFailure(const QString &name, const QString &path, const char *why)
{
    VLOG_AT(VLOG::Warn) << "SLC export of" << name << "to" << path << "failed:" << why;
}

} // namespace

bool ObjectEx::convert2SlcLayers(const QString &path, double thickness)
{
    if (!hasSliceStack())
        return writeSlcFromMesh(path, thickness);
    // An SLC handler whatever the path's extension: the file is an SLC file.
    SlcFileHandling handler(path, actualObject());
    if (m_isVirtual)
        handler._transform = &m_transform;
    handler._layerThickness = static_cast<float>(thickness);
    handler.resetHeader();
    ReplacingFile file(path);
    if (!file.open()) {
        logExportFailure(m_name, path, "the file cannot be created");
        return false;
    }
    if (handler.saveToStream(&file.stream()) != 1 || !file.commit()) {
        logExportFailure(m_name, path, "the layers could not be written");
        return false;
    }
    return true;
}

bool ObjectEx::writeSlcFromMesh(const QString &path, double thickness)
{
    std::unique_ptr<SlicedMesh> mesh;
    std::string refusal;
    try {
        mesh = std::make_unique<SlicedMesh>(*this);
        refusal = mesh->refusal(thickness, true);
    } catch (const std::exception &failure) {
        logExportFailure(m_name, path, failure.what());
        return false;
    }
    if (!refusal.empty()) {
        logExportFailure(m_name, path, refusal.c_str());
        return false;
    }
    ReplacingFile file(path);
    if (!file.open()) {
        logExportFailure(m_name, path, "the file cannot be created");
        return false;
    }
    BinaryStreamWriter out(file.stream());
    const SlcFileHandling handler(path, this);
    SlcHeader header;
    header.reset();
    std::string text;
    handler.writeHeaderText(text, header);
    out.write(text.data(), text.size());
    out.writeZeros(SlcRecords::ReservedBytes);
    // The lowest layer's height, which for a copy its box need not give.
    SlcRecords::writeSampleTable(out, static_cast<float>(mesh->zmin()), static_cast<float>(thickness));

    const int total = static_cast<int>((mesh->zmax() - mesh->zmin()) / thickness);
    callProgressSink(0, SavingSlcTask, path.toStdWString());
    bool allLayers = false;
    try {
        SliceLayerBatches batches(mesh->triangles(), mesh->count(), mesh->heights(thickness, true), this);
        allLayers = batches.run([&](std::unique_ptr<SliceLayer> layer) { handler.writeLayer(out, *layer); },
                                [total](std::int64_t done) { reportProgress(static_cast<int>(done), total); });
    } catch (const std::exception &) {
        allLayers = false;
    }
    // The end mark holds the part's top, as the stack writer's does.
    out.writeFloat(static_cast<float>(mesh->zmax()));
    out.writeUint32(SlcRecords::EndMark);
    reportProgressDone();
    if (!allLayers) {
        logExportFailure(m_name, path, "a layer could not be cut");
        return false;
    }
    if (!out.finish() || !file.commit()) {
        logExportFailure(m_name, path, "writing fell short");
        return false;
    }
    return true;
}

int ObjectEx::convertSlcToMesh(double triangleSize)
{
    SliceStack *stack = StlObject::sliceStack();
    if (!stack)
        return 0;
    if (!(triangleSize > 0) || !std::isfinite(triangleSize)) {
        VLOG_AT(VLOG::Warn) << "Meshing of" << m_name << "refused: the triangle size" << triangleSize
                            << "is not a positive number";
        return 0;
    }
    if (stack->layers.size() < FewestMeshingLayers) {
        VLOG_AT(VLOG::Info) << "Not enough layers to create triangle mesh!";
        return 2;
    }
    VLOG_AT(VLOG::Info).noquote()
        << QStringLiteral("Convert \"%1\".SLC to triangles mesh automatically with size of triangle").arg(m_name)
        << triangleSize;
    int made = 0;
    try {
        made = stack->toTriangleMesh(*this, triangleSize);
    } catch (const std::exception &failure) {
        VLOG_AT(VLOG::Info) << failure.what();
        // What the mesher had made is no mesh: the object stays a slice object.
        clearMesh();
        m_meshReady = true;
        return -2;
    }
    if (made == 0) {
        VLOG_AT(VLOG::Info) << "There aren't any triangles being created from this SLC object!";
        return 0;
    }
    if (made == -1) {
        VLOG_AT(VLOG::Info) << "Not enough memory to continue creating triangle mesh!";
        return -1;
    }
    releaseSliceData();
    return 1;
}

int ObjectEx::convertSlcToMeshLogged(double triangleSize)
{
    if (!StlObject::hasSliceStack())
        return 1;
    m_meshReady = false;
    VLOG_AT(VLOG::Info).noquote() << QStringLiteral("Object name: %1.SLC").arg(m_name);
    VLOG_AT(VLOG::Info) << "Size of triangle: " << triangleSize;
    const int result = convertSlcToMesh(triangleSize);
    if (result == 1) {
        computeAreaAndVolume();
        updateBoundingBox(true);
        updateGeometryLocked(true);
        // The octree task takes no lock: it starts once edges and shells stand.
        startCalcThread(SceneCalcTask::OctreeRebuild, true);
        startCalcThread(SlcMeshChecksTask, true);
    }
    callProgressSink(-1, SlcMeshingTask);
    m_meshReady = true;
    return result;
}

void ObjectEx::collectLayerContours() { releaseSliceData(); }

void ObjectEx::releaseSliceData()
{
    const std::unique_ptr<SliceStack> stack(takeSliceStack());
    if (!stack)
        return;
    for (const SliceLayer *layer : stack->layers) {
        if (!layer)
            continue;
        for (const SliceContour *contour : layer->contours)
            if (contour && contour->indexBuffer != 0)
                m_displayItems.push_back(contour->indexBuffer);
    }
}

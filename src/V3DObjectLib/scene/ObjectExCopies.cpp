#include "ObjectEx.h"

#include "BasicCutter.h"
#include "MemoryStatus.h"
#include "Progress.h"
#include "SceneCalcTasks.h"
#include "SceneMessageHook.h"
#include "SliceStack.h"
#include "StlTriangle.h"
#include "VLOG.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <cmath>
#include <memory>

// New objects made from an existing one: the duplicate, the mirrored copy and the part a
// toothed cut takes off, with the memory tests before the large ones.
//
// A copy is built in a unique_ptr and handed over only when it is whole, so a failure on
// the way (an allocation, most likely) frees it, with its calculation slots stopped,
// before the failure reaches the caller.

namespace {

constexpr unsigned CopyingProgressText = 15; // "<b>[%1]</b>: Copying ..."

// The reflection in the plane where coordinate `axis` is `coordinate`.
Matrix4d reflectionMatrix(int axis, double coordinate)
{
    Matrix4d reflection;
    reflection(axis, axis) = -1;
    reflection(axis, 3) = 2 * coordinate;
    return reflection;
}

// A copy of the stack, placed by transform when one is given, then reflected.
SliceStack *mirroredStackCopy(const SliceStack &stack, const Matrix4d *transform, int axis, double coordinate)
{
    auto copy = std::make_unique<SliceStack>();
    stack.copyTo(*copy);
    if (transform)
        copy->transform(*transform);
    copy->mirror(axis, coordinate);
    return copy.release();
}

// What a virtual copy shows, reflected into copy: its source placed by its transform T,
// then reflected by R. The mesh core reflects the source's own mesh, winding reversed so
// that it faces out (R · S); R · T · R then places that where R · T · S lies, and has T's
// orientation, so the faces stay out.
void mirrorShownMeshInto(const ObjectEx &shown, ObjectEx &copy, int axis, double coordinate)
{
    const ObjectEx &source = *shown.sourceObject();
    const Matrix4d &transform = *shown.transformMatrix();
    if (const SliceStack *stack = source.sliceStack()) {
        copy.setSliceStack(mirroredStackCopy(*stack, &transform, axis, coordinate));
        copy.updateBoundingBox(false);
        return;
    }
    source.mirroredCopyTo(copy, axis, coordinate);
    const Matrix4d reflection = reflectionMatrix(axis, coordinate);
    const Matrix4d placed = reflection * transform * reflection;
    // The copied measures are the source's: a scale changes them.
    if (copy.bakeTransform(&placed))
        copy.computeAreaAndVolume();
    // The octree cube too: the copy's octree is built over it.
    copy.updateBoundingBox(true);
}

// An actual object's mesh or slice stack, reflected into copy.
void mirrorOwnMeshInto(const ObjectEx &object, ObjectEx &copy, int axis, double coordinate)
{
    object.mirroredCopyTo(copy, axis, coordinate);
    if (const SliceStack *stack = object.sliceStack())
        copy.setSliceStack(mirroredStackCopy(*stack, nullptr, axis, coordinate));
}

// StlObject::rebuildOctree with the triangles inserted on the cores, which gives the same
// tree: the cut's caller waits for it, and the triangle inserts are most of its time.
void rebuildOctreeWithTrianglesOnCores(StlObject &object)
{
    object.deleteOctree();
    object.buildOctree(false);
    std::vector<StlTriangle *> live;
    live.reserve(object.liveTriangleCount());
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i)
        if (StlTriangle *t = object.triangleAt(i); !t->isDeleted())
            live.push_back(t);
    object.insertTriangleRangeOnCores(live);
}

} // namespace

std::uint64_t ObjectEx::estimatedBytes() const
{
    return std::uint64_t(bytesPerTriangle()) * actualObject()->triangleCount();
}

bool ObjectEx::isEnoughMemoryToDuplicate() const
{
    // The object's own triangles: a virtual copy has none, as its duplicate may stay virtual.
    const std::uint32_t triangles = StlObject::liveTriangleCount();
    const std::uint64_t request = std::uint64_t(bytesPerTriangle()) * triangles;
    VLOG_AT(VLOG::Info).noquote() << QStringLiteral("ObjectEx::isEnoughMemoryToDuplicate():; memAvail = %1; memReq = %2, %3")
                                         .arg(Platform::availableMemory())
                                         .arg(request)
                                         .arg(triangles);
    return Platform::isMemoryEnough(request);
}

ObjectEx *ObjectEx::duplicate(int id, bool copyMesh, bool startOctreeTask)
{
    QMutexLocker lock(&m_objectMutex);
    std::unique_ptr<ObjectEx> copy(new ObjectEx(*this));
    copy->setId(id);
    copy->m_octreeOrigin = m_octreeOrigin;
    copy->m_octreeSize = m_octreeSize;
    copy->m_centre = m_centre;
    copy->m_boundingBoxMin = m_boundingBoxMin;
    copy->m_boundingBoxMax = m_boundingBoxMax;
    if (!copyMesh)
        return copy.release();
    if (m_isVirtual && m_sourceObject) {
        copy->m_isVirtual = true;
        copy->m_sourceObject = m_sourceObject;
        copy->m_transform = m_transform;
        copy->convertToActual(startOctreeTask, true, true);
        return copy.release();
    }
    copyTo(*copy, true);
    if (m_triangles) {
        copy->buildEdges(false);
        // Cloned before the checks start, which then find the copy whole.
        cloneOctreeInto(*copy);
        copy->startCalcThread(SceneCalcTask::AfterCopy, true);
    }
    return copy.release();
}

ObjectEx *ObjectEx::mirror(int axis, double coordinate, int id)
{
    if (axis < 0 || axis > 2 || !std::isfinite(coordinate)) {
        VLOG_AT(VLOG::Warn).noquote() << QStringLiteral("Mirrored copy of %1 refused: axis %2, plane at %3")
                                             .arg(m_name)
                                             .arg(axis)
                                             .arg(coordinate);
        return nullptr;
    }
    // 1.2 × the estimate in whole bytes (5 divides 330), and compared as it stands: a
    // difference of unsigned counts would wrap when memory is short.
    const std::uint64_t need = estimatedBytes() / 5 * 6 + Platform::MemoryReserveBytes;
    if (Platform::availableMemory() < need) {
        SceneMessage::show(SceneMessage::Warning,
                           QCoreApplication::translate("ObjectEx", "Not enough memory to do mirror copy object: ") +
                               m_name + QLatin1String("!"),
                           SceneMessage::Ok, SceneMessage::Ok);
        return nullptr;
    }
    try {
        callProgressSink(1, CopyingProgressText, nameW());
        std::unique_ptr<ObjectEx> copy(new ObjectEx(*this));
        copy->setId(id);
        copy->m_sourceObject = nullptr; // actual, whatever this object is
        if (m_isVirtual && m_sourceObject)
            mirrorShownMeshInto(*this, *copy, axis, coordinate);
        else
            mirrorOwnMeshInto(*this, *copy, axis, coordinate);
        copy->buildEdges(false);
        copy->m_tagVisible = true;
        copy->startCalcThread(SceneCalcTask::AfterCopy, true);
        copy->startCalcThread(SceneCalcTask::OctreeRebuild, true);
        copy->setModified(true);
        reportProgressDone();
        return copy.release();
    } catch (...) {
        VLOG_AT(VLOG::Info) << "ObjectEx::mirror copy exception.";
        reportProgressDone();
        throw;
    }
}

int ObjectEx::copyMeshTo(StlObject &target) const { return actualObject()->copyTo(target, true); }

ObjectEx *ObjectEx::createInsideCopy(BasicCutter &cutter, std::vector<StlTriangle *> &newTriangles,
                                     std::vector<StlTriangle *> &removedTriangles, BasicCutResult *result)
{
    if (m_isVirtual) {
        VLOG_AT(VLOG::Warn).noquote() << QStringLiteral("Toothed cut of the virtual copy %1 refused: it holds no mesh")
                                             .arg(m_name);
        if (result)
            *result = BasicCutResult::Refused;
        return nullptr;
    }
    const BasicCutResult cut = basicCut(cutter, newTriangles, removedTriangles);
    if (result)
        *result = cut;
    const std::vector<float *> facets = cutter.resultFacets();
    if (facets.empty())
        return nullptr;
    auto part = std::make_unique<ObjectEx>();
    part->setName(QStringLiteral("inside_of_") + m_name);
    part->loadTriangles(facets, true);
    {
        QMutexLocker partLock(&part->m_objectMutex);
        part->m_meshReady = false;
        part->buildEdges(true);
        part->buildShells(true);
        part->m_meshReady = true;
        reportProgressDone();
    }
    part->startCalcThread(SceneCalcTask::OctreeRebuild, true);
    part->setModified(true);
    part->setViewMode(m_viewMode);
    setModified(true);
    rebuildOctreeWithTrianglesOnCores(*this);
    return part.release();
}

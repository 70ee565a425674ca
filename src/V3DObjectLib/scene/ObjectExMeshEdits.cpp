#include "ObjectEx.h"

#include "MeshOperationTable.h"
#include "ObjectCalcThread.h"
#include "Progress.h"
#include "VLOG.h"

#include <QMutexLocker>

// Edits of an object's mesh in place that the commands run: each does the mesh core's
// work and then the object's bookkeeping (shells, done-flags, the calculation task that
// brings the octree up to date). A virtual copy owns no mesh: the passes that may meet one
// turn it into an actual object first.

int ObjectEx::reduceTriangles(bool markedOnly, float percent, bool startOctreeTask)
{
    QMutexLocker lock(&m_objectMutex);
    setMarkReducedTriangles(markedOnly);
    if (StlObject::reduceTriangles(percent) != 1) {
        VLOG_AT(VLOG::Info) << "Error: reduceTriangles().";
        return 0;
    }
    m_intersectionsChecked = false;
    m_badEdgesChecked = false;
    m_holesChecked = false;
    buildShells(true);
    // Lock order: the object mutex before a slot's flag mutex.
    if (!hasOctree() && startOctreeTask)
        startCalcThread(ObjectCalcThread::OctreeTask, true);
    return 1;
}

bool ObjectEx::runMeshOperation(int operation, int passes, bool markedOnly)
{
    if (operation < 0 || operation >= MeshOperationCount || passes < 0)
        return false;
    // Even an entry that failed part of the way moved vertices: shells and octree follow.
    const bool completed = ::runMeshOperation(*this, operation, passes, markedOnly);
    buildShells(true);
    startCalcThread(ObjectCalcThread::TransformTask, true);
    return completed;
}

template <typename Pass>
int ObjectEx::runOnActualMesh(Pass pass)
{
    const bool converted = m_isVirtual;
    if (converted)
        convertToActual(false, true, true);
    const int result = pass();
    if (converted)
        startCalcThread(ObjectCalcThread::OctreeTask, true);
    return result;
}

int ObjectEx::removeNoiseShells(std::vector<StlShell *> *removed)
{
    return runOnActualMesh([&] { return StlObject::removeNoiseShells(removed); });
}

int ObjectEx::removeSharpTriangles(double angle, double distance, MeshCopyStore *snapshot)
{
    // The mesh core reads a negative angle as 5 degrees.
    return runOnActualMesh([&] { return StlObject::removeSharpTriangles(angle, distance, snapshot); });
}

int ObjectEx::deleteTriangles(std::vector<StlShell *> *removedShells)
{
    return runOnActualMesh([&] { return removeDuplicateTriangles(removedShells); });
}

void ObjectEx::updateGeometryLocked(bool withProgress)
{
    QMutexLocker lock(&m_objectMutex);
    m_meshReady = false;
    buildEdges(withProgress);
    buildShells(withProgress);
    m_meshReady = true;
    if (withProgress)
        reportProgressDone();
}

StlTriangle *ObjectEx::createTriangleFromPoints(const std::vector<StlVertex *> &points)
{
    if (points.size() < 3)
        return nullptr;
    // buildTopology refuses null, repeated and foreign vertices, changing nothing.
    StlTriangle *t = buildTopology(points[0], points[1], points[2], nullptr);
    if (!t)
        return nullptr;
    m_pickedPointCount = 0;
    invalidateShells();
    setDiagnosticFlags(false);
    collectBorderVertices();
    return t;
}

void ObjectEx::markTrianglesInWindow(const Point3d window[4], std::vector<StlTriangle *> &out,
                                     const Point3d &direction, double tolerance)
{
    if (!m_isVirtual) {
        StlObject::markTrianglesInWindow(window, out, direction, tolerance);
        return;
    }
    Matrix4d inverse;
    if (!m_sourceObject || !inverseTransform(inverse))
        return;
    Point3d mapped[4];
    for (int i = 0; i < 4; ++i)
        mapped[i] = inverse.map(window[i]);
    m_sourceObject->markTrianglesInWindow(mapped, out, inverse.mapVector(direction), tolerance);
}

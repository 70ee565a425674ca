#include "ObjectEx.h"

#include "PlacementRefusal.h"
#include "SceneCalcTasks.h"
#include "SliceStack.h"
#include "VLOG.h"

#include <QMutexLocker>

#include <cmath>

// Moving, scaling, reflecting and turning an object. An actual object moves its mesh
// through the mesh core and starts the task that brings its box and octree up to date; a
// virtual copy leaves the shared mesh alone and takes the change into its transform and
// box, allocating nothing. Arguments are judged before either path changes anything, so
// that a copy's transform and box never disagree.

namespace {


bool arePositiveFactors(const Point3d &f) { return isFinite(f) && f.x > 0 && f.y > 0 && f.z > 0; }

Matrix4d translationMatrix(const Point3d &offset)
{
    Matrix4d m;
    m.translate(offset);
    return m;
}

// T(anchor) · change · T(−anchor): the change made about the anchor.
Matrix4d aboutPoint(const Point3d &anchor, const Matrix4d &change)
{
    return translationMatrix(anchor) * change * translationMatrix(anchor.negated());
}

Point3d scaledPerAxis(const Point3d &p, const Point3d &f) { return {p.x * f.x, p.y * f.y, p.z * f.z}; }

} // namespace

int ObjectEx::translate(const Point3d &offset)
{
    if (!isFinite(offset))
        return -1;
    if (!m_isVirtual)
        return StlObject::translate(offset);
    const Matrix4d moved = translationMatrix(offset) * m_transform;
    if (!setTransformMatrix(moved.m))
        return -1;
    m_boundingBoxMin += offset;
    m_boundingBoxMax += offset;
    m_centre += offset;
    return 0;
}

int ObjectEx::translateBy(const Point3d &target, Point3d *offset)
{
    if (!isFinite(target))
        return -1;
    const Point3d move = target - m_boundingBoxMin;
    if (offset)
        *offset = move;
    return translate(move);
}

int ObjectEx::translateBy2(const Point3d &target, Point3d *offset) { return translateBy(target, offset); }

int ObjectEx::rescale(const Point3d &factors, bool keepMinimum)
{
    if (!arePositiveFactors(factors))
        return -1;
    if (!m_isVirtual) {
        QMutexLocker lock(&m_objectMutex);
        StlObject::rescale(factors, keepMinimum);
        // Equal factors scale the octree's cube and cell with the mesh, which keeps it usable.
        if (factors.x != factors.y || factors.y != factors.z)
            startCalcThread(SceneCalcTask::AfterTransform, true);
        return 0;
    }
    const Point3d anchor = keepMinimum ? m_boundingBoxMin : m_centre;
    Matrix4d scaling;
    scaling.scale(factors);
    const Matrix4d scaled = aboutPoint(anchor, scaling) * m_transform;
    if (!setTransformMatrix(scaled.m))
        return -1;
    const Point3d shift = anchor - scaledPerAxis(anchor, factors);
    m_boundingBoxMin = scaledPerAxis(m_boundingBoxMin, factors) + shift;
    m_boundingBoxMax = scaledPerAxis(m_boundingBoxMax, factors) + shift;
    m_centre = scaledPerAxis(m_centre, factors) + shift;
    m_octreeSize = (m_boundingBoxMax - m_boundingBoxMin).length();
    m_octreeOrigin = m_centre.minusScalar(m_octreeSize / 2);
    return 0;
}

int ObjectEx::mirrorInPlace(int axis, double coordinate)
{
    if (axis < 0 || axis > 2 || !std::isfinite(coordinate))
        return -1;
    if (m_isVirtual) {
        VLOG_AT(VLOG::Warn).noquote()
            << QStringLiteral("Mirroring the virtual copy %1 in place refused: convert it first").arg(m_name);
        return -1;
    }
    QMutexLocker lock(&m_objectMutex);
    StlObject::mirror(axis, coordinate);
    startCalcThread(SceneCalcTask::AfterTransform, true);
    setModified(true);
    return 0;
}

int ObjectEx::rotate(const Point3d &degrees, const Point3d *centre, bool inverse)
{
    const Point3d pivot = centre ? *centre : m_centre;
    if (!isFinite(degrees) || !isFinite(pivot))
        return -1;
    if (!m_isVirtual) {
        QMutexLocker lock(&m_objectMutex);
        StlObject::rotate(degrees, &pivot, inverse);
        invalidateShells();
        startCalcThread(SceneCalcTask::AfterTransform, true);
        return 0;
    }
    Matrix4d turn;
    turn.rotateXYZ(degrees, inverse);
    const Matrix4d turned = aboutPoint(pivot, turn) * m_transform;
    if (!setTransformMatrix(turned.m))
        return -1;
    updateVirtualBoundingBox();
    return 0;
}

int ObjectEx::rotateAboutZ(double degrees, bool inverse)
{
    const Point3d angles(0, 0, degrees);
    const Point3d origin(0, 0, 0);
    if (m_isVirtual)
        return rotate(angles, &origin, inverse);
    if (!std::isfinite(degrees))
        return -1;
    StlObject::rotate(angles, &origin, inverse);
    updateBoundingBox(false);
    rebuildOctree();
    invalidateShells();
    return 0;
}

bool ObjectEx::transformGeometry(const Matrix4d &matrix)
{
    if (m_isVirtual)
        return false;
    if (const char *refusal = placementRefusal(matrix)) {
        VLOG_AT(VLOG::Warn).noquote() << QStringLiteral("Matrix for %1 refused: %2").arg(m_name, QLatin1String(refusal));
        return false;
    }
    QMutexLocker lock(&m_objectMutex);
    if (SliceStack *stack = sliceStack())
        return stack->transform(matrix);
    return m_triangles && bakeTransform(&matrix);
}

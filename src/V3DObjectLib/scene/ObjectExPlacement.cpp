#include "ObjectEx.h"

#include "LengthUnits.h"
#include "PlacementRefusal.h"
#include "SceneCalcTasks.h"
#include "SliceStack.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <QMutexLocker>

#include <algorithm>
#include <stdexcept>

// The placement of an object: the transform of a virtual copy, the making of copies and
// their conversion into actual objects, and meshes baked through a matrix.

namespace {

// The matrix that keeps normals perpendicular to their triangles: the inverse transpose of
// the linear part. For turns and equal scales it points where the matrix itself does; under
// unequal scales only it does. A singular matrix has none: its own linear part then.
Matrix4d normalMatrixOf(const Matrix4d &matrix)
{
    Matrix4d linear = matrix;
    linear.setTranslation({0, 0, 0});
    if (linear.determinant() == 0)
        return linear;
    linear.inverse();
    Matrix4d transposed;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            transposed(r, c) = linear(c, r);
    return transposed;
}

void growBox(Point3d &min, Point3d &max, const Point3d &p)
{
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

} // namespace

bool ObjectEx::setTransformMatrix(const double matrix[16])
{
    Matrix4d given;
    std::copy(matrix, matrix + 16, given.m);
    if (const char *refusal = placementRefusal(given)) {
        VLOG_AT(VLOG::Warn) << "Transform of" << m_name << "refused:" << refusal;
        return false;
    }
    m_transform = given;
    return true;
}

bool ObjectEx::inverseTransform(Matrix4d &inverse) const
{
    inverse = m_transform;
    try {
        inverse.inverse();
    } catch (const std::runtime_error &) {
        return false;
    }
    return true;
}

ObjectEx *ObjectEx::createVirtualCopy(int id)
{
    QMutexLocker lock(&m_objectMutex);
    auto *copy = new ObjectEx(*this);
    copy->setId(id);
    copy->m_isVirtual = true;
    // A copy of a copy shows the same actual object, placed where the first copy is.
    if (m_isVirtual) {
        copy->m_sourceObject = m_sourceObject;
        copy->m_transform = m_transform;
    } else {
        copy->m_sourceObject = this;
    }
    copy->m_boundingBoxMin = m_boundingBoxMin;
    copy->m_boundingBoxMax = m_boundingBoxMax;
    copy->m_centre = m_centre;
    return copy;
}

void ObjectEx::convertToActual(bool startOctreeTask, bool runChecks, bool copyOption)
{
    QMutexLocker lock(&m_objectMutex);
    if (!m_isVirtual || !m_sourceObject)
        return;
    const ObjectEx &source = *m_sourceObject;
    if (SliceStack *sourceStack = source.sliceStack()) {
        auto *stack = new SliceStack;
        sourceStack->copyTo(*stack);
        setSliceStack(stack);
        stack->transform(m_transform);
    } else {
        source.copyTo(*this, copyOption);
        // The copied measures are the source's: a scale changes them.
        if (bakeTransform(nullptr))
            computeAreaAndVolume();
        buildEdges(false);
        if (runChecks) {
            checkBadContours();
            checkNearBadEdges(-1);
        }
    }
    // The copied shells still carry the source's boxes, and the copy's own box is only as
    // good as the last updateVirtualBoundingBox: both follow the new geometry.
    updateBoundingBox(true);
    const bool meshCopied = sliceStack() == nullptr;
    m_meshReady = true;
    m_isVirtual = false;
    m_sourceObject = nullptr;
    m_transform.setIdentity();
    // Started once the object is actual: the task works on it as such.
    if (startOctreeTask && meshCopied)
        startCalcThread(SceneCalcTask::OctreeRebuild, true);
}

void ObjectEx::updateVirtualBoundingBox()
{
    if (!m_isVirtual || !m_sourceObject)
        return;
    if (const SliceStack *stack = m_sourceObject->sliceStack()) {
        stack->transformedBounds(m_transform, m_boundingBoxMin, m_boundingBoxMax);
    } else {
        const std::deque<StlVertex *> &vertices = m_sourceObject->vertices();
        if (vertices.empty())
            return;
        Point3d min = m_transform.map(vertices.front()->position());
        Point3d max = min;
        for (const StlVertex *v : vertices)
            growBox(min, max, m_transform.map(v->position()));
        m_boundingBoxMin = min;
        m_boundingBoxMax = max;
    }
    m_centre = (m_boundingBoxMin + m_boundingBoxMax) * 0.5;
}

void ObjectEx::convertInchToMm() { scale({MillimetresPerInch, MillimetresPerInch, MillimetresPerInch}); }

void ObjectEx::applyMatrixToMesh(const Matrix4d &matrix)
{
    mapThroughMatrix(matrix, matrix, false);
    updateBoundingBox(true);
}

bool ObjectEx::bakeTransform(const Matrix4d *matrix)
{
    const Matrix4d &baked = matrix ? *matrix : m_transform;
    if (baked.isIdentity())
        return false;
    mapThroughMatrix(baked, normalMatrixOf(baked), true);
    return true;
}

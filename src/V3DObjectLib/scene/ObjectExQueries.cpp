/*
 * Answers lookups, ray and nearest-point queries and size questions for an object that either owns
 * its mesh or stands in for another. Lookups go straight to the object that actualObject()
 * returns. The geometric queries ask countSource() first: null means the object searches its own
 * data, otherwise the same query runs again on the source with mapped arguments. Each of them
 * needs an invertible transform and reports failure in its own return value when there is none.
 */
#include "ObjectEx.h"

#include "SliceStack.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <vector>

// Element access through the source chain, geometric queries through the transform, and
// the measures of an object. A virtual copy holds no mesh of its own: elements are its
// source's, in the source's coordinates, and a query's points and directions go into the
// source's frame through the inverse transform.

// --- element access --------------------------------------------------------------------------

StlVertex *ObjectEx::vertexAt(std::uint32_t i) const { return actualObject()->StlObject::vertexAt(i); }

StlEdge *ObjectEx::edgeAt(std::uint32_t i) const
{
    // Count and array must come from the same object, or the range check would not protect the
    // access.
    const ObjectEx *actual = actualObject();
    return i < actual->m_edgeCount ? actual->m_edges[i] : nullptr;
}

// The StlObject:: qualifier matters: an unqualified call on the actual object would enter this
// method again without end.
StlTriangle *ObjectEx::triangleAt(std::uint32_t i) const { return actualObject()->StlObject::triangleAt(i); }

// The point is passed on unmapped and farPoint comes back the same way. When nothing is found,
// both outputs keep their old values.
bool ObjectEx::intersectTriangle(const StlTriangle *triangle, const Point3d &point, StlTriangle *&farTriangle,
                                 Point3d &farPoint) const
{
    std::vector<StlTriangle *> found;
    Point3d hit;
    bool reached = false;
    actualObject()->triangleNearSegment(triangle, point, found, hit, reached);
    if (found.empty())
        return false;
    farTriangle = found.back();
    farPoint = hit;
    return true;
}

bool ObjectEx::isValidTriangle(const StlTriangle *t) const { return actualObject()->StlObject::isValidTriangle(t); }

// The state lies in the actual object, so a reset through one copy also resets it for the others.
void ObjectEx::resetSearchState() { actualObject()->StlObject::resetSearchState(); }

const std::deque<StlShell *> &ObjectEx::shells() const
{
    return countSource() ? countSource()->StlObject::shells() : StlObject::shells();
}

int ObjectEx::sourceNoiseShellCount() const
{
    return countSource() ? countSource()->noiseShellCount() : noiseShellCount();
}

// Writing through a copy changes the shared source, and with it what its other copies show.
void ObjectEx::applyToSource(const StlObject &other)
{
    ObjectEx *target = m_isVirtual && m_sourceObject ? m_sourceObject : this;
    other.copyGeometryTo(*target);
}

// --- geometric queries -----------------------------------------------------------------------

double ObjectEx::nearestPointOnMesh(Point3d &point, Point3d &direction, double distance) const
{
    const ObjectEx *source = countSource();
    if (!source)
        return nearestSurfacePoint(point, direction, distance);
    Matrix4d inverse;
    if (!inverseTransform(inverse))
        return -1;
    Point3d sourcePoint = inverse.map(point);
    Point3d sourceDirection = inverse.mapVector(direction);
    const double answer = source->nearestPointOnMesh(sourcePoint, sourceDirection, distance);
    // Both arguments are in and out, so the results return to the placed frame. After a failed
    // inversion they stay untouched.
    point = m_transform.map(sourcePoint);
    direction = m_transform.mapVector(sourceDirection);
    return answer;
}

StlTriangle *ObjectEx::intersectRay(const Point3d &point, const Point3d &direction, double &distance) const
{
    const ObjectEx *source = countSource();
    if (!source)
        return nearestTriangle(point, direction, distance);
    Matrix4d inverse;
    if (!inverseTransform(inverse))
        return nullptr;
    return source->intersectRay(inverse.map(point), inverse.mapVector(direction), distance);
}

bool ObjectEx::sliceAtPlane(const Point3d &point, const Point3d &direction) const
{
    const ObjectEx *source = countSource();
    if (!source)
        return m_sliceStack && m_sliceStack->rayHitsLayer(point, direction);
    Matrix4d inverse;
    if (!inverseTransform(inverse))
        return false;
    return source->sliceAtPlane(inverse.map(point), inverse.mapVector(direction));
}

// --- measures ------------------------------------------------------------------------------------

double ObjectEx::maxDimension() const
{
    // Measured without the placement: a 10 x 20 x 30 source scaled by 2 still gives 30.
    const ObjectEx *actual = actualObject();
    return std::max({actual->extent(0), actual->extent(1), actual->extent(2)});
}

// Two marked 3-4-5 triangles sharing their long side give count 2, area 12 and perimeter 14, since
// the shared side is skipped from both.
void ObjectEx::surfaceInfoAt(SurfaceInfo &out) const
{
    out = SurfaceInfo();
    const auto isMarkedAndLive = [](const StlTriangle *t) { return t && t->isMarked() && !t->isDeleted(); };
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        const StlTriangle *t = m_triangles[i];
        if (!isMarkedAndLive(t))
            continue;
        ++out.count;
        out.area += t->area();
        // Edge slot k joins vertex slots k and k + 1; the region's outline runs where the
        // triangle across is not part of it.
        for (int k = 0; k < 3; ++k) {
            const StlEdge *edge = t->edge(k);
            const StlTriangle *across = edge ? edge->otherTriangle(t) : nullptr;
            // A null neighbour counts as outside, so an open border adds its length.
            if (!isMarkedAndLive(across))
                out.perimeter += (t->vertex((k + 1) % 3)->position() - t->vertex(k)->position()).length();
        }
    }
}

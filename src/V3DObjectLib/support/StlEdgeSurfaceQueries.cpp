// Questions support-surface detection and the support structures ask an edge: which of
// its triangles belong to a surface, whether it lies on a surface's outline, whether it
// is the bottom of a valley, and whether the object falls away below it (the top of a
// wall). Surface number 0 means no surface.

#include "Point3d.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>

namespace {

// tan 5 degrees: the steepest slope of a valley edge.
constexpr double ValleySlope = 0.0874886635259;
constexpr double MinValleySquaredLength = 0.001;
// How far a valley side must rise above the edge, and how far a wall's side must fall.
constexpr double LevelTolerance = 0.001;

bool isSurface(const StlTriangle *t)
{
    return t->surfaceNumber() != 0;
}

bool isLive(const StlTriangle *t)
{
    return !t->isDeleted();
}

// The first listed triangle other than t that passes the test; null when none.
template <typename Test>
StlTriangle *firstTriangleExcept(const StlEdge &e, const StlTriangle *t, Test test)
{
    const std::uint32_t count = e.triangleCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        StlTriangle *candidate = e.triangles()[i];
        if (candidate && candidate != t && test(candidate))
            return candidate;
    }
    return nullptr;
}

// Whether some listed plain triangle (live ones only, unless withDeleted) has its third
// vertex below the edge's lower end by more than drop.
bool plainNeighbourBelow(const StlEdge &e, double drop, bool withDeleted)
{
    const StlVertex *a = e.vertex(0);
    const StlVertex *b = e.vertex(1);
    if (!a || !b)
        return false;
    const double lowZ = std::min(a->z, b->z);
    return firstTriangleExcept(e, nullptr, [&](const StlTriangle *t) {
               if (isSurface(t) || (!withDeleted && !isLive(t)))
                   return false;
               const StlVertex *q = t->otherVertex(a, b);
               return q && q->z < lowZ - drop;
           })
           != nullptr;
}

// The third vertex of t lies at least the tolerance above the edge's line, measured at
// the vertex's foot on that line.
bool risesFrom(const StlTriangle &t, const StlVertex &a, const StlVertex &b)
{
    const StlVertex *q = t.otherVertex(&a, &b);
    if (!q)
        return false;
    const Point3d e0 = a.position();
    const Point3d d = b.position() - e0;
    const double along = (q->position() - e0).dot(d) / d.dot(d);
    const double lineZ = e0.z + along * d.z;
    return q->z - LevelTolerance >= lineZ;
}

} // namespace

bool StlEdge::runsWithSurfaceTriangle(std::uint32_t k) const
{
    const std::uint32_t count = triangleCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const StlTriangle *t = triangles()[i];
        if (!t || t->surfaceNumber() != k)
            continue;
        const int slot = t->edgeIndex(this);
        if (slot >= 0)
            return t->vertex(slot) == vertex(0);
    }
    return true;
}

int StlEdge::liveSurfaceTrianglesOfShell(const StlShell *s) const
{
    const auto qualifies = [s](const StlTriangle *t) {
        return t && isLive(t) && isSurface(t) && t->shell() == s;
    };
    const std::uint32_t count = triangleCount();
    if (count == 1)
        return qualifies(triangleAt(0)) ? 1 : 0;
    if (count == 2) {
        const StlTriangle *first = triangleAt(0);
        const StlTriangle *second = triangleAt(1);
        const bool sameSurface = first && second && first->surfaceNumber() == second->surfaceNumber();
        return (qualifies(first) ? 1 : 0) + (qualifies(second) && sameSurface ? 1 : 0);
    }
    if (count >= 3)
        return firstTriangleExcept(*this, nullptr, qualifies) ? 1 : 0;
    return 0;
}

StlTriangle *StlEdge::firstSurfaceTriangleExcept(const StlTriangle *t) const
{
    return firstTriangleExcept(*this, t, [](const StlTriangle *c) { return isLive(c) && isSurface(c); });
}

StlTriangle *StlEdge::firstPlainTriangleExcept(const StlTriangle *t) const
{
    return firstTriangleExcept(*this, t, [](const StlTriangle *c) { return isLive(c) && !isSurface(c); });
}

StlTriangle *StlEdge::triangleOutsideSurface(std::uint32_t k) const
{
    if ((kind() != EdgeKind::Regular && kind() != EdgeKind::Crease) || triangleCount() != 2)
        return nullptr;
    StlTriangle *first = triangleAt(0);
    StlTriangle *second = triangleAt(1);
    const bool firstIn = first->surfaceNumber() == k;
    const bool secondIn = second->surfaceNumber() == k;
    if (firstIn == secondIn)
        return nullptr;
    return firstIn ? second : first;
}

bool StlEdge::isNotSurfaceOutline(std::uint32_t k) const
{
    int inSurface = 0;
    const std::uint32_t count = triangleCount();
    for (std::uint32_t i = 0; i < count; ++i)
        if (triangles()[i] && triangles()[i]->surfaceNumber() == k)
            ++inSurface;
    return inSurface != 1;
}

bool StlEdge::isHorizontalValley() const
{
    const StlVertex *a = vertex(0);
    const StlVertex *b = vertex(1);
    if (triangleCount() < 2 || !a || !b)
        return false;
    const Point3d d = b->position() - a->position();
    // Failed acceptances: NaN coordinates make no valley.
    if (!(d.dot(d) >= MinValleySquaredLength))
        return false;
    if (!(std::fabs(d.z) / d.length() <= ValleySlope))
        return false;
    const StlTriangle *first = triangleAt(0);
    const StlTriangle *second = triangleAt(1);
    if (!first || !second || !isSurface(first) || !isSurface(second))
        return false;
    return risesFrom(*first, *a, *b) && risesFrom(*second, *a, *b);
}

bool StlEdge::hasPlainNeighbourBelow() const
{
    return plainNeighbourBelow(*this, 0, false);
}

bool StlEdge::hasPlainNeighbourClearlyBelow() const
{
    return plainNeighbourBelow(*this, LevelTolerance, false);
}

bool StlEdge::hasAnyPlainNeighbourClearlyBelow() const
{
    return plainNeighbourBelow(*this, LevelTolerance, true);
}

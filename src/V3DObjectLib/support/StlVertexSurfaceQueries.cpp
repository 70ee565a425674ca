// Vertex questions of the support surfaces: whether a vertex is the lowest point of
// its surface around it, and the step of an outline trace from one vertex to the next.

#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

namespace {

constexpr double LowestTolerance = 0.0001;
// Scratch state of an outline edge of a support surface.
constexpr int OutlineEdgeState = 2;

// The unit direction from `from` to `to` seen from above; zero when they are one point
// in plan.
Point3d horizontalDirection(const StlVertex &from, const StlVertex &to)
{
    Point3d d(to.x - from.x, to.y - from.y, 0);
    d.normalize();
    return d;
}

// Calls visit for each outline edge of surface k's triangles around v that ends at v,
// in the order found (deleted triangles included; an edge may come more than once).
// A triangle's side s joins its corners s and s + 1, so the side away from v is not
// read: each edge read is a wait on memory.
template <typename Visit>
void forEachOutlineCandidate(const StlVertex &v, std::uint32_t k, Visit visit)
{
    const std::uint32_t count = v.triangleCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const StlTriangle *t = v.triangleAt(i);
        if (!t || t->surfaceNumber() != k)
            continue;
        for (int slot = 0; slot < 3; ++slot) {
            if (t->vertex(slot) != &v && t->vertex((slot + 1) % 3) != &v)
                continue;
            StlEdge *e = t->edge(slot);
            if (e && e->state() == OutlineEdgeState && e->hasVertex(&v))
                visit(e);
        }
    }
}

StlVertex *farEnd(const StlEdge &e, const StlVertex &v)
{
    return e.vertex(0) == &v ? e.vertex(1) : e.vertex(0);
}

// A candidate's turn away from the incoming direction u: counter-clockwise turns are
// preferred, the smallest of them first; among the others the sharpest.
struct Turn
{
    bool counterClockwise;
    double cosine;

    bool isBetterThan(const Turn &o) const
    {
        if (counterClockwise != o.counterClockwise)
            return counterClockwise;
        return counterClockwise ? cosine > o.cosine : cosine < o.cosine;
    }
};

Turn turnTo(const StlVertex &v, const StlEdge &candidate, const Point3d &u)
{
    const Point3d w = horizontalDirection(v, *farEnd(candidate, v));
    return {u.x * w.y - u.y * w.x > 0, u.dot(w)};
}

} // namespace

bool StlVertex::isLowestOfSurface() const
{
    const std::uint32_t count = triangleCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const StlTriangle *t = triangleAt(i);
        if (!t || t->isDeleted() || t->surfaceNumber() == 0)
            continue;
        for (int slot = 0; slot < 3; ++slot)
            if (t->vertex(slot)->z < z - LowestTolerance)
                return false;
    }
    return true;
}

// The candidates are weighed as they are found: an outline trace takes a step per
// vertex, and a list per step would be a heap block per outline vertex.
StlVertex *StlVertex::nextOutlineVertex(std::uint32_t k, StlEdge *&edge) const
{
    StlEdge *chosen = nullptr;
    Turn best{};
    Point3d u;
    bool weighed = false;
    forEachOutlineCandidate(*this, k, [&](StlEdge *candidate) {
        if (!chosen) {
            chosen = candidate;
            return;
        }
        if (!weighed) {
            const StlVertex *back = edge ? farEnd(*edge, *this) : nullptr;
            u = back ? horizontalDirection(*this, *back) : Point3d();
            best = turnTo(*this, *chosen, u);
            weighed = true;
        }
        const Turn turn = turnTo(*this, *candidate, u);
        if (turn.isBetterThan(best)) {
            best = turn;
            chosen = candidate;
        }
    });
    if (!chosen)
        return nullptr;
    edge = chosen;
    return farEnd(*chosen, *this);
}

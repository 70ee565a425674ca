/*
 * Toggles the mark on a connected patch of triangles around a seed. One breadth-first fill does
 * the work, and its two callers differ only in the test a neighbour must pass. The caller's list
 * is emptied first, then holds the flipped triangles, seed first.
 */
#include "StlObject.h"

#include "StlEdge.h"
#include "StlTriangle.h"

#include <cmath>

namespace {

// cos(1 degree), with π as these angle thresholds write it.
const double PlaneCosine = std::cos(3.141592653 / 180);

} // namespace

// changed doubles as the breadth-first queue: triangles enter both in the same order.
template <typename Admit>
void StlObject::spreadMark(StlTriangle *seed, std::vector<StlTriangle *> &changed, Admit admit)
{
    changed.clear();
    if (!seed || seed->isDeleted())
        return;
    const bool mark = !seed->isMarked();
    seed->setMarked(mark);
    changed.push_back(seed);
    for (std::size_t head = 0; head < changed.size(); ++head) {
        const StlTriangle *t = changed[head];
        for (int i = 0; i < 3; ++i) {
            const StlEdge *e = t->edge(i);
            StlTriangle *n = e ? e->otherTriangleOfPair(t) : nullptr;
            // A neighbour already in the new state ends the spread there, so no triangle is queued
            // twice.
            if (!n || n->isDeleted() || n->isMarked() == mark || !admit(*n))
                continue;
            n->setMarked(mark);
            changed.push_back(n);
        }
    }
}

int StlObject::markPlane(StlTriangle *seed, std::vector<StlTriangle *> &changed)
{
    Point3d seedNormal;
    if (seed)
        seed->getNormal(seedNormal);
    // Comparing with the seed's normal rather than the previous triangle's keeps a gentle curve
    // from drifting off the plane.
    spreadMark(seed, changed, [&seedNormal](const StlTriangle &n) {
        Point3d normal;
        n.getNormal(normal);
        return normal.dot(seedNormal) > PlaneCosine;
    });
    return 0;
}

int StlObject::markSurface(StlTriangle *seed, std::vector<StlTriangle *> &changed)
{
    spreadMark(seed, changed, [](const StlTriangle &) { return true; });
    return 0;
}

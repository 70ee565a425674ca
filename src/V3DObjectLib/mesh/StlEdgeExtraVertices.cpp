#include "StlEdge.h"

#include "StlVertex.h"

#include <algorithm>

// Vertices found lying on an edge (T-junctions) wait in its vertex list beyond the two
// ends. One close to an end is merged into that end; one inside the edge is resolved by
// splitting the edge's triangles at it, which the triangle split does: such a vertex
// stays listed here.

namespace {

// Merges w into end `slot` of e when it lies within a squared distance `tolerance` of it;
// the end moves to the midpoint of the two. True when w was close enough.
bool mergeIntoNearEnd(const StlEdge &e, int slot, StlVertex *w, double tolerance, bool recomputeNormals)
{
    StlVertex *end = e.vertex(slot);
    const Point3d old = end->position();
    if (!(w->position().squaredDistance(old) < tolerance))
        return false;
    if (w == end)
        return true;
    const Point3d merged = (old + w->position()) * 0.5;
    w->mergeInto(end);
    end->x = merged.x;
    end->y = merged.y;
    end->z = merged.z;
    if (recomputeNormals)
        end->recomputeNormals();
    return true;
}

} // namespace

int StlEdge::resolveExtraVertices()
{
    constexpr double MergeTolerance = 2.5e-9;
    for (std::uint32_t i = 2; i < vertexCount(); ++i) {
        StlVertex *w = vertex(static_cast<int>(i));
        if (!w || w->triangleCount() == 0)
            continue;
        if (!mergeIntoNearEnd(*this, 0, w, MergeTolerance, true))
            mergeIntoNearEnd(*this, 1, w, MergeTolerance, true);
    }
    return 0;
}

int StlEdge::resolveExtraVerticesWithin(double x, [[maybe_unused]] std::vector<StlShell *> *removedShells)
{
    const double reach = std::min(length() / 5, x);
    const double tolerance = reach * reach;
    for (std::uint32_t i = 2; i < vertexCount(); ++i) {
        StlVertex *w = vertex(static_cast<int>(i));
        if (!w || w->triangleCount() == 0)
            continue;
        if (mergeIntoNearEnd(*this, 0, w, tolerance, false) || mergeIntoNearEnd(*this, 1, w, tolerance, false))
            continue;
        // An edge too short to split at w is dropped.
        if (!(squaredLength() > 1e-12)) {
            setKind(EdgeKind::Retired);
            return 1;
        }
    }
    return 0;
}

#include "StlEdge.h"

#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>

// Vertices found lying on an edge (T-junctions) wait in its vertex list beyond the two
// ends. One close to an end is merged into that end; at one inside the edge the edge's
// triangles are split, which hands the later waiting vertices on to the new edges and
// retires this one.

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

// w onto the line through the ends of e (perpendicular foot).
void moveOntoLine(const StlEdge &e, StlVertex *w)
{
    const Point3d start = e.vertex(0)->position();
    const Point3d d = e.vertex(1)->position() - start;
    const double t = (w->position() - start).dot(d) / d.dot(d);
    const Point3d foot = start + d * t;
    w->x = foot.x;
    w->y = foot.y;
    w->z = foot.z;
}

// Splits every live triangle of e at w. A removal (w opposite the edge) takes the
// triangle out of e's list, so the same position is read again.
template <typename Split>
void splitTrianglesAt(const StlEdge &e, Split split)
{
    for (std::uint32_t k = 0; k < e.triangleCount();) {
        StlTriangle *t = e.triangleAt(static_cast<int>(k));
        if (t->isDeleted() || split(t) != 1)
            ++k;
    }
}

} // namespace

int StlEdge::resolveExtraVertices()
{
    constexpr double MergeTolerance = 2.5e-9;
    for (std::uint32_t i = 2; i < vertexCount(); ++i) {
        StlVertex *w = vertex(static_cast<int>(i));
        if (!w || w->triangleCount() == 0)
            continue;
        if (mergeIntoNearEnd(*this, 0, w, MergeTolerance, true) || mergeIntoNearEnd(*this, 1, w, MergeTolerance, true))
            continue;
        moveOntoLine(*this, w);
        w->recomputeNormals();
        splitTrianglesAt(*this, [this, w](StlTriangle *t) { return t->splitAt(this, w); });
        setKind(EdgeKind::Retired);
        return 1;
    }
    return 0;
}

int StlEdge::resolveExtraVerticesWithin(double x, std::vector<StlShell *> *removedShells)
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
        if (squaredLength() > 1e-12) {
            moveOntoLine(*this, w);
            splitTrianglesAt(*this, [this, w, removedShells](StlTriangle *t) {
                return t->splitAtJoiningShells(this, w, removedShells);
            });
        }
        setKind(EdgeKind::Retired);
        return 1;
    }
    return 0;
}

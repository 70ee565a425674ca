#include "StlVertex.h"

#include "ElementGeometry.h"
#include "StlEdge.h"
#include "StlTriangle.h"

#include <algorithm>
#include <cmath>

using namespace ElementGeometry;

// The error of removing a vertex, weighed by triangle reduction: an interior vertex by
// its distance from the mean plane of its fan, a crease or border vertex by its distance
// from the line of its two crease or border neighbours.

double StlVertex::planeCost() const
{
    double area = 0;
    Point3d centres;
    Point3d normals;
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        const StlTriangle *t = triangleAt(i);
        if (t->isDeleted())
            continue;
        const double a = t->area();
        Point3d corners[3];
        loadCorners(*t, corners);
        area += a;
        centres += (corners[0] + corners[1] + corners[2]) * a;
        normals += normalOf(*t) * a;
    }
    // A fan whose normals cancel out has no mean plane either.
    if (area == 0 || normals.squaredLength() == 0)
        return -1;
    return position().pointPlaneSquaredDistance(centres / (3 * area), normals / area);
}

double StlVertex::creaseCost() const
{
    const double cost = lineCost(EdgeKind::Crease);
    return cost >= 0 ? cost : -1;
}

double StlVertex::borderCost() const
{
    const double cost = lineCost(EdgeKind::Border);
    return cost >= 0 ? cost : HUGE_VAL;
}

// The squared distance from the segment joining the two vertices that edges of the
// given kind link to this one; -1 unless there are exactly two such vertices.
double StlVertex::lineCost(EdgeKind kind) const
{
    const StlVertex *ends[2] = {};
    int found = 0;
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        const StlTriangle *t = triangleAt(i);
        if (t->isDeleted())
            continue;
        for (int slot = 0; slot < 3; ++slot) {
            const StlEdge *e = t->edge(slot);
            if (!e || e->kind() != kind || !e->hasVertex(this))
                continue;
            const StlVertex *other = farEnd(*e, this);
            if (std::find(ends, ends + found, other) != ends + found)
                continue;
            if (found == 2)
                return -1;
            ends[found++] = other;
        }
    }
    if (found != 2)
        return -1;
    return position().squaredDistanceToSegment(ends[0]->position(), ends[1]->position());
}

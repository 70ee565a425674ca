/*
 * Measures a triangle from its corner positions: centre, extents along the axes and heights over
 * the edges. Heights stay squared, which spares the roots but means that limits are squared before
 * they are compared. The shape checks look for the corner with the smallest height and answer its
 * slot, or -1 when the triangle does not qualify.
 */
#include "StlTriangle.h"

#include "ElementGeometry.h"
#include "StlEdge.h"
#include "StlVertex.h"

#include <algorithm>

using namespace ElementGeometry;

namespace {

// Squared height of vertex slot i over the line through the other two.
double squaredHeight(const Point3d p[3], int i)
{
    const Point3d &a = p[(i + 1) % 3];
    return squaredDistanceToLine(p[i], a, p[(i + 2) % 3] - a);
}

// Slot of the smallest squared height (ties keep the lower slot), with that height.
int lowestVertex(const Point3d p[3], double &height)
{
    // The smallest height stands on the longest edge: sides 3, 4 and 5 give squared heights 16, 9
    // and 5.76, so the corner facing side 5 is chosen.
    int slot = 0;
    height = squaredHeight(p, 0);
    for (int i = 1; i < 3; ++i) {
        const double h = squaredHeight(p, i);
        if (h < height) {
            height = h;
            slot = i;
        }
    }
    return slot;
}

} // namespace

void StlTriangle::centroid(Point3d &out) const
{
    Point3d p[3];
    loadCorners(*this, p);
    out = (p[0] + p[1] + p[2]) / 3.0;
}

void StlTriangle::bounds(Point3d &min, Point3d &max) const
{
    // Both corners start at a real vertex, so whatever the caller passed in has no influence.
    min = max = m_vertices[0]->position();
    extendBox(min, max);
}

void StlTriangle::rangeAlong(int k, double out[2]) const
{
    out[0] = out[1] = axisValue(m_vertices[0]->position(), k);
    for (int i = 1; i < 3; ++i) {
        const double v = axisValue(m_vertices[i]->position(), k);
        out[0] = std::min(out[0], v);
        out[1] = std::max(out[1], v);
    }
}

void StlTriangle::rangesAcross(int k, Point2D &min, Point2D &max) const
{
    double first[2];
    double second[2];
    rangeAlong((k + 1) % 3, first);
    rangeAlong((k + 2) % 3, second);
    // x holds axis k + 1 and y axis k + 2, both modulo 3, so k = 1 puts z in x and x in y.
    min = {first[0], second[0]};
    max = {first[1], second[1]};
}

// Only ever grows the box, so min and max must hold valid values on entry; repeated calls gather
// several triangles.
void StlTriangle::extendBox(Point3d &min, Point3d &max) const
{
    for (const StlVertex *v : m_vertices) {
        min = {std::min(min.x, v->x), std::min(min.y, v->y), std::min(min.z, v->z)};
        max = {std::max(max.x, v->x), std::max(max.y, v->y), std::max(max.z, v->z)};
    }
}

bool StlTriangle::hasCoincidentVertices() const
{
    for (int i = 0; i < 3; ++i) {
        const StlVertex *a = m_vertices[i];
        const StlVertex *b = m_vertices[(i + 1) % 3];
        if (a == b || a->position().isSame(b->position()))
            return true;
    }
    return false;
}

double StlTriangle::minSquaredHeight() const
{
    Point3d p[3];
    loadCorners(*this, p);
    double height;
    lowestVertex(p, height);
    return height;
}

int StlTriangle::capVertex(double limit) const
{
    Point3d p[3];
    loadCorners(*this, p);
    double lowest;
    const int slot = lowestVertex(p, lowest);
    const double highest = std::max({squaredHeight(p, 0), squaredHeight(p, 1), squaredHeight(p, 2)});
    // The factor 16 on squares means the largest height exceeds four times the smallest. With
    // limit 0.1, heights 0.05 and 0.3 pass: 0.0025 < 0.01 and 0.04 < 0.09.
    return (lowest < limit * limit && 16 * lowest < highest) ? slot : -1;
}

int StlTriangle::sliverVertex(double cosLimit, double limit) const
{
    const Point3d n = normalOf(*this);
    for (StlEdge *e : m_edges) {
        const StlTriangle *neighbour = e ? e->neighbourInShell(this) : nullptr;
        // One neighbour facing nearly the same way is enough to disqualify the triangle. Open
        // edges are skipped, so a triangle without neighbours is judged by its height alone.
        if (neighbour && normalOf(*neighbour).dot(n) > cosLimit)
            return -1;
    }
    Point3d p[3];
    loadCorners(*this, p);
    double lowest;
    const int slot = lowestVertex(p, lowest);
    return limit * limit > lowest ? slot : -1;
}

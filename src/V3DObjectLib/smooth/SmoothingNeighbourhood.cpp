/*
 * Answers questions about the surroundings of a vertex or triangle by walking the triangle lists
 * held at the vertices, and writes moved positions back. No state is kept between calls. The two
 * collectors avoid duplicates differently: the vertex one searches its output, the triangle one
 * tests the earlier corners of t.
 */
#include "SmoothingNeighbourhood.h"

#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>

namespace {

bool hasVertex(const StlTriangle &t, const StlVertex *v)
{
    return t.vertex(0) == v || t.vertex(1) == v || t.vertex(2) == v;
}

void addOnce(StlVertex *w, std::vector<StlVertex *> &out)
{
    if (std::find(out.begin(), out.end(), w) == out.end())
        out.push_back(w);
}

} // namespace

// Around a closed fan every neighbour comes twice, once from each triangle beside its edge.
void collectLiveNeighbourVertices(const StlVertex &v, std::vector<StlVertex *> &out)
{
    out.clear();
    StlTriangle *const *triangles = v.triangles();
    for (std::uint32_t i = 0; i < v.triangleCount(); ++i) {
        const StlTriangle *t = triangles[i];
        if (t->isDeleted())
            continue;
        for (int slot = 0; slot < 3; ++slot) {
            StlVertex *w = t->vertex(slot);
            if (w && w != &v)
                addOnce(w, out);
        }
    }
}

// A triangle at a later corner that also holds an earlier corner was taken there: no
// search through the list is needed.
void collectLiveNeighbourTriangles(const StlTriangle &t, std::vector<StlTriangle *> &out)
{
    out.clear();
    for (int corner = 0; corner < 3; ++corner) {
        const StlVertex *v = t.vertex(corner);
        if (!v)
            continue;
        for (std::uint32_t i = 0; i < v->triangleCount(); ++i) {
            StlTriangle *n = v->triangleAt(i);
            if (n == &t || n->isDeleted())
                continue;
            // A neighbour sharing corners 0 and 1 of t is taken at corner 0 and skipped at corner
            // 1; one sharing 1 and 2 is taken at 1.
            if ((corner > 0 && hasVertex(*n, t.vertex(0))) || (corner > 1 && hasVertex(*n, t.vertex(1))))
                continue;
            out.push_back(n);
        }
    }
}

bool hasLiveTriangleWithArea(const StlVertex &v)
{
    for (std::uint32_t i = 0; i < v.triangleCount(); ++i) {
        const StlTriangle *t = v.triangleAt(i);
        // The comparison is also false for an area that is not a number.
        if (!t->isDeleted() && t->area() > 0)
            return true;
    }
    return false;
}

bool isVertexSelected(const StlVertex &v, bool markedOnly)
{
    return !markedOnly || v.hasMarkedTriangle();
}

bool moveVertexTo(StlVertex &v, const Point3d &p)
{
    // All three coordinates are tested before the first write, so a vertex is never left half
    // moved. Normals of the triangles around it are not updated here.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return false;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    return true;
}

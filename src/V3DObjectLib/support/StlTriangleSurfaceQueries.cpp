// Questions support-surface detection asks a triangle about its neighbours: whether
// they already belong to a surface or face steeply down, so that gaps between surface
// triangles can be filled and the region's rim cleaned.

#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

namespace {

// Below this normal z a triangle faces less than 60 degrees away from straight down.
constexpr double DownwardNormalZ = -0.5;

const StlTriangle *neighbourAcross(const StlTriangle &t, int slot)
{
    const StlEdge *e = t.edge(slot);
    return e ? e->neighbourInShell(&t) : nullptr;
}

bool isSteepOrSurface(const StlTriangle &t, double z)
{
    if (t.surfaceNumber() != 0)
        return true;
    Point3d n;
    t.getNormal(n);
    return n.z < z;
}

} // namespace

double StlTriangle::downwardZSum() const
{
    Point3d n;
    getNormal(n);
    // Written as a failed acceptance so that a NaN normal also gives -1.
    if (!(n.z <= DownwardNormalZ))
        return -1;
    return m_vertices[0]->z + m_vertices[1]->z + m_vertices[2]->z;
}

int StlTriangle::countSteepOrSurfaceNeighbours(double z) const
{
    int count = 0;
    for (int slot = 0; slot < 3; ++slot) {
        const StlTriangle *n = neighbourAcross(*this, slot);
        if (n && isSteepOrSurface(*n, z))
            ++count;
    }
    return count;
}

int StlTriangle::countNeighboursWithTwo(double z) const
{
    int count = 0;
    for (int slot = 0; slot < 3; ++slot) {
        const StlTriangle *n = neighbourAcross(*this, slot);
        if (n && n->countSteepOrSurfaceNeighbours(z) > 1)
            ++count;
    }
    return count;
}

void StlTriangle::clearSurfaceSideEdges()
{
    clearSurfaceSideEdges([](const StlTriangle &n) { return n.surfaceNumber() != 0; });
}

void StlTriangle::clearSurfaceSideEdges(const std::function<bool(const StlTriangle &)> &countsAsSurface)
{
    for (int slot = 0; slot < 3; ++slot) {
        const StlTriangle *n = neighbourAcross(*this, slot);
        if (n && countsAsSurface(*n))
            m_edges[slot]->setState(0);
    }
}

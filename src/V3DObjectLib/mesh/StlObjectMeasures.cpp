/*
 * Sums the mesh's area and signed volume in one pass, and tests whether single elements are fit to
 * use. The tests build on each other: triangles and edges are valid only if their vertices are.
 * They only read the mesh, while the sums overwrite the stored totals.
 */
#include "StlObject.h"

#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>

void StlObject::computeAreaAndVolume()
{
    m_area = 0;
    m_volume = 0;
    // The first triangle merely lends a reference point, so it may be deleted; without it both
    // totals stay 0.
    if (!m_triangleCount || !m_triangles[0] || !m_triangles[0]->vertex(0))
        return;
    // A point on the mesh keeps the terms small; it cancels out for a closed mesh.
    const Point3d reference = m_triangles[0]->vertex(0)->position();
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        const StlTriangle *t = m_triangles[i];
        if (!t || t->isDeleted() || !t->vertex(0) || !t->vertex(1) || !t->vertex(2))
            continue;
        const Point3d v0 = t->vertex(0)->position();
        Point3d c = (t->vertex(1)->position() - v0).cross(t->vertex(2)->position() - v0);
        const double length = c.normalizeByLength();
        m_area += length;
        m_volume += (v0 - reference).dot(c) * length;
    }
    // Each length was twice a triangle's area: legs 3 and 4 give a cross product of length 12,
    // hence area 6. The volume terms were six times a tetrahedron's.
    m_area *= 0.5;
    m_volume /= 6;
}

bool StlObject::isValidVertex(const StlVertex *v) const
{
    if (!v || v->index() < 0 || static_cast<std::uint32_t>(v->index()) >= m_vertexCount || !v->triangles())
        return false;
    if (v->triangleCount() >= m_triangleCount)
        return false;
    return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z);
}

bool StlObject::isValidTriangle(const StlTriangle *t) const
{
    if (!t || t->isDeleted())
        return false;
    for (int i = 0; i < 3; ++i)
        if (!isValidVertex(t->vertex(i)))
            return false;
    if (t->area() <= 1e-6)
        return false;
    const Point3d *n = t->normal();
    return n && *n != Point3d();
}

bool StlObject::isValidEdge(const StlEdge *e) const
{
    if (!e || e->isRetired())
        return false;
    const StlVertex *a = e->vertex(0);
    const StlVertex *b = e->vertex(1);
    return isValidVertex(a) && isValidVertex(b) && a != b && a->index() != b->index();
}

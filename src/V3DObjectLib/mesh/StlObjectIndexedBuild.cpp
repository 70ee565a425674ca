#include "StlObject.h"

#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>

namespace {

bool isFinite(const StlVertex &v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

StlTriangle *StlObject::addIndexedTriangle(StlVertex *a, StlVertex *b, StlVertex *c, const Point3d &reference)
{
    reserveTriangles(m_triangleCount + 1);
    auto *triangle = new StlTriangle();
    triangle->setIndex(static_cast<int>(m_triangleCount));
    m_triangles[m_triangleCount++] = triangle;
    StlVertex *const corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        triangle->setVertex(i, corners[i]);
        corners[i]->addTriangle(triangle);
    }

    const Point3d pa = a->position();
    Point3d normal = (b->position() - pa).cross(c->position() - pa);
    // A corner that is not finite would make every sum meaningless: such a triangle is
    // kept, deleted, like one without area.
    const bool finite = isFinite(*a) && isFinite(*b) && isFinite(*c);
    const double length = finite ? normal.normalize() : 0;
    triangle->setNormal(finite ? normal : Point3d());
    if (length == 0) {
        triangle->setDeleted(true);
        return triangle;
    }
    countFacet(length, (pa - reference).dot(normal) * length);
    return triangle;
}

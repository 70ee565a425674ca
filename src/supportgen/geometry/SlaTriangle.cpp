/*
 * Builds a triangle's normal from its two edges at v0, so no vertex may be null.
 */
#include "SlaTriangle.h"

namespace SupportGen {

SlaTriangle::SlaTriangle(SlaVertex *v0, SlaVertex *v1, SlaVertex *v2) : m_vertices{v0, v1, v2}
{
    const Point3d &p0 = *v0->position();
    m_normal = (*v1->position() - p0).cross(*v2->position() - p0);
    m_normal.normalize();
}

} // namespace SupportGen

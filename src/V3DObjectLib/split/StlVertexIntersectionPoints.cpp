#include "StlVertex.h"

#include "StlTriangle.h"

void StlVertex::moveIntersectionPoints(const Point3d &p)
{
    // From the back: a triangle taken out leaves the list behind the walk.
    for (std::uint32_t i = triangleCount(); i-- > 0;) {
        StlTriangle *t = triangleAt(i);
        if (!t || t->isDeleted())
            continue;
        for (int slot = 0; slot < 3; ++slot)
            if (t->vertex(slot) == this) {
                t->moveIntersectionPoints(slot, p);
                break;
            }
    }
}

#include "StlTriangle.h"

#include "StlEdge.h"

namespace {

// cos(20 degrees): the crease angle the mesh keeps whenever its edges are classified.
constexpr double CreaseCosine = 0.9396926;

} // namespace

void StlTriangle::flipOrientation()
{
    reverseWinding();
    if (Point3d *n = normal())
        *n = n->negated();
    setInverted(!isInverted());
    for (StlEdge *e : m_edges)
        if (e)
            e->classifyCrease(CreaseCosine);
}

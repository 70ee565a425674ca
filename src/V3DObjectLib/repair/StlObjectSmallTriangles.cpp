#include "StlObject.h"

#include "RepairInput.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <vector>

// A triangle too small to matter collapses onto its third vertex. That vertex gathers
// the triangles of the other two, and some of them may now be small as well: they are
// collapsed in the same go, through a work stack, so that a cluster of tiny triangles
// ends as one vertex.

int StlObject::collapseSmallTriangles(double area)
{
    if (RepairInput::refuses("Small triangle collapse", "area", area))
        return 0;
    std::vector<StlTriangle *> stack;
    const std::uint32_t count = m_triangleCount;
    for (std::uint32_t i = 0; i < count; ++i) {
        StlTriangle *seed = m_triangles[i];
        if (seed->isDeleted() || !(std::fabs(seed->area()) < area))
            continue;
        stack.push_back(seed);
        while (!stack.empty()) {
            StlTriangle *c = stack.back();
            stack.pop_back();
            if (c->isDeleted())
                continue;
            StlVertex *kept = c->vertex(2);
            // The merges take c itself out: it holds both ends of each merge.
            c->vertex(0)->mergeInto(kept);
            c->vertex(1)->mergeInto(kept);
            if (!c->isDeleted())
                removeTriangle(c, true);
            for (std::uint32_t k = 0; k < kept->triangleCount(); ++k) {
                StlTriangle *around = kept->triangleAt(k);
                if (!around->isDeleted() && around->area() < area)
                    stack.push_back(around);
            }
        }
    }
    return 1;
}

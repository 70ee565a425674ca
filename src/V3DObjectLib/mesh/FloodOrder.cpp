/*
 * Lists live triangles by flooding across shared edges and builds a second mesh from such a list.
 * The list is its own queue: a head position walks it while newly reached neighbours are appended
 * behind. Rebuilding ties the two meshes together by vertex index, so the vertices are all copied
 * before the first triangle is built.
 */
#include "FloodOrder.h"

#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

std::vector<StlTriangle *> trianglesInFloodOrder(const StlObject &object)
{
    const std::uint32_t count = object.triangleCount();
    // Triangle indices are positions, so a flag per position marks what was reached.
    std::vector<bool> reached(count, false);
    std::vector<StlTriangle *> order;
    order.reserve(object.liveTriangleCount());
    const auto reach = [&](StlTriangle *t) {
        // A deleted triangle also stops the flood, so regions joined only through it get separate
        // seeds.
        if (!t || t->isDeleted() || reached[static_cast<std::size_t>(t->index())])
            return;
        reached[static_cast<std::size_t>(t->index())] = true;
        order.push_back(t);
    };
    for (std::uint32_t seed = 0; seed < count; ++seed) {
        // A seed already reached adds nothing, which leaves head at the end and the loop below
        // idle.
        std::size_t head = order.size();
        reach(object.triangleAt(seed));
        for (; head < order.size(); ++head)
            for (int i = 0; i < 3; ++i)
                if (const StlEdge *e = order[head]->edge(i))
                    for (std::uint32_t k = 0; k < e->triangleCount(); ++k)
                        reach(e->triangleAt(static_cast<int>(k)));
    }
    return order;
}

std::uint32_t rebuildInOrder(const StlObject &source, const std::vector<StlTriangle *> &order, StlObject &target)
{
    // The target must start without vertices, or source indices would pick wrong corners.
    for (const StlVertex *v : source.vertices())
        target.addVertex(new StlVertex(v->position()));
    const std::deque<StlVertex *> &vertices = target.vertices();
    // The array is sized once rather than regrown under a million appends.
    target.startFacets(static_cast<std::uint32_t>(order.size()));
    std::uint32_t built = 0;
    for (const StlTriangle *t : order) {
        StlVertex *corners[3];
        for (int i = 0; i < 3; ++i)
            corners[i] = vertices[static_cast<std::size_t>(t->vertex(i)->index())];
        if (target.buildTopology(corners[0], corners[1], corners[2], nullptr))
            ++built;
    }
    return built;
}

std::uint32_t rebuildInFloodOrder(const StlObject &source, StlObject &target)
{
    return rebuildInOrder(source, trianglesInFloodOrder(source), target);
}

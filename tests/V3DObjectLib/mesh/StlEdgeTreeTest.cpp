#include "StlEdgeTree.h"

#include "GeometryTests2d.h"
#include "MeshShapes.h"
#include "MeshTestSupport.h"
#include "StlObject.h"
#include "StlVertex.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The 16 × 16 grid's edges in a tree over its square [0, 16]² with the cutter's threshold:
// deep enough to subdivide a few levels.
struct GridEdgeTree {
    static constexpr double Side = 16;
    StlObject object;
    StlEdgeTree tree;
    std::vector<StlEdge *> edges;

    GridEdgeTree()
    {
        MeshShapes::addShape(object, MeshShapes::grid(16));
        connectEdges(object);
        for (std::uint32_t i = 0; i < object.edgeCount(); ++i) {
            edges.push_back(object.edgeArray()[i]);
            std::int32_t depth = 0;
            tree.insert(10, 0, 0, Side, edges.back(), depth);
        }
    }

    template <typename P>
    std::multiset<StlEdge *> query(const P &p, const P &q) const
    {
        StlEdge **results = nullptr;
        std::uint32_t count = 0;
        tree.query(0, 0, Side, p, q, results, count);
        std::multiset<StlEdge *> found(results, results + count);
        if (count)
            memFree(results);
        return found;
    }

    Point2D end(const StlEdge *e, int k) const { return {e->vertex(k)->x, e->vertex(k)->y}; }
};

} // namespace

TEST(StlEdgeTree, QueriesFindEveryEdgeTheSegmentMeetsInBothForms)
{
    const GridEdgeTree grid;
    ASSERT_FALSE(grid.tree.isLeaf());
    // Most candidates a query may give: the tree has to narrow them.
    struct Case {
        const char *name;
        Point2D p, q;
        std::size_t mostCandidates;
    };
    const Case cases[] = {
        {"diagonal through the grid", {0.5, 0.3}, {15.2, 14.9}, 400},
        {"along a grid line", {3, 0}, {3, 16}, 450},
        {"short, inside one square", {7.2, 7.2}, {7.4, 7.3}, 30},
        {"a point on a corner", {8, 8}, {8, 8}, 60},
        {"outside the grid", {20, 20}, {30, 21}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::multiset<StlEdge *> flat = grid.query(c.p, c.q);
        EXPECT_EQ(grid.query(Point3d{c.p.x, c.p.y, 5}, Point3d{c.q.x, c.q.y, -5}), flat);
        EXPECT_LE(flat.size(), c.mostCandidates);
        // The obvious way: every edge that meets the segment is among the candidates.
        std::size_t missed = 0;
        for (StlEdge *e : grid.edges)
            if (segmentsIntersect2D(c.p, c.q, grid.end(e, 0), grid.end(e, 1)) && flat.count(e) == 0)
                ++missed;
        EXPECT_EQ(missed, 0u);
    }
}

// The batch insert of insertTriangles on the cores. The descent is the serial one: a
// node that is no leaf of cell size hands each child, in child order, the triangles that
// overlap it, in list order. It is taken serially from the root until the frontier holds
// a few disjoint subtrees per thread, always widening the one with the most triangles;
// each frontier subtree then takes its list through insertTrianglesWithin on the cores.
// Subtrees share no node and no array, and every leaf still receives its triangles in
// list order, so nodes, leaf orders and array sizes are those of the serial insert.

#include "MeshOctree.h"

#include "MeshOctreeTriangleRanges.h"
#include "ParallelLoop.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Frontier subtrees per thread: enough for uneven subtrees to even out.
constexpr std::size_t SubtreesPerThread = 4;
// The light items a triangle's ranges or its eight child tests cost.
constexpr std::size_t RangeWeight = 8;
constexpr std::size_t ChildTestWeight = 32;

} // namespace

void MeshOctree::insertTrianglesOnCores(double cell, const Point3d &corner, double side,
                                        const std::vector<StlTriangle *> &triangles)
{
    const std::size_t n = triangles.size();
    if (Parallel::threadCount() < 2 || !Parallel::runsOnCores(n, ChildTestWeight) ||
        !OctreeDescent::isUsableCube(cell, corner, side))
        return insertTriangles(cell, corner, side, triangles);

    std::vector<RangedTriangle> ranged(n);
    std::vector<std::uint8_t> usable(n);
    Parallel::forEach(
        n,
        [&](std::size_t i) {
            StlTriangle *t = triangles[i];
            usable[i] = t && OctreeDescent::hasFiniteCorners(*t);
            if (usable[i])
                ranged[i] = {t, TriangleRanges(*t)};
        },
        RangeWeight);

    struct Subtree
    {
        MeshOctree *node;
        Point3d corner;
        double side;
        std::vector<const RangedTriangle *> items;
    };
    std::vector<Subtree> frontier(1, Subtree{this, corner, side, {}});
    frontier[0].items.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (usable[i])
            frontier[0].items.push_back(&ranged[i]);
    if (frontier[0].items.empty())
        return;

    // A subtree is widened as insertTrianglesWithin would pass its node: the children's
    // tests on the cores, the lists made in order.
    const auto widen = [&](std::size_t k) {
        Subtree parent = std::move(frontier[k]);
        frontier.erase(frontier.begin() + static_cast<std::ptrdiff_t>(k));
        const std::size_t count = parent.items.size();
        const double half = parent.side / 2;
        std::vector<std::uint8_t> children(count);
        Parallel::forEach(
            count,
            [&](std::size_t j) {
                const RangedTriangle &item = *parent.items[j];
                std::uint8_t bits = 0;
                for (int i = 0; i < 8; ++i)
                    if (item.ranges.overlap(*item.triangle, childCorner(parent.corner, parent.side, i), half))
                        bits = static_cast<std::uint8_t>(bits | (1u << i));
                children[j] = bits;
            },
            ChildTestWeight);
        for (int i = 0; i < 8; ++i) {
            std::vector<const RangedTriangle *> inChild;
            for (std::size_t j = 0; j < count; ++j)
                if (children[j] & (1u << i))
                    inChild.push_back(parent.items[j]);
            if (!inChild.empty())
                frontier.push_back(Subtree{parent.node->childOrNew(i, 0), childCorner(parent.corner, parent.side, i),
                                           half, std::move(inChild)});
        }
        parent.node->setLeaf(false);
    };
    const auto isWidened = [cell](const Subtree &s) { return !(s.node->isLeaf() && s.side < cell); };
    const std::size_t wanted = SubtreesPerThread * static_cast<std::size_t>(Parallel::threadCount());
    while (frontier.size() < wanted) {
        std::size_t largest = frontier.size();
        for (std::size_t k = 0; k < frontier.size(); ++k)
            if (isWidened(frontier[k]) &&
                (largest == frontier.size() || frontier[k].items.size() > frontier[largest].items.size()))
                largest = k;
        if (largest == frontier.size())
            break;
        widen(largest);
    }

    // The largest first, so that the last subtrees to start are small ones.
    std::sort(frontier.begin(), frontier.end(),
              [](const Subtree &a, const Subtree &b) { return a.items.size() > b.items.size(); });
    Parallel::runBlocks(
        frontier.size(),
        [&](std::size_t k) {
            Subtree &s = frontier[k];
            s.node->insertTrianglesWithin(cell, s.corner, s.side, s.items);
        },
        frontier.size() > 1);
}

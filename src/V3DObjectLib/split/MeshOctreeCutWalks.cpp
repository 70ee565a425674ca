#include "MeshOctree.h"

#include "GeometryTests3d.h"
#include "IntersectionPreparation.h"
#include "IntersectionRecord.h"
#include "NearPairRecord.h"
#include "ParallelLoop.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <vector>

// The octree walks that find the triangles to cut: pairs of a mesh crossing itself
// (topology repair), and the triangles that a cutting triangle or another object's
// surface crosses.

namespace {

constexpr int TestedState = 1;

bool isLive(const StlTriangle *t) { return t && !t->isDeleted(); }

// A triangle's box; two meet as StlTriangle::boxesOverlap has it, with its slack.
struct TriangleBox
{
    Point3d min, max;

    bool meets(const TriangleBox &o) const
    {
        constexpr double Slack = 1e-6;
        return min.x <= o.max.x + Slack && o.min.x <= max.x + Slack && min.y <= o.max.y + Slack
               && o.min.y <= max.y + Slack && min.z <= o.max.z + Slack && o.min.z <= max.z + Slack;
    }
};

void linkShells(StlTriangle &a, StlTriangle &b)
{
    StlShell *sa = a.shell(), *sb = b.shell();
    if (sa && sb && sa != sb) {
        sa->addIntersectingShell(sb);
        sb->addIntersectingShell(sa);
    }
}

// The caller has checked that the two boxes meet (TriangleBox::meets).
void testCrossingPair(StlTriangle &first, StlTriangle &second, int &count, StlObject &object,
                      std::deque<NearPairRecord> &pairs)
{
    if (first.shell() != second.shell() && first.isCoplanarOverlap(second)) {
        object.setShellsOverlap(true);
        first.setShellOverlap(true);
        second.setShellOverlap(true);
        return;
    }
    if (first.isRecordedIntersection(&second) && second.isRecordedIntersection(&first))
        return;
    const int s = first.sharedVertexCode(second);
    const bool firstHadRecord = first.hasIntersectionRecord(), secondHadRecord = second.hasIntersectionRecord();
    bool crossing = false;
    if (s == 0)
        crossing = first.prepareIntersectionWith(&second, pairs);
    else if (s > 0)
        crossing = first.intersectsAtSharedVertex(second, s - 1) != 0;
    if (!crossing)
        return;
    count += (firstHadRecord ? 0 : 1) + (secondHadRecord ? 0 : 1);
    linkShells(first, second);
    first.addIntersectingTriangle(&second);
    second.addIntersectingTriangle(&first);
}

// A pair of one leaf list that testCrossingPair may change something for.
struct CandidatePair
{
    StlTriangle *first;
    StlTriangle *second;
};

// The tests of testCrossingPair that change nothing: false only where it would leave both
// triangles and the object as they are, whatever the records already hold.
bool mayActOn(const StlTriangle &first, const StlTriangle &second)
{
    if (first.shell() != second.shell() && first.isCoplanarOverlap(second))
        return true;
    const int s = first.sharedVertexCode(second);
    if (s == 0)
        return mayPrepareIntersection(first, second);
    return s > 0 && first.intersectsAtSharedVertex(second, s - 1) != 0;
}

// The pairs of a list, in testing order (i < j), that testCrossingPair must see: both
// live, both marked when onlyMarked, boxes meeting, and mayActOn. Each triangle's box is
// taken once per list rather than once per pair: most pairs of a leaf are turned away
// by their boxes alone. boxes is scratch.
void collectCandidates(StlTriangle *const *list, std::uint32_t n, bool onlyMarked, std::vector<TriangleBox> &boxes,
                       std::vector<CandidatePair> &out)
{
    boxes.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        if (isLive(list[i]))
            list[i]->bounds(boxes[i].min, boxes[i].max);
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        StlTriangle *first = list[i];
        if (!isLive(first) || (onlyMarked && !first->isMarked()))
            continue;
        for (std::uint32_t j = i + 1; j < n; ++j) {
            StlTriangle *second = list[j];
            if (isLive(second) && (!onlyMarked || second->isMarked()) && boxes[i].meets(boxes[j])
                && mayActOn(*first, *second))
                out.push_back({first, second});
        }
    }
}

// Work of one leaf in light items (a few hundred box tests) and blocks per thread: the
// leaves around a fan's centre hold far more pairs than the rest.
constexpr std::size_t LeafWeight = 256;
constexpr int LeafBlocksPerThread = 8;

} // namespace

template <typename Visit>
void MeshOctree::forEachLeafTouching(const Point3d &corner, double side, const StlTriangle &triangle,
                                     Visit &visit) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_triangleCount; ++i)
            if (isLive(m_triangles[i]) && m_triangles[i] != &triangle)
                visit(*m_triangles[i]);
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        if (child(i) && triangle.overlapsBox(c, side / 2))
            child(i)->forEachLeafTouching(c, side / 2, triangle, visit);
    }
}

int MeshOctree::findIntersectingPairs(const Point3d &corner, double side, int &count, StlObject &object,
                                      bool onlyMarked, std::deque<NearPairRecord> &pairs) const
{
    // The tests that change nothing run on the cores, leaf by leaf; the few pairs they
    // keep then go through testCrossingPair in the order of a serial walk, so the records,
    // the count and the pairs come out as that walk makes them.
    std::vector<Cell> leaves;
    collectLeaves(corner, side, leaves);
    const Parallel::Blocks blocks = Parallel::blocksFor(leaves.size(), LeafWeight, LeafBlocksPerThread);
    const std::vector<std::vector<CandidatePair>> candidates =
        Parallel::eachBlockGives<std::vector<CandidatePair>>(blocks, [&](std::size_t begin, std::size_t end) {
            std::vector<CandidatePair> found;
            std::vector<TriangleBox> boxes;
            for (std::size_t i = begin; i < end; ++i)
                leaves[i].node->forEachPairList(leaves[i].corner, leaves[i].side,
                                                [&](StlTriangle *const *list, std::uint32_t n) {
                                                    collectCandidates(list, n, onlyMarked, boxes, found);
                                                });
            return found;
        });
    for (const std::vector<CandidatePair> &block : candidates)
        for (const CandidatePair &pair : block)
            testCrossingPair(*pair.first, *pair.second, count, object, pairs);
    return 0;
}

int MeshOctree::collectCrossed(const Point3d &corner, double side, StlTriangle &cutter,
                               std::vector<VertexPairRecord> &lonePoints, std::vector<std::uint32_t> &out) const
{
    auto visit = [&](StlTriangle &t) {
        if (cutter.recordIntersectionWith(&t, lonePoints))
            out.push_back(static_cast<std::uint32_t>(t.index()));
    };
    forEachLeafTouching(corner, side, cutter, visit);
    return 0;
}

int MeshOctree::collectCrossedOnce(const Point3d &corner, double side, StlTriangle &triangle,
                                   std::vector<VertexPairRecord> &lonePoints, std::vector<StlTriangle *> &out) const
{
    auto visit = [&](StlTriangle &t) {
        if (t.passState() != 0)
            return;
        t.setPassState(TestedState);
        if (triangle.recordIntersectionWith(&t, lonePoints))
            out.push_back(&t);
    };
    forEachLeafTouching(corner, side, triangle, visit);
    return 0;
}

int MeshOctree::insertAll(const Point3d &corner, StlObject &object, double side, const std::deque<StlTriangle *> &list,
                          std::vector<VertexPairRecord> &lonePoints, std::vector<std::uint32_t> &out) const
{
    const int total = static_cast<int>(list.size());
    for (int i = 0; i < total; ++i) {
        collectCrossed(corner, side, *list[static_cast<std::size_t>(i)], lonePoints, out);
        object.reportCutProgress(i, total, 3);
    }
    object.insertTrianglesIntoOctree(list);
    return 0;
}

int MeshOctree::collectCutPairs(const Point3d &corner, double side, StlObject &other,
                                std::vector<VertexPairRecord> &lonePoints, std::vector<StlTriangle *> &out) const
{
    if (isLeaf()) {
        std::vector<StlTriangle *> crossed;
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = m_triangles[i];
            if (!isLive(t) || t->hasIntersectionRecord())
                continue;
            crossed.clear();
            other.collectIntersectingTriangles(t, lonePoints, crossed);
            if (t->hasIntersectionRecord())
                out.push_back(t);
        }
        return 0;
    }
    Point3d low, high;
    other.getBoundingBox(low, high);
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        if (child(i) && boxesOverlap(c, c.plusScalar(side / 2), low, high))
            child(i)->collectCutPairs(c, side / 2, other, lonePoints, out);
    }
    return 0;
}

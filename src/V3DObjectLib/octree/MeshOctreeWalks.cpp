/*
 * Descends the octree recursively, deriving each child's cube from its parent's corner and side,
 * and hands what the leaves hold to pair tests, to a cutter or to a distance test. The pair
 * searches run from forEachStoredLeaf through forEachPairList to forEachLivePair, which feeds
 * testOverlap and testIntersection. Results stay behind as state on the triangles: overlap and
 * intersection bits, pass state, intersection records. Nothing here clears that state, so a search
 * finds or counts just what was unmarked when it began.
 */
#include "MeshOctree.h"

#include "GeometryTests3d.h"
#include "Matrix4d.h"
#include "PerforatingCutter.h"
#include "PlaneCutSink.h"
#include "Progress.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <vector>

// Walks that test the triangles sharing a leaf in pairs (the overlap and intersection
// diagnostics) and walks that collect the triangles near a cutter. A triangle lies in
// every leaf it overlaps, so the pair walks meet one pair in several leaves; the bits
// they set make every later meeting count nothing, and the counts do not depend on the
// order of the leaves.

namespace {

// Task text of the self-intersection search in the progress display.
constexpr unsigned IntersectionProgressTask = 25;

// Pass state of a triangle already cut or already found by a walk.
constexpr int VisitedState = 1;

bool isLive(const StlTriangle *t) { return t && !t->isDeleted(); }

// Calls visit(leaf, corner, side) for every stored leaf below the node, in child order.
template <typename Visit>
void forEachStoredLeaf(const MeshOctree &node, const Point3d &corner, double side, Visit &visit)
{
    if (node.isLeaf()) {
        // A leaf that is not stored is passed over without a call, so a progress count kept by the
        // visitor advances for stored leaves only.
        if (node.isStored())
            visit(node, corner, side);
        return;
    }
    for (int i = 0; i < 8; ++i)
        if (const MeshOctree *child = node.child(i))
            forEachStoredLeaf(*child, MeshOctree::childCorner(corner, side, i), side / 2, visit);
}

// Calls visit(leaf) for every leaf below the node whose cube meets the box (low, high).
template <typename Visit>
void forEachLeafInBox(const MeshOctree &node, const Point3d &corner, double side, const Point3d &low,
                      const Point3d &high, Visit &visit)
{
    // Tested on entry, before the leaf check, so a root that is itself a leaf is also filtered and
    // a missed cube drops its whole subtree.
    if (!boxesOverlap(corner, corner.plusScalar(side), low, high))
        return;
    if (node.isLeaf()) {
        visit(node);
        return;
    }
    for (int i = 0; i < 8; ++i)
        if (const MeshOctree *child = node.child(i))
            forEachLeafInBox(*child, MeshOctree::childCorner(corner, side, i), side / 2, low, high, visit);
}

// Calls test(first, second) for every pair of live triangles of the list, i < j.
template <typename PairTest>
void forEachLivePair(StlTriangle *const *list, std::uint32_t n, PairTest test)
{
    // Written as i + 1 < n because n is unsigned: with an empty list, n - 1 would wrap to a huge
    // value and the loop would run off the array.
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        StlTriangle *first = list[i];
        if (!isLive(first))
            continue;
        for (std::uint32_t j = i + 1; j < n; ++j)
            if (isLive(list[j]))
                test(*first, *list[j]);
    }
}

void addToOverlapList(StlTriangle &t)
{
    // Without a shell there is no list to join, so the triangle's own bit is set directly.
    if (t.shell())
        t.shell()->addOverlapTriangle(&t);
    else
        t.setOverlapping(true);
}

// The overlap step of both pair tests.
void testOverlap(StlTriangle &first, StlTriangle &second, double cosine, double distance, int &overlapCount)
{
    // With both bits set the pair can add nothing, so the costlier coplanarity test is spared.
    if (first.isOverlapping() && second.isOverlapping())
        return;
    if (!second.isNearlyCoplanar(first, cosine, distance))
        return;
    // Triangles are counted, not pairs: if A overlaps B and later C, the first pair adds 2 and the
    // second only 1, giving 3.
    for (StlTriangle *t : {&first, &second})
        if (!t->isOverlapping()) {
            addToOverlapList(*t);
            ++overlapCount;
        }
}

// Whether the two cross, by the test their shared vertices call for: none the general
// test, one the shared-vertex test, two or three (a shared edge, a duplicate) none.
bool crosses(const StlTriangle &first, const StlTriangle &second)
{
    // The code carries the vertex shifted by one so that 0 can mean no shared vertex: code 1
    // passes 0 to the shared-vertex test. Negative codes fall through to false.
    const int shared = first.sharedVertexCode(second);
    if (shared == 0)
        return first.intersects(second) != 0;
    if (shared > 0)
        return first.intersectsAtSharedVertex(second, shared - 1) != 0;
    return false;
}

void testIntersection(StlTriangle &first, StlTriangle &second, int &intersectionCount)
{
    // The checks run from cheap to costly; the box test discards distant pairs of the same leaf
    // before any exact geometry.
    if (!first.boxesOverlap(second))
        return;
    // Triangles of different shells lying on each other in one plane do not count as an
    // intersection. Within one shell this exclusion is not applied and the pair goes on to the
    // crossing test.
    if (first.shell() != second.shell() && first.isCoplanarOverlap(second))
        return;
    if (first.isIntersecting() && second.isIntersecting())
        return;
    if (!crosses(first, second))
        return;
    for (StlTriangle *t : {&first, &second})
        if (!t->isIntersecting()) {
            t->setIntersecting(true);
            ++intersectionCount;
        }
    // Each shell records the other, so the link can be followed from both sides. Triangles without
    // a shell, or of the same shell, leave no link.
    StlShell *a = first.shell();
    StlShell *b = second.shell();
    if (a && b && a != b) {
        a->addIntersectingShell(b);
        b->addIntersectingShell(a);
    }
}

// The placed corners of a query triangle.
struct PlacedTriangle
{
    // Corners and box are in the mesh's frame, after the placement, so they compare directly with
    // the octree's triangles.
    Point3d corner[3];
    Point3d min;
    Point3d max;
};

// Reads all three vertices unchecked; the caller must have ruled out null ones.
PlacedTriangle placeTriangle(const StlTriangle &t, const Matrix4d &placement)
{
    PlacedTriangle placed;
    for (int i = 0; i < 3; ++i)
        placed.corner[i] = placement.map(t.vertex(i)->position());
    // The box starts as the first corner alone. Starting from default points could stretch it to a
    // place the triangle never touches.
    placed.min = placed.max = placed.corner[0];
    for (int i = 1; i < 3; ++i)
        placed.corner[i].extendBox(placed.min, placed.max);
    return placed;
}

// Some corner of either triangle lies within tolerance of the other, or an edge of one
// passes through the other.
bool comesWithin(const PlacedTriangle &placed, const StlTriangle &t, double tolerance)
{
    // Squared once so that squared distances compare without a root: a tolerance of 0.1 gives a
    // limit of 0.01.
    const double limit = tolerance * tolerance;
    Point3d c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = t.vertex(i)->position();
    Point3d nearest;
    for (int i = 0; i < 3; ++i) {
        // Nearness is measured both ways, because a small triangle over the middle of a large one
        // is near it only when seen from the small one's corners.
        if (t.squaredDistanceToPoint(placed.corner[i]) <= limit)
            return true;
        closestPointOnTriangle(nearest, c[i], placed.corner[0], placed.corner[1], placed.corner[2]);
        if (nearest.squaredDistance(c[i]) <= limit)
            return true;
    }
    // A piercing can lie far from all six corners, where the distances miss it. The modulo closes
    // the outline: edges 0-1, 1-2 and 2-0.
    Point3d crossing;
    for (int i = 0; i < 3; ++i) {
        const Point3d &a = placed.corner[i];
        const Point3d &b = placed.corner[(i + 1) % 3];
        if (t.intersectSegment(a, b - a, crossing))
            return true;
    }
    return false;
}

} // namespace

// Appends in child order and includes empty leaves and those not stored, unlike forEachStoredLeaf.
// Each cell points at the node itself, so it must not outlive the tree.
void MeshOctree::collectLeaves(const Point3d &corner, double side, std::vector<Cell> &out) const
{
    if (isLeaf()) {
        out.push_back({this, corner, side});
        return;
    }
    for (int i = 0; i < 8; ++i)
        if (child(i))
            child(i)->collectLeaves(childCorner(corner, side, i), side / 2, out);
}

void MeshOctree::forEachPairList(const Point3d &corner, double side, const PairListTest &test) const
{
    // Inner nodes and leaves with fewer than two triangles yield no list.
    if (!isLeaf() || m_triangleCount < 2)
        return;
    if (m_triangleCount <= SplitThreshold) {
        test(m_triangles, m_triangleCount);
        return;
    }
    // An overfull leaf is divided into octants for the test only; the tree stays unchanged. Eighty
    // triangles make 3160 pairs in one list, but eight buckets of twenty make 8 x 190 = 1520. A
    // triangle across several octants enters each of their buckets, so a pair may recur here too.
    // The buffer is reused, so a list is valid only during its call.
    std::vector<StlTriangle *> bucket;
    bucket.reserve(m_triangleCount);
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        bucket.clear();
        for (std::uint32_t k = 0; k < m_triangleCount; ++k)
            if (isLive(m_triangles[k]) && m_triangles[k]->overlapsBox(c, side / 2))
                bucket.push_back(m_triangles[k]);
        if (bucket.size() >= 2)
            test(bucket.data(), static_cast<std::uint32_t>(bucket.size()));
    }
}

// The return value is always 0; the result is what gets added to overlapCount, which is not reset
// here.
int MeshOctree::pairOverlaps(StlTriangle *const *list, std::uint32_t n, double cosine, double distance,
                             int &overlapCount)
{
    forEachLivePair(list, n, [&](StlTriangle &first, StlTriangle &second) {
        testOverlap(first, second, cosine, distance, overlapCount);
    });
    return 0;
}

int MeshOctree::pairIntersectionsAndOverlaps(StlTriangle *const *list, std::uint32_t n, double cosine,
                                             double distance, int &overlapCount, int &intersectionCount)
{
    forEachLivePair(list, n, [&](StlTriangle &first, StlTriangle &second) {
        testOverlap(first, second, cosine, distance, overlapCount);
        testIntersection(first, second, intersectionCount);
    });
    return 0;
}

int MeshOctree::findIntersections(const Point3d &corner, double side, double cosine, double distance,
                                  int &overlapCount, int &intersectionCount, int *counter, int total) const
{
    auto visit = [&](const MeshOctree &leaf, const Point3d &leafCorner, double leafSide) {
        if (counter) {
            // A total of zero would divide by zero, so the report is skipped while the counter
            // still advances. The product is widened because 30 million leaves times 100 exceeds a
            // 32-bit int. Reporting precedes the increment: with 50 of 200 leaves done, it shows
            // 25.
            if (total > 0)
                callProgressSink(static_cast<int>(static_cast<long long>(*counter) * 100 / total),
                                 IntersectionProgressTask);
            ++*counter;
        }
        leaf.forEachPairList(leafCorner, leafSide, [&](StlTriangle *const *list, std::uint32_t n) {
            pairIntersectionsAndOverlaps(list, n, cosine, distance, overlapCount, intersectionCount);
        });
    };
    forEachStoredLeaf(*this, corner, side, visit);
    return 0;
}

int MeshOctree::findOverlaps(const Point3d &corner, double side, double cosine, double distance,
                             int &overlapCount) const
{
    // The visitor needs a name because forEachStoredLeaf takes it by non-const reference, to which
    // a temporary lambda would not bind.
    auto visit = [&](const MeshOctree &leaf, const Point3d &leafCorner, double leafSide) {
        leaf.forEachPairList(leafCorner, leafSide, [&](StlTriangle *const *list, std::uint32_t n) {
            pairOverlaps(list, n, cosine, distance, overlapCount);
        });
    };
    forEachStoredLeaf(*this, corner, side, visit);
    return 0;
}

int MeshOctree::collectForPlanarCut(const Point3d &corner, double side, PlaneCutSink &cutter) const
{
    if (isLeaf()) {
        const Point3d point = cutter.planePoint();
        const Point3d normal = cutter.planeNormal();
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = m_triangles[i];
            if (!isLive(t) || t->passState() == VisitedState)
                continue;
            Point3d section[2];
            if (t->planeSection(point, normal, section) == 2)
                cutter.addCutSegment(section[0], section[1]);
            // Set even when no segment came out, so a triangle lying in several leaves is
            // sectioned once and its segment is not added twice.
            t->setPassState(VisitedState);
        }
        return 0;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        // The parent tests the child's cube before descending; the cube of the node the walk
        // starts from is not tested.
        if (child(i) && cubeStraddlesPlane(cutter.planePoint(), cutter.planeNormal(), c, side / 2))
            child(i)->collectForPlanarCut(c, side / 2, cutter);
    }
    return 0;
}

int MeshOctree::collectPerforated(PerforatingCutter &perforator, const Point3d &corner, double side,
                                  std::vector<VertexPairRecord> &lonePoints, std::vector<StlTriangle *> &out) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = m_triangles[i];
            // The intersection record doubles as the visited mark. A live triangle that got none
            // is handed to the cutter again in the next leaf that holds it.
            if (!isLive(t) || t->hasIntersectionRecord())
                continue;
            perforator.hitTriangle(t, lonePoints);
            // Read after the cut, so hitTriangle must leave the object readable even when it marks
            // the triangle deleted.
            if (t->hasIntersectionRecord())
                out.push_back(t);
        }
        return 0;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        if (child(i) && perforator.reachesCube(c, side / 2))
            child(i)->collectPerforated(perforator, c, side / 2, lonePoints, out);
    }
    return 0;
}

void MeshOctree::findOverlapsWith(const Point3d &corner, double side, const std::vector<StlTriangle *> &query,
                                  const Matrix4d &placement, double tolerance,
                                  std::vector<StlTriangle *> &found) const
{
    // Growing the query box alone is enough: with tolerance 0.5, a box ending at x = 10 still
    // reaches a triangle that starts at 10.4.
    const Point3d grow(tolerance, tolerance, tolerance);
    for (const StlTriangle *q : query) {
        if (!q || !q->vertex(0) || !q->vertex(1) || !q->vertex(2))
            continue;
        const PlacedTriangle placed = placeTriangle(*q, placement);
        const Point3d low = placed.min - grow;
        const Point3d high = placed.max + grow;
        auto visit = [&](const MeshOctree &leaf) {
            for (std::uint32_t i = 0; i < leaf.triangleCount(); ++i) {
                StlTriangle *t = leaf.triangles()[i];
                if (!isLive(t) || t->passState() == VisitedState)
                    continue;
                Point3d tMin;
                Point3d tMax;
                t->bounds(tMin, tMax);
                if (boxesOverlap(low, high, tMin, tMax) && comesWithin(placed, *t, tolerance)) {
                    // Marked only on a hit, so a triangle that one query misses stays open to the
                    // next, while a found one enters the list once.
                    t->setPassState(VisitedState);
                    found.push_back(t);
                }
            }
        };
        forEachLeafInBox(*this, corner, side, low, high, visit);
    }
}

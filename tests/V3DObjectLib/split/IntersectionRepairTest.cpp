/*
 * Tests finding where triangles cross, recording the crossings and cutting the mesh along them. A
 * search through an object's octree puts intersection records on the triangles, and a later step
 * splits those triangles and uses the records up, so the search has to run first. The checks rest
 * on what a cut must preserve: total area stays the same, no record is left over and the mesh
 * stays consistent. The last test covers the related split of an edge at vertices queued on it.
 */
#include "../diagnostics/DiagnosticsFixtures.h"

#include "IntersectionRecord.h"
#include "MeshConsistency.h"
#include "MeshTestSupport.h"
#include "MeshFixtures.h"
#include "MeshOctree.h"
#include "NearPairRecord.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <vector>

namespace {

using DiagnosticsFixtures::imported;

bool anyRecord(const StlObject &object)
{
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i)
        if (object.triangleAt(i)->hasIntersectionRecord())
            return true;
    return false;
}

TEST(IntersectionRepairTest, CrossingSpheresAreCutAlongTheirIntersection)
{
    auto o = imported(MeshShapes::overlappingSpheres(5, 6, 12, 24));
    const std::uint32_t before = o->triangleCount();
    // Cutting only subdivides the surface, so this total is the reference for the result.
    const double area = liveTriangleArea(*o);
    int count = 0;
    std::deque<NearPairRecord> pairs;
    o->m_octree->findIntersectingPairs(o->m_octreeOrigin, o->m_octreeSize, count, *o, false, pairs);
    ASSERT_GT(count, 0);
    int listed = 0;
    for (std::uint32_t i = 0; i < before; ++i) {
        const StlTriangle *t = o->triangleAt(i);
        listed += t->hasIntersectionRecord() ? 1 : 0;
        // Records must be mutual: each triangle listed by t has to list t in return. The null test
        // covers triangles that were never crossed.
        for (int k = 0; t->intersections() && k < t->intersections()->triangleCount(); ++k)
            EXPECT_TRUE(t->intersections()->triangleAt(k)->isRecordedIntersection(t));
    }
    // count is the number of triangles holding a record, not the number of crossing pairs.
    EXPECT_EQ(listed, count);
    // A second walk finds every pair listed already.
    int again = 0;
    o->m_octree->findIntersectingPairs(o->m_octreeOrigin, o->m_octreeSize, again, *o, false, pairs);
    EXPECT_EQ(again, 0);

    std::vector<VertexPairRecord> lone;
    o->resolveIntersections(lone);
    // Runs after the resolve step, and the count checked below must exceed the starting one even
    // with the resolved triangles gone.
    o->removeResolvedTriangles();
    EXPECT_FALSE(anyRecord(*o));
    EXPECT_GT(o->triangleCount(), before);
    EXPECT_NEAR(liveTriangleArea(*o), area, 1e-6 * area);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

TEST(IntersectionRepairTest, OnlyMarkedPairsAreTestedWhenAsked)
{
    auto o = imported(MeshShapes::overlappingSpheres(5, 6, 12, 24));
    int count = 0;
    std::deque<NearPairRecord> pairs;
    // Nothing has been marked on a fresh import, so the same spheres that cross in the test above
    // yield no pairs when the flag is true.
    o->m_octree->findIntersectingPairs(o->m_octreeOrigin, o->m_octreeSize, count, *o, true, pairs);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(anyRecord(*o));
}

TEST(IntersectionRepairTest, TrianglesOfOneObjectCutByAnother)
{
    // A flat 4 x 4 grid at z = 0 and a box standing through its middle.
    auto flat = imported(MeshShapes::grid(4));
    auto box = imported(MeshShapes::box({1.5, 1.5, -1}, {2.5, 2.5, 1}));
    const double area = liveTriangleArea(*flat);
    std::vector<VertexPairRecord> lone;
    std::vector<StlTriangle *> cut;
    flat->m_octree->collectCutPairs(flat->m_octreeOrigin, flat->m_octreeSize, *box, lone, cut);
    ASSERT_FALSE(cut.empty());
    for (std::uint32_t i = 0; i < box->triangleCount(); ++i)
        EXPECT_EQ(box->triangleAt(i)->passState(), 0);
    for (StlTriangle *t : cut) {
        ASSERT_TRUE(t->hasIntersectionRecord());
        EXPECT_TRUE(t->splitByIntersections(false));
    }
    // The box only serves as the cutter and is not split, so its records are deleted by hand.
    for (std::uint32_t i = 0; i < box->triangleCount(); ++i)
        box->triangleAt(i)->deleteIntersectionRecord();
    EXPECT_FALSE(anyRecord(*flat));
    EXPECT_NEAR(liveTriangleArea(*flat), area, 1e-9);
    // The cut runs round the box's section: its edges are marked.
    int marked = 0;
    for (std::uint32_t i = 0; i < flat->edgeCount(); ++i) {
        StlEdge *e = flat->edgeArray()[i];
        // An edge with two triangles would normally be regular, so the non-manifold kind here
        // singles out the edges made by the cut.
        if (e->kind() == EdgeKind::NonManifold && e->triangleCount() == 2) {
            ++marked;
            e->setKind(EdgeKind::Regular); // as the part separation leaves it
        }
    }
    // The section is the square from 1.5 to 2.5 in x and y, giving at least one edge per side.
    // Grid lines at 2 divide the sides further, so this is a lower bound.
    EXPECT_GE(marked, 4);
    EXPECT_EQ(checkMeshConsistency(*flat), "");
}

TEST(IntersectionRepairTest, CollectingCrossedTrianglesOfATree)
{
    auto flat = imported(MeshShapes::grid(4));
    auto box = imported(MeshShapes::box({1.5, 1.5, -1}, {2.5, 2.5, 1}));
    std::vector<VertexPairRecord> lone;
    std::vector<StlTriangle *> once;
    // A side of the box against the grid: the triangles it crosses, each once.
    StlTriangle *side = nullptr;
    // Picks a vertical wall: the box's top and bottom have normals along z and lie at z = 1 and
    // -1, parallel to the grid, so they could not cross it.
    for (std::uint32_t i = 0; i < box->triangleCount() && !side; ++i)
        if (std::fabs(box->triangleAt(i)->normal()->z) < 0.5)
            side = box->triangleAt(i);
    ASSERT_NE(side, nullptr);
    const int found = flat->collectIntersectingTriangles(side, lone, once);
    EXPECT_EQ(found, static_cast<int>(once.size()));
    EXPECT_FALSE(once.empty());
    for (StlTriangle *t : once) {
        EXPECT_TRUE(t->hasIntersectionRecord());
        EXPECT_EQ(std::count(once.begin(), once.end(), t), 1);
    }
    for (std::uint32_t i = 0; i < flat->triangleCount(); ++i)
        EXPECT_EQ(flat->triangleAt(i)->passState(), 0);

    // The slot walk gives the crossed triangles' array positions, once per leaf that
    // holds them: the same triangles.
    auto fresh = imported(MeshShapes::grid(4));
    std::vector<std::uint32_t> crossedSlots;
    fresh->m_octree->collectCrossed(fresh->m_octreeOrigin, fresh->m_octreeSize, *side, lone, crossedSlots);
    // The set folds repeated slots together. Comparing positions across two objects works because
    // fresh and flat are imported from the same shape.
    std::set<std::uint32_t> distinct(crossedSlots.begin(), crossedSlots.end()), expected;
    for (StlTriangle *t : once)
        expected.insert(static_cast<std::uint32_t>(t->index()));
    EXPECT_EQ(distinct, expected);
    for (std::uint32_t slot : crossedSlots)
        EXPECT_TRUE(fresh->triangleAt(slot)->hasIntersectionRecord());
    // once still holds the earlier hits, so a result of 0 shows that the return value is not
    // simply the size of the list.
    StlObject none;
    EXPECT_EQ(none.collectIntersectingTriangles(side, lone, once), 0);
}

TEST(IntersectionRepairTest, EdgesWithWaitingVerticesAreCounted)
{
    // The 2 x 2 grid with a fin standing on the middle of the inner edge (1, 0) - (1, 1).
    MeshShape shape = MeshShapes::grid(2);
    MeshShapes::append(shape, MeshShape{{{1, 0.5, 0}, {1.2, 0.5, 1}, {0.8, 0.5, 1}}, {{{0, 1, 2}}}});
    auto o = imported(shape);
    StlVertex *foot = o->findVertex({1, 0.5, 0});
    ASSERT_NE(foot, nullptr);
    StlVertex *origin = o->findVertex({0, 0, 0}), *right = o->findVertex({1, 0, 0}), *centre = o->findVertex({1, 1, 0});
    ASSERT_TRUE(origin && right && centre);
    StlEdge *inner = right->edgeTo(centre);
    StlEdge *border = origin->edgeTo(right);
    ASSERT_TRUE(inner && border);
    ASSERT_EQ(border->kind(), EdgeKind::Border);
    // A border edge is left alone, an inner one is split at its waiting vertex.
    inner->addVertex(foot);
    border->addVertex(foot);
    EXPECT_EQ(o->resolveEdgeVertices(), 1);
    EXPECT_TRUE(inner->isRetired());
    EXPECT_FALSE(border->isRetired());
    // The two triangles on the inner edge become four that meet at foot, and the fin's own
    // triangle makes five.
    EXPECT_EQ(foot->triangleCount(), 5u);
    // The border edge was not split, so the vertex queued on it is dropped before the consistency
    // check.
    border->dropExtraVertices();
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

} // namespace

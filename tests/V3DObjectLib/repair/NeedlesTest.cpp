#include "MeshConsistency.h"
#include "MeshCopyStore.h"
#include "MeshOperationsFixtures.h"
#include "RepairFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace RepairFixtures;

namespace {

bool hasVertexNear(const StlObject &o, const Point3d &p)
{
    return std::any_of(o.vertices().begin(), o.vertices().end(),
                       [&](const StlVertex *v) { return v->hasLiveTriangle() && v->position().squaredDistance(p) < 1e-12; });
}

} // namespace

TEST(CollapseNeedleTriangles, CollapsesTheShortEdgeOfANeedleOnly)
{
    struct Case
    {
        const char *name;
        Point3d apex;
        std::uint32_t live;
    };
    const Case cases[] = {
        // Heights about 0.0499, 0.000505 and 0.0005: (1, 0, 0) goes into the apex, which
        // moves to their midpoint; the neighbour across that edge goes with the needle.
        {"apex at 0.99", {0.99, 0.0005, 0}, 1},
        // Heights about 0.001, 0.001 and 0.0005: the lowest is not under a quarter.
        {"apex at 0.5", {0.5, 0.0005, 0}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The needle, a neighbour across its edge from (1, 0, 0) to the apex, and a
        // triangle that only shares (1, 0, 0).
        auto o = imported(MeshShape{{{0, 0, 0}, {1, 0, 0}, c.apex, {1, 0.5, 0}, {1.5, -1, 0}, {2, 0, 0}},
                                    {{0, 1, 2}, {2, 1, 3}, {1, 4, 5}}});
        constexpr double Tolerance = 0.001;
        EXPECT_EQ(o->collapseNeedleTriangles(&Tolerance), 1);
        EXPECT_EQ(o->liveTriangleCount(), c.live);
        const Point3d kept = c.live == 1 ? (c.apex + Point3d(1, 0, 0)) * 0.5 : c.apex;
        EXPECT_TRUE(hasVertexNear(*o, kept));
        EXPECT_EQ(hasVertexNear(*o, {1, 0, 0}), c.live != 1);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

// A triangle is judged as the fixes before it left it: a collapse that moves its vertex can
// make it a needle, found as the pass reaches it.
TEST(CollapseNeedleTriangles, ATriangleIsJudgedAfterTheFixesBeforeIt)
{
    struct Case
    {
        const char *name;
        double height;
        std::uint32_t live;
    };
    const Case cases[] = {
        // (1.6, 0.0011) stands 0.0011 over the side from (1, 0, 0) to (5, 0, 0), but only
        // about 0.00089 once the needle's collapse moved (1, 0, 0) to (0.995, 0.00025, 0).
        {"a needle once the vertex moved", 0.0011, 0},
        // About 0.0028 even then.
        {"no needle either way", 0.003, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The needle of the test above, its neighbour, and a later triangle at (1, 0, 0).
        auto o = imported(MeshShape{{{0, 0, 0}, {1, 0, 0}, {0.99, 0.0005, 0}, {1, 0.5, 0}, {1.6, c.height, 0},
                                     {5, 0, 0}},
                                    {{0, 1, 2}, {2, 1, 3}, {1, 4, 5}}});
        constexpr double Tolerance = 0.001;
        EXPECT_EQ(o->collapseNeedleTriangles(&Tolerance), 1);
        EXPECT_EQ(o->liveTriangleCount(), c.live);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(CollapseNeedleTriangles, NeedlesInARowOnOneLineLeaveTheSurfaceClosed)
{
    struct Case
    {
        const char *name;
        double secondApexOffset;
        bool firstCollapses;
    };
    const Case cases[] = {
        // (0, 1e-5) lies within 2.2e-5 of the line through (1, -2e-6) and (1.2, 0): the
        // first needle's collapse would flatten the second, so only the second collapses.
        {"the first collapse would flatten the second needle", -2e-6, false},
        // 3.1e-4 from that line: both collapse.
        {"the second needle keeps its area", -5e-5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A flat top over a pyramid. Along the x axis two needles share (0.1, 0): the
        // first, (-1, 0) (0.1, 0) (0, 1e-5), above the axis, collapses its short edge from
        // (0.1, 0) into (0, 1e-5); the second, (1.2, 0) (0.1, 0) (1, offset), lies below.
        const Point3d shared{0.1, 0, 0};
        auto o = imported(MeshShape{{{-1, 0, 0}, {0, 1e-5, 0}, shared, {1, c.secondApexOffset, 0}, {1.2, 0, 0},
                                     {0.1, 1, 0}, {0.1, -1, 0}, {0.1, 0, -1}},
                                    {{0, 2, 1}, {0, 1, 5}, {1, 2, 5}, {2, 4, 5}, {0, 6, 2}, {2, 6, 3}, {3, 6, 4},
                                     {4, 2, 3}, {6, 0, 7}, {4, 6, 7}, {5, 4, 7}, {0, 5, 7}}});
        constexpr double Tolerance = 0.001;
        EXPECT_EQ(o->collapseNeedleTriangles(&Tolerance), 1);
        EXPECT_EQ(hasVertexNear(*o, shared), !c.firstCollapses);
        EXPECT_EQ(o->liveTriangleCount(), c.firstCollapses ? 8u : 10u);
        // The order the whole-mesh repair judges its result in.
        o->buildShells(false);
        o->checkShells();
        o->checkBadContours();
        EXPECT_EQ(o->collectBorderEdges(), 0);
        EXPECT_EQ(o->holeCount(), 0);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(RemoveSharpTriangles, ASpikeBeyondTheAngleSwapsItsDiagonal)
{
    struct Case
    {
        const char *name;
        double angle;
        double tiltDegrees;
        int result;
    };
    const Case cases[] = {
        {"a negative angle means 5 degrees: 6 is beyond", -1, 6, 1},
        {"a negative angle means 5 degrees: 4 is within", -1, 4, 0},
        {"10 degrees: 6 is within", 10, 6, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A thin triangle (apex 0.01 above its long side) and its neighbour across that
        // side, folded down by the tilt.
        const double tilt = c.tiltDegrees * 3.141592653 / 180;
        const Point3d far{0.5, -std::cos(tilt), std::sin(tilt)};
        auto o = imported(MeshShape{{{0, 0, 0}, {1, 0, 0}, {0.5, 0.01, 0}, far}, {{0, 1, 2}, {1, 0, 3}}});
        o->setDiagnosticFlags(true);
        EXPECT_EQ(o->removeSharpTriangles(c.angle, 0.05, nullptr), c.result);
        EXPECT_EQ(o->liveTriangleCount(), 2u);
        // Swapped: the thin triangle's apex now joins the far vertex.
        StlVertex *apex = nullptr, *farVertex = nullptr;
        for (StlVertex *v : o->vertices()) {
            if (v->position().squaredDistance({0.5, 0.01, 0}) < 1e-12)
                apex = v;
            if (v->position().squaredDistance(far) < 1e-12)
                farVertex = v;
        }
        ASSERT_TRUE(apex && farVertex);
        EXPECT_EQ(apex->edgeTo(farVertex) != nullptr, c.result == 1);
        EXPECT_EQ(o->isIntersectionsChecked(), c.result == 0);
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(RemoveSharpTriangles, ADegenerateTriangleGoesAndTheSnapshotBringsItBack)
{
    TestObject o;
    // Two halves of a square and, on its edge from 1 to 2, a triangle whose two corners
    // lie at one place.
    buildMesh(o, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1e-8}}, {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}});
    StlTriangle *degenerate = o.triangleAt(2);
    MeshCopyStore store(&o);
    EXPECT_EQ(o.removeSharpTriangles(-1, 0, &store), 1);
    EXPECT_TRUE(degenerate->isDeleted());
    EXPECT_EQ(o.liveTriangleCount(), 2u);
    EXPECT_EQ(checkMeshConsistency(o), "");
    store.undoRecordedPass();
    EXPECT_FALSE(degenerate->isDeleted());
    EXPECT_EQ(o.liveTriangleCount(), 3u);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

TEST(CollapseSmallTriangles, LeavesNoLiveTriangleBelowTheThreshold)
{
    // The triangles near the poles of a fine sphere are the smallest.
    auto o = imported(MeshShapes::sphere({}, 1, 40, 60));
    std::vector<double> areas;
    for (std::uint32_t i = 0; i < o->triangleCount(); ++i)
        areas.push_back(o->triangleAt(i)->area());
    std::sort(areas.begin(), areas.end());
    const double threshold = areas[areas.size() / 20];
    const std::uint32_t before = o->liveTriangleCount();
    EXPECT_EQ(o->collapseSmallTriangles(threshold), 1);
    EXPECT_LT(o->liveTriangleCount(), before);
    for (std::uint32_t i = 0; i < o->triangleCount(); ++i) {
        if (!o->triangleAt(i)->isDeleted()) {
            EXPECT_GE(o->triangleAt(i)->area(), threshold);
        }
    }
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

TEST(CollapseSmallTriangles, ASmallTriangleGoesIntoItsThirdVertex)
{
    TestObject o;
    // A tiny corner triangle (0, 3, 4) at the origin of a large one split in three.
    buildMesh(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.001, 0, 0}, {0, 0.001, 0}}, {{0, 3, 4}, {3, 1, 2}, {3, 2, 4}});
    EXPECT_EQ(o.collapseSmallTriangles(1e-4), 1);
    EXPECT_EQ(o.liveTriangleCount(), 1u);
    const StlTriangle *left = o.triangleAt(1);
    EXPECT_FALSE(left->isDeleted());
    EXPECT_EQ(left->vertex(0), o.vertexAt(4));
    EXPECT_EQ(o.vertexAt(4)->position(), Point3d(0, 0.001, 0));
    EXPECT_EQ(checkMeshConsistency(o), "");
}

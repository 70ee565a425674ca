/*
 * Runs whole mesh operations through runMeshOperation, which applies one table entry for a number
 * of passes and returns whether it succeeded. Each test builds a mesh, notes what has to survive,
 * runs an entry and compares. A run that is accepted must leave normals that fit the vertices,
 * even if it moves nothing or breaks off, while a refused one must leave even wrong stored values
 * alone.
 */
#include "SmoothingFixtures.h"

#include "MeshOperationTable.h"
#include "ProgressRecorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <numeric>

namespace {

Point3d extentsOf(const StlObject &o)
{
    return {o.extent(0), o.extent(1), o.extent(2)};
}

// The box found again from the vertices, against the one the object holds.
bool boxMatchesVertices(TestObject &o)
{
    // The held box has to be copied out first, because updateBoundingBox replaces it. The
    // tolerance of 0 demands an exact match, and the object keeps the recomputed box afterwards.
    Point3d min, max;
    o.getBoundingBox(min, max);
    o.updateBoundingBox(false);
    return o.boundingBoxMin()->isWithin(min, 0) && o.boundingBoxMax()->isWithin(max, 0);
}

} // namespace

TEST(MeshOperationTableTest, EveryEntryKeepsTheExtentsAndLeavesFreshNormals)
{
    for (int entry = 0; entry < MeshOperationCount; ++entry) {
        SCOPED_TRACE(entry);
        TestObject o;
        buildSpikySphere(o);
        const Point3d extents = extentsOf(o);
        // The comma runs the computation first, so volume() reads the result for the unsmoothed
        // mesh.
        const double volume = (o.computeAreaAndVolume(), o.volume());
        ASSERT_TRUE(runMeshOperation(o, entry, 3, false));
        EXPECT_TRUE(extentsOf(o).isWithin(extents, 1e-9));
        EXPECT_TRUE(boxMatchesVertices(o));
        EXPECT_EQ(staleNormals(o), 0);
        o.computeAreaAndVolume();
        // Entries 5 and 6 do nothing; the others smooth the spike away.
        if (entry >= 5)
            EXPECT_DOUBLE_EQ(o.volume(), volume);
        else
            EXPECT_NE(o.volume(), volume);
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

TEST(MeshOperationTableTest, RunsThatMoveNothingStillRefreshTheNormals)
{
    struct Case
    {
        const char *name;
        int entry;
        int passes;
        bool markedOnly;
    };
    // Nothing is marked in the markedOnly cases.
    const Case cases[] = {
        {"uniform, nothing marked", 0, 2, true},   {"cotangent, nothing marked", 1, 2, true},
        {"mean, nothing marked", 2, 2, true},      {"median, nothing marked", 3, 2, true},
        {"weighted median, nothing marked", 4, 2, true},
        {"entry 5", 5, 2, false},                  {"entry 6", 6, 2, false},
        {"no passes", 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject o;
        buildSpikySphere(o);
        // This planted normal does not fit the triangle, so the zero stale normals below prove a
        // refresh although no vertex moved.
        o.triangleAt(0)->setNormal({1, 0, 0});
        const std::vector<Point3d> before = positionsOf(o);
        ASSERT_TRUE(runMeshOperation(o, c.entry, c.passes, c.markedOnly));
        EXPECT_EQ(positionsOf(o), before);
        EXPECT_EQ(staleNormals(o), 0);
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

TEST(MeshOperationTableTest, RefusesAnUnknownEntryOrNegativePassesAndChangesNothing)
{
    struct Case
    {
        const char *name;
        int entry;
        int passes;
    };
    const Case cases[] = {
        {"entry -1", -1, 1}, {"entry 7", 7, 1}, {"lowest entry", INT_MIN, 1}, {"passes -1", 0, -1}, {"lowest passes", 2, INT_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject o;
        buildSpikySphere(o);
        o.triangleAt(0)->setNormal({1, 0, 0});
        // The box is wrong on purpose: the lone triangle reaches (6, 6.5, 5.5), so a refused run
        // that still refreshed the box would change the maximum of 3.
        o.setBoundingBox({-3, -3, -3}, {3, 3, 3});
        const std::vector<Point3d> before = positionsOf(o);
        EXPECT_FALSE(runMeshOperation(o, c.entry, c.passes, false));
        EXPECT_EQ(positionsOf(o), before);
        EXPECT_EQ(*o.triangleAt(0)->normal(), Point3d(1, 0, 0));
        EXPECT_EQ(*o.boundingBoxMax(), Point3d(3, 3, 3));
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

TEST(MeshOperationTableTest, AFailingPassStopsTheRunWithNormalsAndBoxThatFitTheMovedVertices)
{
    // One vertex entry and one triangle entry, since both kinds must cope with a pass that breaks
    // off.
    for (int entry : {0, 2}) {
        SCOPED_TRACE(entry);
        TestObject o;
        buildSpikySphere(o);
        const std::vector<Point3d> before = positionsOf(o);
        // Memory runs out at the tenth progress report, early in the first pass.
        int reports = 0;
        progressEnabled = true;
        installProgressSink([&](int, unsigned, const std::wstring &, const std::wstring &, const std::wstring &) {
            if (++reports == 10)
                throw std::bad_alloc();
        });
        const bool done = runMeshOperation(o, entry, 2, false);
        // The sink holds a reference to reports, which ends with this loop round, so it must be
        // removed before then.
        installProgressSink(nullptr);
        EXPECT_FALSE(done);
        EXPECT_EQ(reports, 10);
        // Some vertices have already moved and are not put back, so the normals and the box below
        // are checked against a half-smoothed mesh.
        EXPECT_GT(largestMove(o, before), 0);
        EXPECT_EQ(staleNormals(o), 0);
        EXPECT_TRUE(boxMatchesVertices(o));
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

TEST(MeshOperationTableTest, ProgressRunsOverAllPassesFromTwoPercent)
{
    // 100 vertices and 5 passes: 500 steps, each percentage from 2 to 99 once.
    TestObject o;
    buildMesh(o, MeshShapes::sphere({}, 1, 8, 14));
    // The expected list rests on this count: 7 inner rings of 14 vertices plus 2 poles make 100.
    ASSERT_EQ(o.vertexCount(), 100u);
    ProgressRecorder recorder;
    ASSERT_TRUE(runMeshOperation(o, 0, 5, false));
    // From 2 to 99 there are 98 values. With 500 steps each value spans about five, so none is
    // skipped, and a restart at each pass would break the sequence.
    std::vector<int> expected(98);
    std::iota(expected.begin(), expected.end(), 2);
    EXPECT_EQ(recorder.values(), expected);
    EXPECT_EQ(checkMeshConsistency(o), "");
}

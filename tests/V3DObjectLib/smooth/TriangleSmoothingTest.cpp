/*
 * Applies single table entries through runEntry, so no rescale hides how far a vertex really
 * moved. The spiky sphere shows that an entry smooths and respects marks, while flat and tilted
 * grids show that it adds no bumps of its own. Positions are copied before each run and compared
 * afterwards, exactly where nothing may move.
 */
#include "SmoothingFixtures.h"

#include "StlShell.h"

#include <gtest/gtest.h>

namespace {

// The sphere is centred on the origin, so the length of the position is the radius, 1.3 before
// smoothing.
double spikeRadius(const StlObject &o)
{
    return o.vertexAt(SpikeVertex)->position().length();
}

// The 3 × 3 grid on the plane z = 0.5x + 0.25y.
MeshShape tiltedGrid()
{
    MeshShape shape = MeshShapes::grid(3);
    // Only z changes, so the grid stays regular seen from above; a corner at x = 2, y = 1 gets z =
    // 1.25.
    for (Point3d &p : shape.positions)
        p.z = 0.5 * p.x + 0.25 * p.y;
    return shape;
}

// The flat 3 × 3 grid with a fin standing on its interior edge from vertex 5 to vertex 10,
// apex vertex 16 at (1.5, 1.5, 1); the fin is soft-deleted but still listed at its corners.
constexpr std::uint32_t FinApex = 16;

void buildGridWithDeletedFin(TestObject &o)
{
    MeshShape shape = MeshShapes::grid(3);
    // The grid's 4 × 4 corners take indices 0 to 15, so the apex becomes vertex 16, as FinApex
    // expects.
    shape.positions.push_back({1.5, 1.5, 1});
    shape.faces.push_back({5, 10, static_cast<int>(FinApex)});
    buildMesh(o, shape);
    // The fin was the last face added, hence the last triangle. An entry that still counted it
    // could pull vertices 5 and 10 off z = 0.
    o.removeTriangle(o.triangleAt(o.triangleCount() - 1), false);
}

} // namespace

TEST(TriangleSmoothingTest, EveryEntryBringsASpikeDownAndLeavesALoneTriangleToTheTriangleEntries)
{
    for (int entry = 0; entry <= 4; ++entry) {
        SCOPED_TRACE(entry);
        TestObject o;
        buildSpikySphere(o);
        const std::vector<Point3d> before = positionsOf(o);
        runEntry(o, entry);
        // The spike must drop below 1.28, a visible step, yet stay above 0.5, so that an entry
        // which collapses the pole also fails.
        EXPECT_LT(spikeRadius(o), SpikeRadius - 0.02);
        EXPECT_GT(spikeRadius(o), 0.5);
        EXPECT_TRUE(allFinite(o));
        // A triangle without neighbours has nothing to follow, and the pass goes on past it.
        if (entry >= 2) {
            for (std::uint32_t v = LoneVertex; v < LoneVertex + 3; ++v)
                EXPECT_EQ(o.vertexAt(v)->position(), before[v]);
        }
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

TEST(TriangleSmoothingTest, FlatRegionsStayWhereTheyAreAndDeletedTrianglesCountForNothing)
{
    struct Case
    {
        const char *name;
        int entry;
        bool fin;
    };
    // Entries 0 and 1 have no tilted case: they may slide vertices within the plane, which the
    // limit on the largest move would reject.
    const Case cases[] = {
        {"mean, tilted plane", 2, false},     {"median, tilted plane", 3, false},
        {"weighted median, tilted plane", 4, false}, {"uniform, deleted fin", 0, true},
        {"cotangent, deleted fin", 1, true},  {"mean, deleted fin", 2, true},
        {"median, deleted fin", 3, true},     {"weighted median, deleted fin", 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject o;
        if (c.fin)
            buildGridWithDeletedFin(o);
        else
            buildMesh(o, tiltedGrid());
        const std::vector<Point3d> before = positionsOf(o);
        runEntry(o, c.entry);
        if (c.fin) {
            // The vertex entries may slide vertices within the plane, never out of it.
            for (std::uint32_t v = 0; v < FinApex; ++v)
                EXPECT_EQ(o.vertexAt(v)->z, 0) << "vertex " << v;
            // The apex belongs to the deleted fin alone, so no live triangle gives it a reason to
            // move.
            EXPECT_EQ(o.vertexAt(FinApex)->position(), before[FinApex]);
        } else {
            EXPECT_LT(largestMove(o, before), 1e-12);
            EXPECT_EQ(staleNormals(o), 0);
        }
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

TEST(TriangleSmoothingTest, MarkedOnlyMovesNothingAwayFromTheMarkedTriangles)
{
    for (int entry = 0; entry <= 4; ++entry) {
        SCOPED_TRACE(entry);
        TestObject o;
        buildSpikySphere(o);
        StlVertex *spike = o.vertexAt(SpikeVertex);
        // Marks the 14 triangles around the pole, whose corners are the pole and the 14 vertices
        // of the first ring.
        for (std::uint32_t i = 0; i < spike->triangleCount(); ++i)
            spike->triangleAt(i)->setMarked(true);
        const std::vector<Point3d> before = positionsOf(o);
        runEntry(o, entry, true);
        EXPECT_LT(spikeRadius(o), SpikeRadius - 0.02);
        for (std::uint32_t v = 0; v < o.vertexCount(); ++v) {
            const StlVertex *vertex = o.vertexAt(v);
            // One marked triangle is enough to let a vertex move, even if its others are unmarked.
            // That frees 15 of the 103 vertices, and the other 88 must keep their exact positions.
            bool onMarked = false;
            for (std::uint32_t i = 0; i < vertex->triangleCount(); ++i)
                onMarked = onMarked || vertex->triangleAt(i)->isMarked();
            if (!onMarked) {
                EXPECT_EQ(vertex->position(), before[v]) << "vertex " << v;
            }
        }
        EXPECT_EQ(checkMeshConsistency(o), "");
    }
}

/*
 * Feeds the repair passes input they might not expect: numbers that are not finite, and meshes
 * that are empty, open, non-manifold or wrongly wound. The first test gives each pass a fresh open
 * sphere and demands one log entry and an unchanged mesh. The second runs nine passes in a row
 * over the same object, so a pass meets whatever the ones before it left, and checks only that the
 * mesh stays consistent.
 */
#include "MeshConsistency.h"
#include "RepairFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace RepairFixtures;

namespace {

// The gap of 0.002 lies within the default stitch tolerance of 0.005, so a pass that ignored the
// bad value and fell back on its default would show as a change.
const MeshShape openSeam = MeshShapes::seamedSphere(10, 16, 24, 3, 12, 0.002);

} // namespace

TEST(RepairInput, ANonFiniteValueIsRefusedWithALogLineAndChangesNothing)
{
    struct Case
    {
        const char *name;
        // Each would change the open sphere with a large enough value.
        std::function<void(StlObject &, double)> pass;
    };
    // Only the value under test is bad: the sharp angle comes with a usable distance, and the
    // sharp distance with -1, which selects the default angle. Passes that take a pointer get the
    // address of the lambda's own parameter, valid for that call.
    const Case cases[] = {
        {"stitch tolerance", [](StlObject &o, double v) { o.stitchBadEdges(v, nullptr); }},
        {"merge distance", [](StlObject &o, double v) { o.mergeCloseVertices(&v); }},
        {"sharp angle", [](StlObject &o, double v) { EXPECT_EQ(o.removeSharpTriangles(v, 0.5, nullptr), 0); }},
        {"sharp distance", [](StlObject &o, double v) { EXPECT_EQ(o.removeSharpTriangles(-1, v, nullptr), 0); }},
        {"needle tolerance", [](StlObject &o, double v) { EXPECT_EQ(o.collapseNeedleTriangles(&v), 0); }},
        {"small triangle area", [](StlObject &o, double v) { EXPECT_EQ(o.collapseSmallTriangles(v), 0); }},
    };
    // Comparisons with NaN are false, so a plain range test can let it through. Negative infinity
    // must not be read as a negative number that asks for the default.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (const Case &c : cases)
        for (double v : values) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(v));
            auto o = imported(openSeam);
            // Taken before the log is registered, so nothing written during this count is
            // captured.
            const MeshFigures before = MeshFigures::of(*o);
            CapturedLog log;
            c.pass(*o, v);
            EXPECT_EQ(log.linesWith("refused"), 1);
            EXPECT_TRUE(MeshFigures::of(*o) == before);
            EXPECT_EQ(checkMeshConsistency(*o), "");
        }
}

TEST(RepairInput, AwkwardMeshesGoThroughEveryPass)
{
    struct Case
    {
        const char *name;
        MeshShape shape;
    };
    MeshShape fin = MeshShapes::grid(1);
    // The new position gets index 4 after the grid's four, and the diagonal from 0 to 3 then joins
    // three triangles.
    fin.positions.push_back({0.5, 0.5, 1});
    fin.faces.push_back({0, 3, 4}); // a third triangle on the diagonal
    MeshShape withSliver = MeshShapes::cube(1);
    // Index 8, after the cube's eight corners; it stands only about 0.00014 off the x axis.
    withSliver.positions.push_back({0.5, 0.0001, 0.0001});
    withSliver.faces.push_back({0, 1, 8});
    const Case cases[] = {
        {"empty", MeshShape{}},
        {"a T-junction", tJunctionSquares()},
        {"one triangle", MeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}},
        {"open grid", MeshShapes::grid(4)},
        {"non-manifold fin", fin},
        {"nested cubes", MeshShapes::nestedCubes()},
        {"a cube with a sliver on an edge", withSliver},
        {"an open seam", openSeam},
        {"a torus with a reversed half", [] {
             MeshShape t = MeshShapes::torus(12, 8);
             // Along the line between the halves, neighbours now run their shared edge in the same
             // direction.
             for (std::size_t f = 0; f < t.faces.size() / 2; ++f)
                 std::swap(t.faces[f][1], t.faces[f][2]);
             return t;
         }()},
    };
    const double needle = 0.001;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(c.shape);
        // The orders of the repair command, every pass checked on its own.
        const std::pair<const char *, std::function<void()>> passes[] = {
            {"near bad edges", [&] { o->checkNearBadEdges(-1); }},
            {"stitch", [&] { o->stitchBadEdges(-1, nullptr); }},
            {"shells", [&] { o->buildShells(false); }},
            {"noise", [&] { o->removeNoiseShells(nullptr); }},
            {"normals", [&] { o->fixNormals(nullptr, nullptr); }},
            {"needles", [&] { o->collapseNeedleTriangles(&needle); }},
            {"sharp", [&] { o->removeSharpTriangles(-1, 0.01, nullptr); }},
            {"small", [&] { o->collapseSmallTriangles(1e-6); }},
            {"contours", [&] { o->checkBadContours(); }},
        };
        for (const auto &[name, run] : passes) {
            SCOPED_TRACE(name);
            run();
            EXPECT_EQ(checkMeshConsistency(*o), "");
        }
    }
}

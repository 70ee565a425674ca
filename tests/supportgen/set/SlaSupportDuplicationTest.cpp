/*
 * Checks copying of tree supports within a set, in arrays, around circles and by mirroring, and
 * the centre that a selection of trees reports. CopySet builds a tree at index 0 and a Scaffold at
 * index 1 and remembers the tree's base point. Each copying case runs one request on a CopySet of
 * its own, so indices start from the same two surfaces. Copies are then read from index 2 upwards
 * and compared with points worked out from the remembered base. Surface numbering or surface count
 * is checked after the request, and mesh consistency closes every test.
 */
#include "SlaSupport.h"

#include "EditFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Surface 0 a tree over patch 0, surface 1 a Scaffold surface.
struct CopySet
{
    // The mesh is declared before the set, so it is built first and destroyed last: the set's
    // surfaces refer to its triangles and must go while it still exists.
    ShelledMesh mesh{patchRow(2)};
    SlaSupport set{nullptr};
    Point3d base;

    CopySet()
    {
        TestSurface *tree = patchSurface(mesh, 0, false);
        plantTree(*tree, 0.5);
        TestSurface *scaffold = patchSurface(mesh, 1, false);
        scaffold->m_supportType = SupportSurface::TypeScaffold;
        set.assignSurfaces({tree, scaffold});
        set.prepareSurfaces();
        // Taken by value before a test changes the set, so expected positions don't depend on what
        // duplication does to the original.
        base = tree->tree()->basePoint();
    }
};

// Angles turn with pi as 3.141592653, which leaves a few 1e-9 of a quarter turn.
void expectAt(const Point3d &actual, double x, double y, double z)
{
    EXPECT_NEAR(actual.x, x, 1e-7);
    EXPECT_NEAR(actual.y, y, 1e-7);
    EXPECT_NEAR(actual.z, z, 1e-7);
}

// Turns about the origin in the XY plane and keeps z, so it predicts a ring only when the ring's
// centre is (0, 0): turning (1, 0, z) by 90 degrees gives about (0, 1, z).
Point3d turned(const Point3d &p, double degrees)
{
    const double r = degrees * 3.141592653 / 180;
    return Point3d(p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r), p.z);
}

} // namespace

// The mean over the listed trees alone: the Scaffold beside the tree moves nothing.
TEST(SlaSupportDuplication, SelectionCenterIsTheTreesMeanBase)
{
    CopySet s;
    // A value no result would give by chance: an empty selection has to leave the output as it
    // was.
    Point3d centre(7, 7, 7);
    s.set.selectionCenter({}, centre);
    expectAt(centre, 7, 7, 7);
    s.set.selectionCenter({0, 1}, centre);
    expectAt(centre, s.base.x, s.base.y, s.base.z);
    // Index 1 is the Scaffold and 5 lies beyond the list. A list that names no tree writes the
    // origin, unlike the empty list, which writes nothing.
    s.set.selectionCenter({1, 5}, centre);
    expectAt(centre, 0, 0, 0);
    EXPECT_EQ(checkMeshConsistency(s.mesh), "");
}

// Every copy is a new tree surface at the end of the list with its own index, its base
// point where the pattern puts it; the Scaffold in the list is not copied.
TEST(SlaSupportDuplication, CopiesFollowTheirPattern)
{
    struct Case
    {
        const char *name;
        std::function<void(SlaSupport &)> duplicate;
        std::function<std::vector<Point3d>(const Point3d &)> bases;
    };
    const std::vector<int> listed{0, 1};
    // The original fills the first place of a pattern, so 2 x 2 makes three copies and 1 x 1 none.
    // The array's angle turns the spacing: 10 along x at 90 degrees becomes 10 along y. A circle
    // called with true spreads its places evenly, 360 / 4 = 90 degrees, and its step of 0 plays no
    // part; with false the given 30 degrees is the step. Mirroring at distance 5 moves the base by
    // twice that, 10.
    const Case cases[] = {
        {"array 2 x 1 at 90 degrees", [&](SlaSupport &set) { set.duplicateSurfaceArray(listed, 10, 20, 2, 1, 90); },
         [](const Point3d &p) { return std::vector<Point3d>{p + Point3d(0, 10, 0)}; }},
        {"array 1 x 1", [&](SlaSupport &set) { set.duplicateSurfaceArray(listed, 10, 20, 1, 1, 0); },
         [](const Point3d &) { return std::vector<Point3d>{}; }},
        {"array 2 x 2", [&](SlaSupport &set) { set.duplicateSurfaceArray(listed, 10, 20, 2, 2, 0); },
         [](const Point3d &p) {
             // Order matters, as copies are compared by position: x advances first, then y.
             return std::vector<Point3d>{p + Point3d(10, 0, 0), p + Point3d(0, 20, 0), p + Point3d(10, 20, 0)};
         }},
        {"circle of 4", [&](SlaSupport &set) { set.duplicateSurfaceCircular(listed, Point2D(0, 0), 4, 0, true); },
         [](const Point3d &p) { return std::vector<Point3d>{turned(p, 90), turned(p, 180), turned(p, 270)}; }},
        {"circle of 3 by 30 degrees",
         [&](SlaSupport &set) { set.duplicateSurfaceCircular(listed, Point2D(0, 0), 3, 30, false); },
         [](const Point3d &p) { return std::vector<Point3d>{turned(p, 30), turned(p, 60)}; }},
        {"mirror 5 along x", [&](SlaSupport &set) { set.duplicateSurfaceMirror(listed, 0, 5); },
         [](const Point3d &p) { return std::vector<Point3d>{p + Point3d(10, 0, 0)}; }},
        {"mirror -5 along x", [&](SlaSupport &set) { set.duplicateSurfaceMirror(listed, 0, -5); },
         [](const Point3d &p) { return std::vector<Point3d>{p - Point3d(10, 0, 0)}; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CopySet s;
        c.duplicate(s.set);
        const std::vector<Point3d> bases = c.bases(s.base);
        // Stops here on a wrong count, because the loop below dereferences the surface at each
        // expected index.
        ASSERT_EQ(s.set.surfaceCount(), 2 + int(bases.size()));
        for (std::size_t k = 0; k < bases.size(); ++k) {
            const int index = 2 + int(k);
            const SupportSurface &copy = *s.set.surfaceAt(index);
            EXPECT_EQ(copy.index(), index);
            EXPECT_EQ(copy.owner(), &s.set);
            EXPECT_EQ(s.set.surfaceSupportType(index), SupportSurface::TypeTreeColumn);
            EXPECT_FALSE(copy.tree()->groups().empty());
            const Point3d &p = copy.tree()->basePoint();
            // Both heights are set to 0, so only x and y of the base are compared.
            expectAt(Point3d(p.x, p.y, 0), bases[k].x, bases[k].y, 0);
        }
        expectNumbered(s.set);
        EXPECT_EQ(checkMeshConsistency(s.mesh), "");
    }
}

TEST(SlaSupportDuplication, UnsoundRequestsCopyNothing)
{
    const std::vector<int> listed{0};
    // 101 x 100 places less the original are 10,099 copies, and a ring of 10,002 asks for 10,001.
    // The huge counts multiply to 2^60, which would wrap to 0 in 32 bits and could pass as a small
    // request. The last case lists the Scaffold and two indices outside the set.
    const std::pair<const char *, std::function<void(SlaSupport &)>> cases[] = {
        {"no column", [&](SlaSupport &set) { set.duplicateSurfaceArray(listed, 10, 10, 0, 2, 0); }},
        {"negative rows", [&](SlaSupport &set) { set.duplicateSurfaceArray(listed, 10, 10, 2, -3, 0); }},
        {"spacing NaN", [&](SlaSupport &set) { set.duplicateSurfaceArray(listed, NaN, 10, 2, 1, 0); }},
        {"angle infinite", [&](SlaSupport &set) { set.duplicateSurfaceArray(listed, 10, 10, 2, 1, Inf); }},
        {"10,099 copies", [&](SlaSupport &set) { set.duplicateSurfaceArray(listed, 1, 1, 101, 100, 0); }},
        {"huge counts", [&](SlaSupport &set) { set.duplicateSurfaceArray(listed, 1, 1, 1 << 30, 1 << 30, 0); }},
        {"ring of 0", [&](SlaSupport &set) { set.duplicateSurfaceCircular(listed, Point2D(0, 0), 0, 10, true); }},
        {"step NaN", [&](SlaSupport &set) { set.duplicateSurfaceCircular(listed, Point2D(0, 0), 3, NaN, false); }},
        {"centre infinite", [&](SlaSupport &set) { set.duplicateSurfaceCircular(listed, Point2D(Inf, 0), 3, 0, true); }},
        {"ring of 10,002", [&](SlaSupport &set) { set.duplicateSurfaceCircular(listed, Point2D(0, 0), 10002, 0, true); }},
        {"mirror distance NaN", [&](SlaSupport &set) { set.duplicateSurfaceMirror(listed, 0, NaN); }},
        {"no tree listed", [&](SlaSupport &set) { set.duplicateSurfaceArray({1, -1, 9}, 10, 10, 2, 1, 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        CopySet s;
        c.second(s.set);
        EXPECT_EQ(s.set.surfaceCount(), 2);
        EXPECT_EQ(checkMeshConsistency(s.mesh), "");
    }
}

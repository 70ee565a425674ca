#include "SheetThickener.h"

#include "ColumnFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using SupportGen::SheetThickener;

namespace {

// A sheet triangle moved by the same offset at every corner, along its normal.
struct SheetTriangle
{
    Point3d a, b, c;
    Point3d normal;
};

void addAll(SheetThickener &sheet, const std::vector<SheetTriangle> &triangles, double half)
{
    for (const SheetTriangle &t : triangles) {
        const Point3d corners[3] = {t.a, t.b, t.c};
        const Point3d offset = t.normal * half;
        sheet.addTriangle(corners, {offset, offset, offset}, t.normal);
    }
}

TEST(SheetThickenerTest, SidesCloseTheBorderOnly)
{
    const Point3d up{0, 0, 1}, down{0, 0, -1}, facingY{0, -1, 0}, facingMinusX{-1, 0, 0};
    struct Case
    {
        const char *name;
        std::vector<SheetTriangle> triangles;
        std::size_t facets;
        std::size_t shells; // 0: the read-back is not closed and not checked
    };
    const Case cases[] = {
        {"one triangle: a prism", {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, up}}, 8, 1},
        {"a square of two triangles", {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, up}, {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, up}}, 12, 1},
        // Facing the other way, the second triangle still continues the same sheet.
        {"a square whose halves face apart",
         {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, up}, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, down}},
         12,
         1},
        // Each moved along its own normal, the shared edge is a border of both.
        {"two fins at a right angle on one edge",
         {{{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, facingY}, {{0, 0, 0}, {0, 0, 2}, {0, 2, 0}, facingMinusX}},
         16,
         2},
        // The second triangle covers half of the first one's long edge: only the other
        // half gets sides there, and the first one's faces fan over the cut (four each),
        // so that the solid closes.
        {"a corner inside another triangle's edge",
         {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, up}, {{4, 0, 0}, {4, 4, 0}, {2, 2, 0}, up}},
         20,
         1},
        // The inner corner ends two border edges, listed apart by a corner at its x: it
        // still cuts the long edge once, with no zero-length part between.
        {"a corner inside an edge, beside another corner at its x",
         {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, up}, {{2, 2, 0}, {4, 0, 0}, {2, 5, 0}, up}},
         20,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetThickener sheet;
        addAll(sheet, c.triangles, 0.25);
        std::vector<SupportFacet *> facets;
        sheet.exportFacets(facets);
        EXPECT_EQ(sheet.triangleCount(), 0u);
        if (c.shells == 0) {
            EXPECT_EQ(facets.size(), c.facets);
            SupportGen::releaseFacets(facets);
            continue;
        }
        const ReadBack r = readBack(facets);
        EXPECT_EQ(r.facets, c.facets);
        EXPECT_EQ(r.shells, c.shells);
        expectClosedSolids(r);
    }
}

// A sheet of hundreds of corners is ordered along x another way than a few corners are:
// across x = 0, with corners at -0 beside +0, and with a triangle on half of a rim edge at
// negative x, it still welds and splits into one closed slab.
TEST(SheetThickenerTest, ALargeSheetAcrossZeroWeldsWhole)
{
    constexpr int n = 12;
    const Point3d up{0, 0, 1};
    const auto at = [](int i, int j, bool negativeZero) {
        const double x = i - n / 2;
        return Point3d{x == 0 && negativeZero ? -0.0 : x, double(j) - 0.5, 0};
    };
    std::vector<SheetTriangle> grid;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const bool odd = (i + j) % 2 == 1;
            grid.push_back({at(i, j, odd), at(i + 1, j, odd), at(i + 1, j + 1, odd), up});
            grid.push_back({at(i, j, !odd), at(i + 1, j + 1, !odd), at(i, j + 1, !odd), up});
        }
    grid.push_back({{-5.5, -0.5, 0}, {-5.25, -1.5, 0}, {-5, -0.5, 0}, up});
    SheetThickener sheet;
    addAll(sheet, grid, 0.25);
    std::vector<SupportFacet *> facets;
    sheet.exportFacets(facets);
    const ReadBack r = readBack(facets);
    // Front and back of every triangle, four each for the grid triangle whose rim edge is
    // cut; two sides on each border part: the 4n rim edges, one of them halved, and the two
    // free edges of the last triangle.
    EXPECT_EQ(r.facets, std::size_t(4 * n * n + 8 + 2 * (4 * n + 2)));
    EXPECT_EQ(r.shells, 1u);
    expectClosedSolids(r);
}

// A thickener keeps what it found for the last sheet (its border edges) while it
// still holds: after any other sheet, a sheet gives the facets a fresh
// thickener gives it.
TEST(SheetThickenerTest, ASheetAfterAnotherExportsAsOnAFreshThickener)
{
    const Point3d up{0, 0, 1};
    const std::vector<SheetTriangle> twoApart = {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, up},
                                                 {{2, 0.5, 0}, {4, 0, 0}, {3, 2, 0}, up}};
    const std::vector<SheetTriangle> onACorner = {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, up},
                                                  {{4, 0, 0}, {6, 2, 0}, {6, 4, 0}, up}};
    struct Case
    {
        const char *name;
        std::vector<SheetTriangle> before, sheet;
        bool closed; // the read-back is checked as closed solids
    };
    const Case cases[] = {
        {"the same sheet moved along x and y",
         twoApart,
         {{{10, 3, 0}, {12, 3, 0}, {10, 5, 0}, up}, {{12, 3.5, 0}, {14, 3, 0}, {13, 5, 0}, up}},
         true},
        {"as many corners in another order",
         twoApart,
         {{{7, 0, 0}, {7, 2, 0}, {5, 0, 0}, up}, {{2, 0, 0}, {2, 2, 0}, {0, 0, 0}, up}},
         true},
        // In the same order along x, a corner of the second triangle is now one with a
        // corner of the first: the two touch along an upright edge, which no solid closes.
        {"the same order, welded otherwise", twoApart, {{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, up}, {{2, 0, 0}, {4, 0, 0}, {3, 2, 0}, up}}, false},
        // Welding alike, a corner now lies inside the first triangle's edge: it is cut.
        {"the same welds with a corner inside an edge",
         onACorner,
         {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, up}, {{4, 0, 0}, {4, 4, 0}, {2, 2, 0}, up}},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetThickener reused, fresh;
        std::vector<SupportFacet *> facets, expected;
        addAll(reused, c.before, 0.25);
        reused.exportFacets(facets);
        SupportGen::releaseFacets(facets);
        addAll(reused, c.sheet, 0.25);
        reused.exportFacets(facets);
        addAll(fresh, c.sheet, 0.25);
        fresh.exportFacets(expected);
        ASSERT_EQ(facets.size(), expected.size());
        for (std::size_t f = 0; f < facets.size(); ++f)
            EXPECT_EQ(std::memcmp(facets[f], expected[f], sizeof(SupportFacet)), 0) << "facet " << f;
        SupportGen::releaseFacets(expected);
        if (!c.closed) {
            SupportGen::releaseFacets(facets);
            continue;
        }
        const ReadBack r = readBack(facets);
        expectClosedSolids(r);
    }
}

TEST(SheetThickenerTest, FacetsComeFrontBackThenSidesEdgeByEdge)
{
    SheetThickener sheet;
    const Point3d corners[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    const Point3d offset{0, 0, 0.5};
    sheet.addTriangle(corners, {offset, offset, offset}, {0, 0, 1});
    std::vector<SupportFacet *> facets;
    sheet.exportFacets(facets);
    ASSERT_EQ(facets.size(), 8u);
    const auto expectFacet = [](const SupportFacet *f, const Point3d &n, const Point3d (&c)[3]) {
        EXPECT_FLOAT_EQ(f->normal[0], float(n.x));
        EXPECT_FLOAT_EQ(f->normal[1], float(n.y));
        EXPECT_FLOAT_EQ(f->normal[2], float(n.z));
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(f->corners[i][0], float(c[i].x)) << i;
            EXPECT_FLOAT_EQ(f->corners[i][1], float(c[i].y)) << i;
            EXPECT_FLOAT_EQ(f->corners[i][2], float(c[i].z)) << i;
        }
    };
    expectFacet(facets[0], {0, 0, 1}, {{0, 0, 0.5}, {2, 0, 0.5}, {0, 2, 0.5}});
    expectFacet(facets[1], {0, 0, -1}, {{0, 2, -0.5}, {2, 0, -0.5}, {0, 0, -0.5}});
    // Edge 0, corner 0 to 1: (a+, a-, b-), (a+, b-, b+) with the zero normal.
    expectFacet(facets[2], {}, {{0, 0, 0.5}, {0, 0, -0.5}, {2, 0, -0.5}});
    expectFacet(facets[3], {}, {{0, 0, 0.5}, {2, 0, -0.5}, {2, 0, 0.5}});
    expectFacet(facets[7], {}, {{0, 2, 0.5}, {0, 0, -0.5}, {0, 0, 0.5}});
    SupportGen::releaseFacets(facets);
}

} // namespace

#include "SheetThickener.h"

#include "ColumnFixtures.h"

#include <gtest/gtest.h>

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

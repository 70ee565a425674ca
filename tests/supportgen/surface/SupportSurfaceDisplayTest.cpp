/*
 * Tests what a support surface hands to the display and to the exporter. The first four tests
 * select triangles of a bowl mesh with surfaceOf, run buildDisplayArrays and then read the flat
 * arrays, the colour bands or the cleared state it leaves. The later tests put fake supports on a
 * surface and check which of them are collected, exported or counted as visible and standing.
 * Arrays and bands are read only after a build, since that call produces them. Tests that use a
 * mesh finish with a consistency check, because display work must leave the shared mesh intact.
 */
#include "SurfaceFixtures.h"

#include "Triangle2D.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace {

using Colour = std::array<float, 3>;

// Copies three floats out of the packed colour array, so the result stays valid after a later
// rebuild. The array must already be built and the corner must be below three times the triangle
// count. Corner 7, for example, reads floats 21, 22 and 23.
Colour colourAt(const SupportSurface &surface, std::size_t corner)
{
    const float *c = surface.colours() + 3 * corner;
    return {c[0], c[1], c[2]};
}

void expectColour(const Colour &actual, const Colour &expected)
{
    // The tolerance absorbs float rounding in interpolated colours; naming the component shows
    // which channel differs.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(actual[std::size_t(k)], expected[std::size_t(k)], 1e-6) << "component " << k;
}

} // namespace

// Per corner: position, the triangle's normal, a colour, and the running index.
TEST(SupportSurfaceDisplayTest, FillsOneEntryPerCorner)
{
    ShelledMesh mesh(downwardBowl(4, 0.1));
    auto surface = surfaceOf(mesh, 0, 60);
    surface->buildDisplayArrays();
    EXPECT_FALSE(surface->isDisplayDirty());
    const std::size_t n = std::size_t(surface->triangleCount());
    // An assertion, not an expectation: with no triangles the loop below would pass without
    // checking anything.
    ASSERT_GT(n, 0u);
    for (std::size_t i = 0; i < n; ++i) {
        const StlTriangle &t = *surface->triangles()[i];
        for (int c = 0; c < 3; ++c) {
            // Corners are not shared between triangles, so a mesh vertex gets one entry for each
            // triangle that uses it. Corner 1 of triangle 2 is entry 7, its index value is 7, and
            // its z lies at float 3 * 7 + 2 = 23.
            const std::size_t corner = 3 * i + std::size_t(c);
            EXPECT_EQ(surface->indices()[corner], int(corner));
            // Exact equality works here because both sides are the same double narrowed to float,
            // with no arithmetic in between.
            EXPECT_EQ(surface->positions()[3 * corner + 2], float(t.vertex(c)->z));
            EXPECT_EQ(surface->positions()[3 * corner], float(t.vertex(c)->x));
            EXPECT_EQ(surface->normals()[3 * corner + 2], float(t.normal()->z));
        }
    }
    // Covers the whole mesh, not just the selected triangles, because vertex flags belong to the
    // mesh and a leftover value would be seen by its other users.
    for (std::uint32_t v = 0; v < mesh.vertexCount(); ++v)
        EXPECT_EQ(mesh.vertexAt(v)->flags(), 0) << "scratch left on vertex " << v;
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// A nearly flat surface is cyan, its lowest points too; on a slope the local lowest
// vertex is dark red in every triangle that uses it, and no other vertex is.
TEST(SupportSurfaceDisplayTest, ColoursFlatSurfacesAndLowestVertices)
{
    struct Case {
        std::string name;
        double curvature;
        Colour lowest;
    };
    const Case cases[] = {
        {"z extent below 0.002", 0.00004, {0, 1, 1}},
        {"slope", 0.1, {0.8f, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(downwardBowl(4, c.curvature));
        auto surface = surfaceOf(mesh, 0, 60);
        surface->buildDisplayArrays();
        // Vertex 12 is column 2 of row 2 in rows of five, the middle of a grid with four cells a
        // side and the lowest point of the bowl.
        const StlVertex *centre = mesh.vertex(2 + 5 * 2);
        int lowestCorners = 0;
        for (std::size_t i = 0; i < std::size_t(surface->triangleCount()); ++i)
            for (int k = 0; k < 3; ++k) {
                const Colour colour = colourAt(*surface, 3 * i + std::size_t(k));
                if (surface->triangles()[i]->vertex(k) == centre) {
                    expectColour(colour, c.lowest);
                    ++lowestCorners;
                } else if (c.curvature > 0.01) {
                    // The other corners take a colour that depends on their height, so the test
                    // only rules out the marker colour instead of naming one value.
                    EXPECT_NE(colour, (Colour{0.8f, 0, 0}));
                } else {
                    expectColour(colour, {0, 1, 1});
                }
            }
        // Six triangles meet at the centre. The count proves that the centre branch really ran and
        // that the colour reached each of those triangles, not just the first.
        EXPECT_EQ(lowestCorners, 6);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// The colour runs red, yellow, green and cyan through the lower three quarters of the
// bands; at the top quarter it jumps to (0.3, 1, 1) and falls to (0.3, 0.3, 1).
TEST(SupportSurfaceDisplayTest, ColoursByHeightBand)
{
    ShelledMesh mesh(downwardBowl(4, 0.1));
    auto surface = surfaceOf(mesh, 0, 60);
    surface->buildDisplayArrays();
    // The 0.001 margin at both ends keeps the band range above zero even for a surface of constant
    // height, where it is 0.002 and each band 0.0005.
    EXPECT_DOUBLE_EQ(surface->m_bandLow, surface->boundsMin().z - 0.001);
    EXPECT_DOUBLE_EQ(surface->m_bandHigh, surface->boundsMax().z + 0.001);
    EXPECT_DOUBLE_EQ(surface->m_bandWidth, (surface->m_bandHigh - surface->m_bandLow) / 4);
    struct Case {
        std::string name;
        double z;
        Colour expected;
    };
    // The table copies the band limits when it is created, so it has to come after the build. The
    // entry 1e-9 below bandQ3 approaches the jump from beneath: the ramp has reached cyan there
    // within the tolerance, while bandQ3 itself already belongs to the top quarter.
    const Case cases[] = {
        {"bandLow", surface->m_bandLow, {1, 0, 0}},
        {"bandQ1", surface->m_bandQ1, {1, 1, 0}},
        {"bandMid", surface->m_bandMid, {0, 1, 0}},
        {"below bandQ3", surface->m_bandQ3 - 1e-9, {0, 1, 1}},
        {"bandQ3", surface->m_bandQ3, {0.3f, 1, 1}},
        {"bandHigh", surface->m_bandHigh, {0.3f, 0.3f, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Colour colour;
        surface->heightColour(c.z, colour.data(), false);
        expectColour(colour, c.expected);
    }
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

TEST(SupportSurfaceDisplayTest, EmptySurfaceHasNoArrays)
{
    ShelledMesh mesh(downwardBowl(4, 0.1));
    auto surface = surfaceOf(mesh, 0, 60);
    // Building once while triangles exist gives the second build old arrays to drop, so the null
    // pointers below show a reset and not merely an initial state.
    surface->buildDisplayArrays();
    surface->setSelectionAngle(0.5, false);
    surface->applySelectionAngle();
    ASSERT_EQ(surface->triangleCount(), 0);
    surface->buildDisplayArrays();
    EXPECT_EQ(surface->positions(), nullptr);
    EXPECT_EQ(surface->normals(), nullptr);
    EXPECT_EQ(surface->colours(), nullptr);
    EXPECT_EQ(surface->indices(), nullptr);
    EXPECT_FALSE(surface->isDisplayDirty());
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Which supports are drawn and exported: the current one unless the type is None, the
// extra supports always, the border wall only when its switch is on for the type. The
// border wall still counts for visibility and the platform.
TEST(SupportSurfaceDisplayTest, CollectsAndExportsTheSupports)
{
    struct Case {
        std::string name;
        int type;
        bool wallBorder;
        bool scaffoldBorder;
        std::vector<float> drawn;
        std::vector<float> exported;
    };
    // Tags: 1 the current support, 2 and 3 the extra supports, 4 the border wall.
    const Case cases[] = {
        {"Wall border, createWallBorder off", SupportSurface::TypeWall, false, true, {1, 2, 3}, {1, 2, 3}},
        {"Wall border, createWallBorder on", SupportSurface::TypeWall, true, false, {1, 2, 3, 4}, {1, 4, 2, 3}},
        {"Scaffold border on", SupportSurface::TypeScaffold, false, true, {1, 2, 3, 4}, {1, 4, 2, 3}},
        {"Scaffold with the wall switch", SupportSurface::TypeScaffold, true, false, {1, 2, 3}, {1, 2, 3}},
        {"None surface", SupportSurface::TypeNone, true, true, {2, 3}, {2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestSurface surface;
        // Five slots let a tag serve directly as the index; slot 0 stays null. These pointers only
        // observe, as the surface takes ownership of the supports.
        std::vector<FakeSupport *> byTag(5, nullptr);
        auto make = [&byTag](int kind, int tag) {
            auto s = std::make_unique<FakeSupport>(kind, float(tag));
            byTag[std::size_t(tag)] = s.get();
            return s;
        };
        // The wall object is stored without being made current, so tag 1 must stay out of both
        // lists although the object exists.
        if (c.type == SupportSurface::TypeNone) {
            surface.m_wall = make(2, 1);
        } else {
            surface.useSupport(c.type, make(c.type == SupportSurface::TypeWall ? 2 : 3, 1));
        }
        surface.m_extraSupports.push_back(make(2, 2));
        surface.m_extraSupports.push_back(make(1, 3));
        surface.m_borderWall = make(2, 4);
        surface.m_createWallBorder = c.wallBorder;
        surface.m_createScaffoldBorder = c.scaffoldBorder;

        std::vector<SupportGen::SlaTriangle *> drawn;
        surface.collectVisibleTriangles(drawn);
        std::vector<float> drawnTags;
        // Triangles are matched to supports by address. Walking them in collected order keeps that
        // order in the tags, which matters because the border wall is drawn last but exported
        // directly after the current support.
        for (const SupportGen::SlaTriangle *t : drawn)
            for (int tag = 1; tag <= 4; ++tag)
                if (byTag[std::size_t(tag)]->triangle() == t)
                    drawnTags.push_back(float(tag));
        EXPECT_EQ(drawnTags, c.drawn);
        std::vector<SupportFacet *> facets;
        surface.exportGeometry(facets);
        EXPECT_EQ(exportedTags(facets), c.exported);

        // Only the border wall has visible triangles and reaches the platform.
        for (int tag = 1; tag <= 3; ++tag)
            byTag[std::size_t(tag)]->visible = byTag[std::size_t(tag)]->onPlatform = false;
        EXPECT_TRUE(surface.hasVisibleTriangles());
        EXPECT_TRUE(surface.touchesPlatform());
        // The two flags are dropped one at a time to show that visibility and platform contact are
        // answered independently.
        byTag[4]->visible = false;
        EXPECT_FALSE(surface.hasVisibleTriangles());
        EXPECT_TRUE(surface.touchesPlatform());
        byTag[4]->onPlatform = false;
        EXPECT_FALSE(surface.touchesPlatform());
    }
}

// The base triangles are handed on only when the supports are visible and reach the
// platform; they are appended.
TEST(SupportSurfaceDisplayTest, CollectsOutlineTrianglesOfStandingSupports)
{
    ShelledMesh mesh(downwardBowl(4, 0));
    auto surface = surfaceOf(mesh, 0, 30);
    surface->refreshOutline();
    auto support = std::make_unique<FakeSupport>(2, 1);
    // Taken before the move, since the surface owns the support afterwards and the loop still has
    // to switch its flag.
    FakeSupport *wall = support.get();
    surface->useSupport(SupportSurface::TypeWall, std::move(support));
    for (bool onPlatform : {false, true}) {
        SCOPED_TRACE(onPlatform ? "on the platform" : "not on the platform");
        wall->onPlatform = onPlatform;
        // The null entry stands for earlier content: it must remain in front, and a size above 1
        // means that something was appended behind it.
        std::vector<const SupportGen::Triangle2D *> triangles{nullptr};
        surface->collectOutlineTriangles(triangles);
        EXPECT_EQ(triangles.front(), nullptr);
        EXPECT_EQ(triangles.size() > 1, onPlatform);
    }
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// A surface with a tree gives the tree's triangles and export alone, and always counts as
// visible and standing.
TEST(SupportSurfaceDisplayTest, TreeStandsForTheSupports)
{
    TestSurface surface;
    auto wall = std::make_unique<FakeSupport>(2, 1);
    // With both flags off, the true answers at the end cannot come from this wall.
    wall->visible = wall->onPlatform = false;
    surface.useSupport(SupportSurface::TypeWall, std::move(wall));
    surface.m_extraSupports.push_back(std::make_unique<FakeSupport>(2, 2));
    // A tree without contact points has nothing to give, so anything in the lists below would have
    // to come from the wall or the extra support.
    surface.m_tree = std::make_unique<SupportTree>();
    std::vector<SupportGen::SlaTriangle *> drawn;
    surface.collectVisibleTriangles(drawn);
    EXPECT_TRUE(drawn.empty());
    std::vector<SupportFacet *> facets;
    surface.exportGeometry(facets);
    EXPECT_TRUE(exportedTags(facets).empty());
    EXPECT_TRUE(surface.hasVisibleTriangles());
    EXPECT_TRUE(surface.touchesPlatform());
}

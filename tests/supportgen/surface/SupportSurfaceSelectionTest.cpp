#include "SurfaceFixtures.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Every triangle of the mesh carries the id exactly when the surface lists it, and the
// surface lists each once; the outline's list is exactly the edges with one side in it.
void expectSurfaceIs(const ShelledMesh &mesh, const SupportSurface &surface, const std::set<StlTriangle *> &expected)
{
    const std::vector<StlTriangle *> &listed = surface.triangles();
    EXPECT_EQ(listed.size(), expected.size());
    EXPECT_EQ(std::set<StlTriangle *>(listed.begin(), listed.end()), expected);
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        StlTriangle *t = mesh.triangleAt(i);
        EXPECT_EQ(t->surfaceNumber() == surface.surfaceId(), expected.count(t) == 1) << "triangle " << i;
    }
    const std::vector<StlEdge *> &outline = surface.outline()->edges();
    const std::vector<StlEdge *> boundary = mesh.outlineOf(surface.surfaceId());
    EXPECT_EQ(outline.size(), boundary.size());
    EXPECT_EQ(asSet(outline), asSet(boundary));
}

std::set<StlTriangle *> facingFurtherThan(const ShelledMesh &mesh, double angleDegrees)
{
    std::set<StlTriangle *> found;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
        if (normalZ(mesh.triangleAt(i)) < facingLimit(angleDegrees))
            found.insert(mesh.triangleAt(i));
    return found;
}

// The 8 x 8 bowl; with a bump the centre vertex is raised by 2, so that the six triangles
// around it face sideways more than 60 degrees inside the surface.
MeshShape bowl(bool bump)
{
    MeshShape shape = downwardBowl(8, 0.1);
    if (bump)
        shape.positions[4 + 9 * 4].z += 2;
    return shape;
}

} // namespace

// The angle decides the triangle set: a larger one grows it through every ring of
// neighbours that face down far enough, a smaller one drops triangles wherever they lie,
// down to none. Detection and merges leave the surface id on edges inside the surface;
// the outline still ends as exactly the boundary.
TEST(SupportSurfaceSelectionTest, AppliesTheSelectionAngle)
{
    struct Case {
        std::string name;
        bool bump;
        double from;
        double to;
        bool idsLeftInside;
    };
    const Case cases[] = {
        {"larger angle", false, 20, 40, false},
        {"larger angle, ids left inside", false, 20, 40, true},
        {"smaller angle", false, 40, 20, false},
        {"smaller angle, hole in the middle", true, 70, 30, false},
        {"smaller angle, ids left inside", true, 70, 30, true},
        {"smaller angle, nothing left", false, 40, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(bowl(c.bump));
        auto surface = surfaceOf(mesh, 0, c.from);
        ASSERT_GT(surface->triangleCount(), 0);
        if (c.idsLeftInside)
            for (StlTriangle *t : surface->triangles())
                for (int slot = 0; slot < 3; ++slot)
                    t->edge(slot)->setIndex(std::uint16_t(surface->surfaceId()));
        surface->buildDisplayArrays();
        surface->setSelectionAngle(c.to, false);
        surface->applySelectionAngle();

        const std::set<StlTriangle *> expected = facingFurtherThan(mesh, c.to);
        expectSurfaceIs(mesh, *surface, expected);
        EXPECT_EQ(surface->appliedSelectionAngle(), c.to);
        EXPECT_TRUE(surface->isDisplayDirty());
        if (!expected.empty()) {
            double area = 0;
            for (const StlTriangle *t : expected)
                area += t->area();
            EXPECT_NEAR(surface->area(), area, 1e-9);
        }
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// The bump's hexagon lies inside the surface: shrinking cuts a hole, its rim joins the
// outline as a second loop.
TEST(SupportSurfaceSelectionTest, ShrinkingRemovesInnerTriangles)
{
    ShelledMesh mesh(bowl(true));
    auto surface = surfaceOf(mesh, 0, 70);
    const StlVertex *centre = mesh.vertex(4 + 9 * 4);
    ASSERT_EQ(centre->triangleCount(), 6u);
    surface->setSelectionAngle(30, false);
    surface->applySelectionAngle();
    for (std::uint32_t i = 0; i < centre->triangleCount(); ++i)
        EXPECT_EQ(centre->triangleAt(i)->surfaceNumber(), 0u);
    const auto outline = asSet(surface->outline()->edges());
    for (std::uint32_t i = 0; i < centre->triangleCount(); ++i)
        EXPECT_EQ(outline.count(centre->triangleAt(i)->edgeOpposite(centre)), 1u);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// A change below 1e-5 degrees changes nothing, not even the applied angle.
TEST(SupportSurfaceSelectionTest, IgnoresATinyAngleChange)
{
    ShelledMesh mesh(bowl(false));
    auto surface = surfaceOf(mesh, 0, 20);
    const std::vector<StlTriangle *> before = surface->triangles();
    const std::vector<StlEdge *> edgesBefore = surface->outline()->edges();
    surface->buildDisplayArrays();
    surface->setSelectionAngle(20 + 9e-6, false);
    surface->applySelectionAngle();
    EXPECT_EQ(surface->triangles(), before);
    EXPECT_EQ(surface->outline()->edges(), edgesBefore);
    EXPECT_EQ(surface->appliedSelectionAngle(), 20);
    EXPECT_FALSE(surface->isDisplayDirty());
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Growth never takes in a soft-deleted triangle.
TEST(SupportSurfaceSelectionTest, GrowthSkipsDeletedTriangles)
{
    ShelledMesh mesh(bowl(false));
    auto surface = surfaceOf(mesh, 0, 20);
    std::set<StlTriangle *> expected = facingFurtherThan(mesh, 40);
    StlTriangle *deleted = nullptr;
    for (StlTriangle *t : expected)
        if (t->surfaceNumber() == 0) {
            deleted = t;
            break;
        }
    ASSERT_NE(deleted, nullptr);
    mesh.removeTriangle(deleted, false);
    expected.erase(deleted);
    surface->setSelectionAngle(40, false);
    surface->applySelectionAngle();
    EXPECT_EQ(std::set<StlTriangle *>(surface->triangles().begin(), surface->triangles().end()), expected);
    EXPECT_EQ(deleted->surfaceNumber(), 0u);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Editing by marking ends with the surface made of the marked regions: none, one (its
// edges closed as an outline) or several (one edge group each). The current support and
// the border wall lose their geometry.
TEST(SupportSurfaceSelectionTest, RegrowsFromTheMarkedRegions)
{
    struct Case {
        std::string name;
        std::vector<std::pair<int, int>> markedSquares;
        std::size_t groups;
    };
    const Case cases[] = {
        {"nothing marked", {}, 0},
        {"one region", {{3, 3}, {4, 3}, {3, 4}, {4, 4}}, 1},
        {"two regions", {{1, 1}, {6, 6}, {6, 5}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(bowl(false));
        auto surface = surfaceOf(mesh, 1, 30);
        auto support = std::make_unique<FakeSupport>(2, 1);
        FakeSupport *wall = support.get();
        surface->useSupport(SupportSurface::TypeWall, std::move(support));
        surface->m_borderWall = std::make_unique<FakeSupport>(2, 2);

        std::set<StlTriangle *> marked;
        for (const auto &square : c.markedSquares)
            for (int k = 0; k < 2; ++k)
                marked.insert(mesh.triangle(2 * (square.first + 8 * square.second) + k));
        surface->untagTriangles();
        for (StlTriangle *t : marked)
            t->setMarked(true);
        surface->regrowFromMarked();

        expectSurfaceIs(mesh, *surface, marked);
        std::vector<const std::vector<StlEdge *> *> groups;
        surface->outline()->copyEdgeGroups(groups);
        EXPECT_EQ(groups.size(), c.groups);
        if (marked.empty()) {
            EXPECT_EQ(surface->area(), 0);
            EXPECT_TRUE(surface->outline()->closingEdges().empty());
        }
        for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
            EXPECT_FALSE(mesh.triangleAt(i)->isMarked());
        EXPECT_EQ(wall->cleared, 1);
        EXPECT_EQ(surface->m_borderWall, nullptr);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// A surface without outline gets one when it takes over the marked regions; the selection
// updates need an outline and leave such a surface alone.
TEST(SupportSurfaceSelectionTest, RegrowthMakesTheOutline)
{
    ShelledMesh mesh(bowl(false));
    TestSurface surface;
    surface.setIndex(2);
    surface.addTriangles({mesh.triangle(0)});
    surface.setSelectionAngle(60, false);
    surface.applySelectionAngle();
    EXPECT_EQ(surface.triangleCount(), 1);
    EXPECT_EQ(surface.appliedSelectionAngle(), 0);

    for (int k = 0; k < 4; ++k)
        mesh.triangle(k)->setMarked(true);
    surface.regrowFromMarked();
    ASSERT_NE(surface.outline(), nullptr);
    EXPECT_EQ(surface.outline()->id(), 3);
    expectSurfaceIs(mesh, surface, {mesh.triangle(0), mesh.triangle(1), mesh.triangle(2), mesh.triangle(3)});
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

#include "LatticeFixtures.h"

#include "SupportParameter.h"

#include <gtest/gtest.h>

#include <cmath>

// The panels of whole scaffolds: the square fixture (a 2 mm plate over x, y 0...20, its
// underside 10 up, the record's Scaffold values), alone and with a 3 mm box under x
// 10...20, on which the panels there stand.

using namespace SupportGen;

namespace {

// The plate's underside as the support surface, with the outline prepared; the box's
// bottom, which faces down too, is left out.
std::unique_ptr<TestSurface> undersideOf(ShelledMesh &mesh, double above)
{
    auto surface = std::make_unique<TestSurface>();
    surface->setIndex(0);
    surface->setSelectionAngle(30, true);
    std::vector<StlTriangle *> triangles;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        StlTriangle *t = mesh.triangleAt(i);
        if (normalZ(t) < facingLimit(30) && t->vertex(0)->z > above)
            triangles.push_back(t);
    }
    surface->addTriangles(triangles);
    surface->tagTriangles();
    surface->setBoundaryEdges(mesh.outlineOf(surface->surfaceId()));
    surface->prepareOutline();
    return surface;
}

MeshShape squareShape(bool withBox)
{
    MeshShape shape = MeshShapes::box({0, 0, 10}, {20, 20, 12});
    if (withBox)
        MeshShapes::append(shape, MeshShapes::box({10, 0, 0}, {20, 20, 3}));
    return shape;
}

struct SquareFixture
{
    explicit SquareFixture(bool withBox) : mesh(squareShape(withBox)), surface(undersideOf(mesh, 5))
    {
        // The order of a first build, the surface keeping the base height.
        block.setSurface(surface.get());
        block.setBaseDiamondWidth(parameterInfo(Parameter::ScaffoldSetBaseDiamondWidth).defaultValue);
        block.validateParameters();
        block.setOutline(surface->outline());
        block.setBounds(surface->boundsMin(), surface->boundsMax());
        surface->m_baseHeight = block.computeBaseHeight();
        block.rebuildLattice();
        block.build();
    }

    ShelledMesh mesh;
    std::unique_ptr<TestSurface> surface;
    SupportBlock block;
};

} // namespace

TEST(ScaffoldPanelTest, SquareFixtureExportsClosedShells)
{
    for (bool withBox : {false, true}) {
        SCOPED_TRACE(withBox ? "with the box" : "alone");
        SquareFixture square(withBox);
        int panels = 0;
        for (PlatformNode *p : platformNodes(square.block))
            for (int d = 0; d < 3; ++d) {
                const std::vector<SlaTriangle *> triangles = panelTriangles(*p, d);
                if (triangles.empty())
                    continue;
                ++panels;
                EXPECT_EQ(flagsOnSharedEdges(triangles), 0) << p->position().x << " " << p->position().y << " " << d;
            }
        EXPECT_GT(panels, 10);
        std::vector<SupportFacet *> facets;
        square.block.exportGeometry(facets);
        auto mesh = meshOfExport(facets);
        EXPECT_EQ(mesh->borderEdges().size(), 0u);
        for (double volume : shellVolumes(*mesh))
            EXPECT_GT(volume, 0);
        EXPECT_EQ(checkMeshConsistency(*mesh), "");
    }
}

#include "LevelFixtures.h"
#include "LevelSupport.h"
#include "LevelSupportMesh.h"
#include "MemoryCheckHook.h"

#include <gtest/gtest.h>

using SupportGen::LevelSupport;

// The scene's level-support mesh: one closed mesh of the table's solids over the
// rectangle asked for; a table narrower along X is generated turned and turned back. The
// columns' feet (radius 0.8 about points 0.25 inside the edges) stand out by 0.55.
TEST(LevelSupportMesh, TableMeshCoversTheRectangleAndIsClosed)
{
    struct Case
    {
        const char *name;
        double sizeX, sizeY, holeSize;
        bool turned;
    };
    const Case cases[] = {{"54 x 30 solid", 54, 30, 0, false},
                          {"54 x 30 perforated", 54, 30, 1, false},
                          {"30 x 54 perforated", 30, 54, 1, true},
                          {"30 x 54 solid", 30, 54, 0, true},
                          {"square", 20, 20, 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LevelSupport table;
        table.sizeX = c.sizeX;
        table.sizeY = c.sizeY;
        table.holeSize = c.holeSize;
        StlObject mesh;
        const SupportGen::LevelSupportMeshResult result = SupportGen::buildLevelSupportMesh(table, mesh);
        EXPECT_EQ(result.refusal, "");
        EXPECT_EQ(result.turned, c.turned);
        EXPECT_EQ(result.generatedTriangles, mesh.triangleCount());
        EXPECT_EQ(result.generatedVertices, mesh.vertexCount());
        EXPECT_EQ(checkMeshConsistency(mesh), "");
        EXPECT_EQ(mesh.collectBorderEdges(), 0);
        EXPECT_GT(mesh.volume(), 0);
        const double feet = 0.8 - 0.25;
        EXPECT_NEAR(mesh.boundingBoxMin()->x, 1.2 - feet, 1e-6);
        EXPECT_NEAR(mesh.boundingBoxMin()->y, 1.2 - feet, 1e-6);
        EXPECT_NEAR(mesh.boundingBoxMax()->x, 1.2 + c.sizeX + feet, 1e-6);
        EXPECT_NEAR(mesh.boundingBoxMax()->y, 1.2 + c.sizeY + feet, 1e-6);
        EXPECT_NEAR(mesh.boundingBoxMin()->z, 0, 1e-9);
        EXPECT_NEAR(mesh.boundingBoxMax()->z, 45, 1e-9);
        // The table is as it was, and holds nothing.
        EXPECT_EQ(table.sizeX, c.sizeX);
        EXPECT_EQ(table.originY, 1.2);
        EXPECT_TRUE(borrowedTriangles(table).empty());
    }
}

// A refused table leaves the object empty and the table as it was.
TEST(LevelSupportMesh, RefusedTableBuildsNothing)
{
    struct Case
    {
        const char *name;
        void (*set)(LevelSupport &);
        const char *refusal;
    };
    const Case cases[] = {{"low", [](LevelSupport &t) { t.tableHeight = 2; }, "height"},
                          {"thin rim", [](LevelSupport &t) { t.rimWidth = 0.005; }, "plate"},
                          {"narrow turned", [](LevelSupport &t) { t.sizeX = 0.4; }, "size"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LevelSupport table;
        c.set(table);
        const double sizeX = table.sizeX;
        StlObject mesh;
        EXPECT_EQ(SupportGen::buildLevelSupportMesh(table, mesh).refusal, c.refusal);
        EXPECT_EQ(mesh.triangleCount(), 0u);
        EXPECT_EQ(mesh.vertexCount(), 0u);
        EXPECT_EQ(table.sizeX, sizeX);
    }
}

// The memory check sees the estimate at the mesh's bytes a triangle.
TEST(LevelSupportMesh, MemoryCheckRefusesThePlate)
{
    LevelSupport table;
    std::uint64_t asked = 0;
    setMemoryCheckHook([&](std::uint64_t bytes) {
        asked = bytes;
        return false;
    });
    StlObject mesh;
    const std::string refusal = SupportGen::buildLevelSupportMesh(table, mesh).refusal;
    setMemoryCheckHook({});
    EXPECT_EQ(refusal, "plate");
    EXPECT_EQ(asked, std::uint64_t(table.estimateTriangles()) * MeshBytesPerTriangle);
    EXPECT_EQ(mesh.triangleCount(), 0u);
}

#include "ArchCylStructure.h"
#include "LevelFixtures.h"
#include "LevelSupport.h"
#include "LevelSupportMesh.h"
#include "MemoryCheckHook.h"

#include <memory>

#include <gtest/gtest.h>

using SupportGen::LevelSupport;

// The scene's level-support mesh, flat or arched: one closed mesh of the table's solids
// over the rectangle asked for; a table narrower along X is generated turned and turned
// back.
TEST(LevelSupportMesh, TableMeshCoversTheRectangleAndIsClosed)
{
    struct Case
    {
        const char *name;
        double sizeX, sizeY, holeSize;
        bool turned;
        bool arched;
    };
    const Case cases[] = {{"54 x 30 solid", 54, 30, 0, false, false},
                          {"54 x 30 perforated", 54, 30, 1, false, false},
                          {"30 x 54 perforated", 30, 54, 1, true, false},
                          {"30 x 54 solid", 30, 54, 0, true, false},
                          {"square", 20, 20, 1, false, false},
                          {"arched 54 x 30 solid", 54, 30, 0, false, true},
                          {"arched 54 x 30 perforated", 54, 30, 1, false, true},
                          {"arched 30 x 54 perforated", 30, 54, 1, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LevelSupport> table =
            c.arched ? std::make_unique<SupportGen::ArchCylStructure>() : std::make_unique<LevelSupport>();
        table->sizeX = c.sizeX;
        table->sizeY = c.sizeY;
        table->holeSize = c.holeSize;
        expectTableMeshCoversTheRectangle(*table, c.turned);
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

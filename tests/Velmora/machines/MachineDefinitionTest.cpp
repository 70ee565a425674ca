/*
 * Checks a machine definition in memory, with no package involved: its defaults, the matching of
 * model names, the unit conversion of the platform size and the pixel density worked out from
 * platform and image size. Most tests walk a table of cases and name the current row with
 * SCOPED_TRACE. The unit in force is state outside the definition, so the test that changes it
 * holds a guard that puts it back.
 */
#include "MachineDefinition.h"
#include "MachinePackageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(MachineDefinitionModel, NewDefinitionHoldsTheDefaults)
{
    const MachineDefinition definition;
    float width = 0, depth = 0, height = 0;
    definition.platformSize(width, depth, height, false);
    EXPECT_EQ(width, 55.0f);
    EXPECT_EQ(depth, 36.0f);
    EXPECT_EQ(height, 100.0f);
    EXPECT_EQ(definition.imageSize(), qMakePair(1280.0f, 800.0f));
    EXPECT_EQ(definition.measurementUnit(), 0);
    EXPECT_EQ(definition.materialThickness(), 0u);
    EXPECT_TRUE(definition.name().isEmpty());
    EXPECT_TRUE(definition.model().isEmpty());
    EXPECT_TRUE(definition.materialName().isEmpty());
    EXPECT_TRUE(definition.packagePath().isEmpty());

    // The support set starts as the printer editor's pages do, base plate off.
    const SupportParameterSet &support = definition.supportParameters();
    EXPECT_FALSE(support.addBase);
    EXPECT_FALSE(support.alignSurfaces);
    EXPECT_EQ(support.baseThickness, 0.0f);
    EXPECT_TRUE(support.autoColumn && support.autoWall && support.autoScaffold && support.autoShoring);
    EXPECT_EQ(support.commonMaxAngle, 30.0f);
    EXPECT_EQ(support.columnRibsNumber, 1.0f);
    EXPECT_EQ(support.columnCylinderTopRadius, 0.0f);
    EXPECT_EQ(support.commonThickness, 0.01f);
    EXPECT_EQ(support.shoringMinSurfaceHeight, 0.01f);
    EXPECT_EQ(support.columnMinRibLength, 0.01f);
}

TEST(MachineDefinitionModel, ReservedModelsIgnoreCase)
{
    // The whole name has to match apart from case: the bare "Corvane" is not reserved, and neither
    // is "Corvane Lite " with its trailing blank, as nothing is trimmed.
    const struct
    {
        const char *model;
        bool reserved;
    } cases[] = {{"corvane plus halo", true}, {"Corvane Lite", true}, {"CORVANE LITE HALO", true},
                 {"", false},                 {"Corvane", false},     {"Corvane Lite ", false}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.model);
        EXPECT_EQ(MachineDefinition::isReservedModel(QString::fromLatin1(entry.model)), entry.reserved);
    }
    EXPECT_EQ(MachineDefinition::reservedModelNames(),
              QStringList({"Corvane Lite", "Corvane Plus", "Corvane Lite Halo", "Corvane Plus Halo"}));
    const auto &table = MachineDefinition::builtInModelTable();
    EXPECT_EQ(table[2].id, 3);
    EXPECT_STREQ(table[2].familyModelName, "Corvane Lite");
    EXPECT_STREQ(table[3].familyModelName, "Corvane Plus");
}

TEST(MachineDefinitionModel, IsModelIgnoresCase)
{
    MachineDefinition definition;
    definition.setModel(QStringLiteral("Corvane Plus"));
    EXPECT_TRUE(definition.isModel(QStringLiteral("CORVANE PLUS")));
    EXPECT_FALSE(definition.isModel(QStringLiteral("Corvane")));
}

TEST(MachineDefinitionModel, UnitFlagsConvertOnlyWhileInchesAreInForce)
{
    // Restores millimetres when the test ends, so the setUnit calls below can't leak into other
    // tests.
    const UnitStateReset units;
    // Only the first row converts, having inches in force and the flag set: a stored 25.4 reads as
    // 25.4 * 0.0393701, about 1, and writing 1 stores 25.4. With the flag off, or millimetres in
    // force, numbers pass through unchanged both ways.
    const struct
    {
        bool millimetres;
        bool flag;
        float shownWidth;
        float storedFromOne;
    } cases[] = {{false, true, float(25.4 * 0.0393701), 25.4f},
                 {false, false, 25.4f, 1.0f},
                 {true, true, 25.4f, 1.0f}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(testing::Message() << "millimetres " << entry.millimetres << " flag " << entry.flag);
        setUnit(entry.millimetres);
        MachineDefinition definition;
        definition.setPlatformSize(25.4f, 10, 10, false);
        float width = 0, depth = 0, height = 0;
        definition.platformSize(width, depth, height, entry.flag);
        EXPECT_FLOAT_EQ(width, entry.shownWidth);
        double widthD[3] = {};
        definition.platformSizeD(widthD, entry.flag);
        EXPECT_FLOAT_EQ(float(widthD[0]), entry.shownWidth);

        // Writes with the row's flag but reads back with false, which shows the stored value
        // without a second conversion hiding the first.
        definition.setPlatformSize(1, 1, 1, entry.flag);
        definition.platformSize(width, depth, height, false);
        EXPECT_FLOAT_EQ(width, entry.storedFromOne);
    }
    setUnit(false);
    MachineDefinition definition;
    definition.setPlatformSize(25.4f, 10, 10, false);
    float width = 0, depth = 0, height = 0;
    definition.platformSize(width, depth, height, true);
    // Pins the factor itself: 25.4 * 0.0393701 is about 1.0000005, while dividing by 25.4 would
    // give 1 and fail here.
    EXPECT_GT(width, 1.0f);
}

TEST(MachineDefinitionModel, PlatformGeometryCopesWithAnySizes)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr int intMax = std::numeric_limits<int>::max();
    // Pixels are the image size cut to whole numbers, and the density is taken from the cut value:
    // 1280.9 gives 1280, and 1280 / 64 is 20. A platform side that is zero, negative, NaN or
    // infinite gives density 0 on its own axis only. A NaN image side counts as 0 pixels, and one
    // beyond the int range is held at the nearest int limit.
    const struct
    {
        const char *name;
        float width, depth, imageWidth, imageHeight;
        int pixelsX, pixelsY;
        float perMmX, perMmY;
    } cases[] = {
        {"20 px/mm", 64, 40, 1280, 800, 1280, 800, 20, 20},
        {"truncated image", 64, 40, 1280.9f, 800.5f, 1280, 800, 20, 20},
        {"zero width", 0, 40, 1280, 800, 1280, 800, 0, 20},
        {"negative depth", 64, -40, 1280, 800, 1280, 800, 20, 0},
        {"NaN and infinite sizes", nan, inf, 1280, 800, 1280, 800, 0, 0},
        {"NaN image", 64, 40, nan, 800, 0, 800, 0, 20},
        {"huge image", 64, 40, 1e30f, -1e30f, intMax, std::numeric_limits<int>::min(), float(intMax) / 64,
         float(std::numeric_limits<int>::min()) / 40},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        MachineDefinition definition;
        definition.setPlatformSize(entry.width, entry.depth, 100, false);
        definition.setImageSize({entry.imageWidth, entry.imageHeight});
        // No row expects -1, so an output that platformGeometry leaves unwritten fails the checks.
        float width = 0, depth = 0, height = 0, perMmX = -1, perMmY = -1;
        int pixelsX = -1, pixelsY = -1;
        definition.platformGeometry(width, depth, height, pixelsX, pixelsY, perMmX, perMmY);
        EXPECT_EQ(pixelsX, entry.pixelsX);
        EXPECT_EQ(pixelsY, entry.pixelsY);
        EXPECT_FLOAT_EQ(perMmX, entry.perMmX);
        EXPECT_FLOAT_EQ(perMmY, entry.perMmY);
        EXPECT_EQ(height, 100.0f);
    }
}

} // namespace

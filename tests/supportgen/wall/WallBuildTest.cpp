#include "SupportLine.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using SupportGen::SlaTriangle;
using SupportGen::SupportLine;

namespace {

// The wall on the ground, under the record's Wall set when asked, validated: the ground's
// heights are set after, since they count from the validated base height.
void standOn(FakeGround &ground, SupportLine &wall, bool recordSet)
{
    if (recordSet)
        giveRecordWallSet(wall);
    wall.setSurface(&ground);
    wall.validateParameters();
}

// Builds the wall, checks its body is one consistent sheet and reads its export back.
ReadBack builtAndExported(SupportLine &wall)
{
    wall.build();
    EXPECT_FALSE(wall.triangles()->empty());
    expectConsistentBentBody(*wall.triangles());
    return exportedWall(wall);
}

} // namespace

// The whole wall under the plate fixture: top teeth every 3.5 from the line's first point,
// three cross lines at 5, 10 and 15 across the 6 mm plate, each a panel of two teeth (eight
// triangles); no bottom teeth and no steps on the platform. Its export read back is closed,
// and building it again after clearing gives the same wall.
TEST(WallBuildTest, BuildsTheWholeWallUnderThePlate)
{
    PlateFixture plate;
    SupportLine &wall = plate.wall;
    wall.build();
    std::vector<double> tips;
    for (const SlaTriangle *t : *wall.triangles())
        if (t->flag1() && t->flag2() && std::fabs(t->vertexPosition(2)->z - 10.05) < 1e-9)
            tips.push_back(t->vertexPosition(2)->x - 0.325);
    ASSERT_EQ(tips.size(), 6u);
    for (std::size_t k = 0; k < tips.size(); ++k)
        EXPECT_NEAR(tips[k], 3.5 * double(k), 1e-9);
    ASSERT_EQ(wall.crossLinePlaces().size(), 3u);
    ASSERT_EQ(wall.crossLineGroups().size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(wall.crossLinePlaces()[k].position.x, 5.0 * double(k + 1), 1e-9);
        ASSERT_TRUE(wall.crossLineGroups()[k]);
        EXPECT_EQ(wall.crossLineGroups()[k]->size(), 8u);
    }
    EXPECT_TRUE(wall.stepRecords().empty());
    EXPECT_TRUE(wall.hasVisibleTriangles());

    expectConsistentBody(*wall.triangles());
    const ReadBack solid = exportedWall(wall);
    expectClosedSolids(solid);
    EXPECT_EQ(solid.shells, 4u);

    const std::size_t body = wall.triangles()->size();
    wall.clearGeometry();
    wall.addBaseLines({{0, 0}, {20, 0}});
    wall.build();
    EXPECT_EQ(wall.triangles()->size(), body);
    EXPECT_EQ(wall.crossLineGroups().size(), 3u);
}

// With cross lines off (border and lowest-line walls) the groups hold only the panels of
// short lines.
TEST(WallBuildTest, BuildsNoCrossLinesWhenTheyAreOff)
{
    PlateFixture plate;
    SupportLine &wall = plate.wall;
    wall.setCrossLinesEnabled(0x100);
    wall.addBaseLines({{2, -2}, {4, -2}});
    wall.build();
    EXPECT_EQ(wall.crossLineGroups().size(), 1u);
    EXPECT_TRUE(wall.crossLinePlaces().empty());
    EXPECT_FALSE(wall.containsPoint({5, 1.5, 0}));
    expectSoundSheet(*wall.crossLineGroups()[0]);
}

// The step fixture: the line steps up onto the 2 mm box under x 8...14 and down again. Two
// step records, each an octagonal post in the export beside the plates that are only drawn;
// bottom teeth reach into the box's top. The export reads back closed, every shell with a
// volume, and a second export writes the same.
TEST(WallBuildTest, BuildsTheWholeWallOverTheStep)
{
    StepFixture step;
    SupportLine &wall = step.wall;
    wall.build();
    ASSERT_EQ(wall.stepRecords().size(), 2u);
    EXPECT_EQ(wall.stepPlates().size(), 4u);
    for (const auto &record : wall.stepRecords()) {
        EXPECT_EQ(record->z0, 0);
        EXPECT_GT(record->z1, 2);
    }
    bool bottomTooth = false;
    for (const SlaTriangle *t : *wall.triangles())
        for (int i = 0; i < 3; ++i)
            bottomTooth = bottomTooth || std::fabs(t->vertexPosition(i)->z - (2 - wall.teethTipInside())) < 1e-9;
    EXPECT_TRUE(bottomTooth) << "a tip the tip depth into the box";
    expectConsistentBody(*wall.triangles());
    std::size_t first = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const ReadBack solid = exportedWall(wall);
        expectClosedSolids(solid);
        if (round == 0)
            first = solid.facets;
        EXPECT_EQ(solid.facets, first);
    }
}

// Short lines that bend, cut from the skeletons of real surfaces, standing on the object
// (top 32.3, foot 12.7) under the record's Wall set or the defaults. Each is one body and its
// export reads back closed:
// - a line of one span bending at its end junction: the links of a span without a link end
//   ran on past the end junction under the end post, two sheets over each other;
// - a tooth set down on a beam edge whose two points have different side directions (a
//   bend at either end): the beam edge moves otherwise than the tooth's corners in the
//   export, and the rim between them stayed open.
TEST(WallBuildTest, BentLinesOnTheObjectExportClosed)
{
    struct Case
    {
        const char *name;
        std::vector<Point2D> line;
        bool recordSet;
    };
    const Case cases[] = {
        {"one span bending at its end junction", {{0, 0}, {1.5, 0}, {1.5, 1.5}}, false},
        {"teeth beside a bend", {{0, 0}, {1.5, 0}, {1.5, 1.5}}, true},
        {"skeleton branch with two bends",
         {{22.40058, 2.099591}, {21.299, 1.924}, {21.299, 1.299}, {21.299, 0.674}, {21.802288, 0.170711}},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeGround ground;
        SupportLine wall;
        standOn(ground, wall, c.recordSet);
        ground.surface = 32.3 + wall.baseHeight();
        ground.object = 12.7 - wall.baseHeight();
        ground.objectFrom = -1e9;
        wall.addBaseLines(c.line);
        const ReadBack solid = builtAndExported(wall);
        expectClosedSolids(solid);
        EXPECT_EQ(solid.shells, 1u);
    }
}

// Walls on the platform under a surface so low that the links reach the top beam next to
// the bottom beam (the supports of an object lifted a few millimetres): where the backward
// pass's lowest link falls through the bottom beam's top and reaches the top beam, its
// panel is the forward one seen from the other side. Laid out as for a rising link it
// folded the link over the bottom beam (two triangles over each other) and the export
// stayed open there.
TEST(WallBuildTest, LowWallsOnThePlatformExportClosed)
{
    struct Case
    {
        double top, length;
        bool recordSet;
    };
    for (const Case &c : {Case{2.3, 20, false}, Case{1.8, 30, false}, Case{3.3, 20, true}}) {
        SCOPED_TRACE(std::to_string(c.top) + (c.recordSet ? " record set" : " defaults"));
        FakeGround ground;
        SupportLine wall;
        standOn(ground, wall, c.recordSet);
        ground.surface = c.top + wall.baseHeight();
        wall.addBaseLines({{0, 0}, {c.length, 0}});
        const ReadBack solid = builtAndExported(wall);
        expectClosedSolids(solid);
    }
}

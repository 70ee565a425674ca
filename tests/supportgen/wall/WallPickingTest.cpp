#include "SupportLine.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using SupportGen::BaseLinePoint;
using SupportGen::SlaTriangle;
using SupportGen::SupportLine;

namespace {

// The whole wall under the plate fixture: body (beams and teeth), three cross lines, and a
// step record added by hand (the plate stands on the platform everywhere).
struct BuiltPlateWall : PlateFixture
{
    BuiltPlateWall() { wall.build(); }

    std::size_t liveGroups() const
    {
        std::size_t live = 0;
        for (const auto &group : wall.crossLineGroups())
            live += group && !group->front()->isDeleted() ? 1 : 0;
        return live;
    }
};

// A wall on a straight line whose feet step up onto the object between x 8 and 12 (set by
// hand) and back: two step records under an empty body.
struct SteppedWall
{
    SteppedWall()
    {
        wall.setSurface(&ground);
        wall.validateParameters();
        wall.addBaseLines({{0, 0}, {20, 0}});
        wall.resampleBaseLines();
        wall.computeSideDirections();
        wall.computePointHeights();
        for (BaseLinePoint *p : linePoints(wall))
            p->setBottomZ(p->position()->x > 8 && p->position()->x < 12 ? 3 : -1);
        wall.buildStepPlates();
    }
    FakeGround ground;
    SupportLine wall;
};

} // namespace

// A tenth of the link width either side of a base line hits the body; a pick toggles it.
TEST(WallPickingTest, PicksTheBodyWithinATenthOfTheLinkWidth)
{
    BuiltPlateWall plate;
    SupportLine &wall = plate.wall;
    EXPECT_TRUE(wall.containsPoint({2, 0.09, 0}));
    EXPECT_FALSE(wall.containsPoint({2, 0.11, 0}));
    EXPECT_EQ(wall.markAtPoint({2, 0.11, 0}), 0);
    ASSERT_EQ(wall.markAtPoint({2, 0.09, 0}), 1);
    for (const SlaTriangle *t : *wall.triangles())
        EXPECT_TRUE(t->isMarked());
    for (const auto &group : wall.crossLineGroups())
        EXPECT_FALSE(group->front()->isMarked());
    wall.markAtPoint({2, 0.09, 0});
    for (const SlaTriangle *t : *wall.triangles())
        EXPECT_FALSE(t->isMarked());
    expectConsistentBody(*wall.triangles());
}

// Cross lines are picked at the places they were built. A short line's panel comes first
// in the groups; counting the places along the lines would have picked it instead.
TEST(WallPickingTest, PicksTheCrossLineBuiltAtThePlace)
{
    PlateFixture plate;
    SupportLine &wall = plate.wall;
    wall.addBaseLines({{2, -2}, {4, -2}});
    wall.build();
    const auto &groups = wall.crossLineGroups();
    ASSERT_EQ(groups.size(), 4u);
    ASSERT_EQ(wall.crossLinePlaces().size(), 3u);
    EXPECT_EQ(wall.crossLinePlaces()[0].group, 1u);
    ASSERT_EQ(wall.markAtPoint({5, 1.5, 0}), 1);
    EXPECT_FALSE(groups[0]->front()->isMarked()) << "the short line's panel";
    EXPECT_TRUE(groups[1]->front()->isMarked()) << "the cross line at 5";
    EXPECT_FALSE(groups[2]->front()->isMarked());
    EXPECT_TRUE(wall.containsPoint({10, -1.5, 0}));
    expectSoundSheet(*groups[1]);
}

// Deleting one cross line deletes that group alone: the body, the other groups and the
// posts stay, in the view and in the export.
TEST(WallPickingTest, DeletesAMarkedCrossLineAlone)
{
    BuiltPlateWall plate;
    SupportLine &wall = plate.wall;
    ASSERT_EQ(wall.crossLineGroups().size(), 3u);
    ASSERT_EQ(wall.markAtPoint({10, 1, 0}), 1);
    EXPECT_EQ(wall.deleteMarked(), 0);
    EXPECT_TRUE(wall.crossLineGroups()[1]->front()->isDeleted());
    EXPECT_EQ(plate.liveGroups(), 2u);
    EXPECT_FALSE(wall.triangles()->front()->isDeleted());
    std::vector<SlaTriangle *> visible;
    wall.collectVisibleTriangles(visible);
    EXPECT_EQ(visible.size(), wall.triangles()->size() + 2 * 8);
    const ReadBack solid = exportedWall(wall);
    expectClosedSolids(solid);
    EXPECT_EQ(solid.shells, 3u) << "the body, its teeth joined to the beam, and two cross lines";
    expectConsistentBody(*wall.triangles());
}

// The body deleted with an unmarked cross line left: the wall is still visible, and the
// cross lines are all it draws and exports.
TEST(WallPickingTest, KeptCrossLinesStayVisibleAfterTheBodyGoes)
{
    BuiltPlateWall plate;
    SupportLine &wall = plate.wall;
    wall.markAtPoint({2, 0, 0});
    wall.deleteMarked();
    EXPECT_TRUE(wall.triangles()->front()->isDeleted());
    EXPECT_TRUE(wall.hasVisibleTriangles());
    std::vector<SlaTriangle *> visible;
    wall.collectVisibleTriangles(visible);
    EXPECT_EQ(visible.size(), 3u * 8);
    const ReadBack solid = exportedWall(wall);
    expectClosedSolids(solid);
    EXPECT_EQ(solid.shells, 3u);
    wall.markAll();
    wall.deleteMarked();
    EXPECT_FALSE(wall.hasVisibleTriangles());
    expectConsistentBody(*wall.triangles());
}

// A quad of two triangles: the first flags its edges 0 and 2 and shares edge 1. Each gives
// its front, its back and two side facets per open edge, six; thickened, the quad is one
// closed slab of its area times the thickness.
TEST(WallPickingTest, ExportsEachOpenEdgeAsTwoSideFacets)
{
    PlateFixture plate;
    SupportLine &wall = plate.wall;
    wall.resampleBaseLines();
    wall.computeSideDirections();
    const std::vector<BaseLinePoint *> points = linePoints(wall);
    BaseLinePoint *a = points[2], *b = points[3];
    const Point3d a0{a->position()->x, 0, 0}, b0{b->position()->x, 0, 0};
    const Point3d a2{a0.x, 0, 2}, b2{b0.x, 0, 2};
    SlaTriangle *first = SupportLine::weldTriangle(a0, b0, a2, a, b, a);
    SlaTriangle *second = SupportLine::weldTriangle(a2, b0, b2, a, b, b);
    first->setFlag0(true);
    first->setFlag2(true);
    wall.triangles()->push_back(first);
    wall.triangles()->push_back(second);
    std::vector<SupportFacet *> facets;
    wall.exportGeometry(facets);
    ASSERT_EQ(facets.size(), 12u);
    // The front of the first triangle: its corners moved half the thickness along the
    // side direction (0, -1).
    EXPECT_FLOAT_EQ(facets[0]->corners[0][1], -0.25f);
    EXPECT_FLOAT_EQ(facets[1]->corners[2][1], 0.25f);
    const ReadBack solid = readBack(facets);
    expectClosedSolids(solid);
    EXPECT_NEAR(solid.volume, (b0.x - a0.x) * 2 * 0.5, 1e-4);
    expectConsistentBody(*wall.triangles());
}

// Each step record is an octagonal post of 16 side and 12 cap facets; the export only reads,
// so a second one writes the posts again.
TEST(WallPickingTest, ExportsEveryStepAsAnOctagonalPostEveryTime)
{
    SteppedWall stepped;
    SupportLine &wall = stepped.wall;
    ASSERT_EQ(wall.stepRecords().size(), 2u);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const ReadBack posts = exportedWall(wall);
        EXPECT_EQ(posts.facets, 2u * (16 + 12));
        expectClosedSolids(posts);
        EXPECT_EQ(posts.shells, 2u);
        // Two octagons of circumradius 0.25, 3 high.
        EXPECT_NEAR(posts.volume, 2 * 2 * std::sqrt(2.0) * 0.0625 * 3, 1e-4);
    }
    EXPECT_EQ(wall.stepRecords().size(), 2u);
    expectSoundSheet(wall.stepPlates());
}

// The body takes its step plates and posts with it when it is deleted.
TEST(WallPickingTest, DeletingTheBodyDropsItsSteps)
{
    SteppedWall stepped;
    SupportLine &wall = stepped.wall;
    wall.buildBeams();
    wall.markAtPoint({5, 0, 0});
    wall.deleteMarked();
    EXPECT_TRUE(wall.stepRecords().empty());
    for (const SlaTriangle *t : wall.stepPlates())
        EXPECT_TRUE(t->isDeleted());
    EXPECT_FALSE(wall.hasVisibleTriangles());
    EXPECT_EQ(exportedWall(wall).facets, 0u);
    expectConsistentBody(*wall.triangles());
}

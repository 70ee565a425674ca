/*
 * Checks a support wall from its parameters to the geometry it owns. Values go in through setters,
 * validateParameters bounds them and derives the base height, and that height is passed on to the
 * surface the wall stands under. Later tests follow the base lines: added, built, cleared, then
 * made again from the kept polyline. Surfaces are fakes attached before the call that uses them,
 * so the expected numbers depend on the wall alone.
 */
#include "SupportLine.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using SupportGen::SupportLine;

TEST(SupportLineTest, StartsWithItsDefaults)
{
    SupportLine wall;
    EXPECT_EQ(wall.kind(), 2);
    EXPECT_EQ(wall.baseDiamondWidth(), 6.0);
    EXPECT_EQ(wall.thickness(), 0.5);
    EXPECT_EQ(wall.xyOffset(), 0.5);
    EXPECT_TRUE(wall.crossLinesEnabled());
    EXPECT_DOUBLE_EQ(wall.computeBaseHeight(), 2.95);
}

// The default wall at 45 degrees: every quantity the mesher derives from the parameters.
TEST(SupportLineTest, DerivesTheLatticeQuantitiesFromItsParameters)
{
    SupportLine wall;
    const SupportGen::WallLattice lattice = wall.lattice();
    EXPECT_NEAR(lattice.rise, 1.0, 1e-8);
    // Half the link width involves no trigonometry, so it is compared exactly. The neighbours go
    // through the slope angle and need a tolerance: half the vertical beam height is 0.5 / cos 45
    // = 0.7071.
    EXPECT_EQ(lattice.halfLink, 0.5);
    EXPECT_NEAR(lattice.halfVertical, 0.70710678, 1e-8);
    EXPECT_NEAR(lattice.halfLinkRise, 0.5, 1e-9);
    EXPECT_NEAR(lattice.cellRise, 2.0, 1e-8);
    // P = 2 (dh + w T)
    EXPECT_NEAR(lattice.period, 2 * (1.0 + 3.0), 1e-8);
}

// Lattice setters ignore values at or below 1e-6; teeth setters store anything, and the
// validation bounds it in its fixed order.
TEST(SupportLineTest, SettersAndValidationBoundTheParameters)
{
    struct Case
    {
        std::string name;
        std::function<void(SupportLine &)> set;
        // False checks the setter by itself; true runs the validation after it, so a stored but
        // out-of-range value can be told from a bounded one.
        bool validate;
        std::function<void(const SupportLine &)> expect;
    };
    const Case cases[] = {
        {"a zero diamond width is ignored", [](SupportLine &w) { w.setBaseDiamondWidth(0); }, false,
         [](const SupportLine &w) { EXPECT_EQ(w.baseDiamondWidth(), 6.0); }},
        {"a negative link width is ignored", [](SupportLine &w) { w.setLinkWidth(-1); }, false,
         [](const SupportLine &w) { EXPECT_EQ(w.linkWidth(), 1.0); }},
        {"a negative teeth height is stored", [](SupportLine &w) { w.setTeethHeight(-1); }, false,
         [](const SupportLine &w) { EXPECT_EQ(w.teethHeight(), -1.0); }},
        {"then validated to 0.1", [](SupportLine &w) { w.setTeethHeight(-1); }, true,
         [](const SupportLine &w) { EXPECT_EQ(w.teethHeight(), 0.1); }},
        {"tip depth 0.6 over height 2: cut to 0.5, then 0.4",
         [](SupportLine &w) {
             w.setTeethHeight(2);
             w.setTeethTipInside(0.6);
         },
         true, [](const SupportLine &w) { EXPECT_DOUBLE_EQ(w.teethTipInside(), 0.4); }},
        {"interval 0.5 over base 0.8 raised to 0.801, tip width 0.5 cut to 0.4",
         [](SupportLine &w) {
             // The interval has to stay above the tooth base width, so 0.5 becomes 0.8 + 0.001.
             w.setTeethInterval(0.5);
             w.setTeethBaseWidth(0.8);
             w.setTeethTipWidth(0.5);
         },
         true,
         [](const SupportLine &w) {
             EXPECT_DOUBLE_EQ(w.teethInterval(), 0.801);
             EXPECT_DOUBLE_EQ(w.teethTipWidth(), 0.4);
         }},
        {"link 1.0 over half width 1.0 cut to 0.9",
         [](SupportLine &w) {
             // Width 2 gives a half width of 1.0, which a link of 1.0 would fill completely.
             w.setBaseDiamondWidth(2);
             w.setLinkWidth(1);
         },
         true, [](const SupportLine &w) { EXPECT_DOUBLE_EQ(w.linkWidth(), 0.9); }},
        {"a slope under 20 degrees becomes 30", [](SupportLine &w) { w.setSlopeAngle(10); }, true,
         [](const SupportLine &w) { EXPECT_EQ(w.slopeAngle(), 30.0); }},
        {"the base height follows the validated teeth",
         [](SupportLine &w) {
             // With beam width 1 the result is 1 + 2 - 0.4 = 2.6. Using the unbounded depth 0.6
             // would give 2.4, so this also proves the order.
             w.setTeethHeight(2);
             w.setTeethTipInside(0.6);
         },
         true, [](const SupportLine &w) { EXPECT_DOUBLE_EQ(w.baseHeight(), 2.6); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh wall per row keeps one row's settings out of the next.
        SupportLine wall;
        c.set(wall);
        if (c.validate)
            wall.validateParameters();
        c.expect(wall);
    }
}

TEST(SupportLineTest, ValidationHandsTheBaseHeightToTheSurface)
{
    FakeGround ground;
    // Zeroed so that the value read back must come from the validation.
    ground.baseHeight = 0;
    SupportLine wall;
    wall.setSurface(&ground);
    // One more than the default beam, which lifts the height from 2.95 to 3.95.
    wall.setBeamWidth(2);
    wall.validateParameters();
    EXPECT_DOUBLE_EQ(ground.baseHeight, 3.95);
}

TEST(SupportLineTest, BuildsNothingWithoutBaseLines)
{
    FakeGround ground;
    SupportLine wall;
    wall.setSurface(&ground);
    EXPECT_EQ(wall.build(), 0);
    EXPECT_TRUE(wall.triangles()->empty());
    EXPECT_FALSE(wall.touchesPlatform());
    wall.setLinkWidth(0.7);
    wall.clearGeometry();
    wall.build();
    EXPECT_TRUE(wall.baseLines().empty());
    EXPECT_TRUE(wall.triangles()->empty());
    EXPECT_EQ(wall.linkWidth(), 0.7);
}

// Clearing frees the base lines with their vertices and the triangles, and keeps the
// parameters and, for a wall of picked points, the source polyline to rebuild from.
TEST(SupportLineTest, ClearingKeepsWhatARebuildNeeds)
{
    // Declared before the wall that keeps its address, so it is destroyed after the wall.
    FakeGround ground;
    SupportLine wall;
    wall.setSurface(&ground);
    // Must precede addBaseLines, which keeps the source polyline for this role.
    wall.setWallRole(2);
    wall.addBaseLines({{0, 0}, {10, 0}});
    wall.build();
    std::vector<SupportGen::BaseLinePoint *> points = linePoints(wall);
    // Two corners lie at z 0, which makes the wall touch the platform. The last two share an XY
    // and so weld into the same line point.
    SupportGen::SlaTriangle *t =
        SupportLine::weldTriangle({0, 0, 0}, {10, 0, 0}, {10, 0, 5}, points.front(), points.back(), points.back());
    wall.triangles()->push_back(t);
    EXPECT_TRUE(wall.touchesPlatform());
    // Frees the pushed triangle too, and leaves the pointers in points dangling.
    wall.clearGeometry();
    EXPECT_TRUE(wall.baseLines().empty());
    EXPECT_TRUE(wall.lineLengths().empty());
    EXPECT_TRUE(wall.triangles()->empty());
    EXPECT_FALSE(wall.touchesPlatform());
    EXPECT_EQ(wall.sourcePolyline().size(), 2u);
    wall.rebuildBaseLineFromPoints();
    EXPECT_EQ(wall.baseLines().size(), 1u);
    EXPECT_EQ(wall.lineLengths().front(), 10.0);
}

/*
 * Checks how a support set stores its parameters and answers for them. A test writes through a
 * setter and reads back either through the matching getter, which applies its own index rule, or
 * straight from the set's record, which shows what was stored. Index -1 stands for the default,
 * indices from 0 up for surfaces, and accessors differ in how they treat other negative indices
 * and indices at or past the surface count. Each test builds its own set, so no values carry over
 * from one to the next.
 */
#include "SlaSupport.h"

#include "StlObject.h"
#include "SupportSurface.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

using SupportGen::Parameter;

namespace {

// A set holding `count` empty surfaces.
struct SurfacedSet
{
    SlaSupport set{nullptr};
    explicit SurfacedSet(int count)
    {
        // The fixture keeps no pointer to the surfaces after handing them over, so tests reach
        // them only through the set and its indices.
        std::vector<SupportSurface *> surfaces;
        for (int i = 0; i < count; ++i)
            surfaces.push_back(new SupportSurface);
        set.assignSurfaces(surfaces);
    }
    // Reads the stored default without a getter's index rule. The two can differ: on a new set
    // xYOffset(-1) answers 0 while the record holds 0.1.
    double record(Parameter p) const { return set.parameters().value(p); }
};

// Passes only if the call throws std::out_of_range with exactly this text. The failure sits after
// the call inside the try, so it is reached only when nothing was thrown; an exception of another
// type leaves the helper and fails the test.
void expectOutOfRange(const std::function<void()> &call, const char *what)
{
    SCOPED_TRACE(what);
    try {
        call();
        ADD_FAILURE() << "no out-of-range error";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}

TEST(SlaSupportTest, EveryObjectOwnsASetOfItsOwn)
{
    StlObject object;
    ASSERT_NE(object.supportSet(), nullptr);
    EXPECT_EQ(object.supportSet()->owner(), &object);
    EXPECT_EQ(object.supportSet()->surfaceCount(), 0);
}

TEST(SlaSupportTest, NewSetAnswersTheDefaultsThroughItsRules)
{
    // This set has no surfaces, so 0 is already an index at the count: volumeThickness(0) gives 0,
    // not the default 0.5. Below -1 the getters disagree: minCrossLineWidth(-7) still answers its
    // default, pointBranchCount(-2) answers 0.
    const SlaSupport set(nullptr);
    EXPECT_EQ(set.selectionAngle(-1), 30.0);
    EXPECT_EQ(set.xYOffset(-1), 0.0) << "the zero fallback, although the default is 0.1";
    EXPECT_EQ(set.parameters().value(Parameter::XYOffset), 0.1);
    EXPECT_EQ(set.volumeThickness(-1), 0.5);
    EXPECT_EQ(set.volumeThickness(0), 0.0);
    EXPECT_EQ(set.pointBranchCount(-1), 3);
    EXPECT_EQ(set.pointBranchCount(-2), 0);
    EXPECT_FALSE(set.createPointBoundary(-1));
    EXPECT_EQ(set.minCrossLineWidth(-7), 0.2);
    EXPECT_EQ(set.beamWidthExtra(-1), 0.1);
    EXPECT_EQ(set.surfaceFilter(), 1.0);
    EXPECT_EQ(set.maxArea(), 1.5);
    EXPECT_EQ(set.minHeightScaffoldBorder(-1), 25.0);
    EXPECT_EQ(set.minSurfaceHeightPointBorder(-1), 25.0);
    EXPECT_EQ(set.minSurfaceHeightPointBorder(-2), 0.0);
    EXPECT_FALSE(set.addBase);
    EXPECT_FALSE(set.alignSurfaces);
    EXPECT_EQ(set.baseThickness, 0.1);
}

TEST(SlaSupportTest, SettersReachTheDefaultRecordByTheirRules)
{
    // With two surfaces, 0 and 1 are surface indices and 2 is the first one past the list.
    SurfacedSet s(2);
    SlaSupport &set = s.set;
    EXPECT_EQ(set.setPointSupportType(2, 1), 0);
    EXPECT_EQ(set.pointSupportType(-1), 1) << "S7 writes the default with no surface at index 2";
    set.setPointSupportType(0, 0);
    EXPECT_EQ(set.pointSupportType(-1), 0) << "S7 writes the default also for a surface";
    set.setPointTeethRadius(5, 0.9);
    EXPECT_EQ(set.pointTeethRadius(-1), 0.9) << "S6: an index beyond the list writes the default";
    set.setPointTeethRadius(1, 0.4);
    EXPECT_EQ(set.pointTeethRadius(-1), 0.9) << "S6: a surface index leaves the default alone";
    EXPECT_EQ(set.pointTeethRadius(7), 0.9) << "G1 answers the default beyond the list";
    // For this setter -3 reaches the default just as -1 would, while 2 (past the list) and 0 (a
    // surface) leave it alone, so the record stays at 0.4 after both writes of 0.8.
    set.setXYOffset(-3, 0.4);
    EXPECT_EQ(s.record(Parameter::XYOffset), 0.4);
    set.setXYOffset(2, 0.8);
    set.setXYOffset(0, 0.8);
    EXPECT_EQ(s.record(Parameter::XYOffset), 0.4);
    set.setCrossLineInterval(-1, 9);
    EXPECT_EQ(set.crossLineInterval(-1), 9);
    set.setTeethHeight(-1, 4);
    EXPECT_EQ(set.teethHeight(-1), 0.0);
}

TEST(SlaSupportTest, StrictRulesRaiseAtTheCountAndIndicesBelowMinusOneDoNothing)
{
    SurfacedSet s(2);
    SlaSupport &set = s.set;
    // The count is 2, so index 2 is the smallest one past the end; index 1 below is still
    // answered.
    expectOutOfRange([&] { set.setCreatePointBoundary(2, true); }, "S3 setCreatePointBoundary");
    expectOutOfRange([&] { set.setMaxGussetLength(2, 3); }, "S3 setMaxGussetLength");
    expectOutOfRange([&] { set.setMinCrossLineWidth(2, 3); }, "S4 setMinCrossLineWidth");
    expectOutOfRange([&] { set.maxCrossLineWidth(2); }, "G4 maxCrossLineWidth");
    EXPECT_EQ(set.maxCrossLineWidth(1), 0.0);

    // Indices below -1 neither throw nor write. The write at -1 further down does arrive, which
    // shows that the index was ignored and not the value.
    set.setSelectionAngle(-2, 60);
    set.setMinGussetLength(-2, 7);
    set.setCreatePointBoundary(-5, true);
    EXPECT_EQ(set.selectionAngle(-1), 30.0);
    EXPECT_EQ(s.record(Parameter::MinGussetLength), 0.0);
    EXPECT_FALSE(set.createPointBoundary(-1));
    set.setMinGussetLength(-1, 7);
    EXPECT_EQ(s.record(Parameter::MinGussetLength), 7.0);
}

TEST(SlaSupportTest, VolumeThicknessFallsBackToTheDefaultWhereASurfaceHasNone)
{
    SurfacedSet s(2);
    s.set.setVolumeThickness(-1, 0.7);
    EXPECT_EQ(s.set.volumeThickness(0), 0.7) << "surface 0 reports 0";
    EXPECT_EQ(s.set.volumeThickness(-4), 0.7);
    // The fallback covers surfaces and negative indices only: at the count the answer is 0, not
    // 0.7.
    EXPECT_EQ(s.set.volumeThickness(2), 0.0);
}

TEST(SlaSupportTest, KindSetsIgnoreOtherKinds)
{
    SlaSupport set(nullptr);
    // Kinds run from 1 to 4; 5 and 0 lie just outside, where reading gives 0 and writing changes
    // none of the four.
    EXPECT_EQ(set.kindTeethHeight(5), 0.0);
    EXPECT_EQ(set.setKindTeethHeight(0, 9), 0);
    for (int kind = 1; kind <= 4; ++kind)
        EXPECT_EQ(set.kindTeethHeight(kind), 1.3) << kind;
    set.setKindTeethInterval(3, 2.5);
    EXPECT_EQ(set.kindTeethInterval(3), 2.5);
    EXPECT_EQ(set.kindTeethInterval(1), 1.5);
    set.setDefaultSlopeAngle(2, 60);
    // Slope angles exist for fewer kinds than teeth values do: 70 written to kind 3 is dropped and
    // reads back as 0.
    set.setDefaultSlopeAngle(3, 70);
    EXPECT_EQ(set.defaultSlopeAngle(2), 60);
    EXPECT_EQ(set.defaultSlopeAngle(1), 45);
    EXPECT_EQ(set.defaultSlopeAngle(3), 0.0);
}

TEST(SlaSupportTest, BorderHeightsHaveTheirOwnIndexRules)
{
    SlaSupport set(nullptr);
    // Setter and getter treat -3 differently: the setter writes the default, the getter answers 0.
    // The point border's setter below ignores -2 altogether, so its default stays 25.
    set.setMinHeightWallBorder(-3, 12);
    EXPECT_EQ(set.minHeightWallBorder(-1), 12);
    EXPECT_EQ(set.minHeightWallBorder(-3), 0.0);
    set.setMinHeightWallBorder(0, 14);
    EXPECT_EQ(set.minHeightWallBorder(-1), 12);
    set.setMinSurfaceHeightPointBorder(-2, 14);
    EXPECT_EQ(set.minSurfaceHeightPointBorder(-1), 25);
    set.setAutoTypeKinds(true, false, true, false);
    EXPECT_EQ(set.parameters().value(Parameter::AutoWall), 0);
    EXPECT_EQ(set.parameters().value(Parameter::AutoColumn), 1);
}

TEST(SlaSupportTest, ValuesThatAreNotFiniteAreRefused)
{
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    SurfacedSet s(1);
    SlaSupport &set = s.set;
    for (double bad : values) {
        // Setters return 0 for refused and accepted values alike, so only reading the old values
        // back proves the refusal.
        EXPECT_EQ(set.setXYOffset(-1, bad), 0);
        EXPECT_EQ(set.setPointTopRadius(4, bad), 0);
        EXPECT_EQ(set.setKindTeethHeight(2, bad), 0);
        EXPECT_EQ(set.setSurfaceFilter(bad), 0);
        EXPECT_EQ(set.setMinHeightScaffoldBorder(-1, bad), 0);
        EXPECT_EQ(set.applyDefinitionValue("Parameters/Common/OffsetXY", bad), 0);
        EXPECT_EQ(s.record(Parameter::XYOffset), 0.1);
        EXPECT_EQ(set.pointTopRadius(-1), 0.25);
        EXPECT_EQ(set.kindTeethHeight(2), 1.3);
        EXPECT_EQ(set.surfaceFilter(), 1.0);
        EXPECT_EQ(set.minHeightScaffoldBorder(-1), 25.0);
    }
    set.setXYOffset(-1, -0.0);
    // Being finite is the only condition; a negative area is stored as given.
    set.setMaxArea(-5);
    EXPECT_EQ(s.record(Parameter::XYOffset), 0.0) << "any finite value is stored unchanged";
    EXPECT_EQ(set.maxArea(), -5);
}

TEST(SlaSupportTest, PrinterDefinitionKeysFeedEveryFieldTheyName)
{
    struct Case
    {
        const char *key;
        double value;
        // How many fields the key wrote; 0 means that the key feeds none or that the value was
        // refused.
        int written;
    };
    const Case cases[] = {
        {"Parameters/Scaffold/MinLength", 3, 2},
        {"Parameters/Column/RibsNumber", 4.7, 1},
        {"Parameters/Column/CylinderTeethHeigtht", 0.9, 1},
        {"Parameters/Scaffold/TeethInterval", 4, 0},
        {"Parameters/Wall/TeethInterval", 4, 1},
        {"General/IsAddBase", 1, 1},
        {"General/IsAlignSurfaces", 2, 1},
        {"General/BaseThickness", 0.3, 1},
        {"General/Wall", 0, 1},
        {"Parameters/Common/Unknown", 1, 0},
    };
    // One set takes all the cases in turn, and the fields are read only afterwards, so a later key
    // that overwrote an earlier key's field would show.
    SlaSupport set(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(set.applyDefinitionValue(c.key, c.value), c.written);
    }
    // MinLength feeds two fields, hence its count of 2. The getter for the first answers 0 at -1,
    // so the stored 3 has to be read from the record.
    EXPECT_EQ(set.minimumLowestLine(-1), 0.0) << "G2";
    EXPECT_EQ(set.parameters().value(Parameter::MinimumLowestLine), 3);
    EXPECT_EQ(set.minHeightScaffoldBorder(-1), 3);
    EXPECT_EQ(set.pointBranchCount(-1), 4) << "read as a number and truncated";
    EXPECT_EQ(set.columnTeethHeight(-1), 0.9);
    EXPECT_EQ(set.kindTeethInterval(1), 1.5);
    EXPECT_EQ(set.kindTeethInterval(3), 1.5);
    EXPECT_EQ(set.kindTeethInterval(2), 4);
    EXPECT_TRUE(set.addBase);
    EXPECT_TRUE(set.alignSurfaces);
    EXPECT_EQ(set.baseThickness, 0.3);
    EXPECT_EQ(set.parameters().value(Parameter::AutoWall), 0);

    EXPECT_EQ(set.applyDefinitionValue("Parameters/Column/RibsNumber", 1e20), 0) << "no int holds it";
    EXPECT_EQ(set.pointBranchCount(-1), 4);
}

} // namespace

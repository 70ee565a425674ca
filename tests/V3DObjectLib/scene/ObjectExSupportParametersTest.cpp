/*
 * Tests the single-value setters and getters through which an object reaches its support
 * parameters. Two tables list the setters with their log label, value kind and place of storage,
 * and a loop calls each one, then compares the captured line and the stored number. The unit in
 * force and a per-call flag together decide whether a length is converted, so the tests vary both.
 * The rest covers the limits: a quiet logger, values that are not finite, unknown indices, kinds
 * outside 1 to 4, and an object whose support set has been dropped.
 */
#include "CapturedLog.h"
#include "SupportFacet.h"
#include "SupportParameter.h"
#include "SupportParameterSet.h"
#include "SupportSceneFixtures.h"
#include "SupportSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using SupportGen::Parameter;

namespace {

// NaN compares unequal to everything, itself included, so the tests check that the old value
// survived and never compare with this one.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The boxes generated, surface 2 made a Wall: the surface the surface-only setters are
// given.
std::unique_ptr<SupportSceneObject> generatedBoxes()
{
    // Generation has to come before the type is set, as the run builds the surface list that index
    // 2 refers to. Three boxes give the indices 0 to 2, which makes 3 the first unknown index in
    // the tests below.
    auto object = floatingBoxes(3);
    object->generateSlaSupport(false);
    object->set().setSurfaceSupportType(2, SupportSurface::TypeWall);
    return object;
}

// The kind tells the test how to work out the expected number from the one it passes in, and
// whether the log shows that number or a fixed text.
enum SetterValue
{
    Length, // converted from the display unit when asked
    Plain,  // an angle or a length in millimetres, as given
    Count,  // taken whole
    Switch, // set on, logged as valueText
};

// One logged setter: how to call it, what its line names, what kind of value it takes, and
// where the set keeps it.
struct LoggedSetter
{
    const char *item;
    // Takes the object, the value and the conversion flag. Wrapping the call hides the differing
    // signatures: setters that have no flag, or take a bool or an int, ignore or convert what they
    // do not need.
    std::function<void(ObjectEx &, double, bool)> call;
    // Here -1 addresses the set's defaults and 2 the Wall made by generatedBoxes.
    int index; // the index the line carries; none for the two lines without one
    SetterValue kind;
    // Null for the other kinds, whose text is made from the number, so it may be read for a Switch
    // row only.
    const char *valueText; // a switch's logged value
    std::function<double(SlaSupport &)> stored;
};

// The two places a value can end up: the defaults of the whole set, or the own parameters of
// surface 2.
double inDefault(SlaSupport &set, Parameter p) { return set.parameters().value(p); }
double onSurfaceTwo(SlaSupport &set, Parameter p) { return set.surfaceAt(2)->parameter(p); }

// Wraps the lookup as a table entry. The parameter is captured by value because the static table
// outlives this call.
std::function<double(SlaSupport &)> defaultField(Parameter p)
{
    return [p](SlaSupport &set) { return inDefault(set, p); };
}
// The same for setters that are given surface 2. The surface is looked up on each read, so the
// entry holds no pointer to an object that a previous pass has destroyed.
std::function<double(SlaSupport &)> surfaceField(Parameter p)
{
    return [p](SlaSupport &set) { return onSurfaceTwo(set, p); };
}

// Row order matters for the numbers, as the value passed grows by 0.25 with each row. The wall and
// scaffold border heights are Plain because their setters have no flag, whereas the similar height
// for the point border is a Length and is converted. A switch reader answers 1.0 only for a stored
// 1 and -1.0 otherwise, so it cannot pass on some other nonzero value.
const std::vector<LoggedSetter> &loggedSetters()
{
    static const std::vector<LoggedSetter> setters = {
        {"Selection Angle", [](ObjectEx &o, double v, bool) { o.setSelectionAngle(-1, v); }, NoSurfaceIndex, Plain, nullptr,
         defaultField(Parameter::SelectionAngle)},
        {"Surface Filter", [](ObjectEx &o, double v, bool) { o.setSurfaceFilter(v); }, NoSurfaceIndex, Plain, nullptr,
         defaultField(Parameter::SurfaceFilter)},
        {"XY Offset", [](ObjectEx &o, double v, bool f) { o.setXYOffset(-1, v, f); }, -1, Length, nullptr,
         defaultField(Parameter::XYOffset)},
        {"Volume Thickness", [](ObjectEx &o, double v, bool f) { o.setVolumeThickness(-1, v, f); }, -1, Length, nullptr,
         defaultField(Parameter::VolumeThickness)},
        {"No Support Offset", [](ObjectEx &o, double v, bool f) { o.setNoSupportOffset(-1, v, f); }, -1, Length, nullptr, defaultField(Parameter::NoSupportOffset)},
        {"Base Offset", [](ObjectEx &o, double v, bool f) { o.setBaseOffset(-1, v, f); }, -1, Length, nullptr,
         defaultField(Parameter::BaseOffset)},
        {"Vertical Wall Offset", [](ObjectEx &o, double v, bool f) { o.setVerticalWallOffset(-1, v, f); }, -1, Length, nullptr, defaultField(Parameter::VerticalWallOffset)},
        {"Draw Lowest Line", [](ObjectEx &o, double, bool) { o.setDrawLowestLine(-1, true); }, -1, Switch, "1",
         [](SlaSupport &s) { return inDefault(s, Parameter::DrawLowestLine) == 1 ? 1.0 : -1.0; }},
        {"Minimum Lowest Line", [](ObjectEx &o, double v, bool f) { o.setMinimumLowestLine(-1, v, f); }, -1, Length, nullptr, defaultField(Parameter::MinimumLowestLine)},
        {"Create Wall Border", [](ObjectEx &o, double, bool) { o.setCreateWallBorder(-1, true); }, -1, Switch, "true",
         [](SlaSupport &s) { return inDefault(s, Parameter::CreateWallBorder) == 1 ? 1.0 : -1.0; }},
        {"Min Height To Create Wall Border",
         [](ObjectEx &o, double v, bool) { o.setMinHeightToCreateWallBorder(-1, v); }, -1, Plain, nullptr,
         [](SlaSupport &s) { return s.minHeightWallBorder(-1); }},
        {"Create Scaffold Border", [](ObjectEx &o, double, bool) { o.setCreateScaffoldBorder(-1, true); }, -1, Switch, "true", [](SlaSupport &s) { return inDefault(s, Parameter::CreateScaffoldBorder) == 1 ? 1.0 : -1.0; }},
        {"Min Height To Create Scaffold Border",
         [](ObjectEx &o, double v, bool) { o.setMinHeightToCreateScaffoldBorder(-1, v); }, -1, Plain, nullptr,
         [](SlaSupport &s) { return s.minHeightScaffoldBorder(-1); }},
        {"Teeth Tip Inside", [](ObjectEx &o, double v, bool f) { o.setTeethTipInside(2, v, f); }, 2, Length, nullptr,
         surfaceField(Parameter::TeethTipInside)},
        {"Teeth Tip Width", [](ObjectEx &o, double v, bool f) { o.setTeethTipWidth(2, v, f); }, 2, Length, nullptr,
         surfaceField(Parameter::TeethTipWidth)},
        {"Set Teeth Base Width", [](ObjectEx &o, double v, bool f) { o.setTeethBaseWidth(2, v, f); }, 2, Length, nullptr, surfaceField(Parameter::TeethBaseWidth)},
        {"Teeth Height", [](ObjectEx &o, double v, bool f) { o.setTeethHeight(2, v, f); }, 2, Length, nullptr,
         surfaceField(Parameter::TeethHeight)},
        {"Teeth Interval", [](ObjectEx &o, double v, bool f) { o.setTeethInterval(2, v, f); }, 2, Length, nullptr,
         surfaceField(Parameter::TeethInterval)},
        {"Base Diamond width", [](ObjectEx &o, double v, bool f) { o.setBaseDiamondWidth(2, v, f); }, 2, Length, nullptr, surfaceField(Parameter::BaseDiamondWidth)},
        {"Diamond Height", [](ObjectEx &o, double v, bool f) { o.setDiamondHeight(2, v, f); }, 2, Length, nullptr,
         surfaceField(Parameter::DiamondHeight)},
        {"Slop Angle", [](ObjectEx &o, double v, bool) { o.setSlopAngle(2, v); }, 2, Plain, nullptr,
         surfaceField(Parameter::SlopeAngle)},
        {"Link Width", [](ObjectEx &o, double v, bool f) { o.setLinkWidth(2, v, f); }, 2, Length, nullptr,
         surfaceField(Parameter::LinkWidth)},
        {"Beam Width", [](ObjectEx &o, double v, bool f) { o.setBeamWidth(2, v, f); }, 2, Length, nullptr,
         surfaceField(Parameter::BeamWidth)},
        {"Number of Point Branch", [](ObjectEx &o, double v, bool) { o.setNumberOfPointBranch(-1, int(v)); }, -1,
         Count, nullptr, defaultField(Parameter::PointBranchCount)},
        {"Max Length Of Point Branch", [](ObjectEx &o, double v, bool f) { o.setMaxLengthOfPointBranch(-1, v, f); },
         -1, Length, nullptr, defaultField(Parameter::MaxPointBranchLength)},
        {"Create Boundary of Point Support", [](ObjectEx &o, double, bool) { o.setCreateBoundaryOfPointSupport(-1, true); },
         -1, Switch, "true", [](SlaSupport &s) { return inDefault(s, Parameter::CreatePointBoundary) == 1 ? 1.0 : -1.0; }},
        {"Min Surface Height To Create Point Border",
         [](ObjectEx &o, double v, bool f) { o.setMinSurfaceHeightToCreatePointBorder(-1, v, f); }, -1, Length, nullptr,
         [](SlaSupport &s) { return s.minSurfaceHeightPointBorder(-1); }},
        {"Point Support Type", [](ObjectEx &o, double v, bool) { o.setPointSupportType(-1, int(v)); }, -1, Count, nullptr, defaultField(Parameter::PointSupportType)},
        {"Min Width Of Cross Line", [](ObjectEx &o, double v, bool f) { o.setMinWidthOfCrossLine(-1, v, f); }, -1,
         Length, nullptr, defaultField(Parameter::MinCrossLineWidth)},
        {"Max Width Of Cross Line", [](ObjectEx &o, double v, bool f) { o.setMaxWidthOfCrossLine(-1, v, f); }, -1,
         Length, nullptr, defaultField(Parameter::MaxCrossLineWidth)},
        {"Interval Cross Line", [](ObjectEx &o, double v, bool f) { o.setIntervalCrossLine(-1, v, f); }, -1, Length, nullptr, defaultField(Parameter::CrossLineInterval)},
        {"Support Point Teeth Radius", [](ObjectEx &o, double v, bool f) { o.setSupportPointTeethRadius(-1, v, f); },
         -1, Length, nullptr, defaultField(Parameter::PointTeethRadius)},
        {"Support Point Top Radius", [](ObjectEx &o, double v, bool f) { o.setSupportPointTopRadius(-1, v, f); }, -1,
         Length, nullptr, defaultField(Parameter::PointTopRadius)},
        {"Support Point Bottom Radius",
         [](ObjectEx &o, double v, bool f) { o.setSupportPointBottomRadius(-1, v, f); }, -1, Length, nullptr,
         defaultField(Parameter::PointBottomRadius)},
        {"Column Inside Object", [](ObjectEx &o, double v, bool f) { o.setColumnInsideObject(-1, v, f); }, -1, Length, nullptr, defaultField(Parameter::ColumnInsideObject)},
        {"Column teeth height", [](ObjectEx &o, double v, bool f) { o.setColumnTeethHeight(-1, v, f); }, -1, Length, nullptr, defaultField(Parameter::ColumnTeethHeight)},
        {"Max Length Gusset", [](ObjectEx &o, double v, bool f) { o.setMaxLengthGusset(-1, v, f); }, -1, Length, nullptr, defaultField(Parameter::MaxGussetLength)},
        {"Min Length Gusset", [](ObjectEx &o, double v, bool f) { o.setMinLengthGusset(-1, v, f); }, -1, Length, nullptr, defaultField(Parameter::MinGussetLength)},
        {"Gusset Notch", [](ObjectEx &o, double v, bool f) { o.setGussetNotch(-1, v, f); }, -1, Length, nullptr,
         defaultField(Parameter::GussetNotch)},
        {"Gusset Interval", [](ObjectEx &o, double v, bool f) { o.setGussetInterval(-1, v, f); }, -1, Length, nullptr,
         defaultField(Parameter::GussetInterval)},
        {"Gusset Angle", [](ObjectEx &o, double v, bool) { o.setGussetAngle(-1, v); }, -1, Plain, nullptr,
         defaultField(Parameter::GussetAngle)},
    };
    return setters;
}

// The Extra setters, each with where a surface that has an extra wall and an extra column
// keeps the value.
struct ExtraSetter
{
    const char *item;
    // These setters share one signature, so a plain member pointer is enough and no wrapper is
    // needed.
    void (ObjectEx::*set)(int, double, bool);
    Parameter stored;
    // False for the slope angle, which accepts the flag like the rest but is stored as given.
    bool converts;
};

// Labels must match the log to the letter, including their uneven wording, such as Tip Teeth
// Inside beside Teeth Tip Width.
const ExtraSetter ExtraSetters[] = {
    {"Base Diamond Width Extra", &ObjectEx::setBaseDiamondWidthExtra, Parameter::BaseDiamondWidthExtra, true},
    {"Diamond Height Extra", &ObjectEx::setDiamondHeightExtra, Parameter::DiamondHeightExtra, true},
    {"Slop Angle Extra", &ObjectEx::setSlopAngleExtra, Parameter::SlopeAngleExtra, false},
    {"Link Width Extra", &ObjectEx::setLinkWidthExtra, Parameter::LinkWidthExtra, true},
    {"Beam Width Extra", &ObjectEx::setBeamWidthExtra, Parameter::BeamWidthExtra, true},
    {"Tip Teeth Inside Extra Wall", &ObjectEx::setTipTeethInsideExtraWall, Parameter::TeethTipInsideExtraWall, true},
    {"Teeth Tip Width Extra Wall", &ObjectEx::setTeethTipWidthExtraWall, Parameter::TeethTipWidthExtraWall, true},
    {"Teeth Base Width Extra Wall", &ObjectEx::setTeethBaseWidthExtraWall, Parameter::TeethBaseWidthExtraWall, true},
    {"Teeth Height Extra Wall", &ObjectEx::setTeethHeightExtraWall, Parameter::TeethHeightExtraWall, true},
    {"Teeth Interval Extra Wall", &ObjectEx::setTeethIntervalExtraWall, Parameter::TeethIntervalExtraWall, true},
    {"Tip Teeth Inside Extra Column", &ObjectEx::setTipTeethInsideExtraColumn, Parameter::TeethTipInsideExtraColumn,
     true},
    {"Teeth Tip Width Extra Column", &ObjectEx::setTeethTipWidthExtraColumn, Parameter::TeethTipWidthExtraColumn,
     true},
    {"Teeth Base Width Extra Column", &ObjectEx::setTeethBaseWidthExtraColumn, Parameter::TeethBaseWidthExtraColumn,
     true},
    {"Teeth Height Extra Column", &ObjectEx::setTeethHeightExtraColumn, Parameter::TeethHeightExtraColumn, true},
    {"Teeth Interval Extra Column", &ObjectEx::setTeethIntervalExtraColumn, Parameter::TeethIntervalExtraColumn,
     true},
};

using Statements = std::vector<std::string>;



} // namespace

// Each logged setter writes its line first and then stores the value: lengths in
// millimetres, converted from inches when inches are in force and the caller asks, and
// logged as stored; angles, counts and switches as given.
TEST(ObjectExSupportParameters, LoggedSettersLogThenStoreInMillimetres)
{
    // Two conditions are kept apart here: the unit in force and the flag passed by the caller. A
    // length is multiplied by 25.4 only when inches are in force and the flag is set, which is the
    // second entry below.
    struct Unit
    {
        const char *name;
        bool millimetres;
        bool flag;
    };
    const Unit units[] = {{"millimetres", true, true}, {"inches, flag set", false, true},
                          {"inches, flag clear", false, false}};
    for (const Unit &unit : units) {
        // A new object for each unit, so a value stored in the previous pass cannot satisfy a
        // check in this one.
        auto object = generatedBoxes();
        const ScopedLengthUnit inForce(unit.millimetres);
        double value = 0.5;
        for (const LoggedSetter &setter : loggedSetters()) {
            SCOPED_TRACE(std::string(unit.name) + ": " + setter.item);
            // Every setter gets a different number, so a value that lands in a neighbour's field
            // is noticed. XY Offset, the third row, gets 0.5 + 3 * 0.25 = 1.25, which is stored as
            // 31.75 when converted from inches.
            value += 0.25;
            // The table's lambdas cast a count to int, which cuts the fraction. Number of Point
            // Branch, in row 24, is passed 6.5 and must be stored and logged as 6.
            const double given = setter.kind == Count ? std::trunc(value) : value;
            const bool converted = setter.kind == Length && unit.flag && !unit.millimetres;
            const double expected = converted ? given * 25.4 : given;
            const bool bareValue = setter.kind != Switch;
            // A new capture for each setter, so the comparison below also proves that the call
            // wrote exactly one line.
            CapturedLog log;
            setter.call(*object, value, unit.flag);
            // The number logged is the converted one, so the log reads in millimetres whatever
            // unit the user sees.
            const QString valueText = bareValue ? QString::number(expected) : QLatin1String(setter.valueText);
            EXPECT_EQ(log.infoStatements(), Statements(1, supportParameterLine(setter.item, valueText, setter.index)));
            // A small tolerance covers rounding in the conversion; switches are compared exactly,
            // as their readers answer 1.0 or -1.0.
            if (bareValue)
                EXPECT_NEAR(setter.stored(object->set()), expected, 1e-9);
            else
                EXPECT_EQ(setter.stored(object->set()), 1.0);
        }
    }
}

// The example a user reads in the log: 0.01 inch on surface 2 is stored and logged as
// 0.254 mm; the selection angle's line has no surface index.
TEST(ObjectExSupportParameters, InchesAreLoggedAsMillimetres)
{
    auto object = generatedBoxes();
    // False puts inches in force until the end of the test.
    const ScopedLengthUnit inches(false);
    CapturedLog log;
    object->setXYOffset(2, 0.01, true);
    // Surface 4 does not exist among the three, but the line is written all the same and shows no
    // trace of the index.
    object->setSelectionAngle(4, 35);
    EXPECT_EQ(log.infoStatements(),
              Statements({"Support Parameter: XY Offset:  0.254 ; ID:  2  ####",
                          "Support Parameter: Selection Angle:  35  ####"}));
    // Read first without and then with conversion: the flag of the getter works in the opposite
    // direction to that of the setter, bringing 0.254 back to 0.01. The way back is held to a
    // wider tolerance than the stored value.
    EXPECT_NEAR(object->xyOffset(2, false), 0.254, 1e-12);
    EXPECT_NEAR(object->xyOffset(2, true), 0.01, 1e-6);
}

// The Extra setters reach a surface's extra wall and extra column like the others, and
// without a support set do nothing at all, not even log; the other setters still log.
TEST(ObjectExSupportParameters, ExtraSettersStoreOrStaySilent)
{
    auto object = generatedBoxes();
    SlaSupport &set = object->set();
    Point3d lower, upper;
    set.surfaceBounds(2, lower, upper);
    // Maps fractions of the bounds to a point on the underside of surface 2: (0, 0) is the lower
    // corner and (1, 1) the opposite one. For example, (0.35, 0.7) lies 35 % along x and 70 %
    // along y, whatever the size of the box.
    const auto onBottom = [&](double u, double v) {
        return Point3d(lower.x + u * (upper.x - lower.x), lower.y + v * (upper.y - lower.y), lower.z);
    };
    // The extra column and extra wall have to exist before the loop, because the values are read
    // back from them. ASSERT ends the test here if either cannot be made, since the later checks
    // would then mean nothing.
    ASSERT_EQ(set.addColumnSupport(2, onBottom(0.35, 0.7), 0.5), 1);
    // The wall is laid between two points and is completed by finishExtraWall, so both must be
    // accepted first.
    ASSERT_TRUE(set.addExtraWallPoint(2, onBottom(0.15, 0.3), 0.5));
    ASSERT_TRUE(set.addExtraWallPoint(2, onBottom(0.85, 0.45), 0.5));
    ASSERT_EQ(set.finishExtraWall(2), 1);
    const ScopedLengthUnit inches(false);
    double value = 0.1;
    for (const ExtraSetter &extra : ExtraSetters) {
        SCOPED_TRACE(extra.item);
        value += 0.125;
        // The first row passes 0.1 + 0.125 = 0.225 inch and expects 5.715 mm. The slope angle, in
        // the third row, passes 0.475 and expects the same 0.475.
        const double expected = extra.converts ? value * 25.4 : value;
        CapturedLog log;
        (object.get()->*extra.set)(2, value, true);
        EXPECT_EQ(log.infoStatements(), Statements(1, supportParameterLine(extra.item, QString::number(expected), 2)));
        // The teeth interval of the extra column is checked through its log line alone; the other
        // values are also read back from the surface.
        if (extra.stored != Parameter::TeethIntervalExtraColumn)
            EXPECT_NEAR(onSurfaceTwo(set, extra.stored), expected, 1e-9);
    }

    // From here on the checks go through the object and the log, as the set that the local
    // reference names has been dropped.
    object->dropSupportSet();
    CapturedLog log;
    for (const ExtraSetter &extra : ExtraSetters)
        (object.get()->*extra.set)(0, 1.0, true);
    // Looks at the raw lines and not just the INFO statements, so a warning or an error would fail
    // the test too.
    EXPECT_TRUE(log.lines.empty());
    // The contrast to the Extra setters: an ordinary setter logs before it finds that there is
    // nothing to store into.
    object->setXYOffset(0, 1.0, false);
    EXPECT_EQ(log.infoStatements(), Statements(1, supportParameterLine("XY Offset", QStringLiteral("1"), 0)));
}

// Above INFO the setters write nothing and still set.
TEST(ObjectExSupportParameters, QuietLoggerStillSets)
{
    auto object = generatedBoxes();
    // Raises the threshold to Warn, so INFO lines are suppressed while the setters run.
    CapturedLog log(VLOG::Warn);
    object->setXYOffset(-1, 0.75, false);
    object->setSelectionAngle(1, 40);
    object->setSupportType(0, SupportSurface::TypeWall);
    // Updating and changing the type have log lines of their own, so they are included along with
    // the plain setters.
    object->updateSupport();
    EXPECT_TRUE(log.lines.empty());
    // The flag is clear and 0.75 is exact in binary, so the stored value must be equal to the last
    // bit.
    EXPECT_EQ(object->set().parameters().value(Parameter::XYOffset), 0.75);
    EXPECT_EQ(object->selectionAngle(1), 40);
    EXPECT_EQ(object->surfaceSupportType(0), SupportSurface::TypeWall);
}

// Input from a panel or a package: a value that is not finite is logged and refused, and an
// index the set does not know is logged and ignored, even in the families where the set
// would take it for an error.
TEST(ObjectExSupportParameters, BadValuesAndIndicesAreIgnored)
{
    auto object = generatedBoxes();
    SlaSupport &set = object->set();
    // These are read from the defaults, because a setter that mistook an unknown index for -1
    // would overwrite them.
    const double xyBefore = set.parameters().value(Parameter::XYOffset);
    const double angleBefore = object->selectionAngle(-1);
    const double widthBefore = object->minCrossLineWidth(-1, false);
    CapturedLog log;
    object->setXYOffset(-1, NaN, true);
    // Infinity is tried as well as NaN, since a check for NaN alone would let it through.
    object->setSelectionAngle(-1, std::numeric_limits<double>::infinity());
    object->setTeethHeight(99, 2, false);
    // The indices lie just past the list, at 3, and far beyond it, at 99. The calls wrapped this
    // way belong to families in which the set itself may treat an unknown index as an error, so
    // the object has to stop it from reaching the caller.
    EXPECT_NO_THROW(object->setMinWidthOfCrossLine(99, 2, false));
    EXPECT_NO_THROW(object->setMaxWidthOfCrossLine(3, 2, false));
    EXPECT_NO_THROW(object->setIntervalCrossLine(7, 2, false));
    EXPECT_NO_THROW(object->setCreateBoundaryOfPointSupport(3, true));
    EXPECT_NO_THROW(object->setMaxLengthGusset(5, 2, false));
    EXPECT_NO_THROW(object->setMinLengthGusset(5, 2, false));
    // Nine calls were made, two with bad values and seven with unknown indices, and a refusal does
    // not suppress the line.
    EXPECT_EQ(log.lines.size(), 9u) << "every call logs";
    EXPECT_EQ(set.parameters().value(Parameter::XYOffset), xyBefore);
    EXPECT_EQ(object->selectionAngle(-1), angleBefore);
    EXPECT_EQ(object->minCrossLineWidth(-1, false), widthBefore);
    // Reading with an unknown index is harmless too: the cross-line getters answer 0, so their sum
    // is 0.
    for (int index : {3, 99})
        EXPECT_EQ(object->minCrossLineWidth(index, false) + object->maxCrossLineWidth(index, false) +
                      object->crossLineInterval(index, false),
                  0.0)
            << index;
    // An unknown index must not add a surface to the list either.
    EXPECT_EQ(object->surfaceCount(), 3);
}

// The getters convert to the display unit by the power of what they answer; angles, and
// the extra slope angle even though it takes the flag, are never converted.
TEST(ObjectExSupportParameters, GettersConvertByPower)
{
    auto object = generatedBoxes();
    const SlaSupport &set = object->set();
    const ScopedLengthUnit inches(false);
    const double perMm = InchesPerMillimetre;
    // Scaled twice, as a squared length is: 645.16 square millimetres make one square inch. The
    // next two values are scaled once, as lengths.
    EXPECT_NEAR(object->surfaceValue1(0, true), set.surfaceValue1(0) * perMm * perMm, 1e-12);
    EXPECT_NEAR(object->surfaceValue2(0, true), set.surfaceValue2(0) * perMm, 1e-12);
    EXPECT_NEAR(object->surfaceExtent(0, true), set.surfaceExtent(0) * perMm, 1e-12);
    // With the flag clear the stored number comes back unchanged, even though inches are in force.
    EXPECT_EQ(object->surfaceValue1(0, false), set.surfaceValue1(0));
    EXPECT_NEAR(object->pointTopRadius(-1, true), set.pointTopRadius(-1) * perMm, 1e-12);
    // An index outside the list reads the extras' 0.1.
    EXPECT_NEAR(object->diamondHeightExtra(7, true), 0.1 * perMm, 1e-12);
    // The fallback of 0.1 is converted for a length, giving about 0.0039 inch in the check above,
    // but stays 0.1 for an angle.
    EXPECT_EQ(object->slopeAngleExtra(7, true), 0.1);
    EXPECT_EQ(object->selectionAngle(-1), set.selectionAngle(-1));
}

// Per-kind defaults: kinds 1 to 4 only; another kind reads 0 and a write to it changes
// none of the four.
TEST(ObjectExSupportParameters, KindDefaultsOnlyForTheFourKinds)
{
    auto object = generatedBoxes();
    const ScopedLengthUnit inches(false);
    // Kinds start at 1 and the vector at 0, hence the shift by one when the values are compared
    // below.
    std::vector<double> before;
    for (int kind = 1; kind <= 4; ++kind)
        before.push_back(object->kindTeethHeight(kind, false));
    // 0 and 5 are the nearest kinds on either side of the valid range, where an error of one in a
    // bounds check would show.
    object->setKindTeethHeight(0, 9, false);
    object->setKindTeethHeight(5, 9, false);
    for (int kind = 1; kind <= 4; ++kind)
        EXPECT_EQ(object->kindTeethHeight(kind, false), before[std::size_t(kind - 1)]) << kind;
    EXPECT_EQ(object->kindTeethHeight(5, false), 0.0);
    EXPECT_EQ(object->kindTeethHeight(0, true), 0.0);

    // Setting converts 0.5 inch to 12.7 mm, and the two reads below check the stored value and the
    // way back.
    object->setKindTeethHeight(2, 0.5, true);
    EXPECT_NEAR(object->kindTeethHeight(2, false), 12.7, 1e-12);
    EXPECT_NEAR(object->kindTeethHeight(2, true), 0.5, 1e-6);
    const double shoringBeam = object->set().defaultBeamWidth(4);
    // Kind 4 is valid for the teeth but has no beam width to set, so the write leaves its value
    // unchanged. Kind 1 accepts the same call, and 0.1 inch becomes 2.54 mm.
    object->setDefaultBeamWidth(4, 3, false);
    EXPECT_EQ(object->set().defaultBeamWidth(4), shoringBeam) << "no diamonds for Shoring";
    object->setDefaultBeamWidth(1, 0.1, true);
    EXPECT_NEAR(object->set().defaultBeamWidth(1), 2.54, 1e-12);
}

// Without a support set the guarded getters answer their fallbacks and nothing breaks.
TEST(ObjectExSupportParameters, NoSupportSetAnswersFallbacks)
{
    auto object = floatingBoxes(1);
    object->dropSupportSet();
    const ScopedLengthUnit inches(false);
    // Without a set the fallback is answered as it stands, even with the flag set and inches in
    // force. This differs from an unknown index on an existing set, where the 0.1 counts as
    // millimetres and is converted.
    EXPECT_EQ(object->teethHeightExtraColumn(0, true), 0.1);
    EXPECT_EQ(object->slopeAngleExtra(0, true), 0.1);
    EXPECT_EQ(object->treeColumnBaseRadius(0, true), 0.0);
    EXPECT_FALSE(object->surfaceHasSupport(0));
    EXPECT_FALSE(object->surfaceStateTest2(0));
    EXPECT_FALSE(object->hasBaseSupport());
    EXPECT_EQ(object->surfaceCount(), 0);
    // Both collectors are given the same list, so a facet added by either would fail the check.
    std::vector<SupportFacet *> facets;
    object->collectVolumeSupport(facets);
    object->buildBaseSupport(facets);
    EXPECT_TRUE(facets.empty());
    CapturedLog log;
    // 0 means that nothing was changed, as opposed to the answers given when a surface is found.
    EXPECT_EQ(object->setSupportType(0, SupportSurface::TypeWall), 0);
    EXPECT_NO_THROW(object->applySupportParameters(SupportParameterSet()));
    // The run answers 0 here just as it does after a successful generation, so this result cannot
    // tell a caller whether supports were built.
    EXPECT_EQ(object->generateSlaSupport(true), 0);
    // Logging does not depend on the support set, so the three calls above still leave more than
    // two lines.
    EXPECT_GT(log.lines.size(), 2u);
}

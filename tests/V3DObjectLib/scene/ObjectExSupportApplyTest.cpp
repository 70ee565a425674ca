/*
 * Checks that applying a whole support record to an object fills its support set, writes the
 * expected log lines, and copes with numbers that are NaN, infinite or too large. Two static
 * tables drive this: a row pairs a record member with a reader for the place in the set where it
 * must land, so distinctRecord fills the record from the same rows the test later compares.
 * linesOf rebuilds the expected log from that record. The remaining tests cover related actions on
 * the object: setting a surface to None, updating the current surface, and refusing an unlock.
 */
#include "CapturedLog.h"
#include "SupportParameter.h"
#include "SupportParameterSet.h"
#include "SupportSceneFixtures.h"
#include "SupportSurface.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using SupportGen::Parameter;

namespace {

using Statements = std::vector<std::string>;
using Reader = std::function<double(const SlaSupport &)>;

// Builds a reader for one of the set-wide parameters. The lambda copies p, since it is stored in a
// static table and runs long after this call has returned.
Reader field(Parameter p)
{
    return [p](const SlaSupport &set) { return set.parameters().value(p); };
}
// Builds a reader for a getter that takes a support kind, with the kind bound in advance. In the
// rows below, kind 1 goes with the scaffold members, 2 with wall, 3 with column and 4 with
// shoring.
Reader kindTeeth(double (SlaSupport::*get)(int) const, int kind)
{
    return [get, kind](const SlaSupport &set) { return (set.*get)(kind); };
}

// Every number of the record and where the set shows it after the application; the
// scaffold's segment filter is left out, as it is not applied, and so is the rib number,
// which is taken whole.
struct NumberRow
{
    // A pointer to member lets the same row both write the record, in distinctRecord, and read the
    // expected value back, so the two cannot drift apart.
    float SupportParameterSet::*member;
    Reader read;
};

// The position of a row decides its test value, so inserting a row shifts the values of those
// after it, which is harmless because the expectations are computed from the record.
// scaffoldMinLength has two rows, 11 and 12 counted from zero, because the one number lands in two
// places. The later row overwrites the earlier, so both places must show 12.515625.
const std::vector<NumberRow> &numberRows()
{
    using S = SlaSupport;
    static const std::vector<NumberRow> rows = {
        {&SupportParameterSet::commonThickness, field(Parameter::VolumeThickness)},
        {&SupportParameterSet::surfaceFilter, field(Parameter::SurfaceFilter)},
        {&SupportParameterSet::commonMaxAngle, field(Parameter::SelectionAngle)},
        {&SupportParameterSet::maxArea, field(Parameter::MaxArea)},
        {&SupportParameterSet::minScaleFactor, field(Parameter::MinScaleFactor)},
        {&SupportParameterSet::maxAverageWidth, field(Parameter::MaxAverageWidth)},
        {&SupportParameterSet::maxDistanceToWall, field(Parameter::MaxDistanceToWall)},
        {&SupportParameterSet::shoringMinSurfaceHeight, field(Parameter::ConfigTypeValue5)},
        {&SupportParameterSet::offsetXY, field(Parameter::XYOffset)},
        {&SupportParameterSet::offsetNoSupport, field(Parameter::NoSupportOffset)},
        {&SupportParameterSet::offsetVerticalWall, field(Parameter::VerticalWallOffset)},
        {&SupportParameterSet::scaffoldMinLength, field(Parameter::MinimumLowestLine)},
        {&SupportParameterSet::scaffoldMinLength, [](const S &s) { return s.minHeightScaffoldBorder(-1); }},
        {&SupportParameterSet::columnMinRibLength, field(Parameter::MaxPointBranchLength)},
        {&SupportParameterSet::columnMinSurfaceHeight, [](const S &s) { return s.minSurfaceHeightPointBorder(-1); }},
        {&SupportParameterSet::columnTeethHeight, kindTeeth(&S::kindTeethHeight, 3)},
        {&SupportParameterSet::columnTeethTopWidth, kindTeeth(&S::kindTeethTipWidth, 3)},
        {&SupportParameterSet::columnTeethBaseWidth, kindTeeth(&S::kindTeethBaseWidth, 3)},
        {&SupportParameterSet::columnTeethInsideObject, kindTeeth(&S::kindTeethTipInside, 3)},
        {&SupportParameterSet::columnCylinderTeethRadius, field(Parameter::PointTeethRadius)},
        {&SupportParameterSet::columnCylinderTopRadius, field(Parameter::PointTopRadius)},
        {&SupportParameterSet::columnCylinderBottomRadius, field(Parameter::PointBottomRadius)},
        {&SupportParameterSet::columnCylinderTeethHeight, field(Parameter::ColumnTeethHeight)},
        {&SupportParameterSet::columnCylinderInsideObject, field(Parameter::ColumnInsideObject)},
        {&SupportParameterSet::wallMinWidth, field(Parameter::MinCrossLineWidth)},
        {&SupportParameterSet::wallMaxWidth, field(Parameter::MaxCrossLineWidth)},
        {&SupportParameterSet::wallCrossLineInterval, field(Parameter::CrossLineInterval)},
        {&SupportParameterSet::wallTeethHeight, kindTeeth(&S::kindTeethHeight, 2)},
        {&SupportParameterSet::wallTeethTopWidth, kindTeeth(&S::kindTeethTipWidth, 2)},
        {&SupportParameterSet::wallTeethBaseWidth, kindTeeth(&S::kindTeethBaseWidth, 2)},
        {&SupportParameterSet::wallTeethInterval, kindTeeth(&S::kindTeethInterval, 2)},
        {&SupportParameterSet::wallTeethInsideObject, kindTeeth(&S::kindTeethTipInside, 2)},
        {&SupportParameterSet::wallHeight, kindTeeth(&S::defaultDiamondHeight, 2)},
        {&SupportParameterSet::wallLinkWidth, kindTeeth(&S::defaultLinkWidth, 2)},
        {&SupportParameterSet::wallSlopAngle, kindTeeth(&S::defaultSlopeAngle, 2)},
        {&SupportParameterSet::wallShapeInterval, kindTeeth(&S::defaultBaseDiamondWidth, 2)},
        {&SupportParameterSet::wallBeamHeight, kindTeeth(&S::defaultBeamWidth, 2)},
        {&SupportParameterSet::wallMinSurfaceHeight, [](const S &s) { return s.minHeightWallBorder(-1); }},
        {&SupportParameterSet::scaffoldTeethHeight, kindTeeth(&S::kindTeethHeight, 1)},
        {&SupportParameterSet::scaffoldTeethTopWidth, kindTeeth(&S::kindTeethTipWidth, 1)},
        {&SupportParameterSet::scaffoldTeethBaseWidth, kindTeeth(&S::kindTeethBaseWidth, 1)},
        {&SupportParameterSet::scaffoldTeethInsideObject, kindTeeth(&S::kindTeethTipInside, 1)},
        {&SupportParameterSet::scaffoldHeight, kindTeeth(&S::defaultDiamondHeight, 1)},
        {&SupportParameterSet::scaffoldLinkWidth, kindTeeth(&S::defaultLinkWidth, 1)},
        {&SupportParameterSet::scaffoldSlopAngle, kindTeeth(&S::defaultSlopeAngle, 1)},
        {&SupportParameterSet::scaffoldInterval, kindTeeth(&S::defaultBaseDiamondWidth, 1)},
        {&SupportParameterSet::scaffoldBeamHeight, kindTeeth(&S::defaultBeamWidth, 1)},
        {&SupportParameterSet::shoringMaxLength, field(Parameter::MaxGussetLength)},
        {&SupportParameterSet::shoringMinLength, field(Parameter::MinGussetLength)},
        {&SupportParameterSet::shoringInterval, field(Parameter::GussetInterval)},
        {&SupportParameterSet::shoringNotch, field(Parameter::GussetNotch)},
        {&SupportParameterSet::shoringAngle, field(Parameter::GussetAngle)},
        {&SupportParameterSet::shoringTeethHeight, kindTeeth(&S::kindTeethHeight, 4)},
        {&SupportParameterSet::shoringTeethTopWidth, kindTeeth(&S::kindTeethTipWidth, 4)},
        {&SupportParameterSet::shoringTeethBaseWidth, kindTeeth(&S::kindTeethBaseWidth, 4)},
        {&SupportParameterSet::shoringTeethInterval, kindTeeth(&S::kindTeethInterval, 4)},
        {&SupportParameterSet::shoringTeethInsideObject, kindTeeth(&S::kindTeethTipInside, 4)},
        {&SupportParameterSet::treeTeethTipInside, field(Parameter::TreeInsideObject)},
        {&SupportParameterSet::treeTeethTipRadius, field(Parameter::TreeTeethTipRadius)},
        {&SupportParameterSet::treeTeethBaseRadius, field(Parameter::TreeTeethBaseRadius)},
        {&SupportParameterSet::treeBaseBranchRadius, field(Parameter::TreeBranchBaseRadius)},
        {&SupportParameterSet::treeTipRadius, field(Parameter::TreeColumnTipRadius)},
        {&SupportParameterSet::treeBaseRadius, field(Parameter::TreeColumnBaseRadius)},
    };
    return rows;
}

// The record's switches, each the opposite of the set's default or, for the four kinds
// of the type choice, a pattern that shows their order.
struct SwitchRow
{
    bool SupportParameterSet::*member;
    // The value written into the record and also the one the reader must return, so a switch that
    // the application skips shows up as the set's old state.
    bool value;
    std::function<bool(const SlaSupport &)> read;
};

// Switches are held among the numeric parameters, so a value other than zero counts as on.
std::function<bool(const SlaSupport &)> switchField(Parameter p)
{
    return [p](const SlaSupport &set) { return set.parameters().value(p) != 0; };
}

// The four kinds run true, false, true, false, so mixing up two neighbours in the application
// gives a wrong reading. addBase and alignSurfaces are plain members of the set and need their own
// readers.
const std::vector<SwitchRow> &switchRows()
{
    static const std::vector<SwitchRow> rows = {
        {&SupportParameterSet::autoScaffold, true, switchField(Parameter::AutoScaffold)},
        {&SupportParameterSet::autoWall, false, switchField(Parameter::AutoWall)},
        {&SupportParameterSet::autoColumn, true, switchField(Parameter::AutoColumn)},
        {&SupportParameterSet::autoShoring, false, switchField(Parameter::AutoShoring)},
        {&SupportParameterSet::addBase, true, [](const SlaSupport &s) { return s.addBase; }},
        {&SupportParameterSet::alignSurfaces, true, [](const SlaSupport &s) { return s.alignSurfaces; }},
        {&SupportParameterSet::scaffoldDrawLowestLine, true, switchField(Parameter::DrawLowestLine)},
        {&SupportParameterSet::scaffoldCreateContour, true, switchField(Parameter::CreateScaffoldBorder)},
        {&SupportParameterSet::columnCreateContour, true, switchField(Parameter::CreatePointBoundary)},
        {&SupportParameterSet::wallCreateContour, true, switchField(Parameter::CreateWallBorder)},
    };
    return rows;
}

// Distinct values, none of them a default of the set: 0.515625, 1.515625, ...
float distinctValue(std::size_t i) { return float(i) + 0.515625f; }

// Lies above the largest row value, 62.515625 for the last of the 63 rows, so finding it in the
// set can only mean that the segment filter was applied. Keep it out of that range when rows are
// added.
constexpr float FilterSegment = 97.515625f;
// With inches in force this becomes 1.25 * 25.4 = 31.75 in the set; with millimetres it stays
// 1.25.
constexpr float BaseThickness = 1.25f;

SupportParameterSet distinctRecord()
{
    // The rows fill most of the record; the three numbers that have no row are set by hand below,
    // because each follows a rule other than being stored as given.
    SupportParameterSet record;
    for (std::size_t i = 0; i < numberRows().size(); ++i)
        record.*numberRows()[i].member = distinctValue(i);
    for (const SwitchRow &row : switchRows())
        record.*row.member = row.value;
    record.scaffoldFilterSegment = FilterSegment;
    // The fraction shows that the rib number is cut and not rounded: 3.9 must become 3, where
    // rounding would give 4.
    record.columnRibsNumber = 3.9f;
    record.baseThickness = BaseThickness;
    return record;
}

// QString::number keeps six significant digits by default, so 12.515625 is expected in the log as
// 12.5156 while the set still holds the full value. The widening to double matches the type the
// set answers with.
QString number(float value) { return QString::number(double(value)); }

// The lines the application writes, in its order.
Statements linesOf(const SupportParameterSet &r, const QString &ribs)
{
    // One expected line before formatting: its label, its value as text and the index it carries.
    struct Line
    {
        const char *name;
        QString value;
        // NoSurfaceIndex gives a line with no ID part, whereas -1 is printed as the ID and stands
        // for the set's defaults.
        int index;
    };
    const QString on = QStringLiteral("true");
    // The order here is part of what is tested, as the captured statements are compared as a
    // sequence. There are 29 rows. The border switches are written as true, but Draw Lowest Line
    // as 1, and scaffoldMinLength appears under two labels. Switch texts are fixed, so a record
    // passed in must have those switches on.
    std::vector<Line> lines = {
        {"Surface Filter", number(r.surfaceFilter), NoSurfaceIndex},
        {"Volume Thickness", number(r.commonThickness), -1},
        {"Selection Angle", number(r.commonMaxAngle), NoSurfaceIndex},
        {"XY Offset", number(r.offsetXY), -1},
        {"No Support Offset", number(r.offsetNoSupport), -1},
        {"Vertical Wall Offset", number(r.offsetVerticalWall), -1},
        {"Max Length Of Point Branch", number(r.columnMinRibLength), -1},
        {"Number of Point Branch", ribs, -1},
        {"Create Boundary of Point Support", on, -1},
        {"Min Surface Height To Create Point Border", number(r.columnMinSurfaceHeight), -1},
        {"Support Point Teeth Radius", number(r.columnCylinderTeethRadius), -1},
        {"Support Point Top Radius", number(r.columnCylinderTopRadius), -1},
        {"Support Point Bottom Radius", number(r.columnCylinderBottomRadius), -1},
        {"Column Inside Object", number(r.columnCylinderInsideObject), -1},
        {"Column teeth height", number(r.columnCylinderTeethHeight), -1},
        {"Min Width Of Cross Line", number(r.wallMinWidth), -1},
        {"Max Width Of Cross Line", number(r.wallMaxWidth), -1},
        {"Interval Cross Line", number(r.wallCrossLineInterval), -1},
        {"Create Wall Border", on, -1},
        {"Min Height To Create Wall Border", number(r.wallMinSurfaceHeight), -1},
        {"Draw Lowest Line", QStringLiteral("1"), -1},
        {"Minimum Lowest Line", number(r.scaffoldMinLength), -1},
        {"Create Scaffold Border", on, -1},
        {"Min Height To Create Scaffold Border", number(r.scaffoldMinLength), -1},
        {"Max Length Gusset", number(r.shoringMaxLength), -1},
        {"Min Length Gusset", number(r.shoringMinLength), -1},
        {"Gusset Interval", number(r.shoringInterval), -1},
        {"Gusset Notch", number(r.shoringNotch), -1},
        {"Gusset Angle", number(r.shoringAngle), -1},
    };
    Statements out;
    // An empty value means that no line is expected. The callers use this for a rib number that is
    // refused, which leaves 28 lines.
    for (const Line &line : lines)
        if (!line.value.isEmpty())
            out.push_back(supportParameterLine(line.name, line.value, line.index));
    return out;
}

} // namespace

// A record of distinct values lands in the set as it holds them, every logged row leaving
// its line in the table's order; only the base thickness is converted, and only with
// inches in force. The scaffold's segment filter and the teeth intervals of Scaffold and
// Column (the record has none) are left alone.
TEST(ObjectExSupportApply, RecordLandsInTheSetInOrder)
{
    // Both units run the same checks, since a conversion applied to the wrong number would go
    // unnoticed with millimetres in force.
    for (bool millimetres : {true, false}) {
        SCOPED_TRACE(millimetres ? "millimetres" : "inches");
        // The object needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, before the application runs.
        const ScopedLengthUnit unit(millimetres);
        auto object = floatingBoxes(1);
        const SlaSupport &set = object->set();
        // Read before the application, because the record has no member for these two intervals
        // and the only possible expectation is that they have not moved.
        const double scaffoldInterval = set.kindTeethInterval(1);
        const double columnInterval = set.kindTeethInterval(3);
        const SupportParameterSet record = distinctRecord();
        // Capturing starts after the boxes are built, so that lines from the set-up cannot mix
        // with those of the application.
        CapturedLog log;

        object->applySupportParameters(record);

        // The rib number is passed as text because the log shows the whole number taken, 3, and
        // not the 3.9 in the record.
        EXPECT_EQ(log.infoStatements(), linesOf(record, QStringLiteral("3")));
        for (std::size_t i = 0; i < numberRows().size(); ++i) {
            SCOPED_TRACE(i);
            // Exact comparison works here: the fraction 0.515625 is 33/64, which a float holds
            // without error for these small values, and widening a float to double loses nothing.
            EXPECT_EQ(numberRows()[i].read(set), double(record.*numberRows()[i].member));
        }
        for (std::size_t i = 0; i < switchRows().size(); ++i)
            EXPECT_EQ(switchRows()[i].read(set), switchRows()[i].value) << "switch " << i;
        // The rib number is missing from the rows, so its truncated result is checked on its own.
        EXPECT_EQ(set.pointBranchCount(-1), 3);
        // The product with 25.4 may be off in the last bits, so this check allows a few units of
        // rounding where the rows demand equality.
        EXPECT_DOUBLE_EQ(set.baseThickness, millimetres ? BaseThickness : BaseThickness * 25.4);
        EXPECT_EQ(set.kindTeethInterval(1), scaffoldInterval);
        EXPECT_EQ(set.kindTeethInterval(3), columnInterval);
        // Searching all the record parameters catches the filter segment wherever it might have
        // been stored, not just under one expected name.
        for (std::size_t p = 0; p < SupportGen::RecordParameterCount; ++p)
            EXPECT_NE(set.parameters().value(Parameter(p)), double(FilterSegment)) << "field " << p;
    }
}

// The rib number is taken whole, toward zero and within the int range; one that is not a
// number leaves the branch count and writes no line.
TEST(ObjectExSupportApply, RibNumberIsTruncatedSafely)
{
    // The limits are the expected results for numbers that do not fit. Converting such a float to
    // int directly is undefined behaviour in C++, so the range has to be settled before the cast.
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    struct Case
    {
        const char *name;
        float ribs;
        int branches;
        const char *logged; // null: no line
    };
    // Large finite numbers and infinity are treated differently: 1e12 is held at 2147483647 and
    // logged as that, while infinity is refused like NaN. -0.5 becomes 0, not -1, as the cut goes
    // toward zero.
    const Case cases[] = {
        {"3.9", 3.9f, 3, "3"},
        {"-0.5", -0.5f, 0, "0"},
        {"1e12", 1e12f, Max, "2147483647"},
        {"-1e12", -1e12f, Min, "-2147483648"},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 7, nullptr},
        {"infinity", std::numeric_limits<float>::infinity(), 7, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto object = floatingBoxes(1);
        // Seven differs from the other expected results, so a count of 7 afterwards proves that
        // the old value was left alone.
        object->set().setPointBranchCount(-1, 7);
        SupportParameterSet record = distinctRecord();
        record.columnRibsNumber = c.ribs;
        CapturedLog log;
        object->applySupportParameters(record);
        EXPECT_EQ(object->pointBranchCount(-1), c.branches);
        // A null text turns into an empty QString, which makes linesOf drop the rib line. The
        // other lines are still expected, so one refused number must not stop the rest of the
        // record.
        EXPECT_EQ(log.infoStatements(), linesOf(record, c.logged ? QLatin1String(c.logged) : QString()));
    }
}

// A package whose numbers are all NaN: every line is still written, every number of the
// set keeps its value, and the NaN base thickness builds no plate, in the application and
// in a generation after it.
TEST(ObjectExSupportApply, RecordOfNaNsChangesNoNumber)
{
    auto object = floatingBoxes(2);
    const SlaSupport &set = object->set();
    // Holds a value for the switches too, although they are not compared, so that the parameter
    // number can serve directly as the index.
    std::vector<double> before;
    for (std::size_t p = 0; p < SupportGen::RecordParameterCount; ++p)
        before.push_back(set.parameters().value(Parameter(p)));
    SupportParameterSet record;
    for (const NumberRow &row : numberRows())
        record.*row.member = std::numeric_limits<float>::quiet_NaN();
    // commonThickness was made NaN by the first row, and the chain copies it into the three
    // numbers that have no row.
    record.columnRibsNumber = record.baseThickness = record.scaffoldFilterSegment = record.commonThickness;
    record.autoScaffold = record.autoWall = record.autoColumn = record.autoShoring = true;
    // Asks for a plate, so its absence below is due to the NaN thickness and not to the option
    // being off.
    record.addBase = true;
    CapturedLog log;

    EXPECT_NO_THROW(object->applySupportParameters(record));
    // The full list has 29 lines. A NaN rib number loses its line, while the other NaN values are
    // logged even though they are not stored.
    EXPECT_EQ(log.infoStatements().size(), 28u) << "every logged row but the rib number";
    for (std::size_t p = 0; p < SupportGen::RecordParameterCount; ++p) {
        // Switches cannot be NaN and are applied as usual, so they may well differ from their
        // earlier state.
        if (SupportGen::parameterInfo(Parameter(p)).type == SupportGen::ValueType::Bool)
            continue;
        EXPECT_EQ(set.parameters().value(Parameter(p)), before[p]) << SupportGen::parameterInfo(Parameter(p)).key;
    }
    // Generating afterwards shows that no NaN was left behind that would upset the run; both boxes
    // still get their surface.
    EXPECT_NO_THROW(object->generateSlaSupport(true));
    EXPECT_EQ(object->surfaceCount(), 2);
    EXPECT_TRUE(set.baseTriangles().empty());
    std::vector<SupportFacet *> base;
    // The facet builder is asked as well as the stored triangles, since drawing data could be
    // produced even where the list of triangles is empty.
    object->buildBaseSupport(base);
    EXPECT_TRUE(base.empty());
}

// Setting None on a Tree Column surface, which then leaves the list, clears the current
// surface; on any other surface it stays. Each change logs its line first.
TEST(ObjectExSupportApply, SupportTypeNoneOnATreeClearsTheCurrentSurface)
{
    struct Case
    {
        const char *name;
        int current;
        int index;
        int answer;
        int currentAfter;
        int surfacesAfter;
    };
    // The boxes give surfaces 0 to 2 and the tree becomes 3, making four. Setting None on the tree
    // answers 1 and leaves three surfaces; on the scaffold it answers 2 and all four remain. In
    // the second row surface 1 still exists, yet it stops being current because a tree was
    // removed.
    const Case cases[] = {
        {"the current tree", 3, 3, 1, -1, 3},
        {"a tree, another surface current", 1, 3, 1, -1, 3},
        {"the current scaffold", 0, 0, 2, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto object = floatingBoxes(3);
        object->generateSlaSupport(false);
        SlaSupport &set = object->set();
        set.setSurfaceSupportType(0, SupportSurface::TypeScaffold);
        Point3d lower, upper;
        set.surfaceBounds(1, lower, upper);
        // The point lies on the underside of box 1, near its middle, at the lowest z of the
        // surface bounds.
        set.addTreeContactPoint({(lower.x + upper.x) / 2 + 0.3, (lower.y + upper.y) / 2 + 0.2, lower.z});
        // Releasing the edit answers the index of the new tree surface. The cases rely on its
        // being 3, so the test stops here if it is not.
        ASSERT_EQ(set.releaseTreeEdit(), 3);
        ASSERT_EQ(object->surfaceSupportType(3), SupportSurface::TypeTreeColumn);
        object->m_currentSupportSurfaceId = c.current;
        CapturedLog log;

        EXPECT_EQ(object->setSupportType(c.index, SupportSurface::TypeNone), c.answer);

        // The line carries the index given to the call, not the current surface, and the type as a
        // number, with None written as 0.
        EXPECT_EQ(log.infoStatements(), Statements(1, supportParameterLine("Support Type", QStringLiteral("0"), c.index)));
        EXPECT_EQ(object->currentSupportSurfaceId(), c.currentAfter);
        EXPECT_EQ(object->surfaceCount(), c.surfacesAfter);
    }
}

// The update logs the current surface and rebuilds it, or every surface for -1, each
// taking the selection angle it was given; an id the set does not know rebuilds nothing.
TEST(ObjectExSupportApply, UpdateLogsAndRebuildsTheCurrentSurface)
{
    struct Case
    {
        int current;
        bool firstRebuilt;
        bool secondRebuilt;
    };
    // With id 1 the second surface alone is rebuilt, -1 rebuilds both, and 9 lies outside the two
    // surfaces, so it is logged but has no other effect.
    for (const Case &c : {Case{1, false, true}, Case{-1, true, true}, Case{9, false, false}}) {
        SCOPED_TRACE(c.current);
        auto object = floatingBoxes(2);
        object->generateSlaSupport(false);
        SlaSupport &set = object->set();
        // Setting an angle does not yet apply it. appliedSelectionAngle changes when the surface
        // is rebuilt, so two different angles show which surfaces the update reached.
        set.setSelectionAngle(0, 41);
        set.setSelectionAngle(1, 42);
        object->m_currentSupportSurfaceId = c.current;
        CapturedLog log;
        EXPECT_NO_THROW(object->updateSupport());
        // This line has neither a value nor an ID part, so it is spelled out here instead of going
        // through supportParameterLine.
        EXPECT_EQ(log.infoStatements(),
                  Statements(1, "Support Parameter: Update Support  " + std::to_string(c.current) + "  ####"));
        EXPECT_EQ(set.surfaceAt(0)->appliedSelectionAngle() == 41, c.firstRebuilt);
        EXPECT_EQ(set.surfaceAt(1)->appliedSelectionAngle() == 42, c.secondRebuilt);
    }
}

// Only an active support tab refuses the manual unlock, with the reason for the user.
TEST(ObjectExSupportApply, UnlockRefusedWhileTheSupportTabIsActive)
{
    const QString reason =
        QStringLiteral("You can not unlock this object manually.\nClose support generation to unlock the object.");
    // No boxes or support set-up are needed, because the tab mode alone decides the answer.
    ObjectEx object;
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        object.setTabMode(mode);
        // Filled beforehand to show that the message is written on refusal, in mode 3, and left
        // untouched in the other modes.
        QString message = QStringLiteral("kept");
        EXPECT_EQ(object.canUnlock(message), mode != 3);
        EXPECT_EQ(message, mode == 3 ? reason : QStringLiteral("kept"));
    }
}

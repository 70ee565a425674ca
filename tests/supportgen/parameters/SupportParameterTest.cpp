/*
 * Pins down the support parameter table, the record that holds parameter values, and the rules
 * that turn a surface index into a target. The table is read through parameterInfo by parameter
 * and through parametersForKey by key, and a default-constructed record is expected to start from
 * the same defaults. Index handling is checked in two halves: resolveIndex says where an index
 * leads for a rule, and indexRules says which setter and getter rule a parameter uses. Several
 * tests keep their expectations as literal case lists, so a deliberate change to the table or a
 * rule has to be made here as well. The tests share no mutable state and can run in any order.
 */
#include "IndexRule.h"
#include "SupportParameter.h"
#include "SupportParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace SupportGen;

namespace {

TEST(ParameterTableTest, RowsAreInIdOrderAndKeysAreUnique)
{
    std::set<std::string> keys;
    // parameterInfo is called with the bare position, so a row inserted or moved without the
    // matching change in the enum shows up as a row whose own parameter differs from i.
    for (std::size_t i = 0; i < TableParameterCount; ++i) {
        const ParameterInfo &row = parameterInfo(Parameter(i));
        // Rows without a key are skipped. For the rest, insert reports false on a key already
        // seen, and only then is the text compared with the one permitted repeat.
        EXPECT_EQ(std::size_t(row.parameter), i);
        // Parameters/Scaffold/MinLength is the one key that feeds two fields.
        if (row.key && !keys.insert(row.key).second) {
            EXPECT_STREQ(row.key, "Parameters/Scaffold/MinLength");
        }
    }
}

TEST(ParameterTableTest, NamesDefaultsAndKeysAsThePrinterDefinitionsWriteThem)
{
    struct Case
    {
        Parameter parameter;
        const char *name;
        double defaultValue;
        const char *key;
    };
    // Key spellings are compared letter for letter, odd ones included: "CylinderTeethHeigtht" is
    // the key that works, and KeysFeedTheirFields expects the regular spelling to feed nothing.
    // Display names may repeat, as "Base Diamond width" does, so a name cannot identify a row. A
    // null name or key means the row has none.
    const Case cases[] = {
        {Parameter::SelectionAngle, "Selection Angle", 30.0, "Parameters/Common/MaxAngle"},
        {Parameter::SurfaceFilter, "Surface Filter", 1.0, "General/SurfaceFilter"},
        {Parameter::AutoShoring, nullptr, 1, "General/Shoring"},
        {Parameter::ConfigTypeValue5, nullptr, 25.0, nullptr},
        {Parameter::XYOffset, "XY Offset", 0.1, "Parameters/Common/OffsetXY"},
        {Parameter::BaseOffset, "Base Offset", 0.0, nullptr},
        {Parameter::PointSupportType, "Point Support Type", 0, nullptr},
        {Parameter::PointBranchCount, "Number of Point Branch", 3, "Parameters/Column/RibsNumber"},
        {Parameter::ColumnTeethHeight, "Column teeth height", 0.7, "Parameters/Column/CylinderTeethHeigtht"},
        {Parameter::GussetAngle, "Gusset Angle", 45.0, "Parameters/Shoring/Angle"},
        {Parameter::TreeColumnBaseRadius, nullptr, 0.6, "Parameters/Tree/BaseRadius"},
        {Parameter::WallSetTeethBaseWidth, "Set Teeth Base Width", 1.0, "Parameters/Wall/TeethBaseWidth"},
        {Parameter::ShoringSetTeethTipWidth, "Teeth Tip Width", 0.3, "Parameters/Shoring/TeethTopWidth"},
        {Parameter::ScaffoldSetBaseDiamondWidth, "Base Diamond width", 6.0, "Parameters/Scaffold/Interval"},
        {Parameter::WallSetBaseDiamondWidth, "Base Diamond width", 6.0, "Parameters/Wall/ShapeInterval"},
        {Parameter::WallSetBeamWidth, "Beam Width", 1.5, "Parameters/Wall/BeamHeight"},
        {Parameter::AlignSurfaces, nullptr, 0, "General/IsAlignSurfaces"},
        {Parameter::BaseThickness, nullptr, 0.1, "General/BaseThickness"},
    };
    for (const Case &c : cases) {
        const ParameterInfo &row = parameterInfo(c.parameter);
        SCOPED_TRACE(c.name ? c.name : c.key ? c.key : "unnamed");
        // Whether a name exists is checked apart from its text, so a missing name gives one clear
        // failure and the text is compared only when both sides have one. The key is treated the
        // same way below.
        EXPECT_EQ(row.name == nullptr, c.name == nullptr);
        if (c.name && row.name) {
            EXPECT_STREQ(row.name, c.name);
        }
        // Exact comparison works because both sides should come from the same decimal literal; a
        // default that was computed could differ in its last bit and fail.
        EXPECT_EQ(row.defaultValue, c.defaultValue);
        EXPECT_EQ(row.key == nullptr, c.key == nullptr);
        if (c.key && row.key) {
            EXPECT_STREQ(row.key, c.key);
        }
    }
}

TEST(ParameterTableTest, KeysFeedTheirFields)
{
    struct Case
    {
        const char *key;
        // Compared as a whole vector, so the order counts too: MinLength must give
        // MinimumLowestLine before MinHeightScaffoldBorder. An empty list means the key feeds no
        // field.
        std::vector<Parameter> fed;
    };
    const Case cases[] = {
        {"Parameters/Scaffold/MinLength", {Parameter::MinimumLowestLine, Parameter::MinHeightScaffoldBorder}},
        {"Parameters/Scaffold/TeethInterval", {}},
        {"Parameters/Column/TeethInterval", {}},
        {"Parameters/Wall/TeethInterval", {Parameter::WallSetTeethInterval}},
        {"Parameters/Shoring/TeethInterval", {Parameter::ShoringSetTeethInterval}},
        {"Parameters/Column/CylinderTeethHeight", {}},
        {"General/IsAddBase", {Parameter::AddBase}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(parametersForKey(c.key), c.fed);
    }
}

TEST(ParameterTableTest, KindSetsStartAtTheirDefaultsAndOtherKindsHaveNone)
{
    const SupportParameters record;
    // Positions follow the numeric values of TeethValue, and the same five defaults hold for each
    // of the kinds 1 to 4. Reordering that enum breaks the match.
    const double teeth[] = {0.1, 1.3, 0.3, 1.0, 1.5};
    const double diamond[] = {6.0, 3.5, 45.0, 1.0, 1.5};
    // The result of teethParameter is dereferenced unchecked, so the loop must stay within the
    // kinds that have a teeth set.
    for (int kind = 1; kind <= 4; ++kind)
        for (int v = 0; v < 5; ++v)
            EXPECT_EQ(record.value(*teethParameter(kind, TeethValue(v))), teeth[v]) << kind << ' ' << v;
    for (int kind = 1; kind <= 2; ++kind)
        for (int v = 0; v < 5; ++v)
            EXPECT_EQ(record.value(*diamondParameter(kind, DiamondValue(v))), diamond[v]) << kind << ' ' << v;
    for (int kind : {-1, 0, 5})
        EXPECT_FALSE(teethParameter(kind, TeethValue::Height)) << kind;
    // Kind 3 has a teeth set but no diamond set, so the two lookups have different upper limits.
    for (int kind : {0, 3})
        EXPECT_FALSE(diamondParameter(kind, DiamondValue::LinkWidth)) << kind;
}

TEST(SupportParametersTest, StoresAnyFiniteValueAndRefusesTheRest)
{
    SupportParameters record;
    // A negative offset is stored as given: the only test on a value is that it is finite, with no
    // range applied.
    EXPECT_TRUE(record.setValue(Parameter::XYOffset, -3));
    EXPECT_EQ(record.value(Parameter::XYOffset), -3);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(record.setValue(Parameter::XYOffset, bad));
        // A refused write must leave the earlier value in place, neither resetting it to the
        // default nor storing part of the change.
        EXPECT_EQ(record.value(Parameter::XYOffset), -3);
    }
}

TEST(IndexRuleTest, ResolvesEveryRuleAtTheEdgesOfTwoSurfaces)
{
    using T = IndexTarget;
    struct Case
    {
        IndexRule rule;
        const char *name;
        // Targets for the indices -2, -1, 0, 1 and 2 (= count); Throw marks an error.
        T at[5];
    };
    // A marker outside the real targets; it works only while no IndexTarget has the value -1.
    const T Throw = T(-1);
    const Case cases[] = {
        {IndexRule::S1, "S1", {T::Default, T::Default, T::Surface, T::Surface, T::Nothing}},
        {IndexRule::S2, "S2", {T::Nothing, T::Default, T::Surface, T::Surface, T::Nothing}},
        {IndexRule::S3, "S3", {T::Nothing, T::Default, T::Surface, T::Surface, Throw}},
        {IndexRule::S4, "S4", {T::Default, T::Default, T::Surface, T::Surface, Throw}},
        {IndexRule::S5, "S5", {T::Nothing, T::Nothing, T::Surface, T::Surface, T::Nothing}},
        {IndexRule::S6, "S6", {T::Default, T::Default, T::Surface, T::Surface, T::Default}},
        {IndexRule::S7, "S7", {T::Default, T::Default, T::Both, T::Both, T::Default}},
        {IndexRule::G1, "G1", {T::Default, T::Default, T::Surface, T::Surface, T::Default}},
        {IndexRule::G2, "G2", {T::Fallback, T::Fallback, T::Surface, T::Surface, T::Fallback}},
        {IndexRule::G3, "G3", {T::Fallback, T::Default, T::Surface, T::Surface, T::Fallback}},
        {IndexRule::G4, "G4", {T::Default, T::Default, T::Surface, T::Surface, Throw}},
        {IndexRule::G5, "G5", {T::Default, T::Default, T::SurfaceElseDefault, T::SurfaceElseDefault, T::Fallback}},
        {IndexRule::G6, "G6", {T::Fallback, T::Fallback, T::Surface, T::Surface, T::Fallback}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int index = -2; index <= 2; ++index) {
            SCOPED_TRACE(index);
            // Shifts -2..2 to the array positions 0..4. For S3, index -1 reads position 1
            // (Default) and index 2 reads position 4 (Throw).
            const T expected = c.at[index + 2];
            if (expected == Throw) {
                // Caught by hand instead of with EXPECT_THROW because the message is checked as
                // well; rewording the error fails here even if its type stays the same.
                try {
                    resolveIndex(c.rule, index, 2);
                    ADD_FAILURE() << "no out-of-range error";
                } catch (const std::out_of_range &e) {
                    EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
                }
            } else {
                EXPECT_EQ(resolveIndex(c.rule, index, 2), expected);
            }
        }
    }
}

// With a count of 0, index 0 already equals the count, so each rule answers as in the last column
// of the table above, while -1 keeps its own meaning.
TEST(IndexRuleTest, WithoutSurfacesEveryIndexFromZeroIsBeyondTheList)
{
    EXPECT_EQ(resolveIndex(IndexRule::S1, 0, 0), IndexTarget::Nothing);
    EXPECT_EQ(resolveIndex(IndexRule::S7, 0, 0), IndexTarget::Default);
    EXPECT_THROW(resolveIndex(IndexRule::G4, 0, 0), std::out_of_range);
    EXPECT_EQ(resolveIndex(IndexRule::G4, -1, 0), IndexTarget::Default);
    // The extreme indices must land where -2 and the count do, which catches arithmetic on the
    // index that would overflow.
    EXPECT_EQ(resolveIndex(IndexRule::S1, std::numeric_limits<int>::min(), 3), IndexTarget::Default);
    EXPECT_EQ(resolveIndex(IndexRule::S5, std::numeric_limits<int>::max(), 3), IndexTarget::Nothing);
}

TEST(IndexRuleTest, FallbacksAndFamilies)
{
    // These four are the getter rules that can resolve to Fallback. G2 and G6 resolve every index
    // in the table above alike and differ only in this value, 0 against 0.1.
    EXPECT_EQ(fallbackValue(IndexRule::G2), 0.0);
    EXPECT_EQ(fallbackValue(IndexRule::G3), 0.0);
    EXPECT_EQ(fallbackValue(IndexRule::G5), 0.0);
    EXPECT_EQ(fallbackValue(IndexRule::G6), 0.1);

    struct Case
    {
        Parameter parameter;
        IndexRule setter, getter;
    };
    // Setter and getter are chosen separately, so one index can lead to different places. For
    // XYOffset, index -1 is Default when writing (S1) but Fallback when reading (G2), which gives
    // 0 and not the default.
    const Case cases[] = {
        {Parameter::XYOffset, IndexRule::S1, IndexRule::G2},
        {Parameter::VolumeThickness, IndexRule::S1, IndexRule::G5},
        {Parameter::SelectionAngle, IndexRule::S2, IndexRule::G1},
        {Parameter::PointBranchCount, IndexRule::S2, IndexRule::G3},
        {Parameter::GussetNotch, IndexRule::S2, IndexRule::G2},
        {Parameter::CreatePointBoundary, IndexRule::S3, IndexRule::G3},
        {Parameter::MinGussetLength, IndexRule::S3, IndexRule::G2},
        {Parameter::CrossLineInterval, IndexRule::S4, IndexRule::G4},
        {Parameter::TeethInterval, IndexRule::S5, IndexRule::G2},
        {Parameter::BeamWidthExtra, IndexRule::S5, IndexRule::G6},
        {Parameter::ColumnInsideObject, IndexRule::S6, IndexRule::G1},
        {Parameter::PointSupportType, IndexRule::S7, IndexRule::G1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.parameter));
        const IndexRules *rules = indexRules(c.parameter);
        // Has to be an ASSERT, since the pointer is dereferenced next.
        ASSERT_NE(rules, nullptr);
        EXPECT_EQ(rules->setter, c.setter);
        EXPECT_EQ(rules->getter, c.getter);
    }
    // Parameters without index rules give null, so a caller has to test the pointer before using
    // it.
    for (Parameter p : {Parameter::SurfaceFilter, Parameter::MinHeightWallBorder, Parameter::WallSetTeethHeight,
                        Parameter::MinSurfaceHeightPointBorder, Parameter::BaseThickness})
        EXPECT_EQ(indexRules(p), nullptr) << int(p);
}

} // namespace

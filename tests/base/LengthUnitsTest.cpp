/*
 * Checks the conversion of lengths, areas and volumes between millimetres and inches, and the
 * labels shown with them. The unit in force comes from shared state made of a preferred unit, an
 * override unit and a switch that picks between them; the display conversions and labels follow it
 * without being told the unit. That state outlives a single test, so the fixture puts it back
 * before and after, and the tests call the setters before they read results.
 */
#include "LengthUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Each test starts and ends in millimetres without override, as the program starts.
class LengthUnits : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        setUnit(true);
        // While the switch below is off this value has no effect; it is set so that a test which
        // only turns the switch on starts from a known unit.
        setOverrideUnit(true);
        setUnitOverrideEnabled(false);
    }
};

} // namespace

TEST_F(LengthUnits, RoundTripIsOffByTheDecimalFactor)
{
    // 0.0393701 × 25.4 = 1.00000054: the factor is a decimal, not 1 / 25.4.
    EXPECT_NEAR(inchToMm(mmToInch(1, 1), 1) - 1, 5.4e-7, 1e-15);
    EXPECT_EQ(mmToInch(1, 1), 0.0393701);
    EXPECT_EQ(inchToMm(2, 1), 50.8);
    EXPECT_NEAR(mmToInch(10, 2), 10 * 0.0393701 * 0.0393701, 1e-18);
    EXPECT_NEAR(inchToMm(1, 3), 25.4 * 25.4 * 25.4, 1e-9);
    // Power 0 leaves the value alone, and a negative power divides: 25.4 at power -1 is 25.4 /
    // 25.4 = 1.
    EXPECT_EQ(mmToInch(7, 0), 7);
    EXPECT_NEAR(inchToMm(25.4, -1), 1, 1e-15);
    EXPECT_EQ(mmToInchF(1.0f, 1), static_cast<float>(0.0393701));
    // The expected value is worked out in double and narrowed once at the end, so arithmetic done
    // in float could miss it by a rounding step.
    EXPECT_EQ(inchToMmF(3.0f, 2), static_cast<float>(3 * 25.4 * 25.4));
}

TEST_F(LengthUnits, LabelsOfBothUnits)
{
    struct Case
    {
        bool millimetres;
        int power;
        const char *label;
    };
    // Power 1 is the plain unit name; power 0 still gets a superscript.
    const Case cases[] = {
        {true, 0, "mm<sup>0</sup>"},    {true, 1, "mm"},    {true, 3, "mm<sup>3</sup>"},
        {false, 0, "inch<sup>0</sup>"}, {false, 1, "inch"}, {false, 3, "inch<sup>3</sup>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        setUnit(c.millimetres);
        EXPECT_EQ(unitLabel(c.power), QString(c.label));
    }
}

TEST_F(LengthUnits, OverrideTakesOverWhileEnabled)
{
    struct Case
    {
        bool preferred, overrideUnit, enabled, inForce;
    };
    // In the first row millimetres are preferred but the enabled override says inches, so inches
    // are in force.
    const Case cases[] = {
        {true, false, true, false}, {true, false, false, true}, {false, true, true, true},
        {false, true, false, false}, {true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.preferred) + std::to_string(c.overrideUnit) + std::to_string(c.enabled));
        setUnit(c.preferred);
        setOverrideUnit(c.overrideUnit);
        setUnitOverrideEnabled(c.enabled);
        EXPECT_EQ(currentUnit(), c.inForce);
        // 100 mm shows as 100 or as 3.93701, which proves that the conversion follows the unit in
        // force.
        EXPECT_DOUBLE_EQ(toDisplayUnit(100, true, 1), c.inForce ? 100 : 100 * 0.0393701);
    }
    // Turning the override off brings the printer's unit back without another call.
    setUnit(true);
    setOverrideUnit(false);
    setUnitOverrideEnabled(true);
    EXPECT_EQ(unitLabel(1), "inch");
    setUnitOverrideEnabled(false);
    EXPECT_EQ(unitLabel(1), "mm");
}

TEST_F(LengthUnits, DisplayConversions)
{
    struct Case
    {
        const char *name;
        bool millimetres, convert;
        int power;
        double shown;   // toDisplayUnit of 12
        double stored;  // fromDisplayUnit of 2
        int shownInt12; // toDisplayUnitInt of 12
        int shownInt100;
    };
    const double i = 0.0393701;
    // The integer form cuts off the fraction: 12 mm is 0.472 inch and gives 0, 100 mm is 3.937
    // inch and gives 3, not 4.
    const Case cases[] = {
        {"inch, length", false, true, 1, 12 * i, 2 * 25.4, 0, 3},
        {"inch, area", false, true, 2, 12 * i * i, 2 * 25.4 * 25.4, 0, 0},
        {"inch, not converted", false, false, 1, 12, 2, 12, 100},
        {"millimetres", true, true, 3, 12, 2, 12, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setUnit(c.millimetres);
        EXPECT_NEAR(toDisplayUnit(12, c.convert, c.power), c.shown, 1e-12);
        EXPECT_NEAR(fromDisplayUnit(2, c.convert, c.power), c.stored, 1e-12);
        EXPECT_EQ(toDisplayUnitInt(12, c.convert, c.power), c.shownInt12);
        EXPECT_EQ(toDisplayUnitInt(100, c.convert, c.power), c.shownInt100);
        EXPECT_EQ(toDisplayUnitF(12.0f, c.convert, c.power), static_cast<float>(toDisplayUnit(12, c.convert, c.power)));
        EXPECT_EQ(fromDisplayUnitF(2.0f, c.convert, c.power), static_cast<float>(fromDisplayUnit(2, c.convert, c.power)));
    }
    // Negative values truncate toward zero.
    setUnit(false);
    // -3.937 becomes -3; rounding down would give -4.
    EXPECT_EQ(toDisplayUnitInt(-100, true, 1), -3);
}

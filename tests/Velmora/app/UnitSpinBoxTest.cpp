/*
 * Checks how setupUnitSpinBox() fits a spin box to the current length unit: decimals, step, range
 * and, when asked, the value already shown. The unit is global state, so the tests set it first
 * and the fixture puts it back afterwards. Plain boxes cover the numbers, and a box in a visible
 * window covers unit switches between key presses.
 */
#include "GuiTestSupport.h"
#include "LengthUnits.h"
#include "UnitSpinBox.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The unit of the printer definition while a test runs; millimetres again after.
class UnitSpinBoxTest : public ::testing::Test
{
protected:
    // The override is switched off as well as the unit reset, because an override left on would
    // still decide the unit in the next test.
    void TearDown() override
    {
        setUnitOverrideEnabled(false);
        setUnit(true);
    }
};

} // namespace

TEST_F(UnitSpinBoxTest, DecimalsAndStepFollowTheUnit)
{
    // The step counts units of the last shown decimal. A step of 20 with 2 decimals is 20 / 100 =
    // 0.2 in millimetres; in inches 4 decimals are shown, so it is 20 / 10000 = 0.002.
    struct Case
    {
        const char *name;
        bool millimetres;
        int decimals;
        double step;
        int shownDecimals;
        double singleStep;
    } cases[] = {
        {"mm, 2 decimals, step 20", true, 2, 20, 2, 0.2},
        {"inch, 2 decimals, step 20", false, 2, 20, 4, 0.002},
        {"inch, 0 decimals, step 1", false, 0, 1, 3, 0.001},
        {"inch, 3 decimals, step 1", false, 3, 1, 4, 0.0001},
        {"mm, 0 decimals keep the step", true, 0, 5, 0, 5},
        {"mm, 6 decimals are at most 4", true, 6, 1, 4, 0.0001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setUnit(c.millimetres);
        QDoubleSpinBox box;
        setupUnitSpinBox(&box, 100, 1, c.decimals, c.step, false, 1, true);
        EXPECT_EQ(box.decimals(), c.shownDecimals);
        EXPECT_NEAR(box.singleStep(), c.singleStep, 1e-12);
    }
}

TEST_F(UnitSpinBoxTest, RangeIsConvertedLinearlyOnlyWhenAsked)
{
    setUnit(false);
    QDoubleSpinBox box;
    setupUnitSpinBox(&box, 254, 25.4, 2, 1, false, 3, true);
    // The power passed is 3, but the limits are lengths and are converted once: 254 * 0.0393701 is
    // about 10. The tolerance leaves room for rounding to the box's decimals.
    EXPECT_NEAR(box.maximum(), 254 * 0.0393701, 1e-4);
    EXPECT_NEAR(box.minimum(), 25.4 * 0.0393701, 1e-4);
    setupUnitSpinBox(&box, 254, 25.4, 2, 1, false, 1, false);
    EXPECT_EQ(box.maximum(), 254);
    EXPECT_EQ(box.minimum(), 25.4);
}

TEST_F(UnitSpinBoxTest, BoxFollowsAUnitSwitchAsTheUserSeesIt)
{
    QWidget window;
    auto *layout = new QFormLayout(&window);
    auto *width = new QDoubleSpinBox;
    width->setObjectName("squareWidth");
    layout->addRow("Square width", width);
    setupUnitSpinBox(width, 300, 1, 2, 10, false, 1, true);
    width->setValue(25.4);
    ASSERT_TRUE(showActiveWindow(&window));
    EXPECT_EQ(width->text(), QString("25.40"));

    // The printer changes to inches: the same length is shown in inches.
    setUnit(false);
    // The true after the step asks for the shown value to be converted too: 25.4 * 0.0393701
    // rounds to 1.0000.
    setupUnitSpinBox(width, 300, 1, 2, 10, true, 1, true);
    EXPECT_EQ(width->text(), QString("1.0000"));
    EXPECT_NEAR(width->maximum(), 300 * 0.0393701, 1e-4);
    saveScreenshot(&window, "inch");

    // One step up, as the user presses the up arrow.
    width->setFocus();
    QTest::keyClick(width, Qt::Key_Up);
    EXPECT_EQ(width->text(), QString("1.0010"));

    // A machine dialog shows a millimetre machine: back to millimetres while it is open.
    setUnitOverrideEnabled(true);
    // The unit itself is still inches here. The override alone has to bring the box back to
    // millimetres.
    setOverrideUnit(true);
    setupUnitSpinBox(width, 300, 1, 2, 10, true, 1, true);
    // Not 25.40, because the key press added 0.001 inch: 1.001 / 0.0393701 = 25.4254, which two
    // decimals show as 25.43.
    EXPECT_EQ(width->text(), QString("25.43"));
    EXPECT_EQ(width->decimals(), 2);
    EXPECT_NEAR(width->singleStep(), 0.1, 1e-12);
    saveScreenshot(&window, "mm");
}

TEST_F(UnitSpinBoxTest, AreaValuesConvertWithThePower)
{
    QDoubleSpinBox box;
    box.setRange(0, 1e6);
    box.setDecimals(4);
    box.setValue(645.16);
    setUnit(false);
    setupUnitSpinBox(&box, 1e6, 0, 2, 1, true, 2, false);
    // Power 2 applies the factor twice, so 645.16 square millimetres become about 1 square inch.
    // The range is left unconverted and wide enough for both values.
    EXPECT_NEAR(box.value(), 645.16 * 0.0393701 * 0.0393701, 1e-4);
    setupUnitSpinBox(nullptr, 1, 0, 0, 1, true, 1, true); // a null box is left alone
}

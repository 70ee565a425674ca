/*
 * Checks that the application's style colours the ribbon, dialogs and status bar as its option
 * style asks. Tests change the application-wide style, show a window and compare grabbed pixels or
 * palette colours with RibbonColors for the same option style. The style is shared state:
 * officeStyle() reaches whichever one is installed, and some tests replace it with Fusion or a new
 * RibbonStyle. Several tests change it while a window is open, so widgets have to follow without
 * being rebuilt.
 */
#include "RibbonDemo.h"

#include "GuiTestSupport.h"
#include "RibbonBar.h"
#include "RibbonColors.h"
#include "RibbonMainWindow.h"
#include "RibbonMetrics.h"
#include "RibbonStatusBar.h"
#include "RibbonStyle.h"
#include "RibbonTabBar.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

namespace {

// Gives null while another kind of style, such as Fusion, is installed. Callers use the result
// unchecked, so they may call it only under an OfficeStyle.
OfficeStyle *officeStyle()
{
    return qobject_cast<OfficeStyle *>(QApplication::style());
}

// A point of the tab row right of the tabs, and one of the title row clear of its contents.
struct RibbonSamples
{
    QColor tabRow;
    QColor titleRow;
    // Taken near the right edge, 20 pixels below the tab row.
    QColor page;
};

RibbonSamples sampleRibbon(RibbonBar *bar)
{
    const QImage image = bar->grab().toImage();
    auto *tabs = bar->findChild<RibbonTabBar *>();
    // Mapped into the bar's coordinates, because the image is of the whole bar and not of the tab
    // bar.
    const QRect tabArea(tabs->mapTo(bar, QPoint(0, 0)), tabs->size());
    // The bar must reach more than 40 pixels past the tabs, or this point falls outside the image
    // and yields no valid colour.
    const QPoint inTabRow(tabArea.right() + 40, tabArea.center().y());
    const QPoint inTitleRow(bar->width() - 20, 3);
    const QPoint inPage(bar->width() - 30, tabArea.bottom() + 20);
    return {image.pixelColor(inTabRow), image.pixelColor(inTitleRow), image.pixelColor(inPage)};
}

// Always builds the same contents at the same size, so two renderings differ only through the
// style. The layout hands the label and button to the dialog, which deletes them when it goes out
// of scope.
QImage renderDialog()
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Layer height")));
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    dialog.resize(200, 90);
    dialog.show();
    // A dialog that never reaches the screen gives a null image.
    if (!QTest::qWaitForWindowExposed(&dialog))
        return {};
    return dialog.grab().toImage();
}

} // namespace

TEST_F(RibbonTest, OptionStylesReadBackAndUnknownOnesGiveTheFirst)
{
    struct Case
    {
        int set;
        int read;
    };
    // The order matters: 9 follows 6 and -1 follows 3, so reading 0 shows that an unknown value
    // selects the first style and does not keep the previous one.
    const std::vector<Case> cases = {{6, 6}, {9, 0}, {0, 0}, {7, 7}, {3, 3}, {-1, 0}, {8, 0}, {1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        officeStyle()->setOptionStyle(c.set);
        EXPECT_EQ(officeStyle()->getOptionStyle(), c.read);
    }
}

TEST_F(RibbonTest, OptionStylesHaveTheirNames)
{
    // Listed in the order of the style numbers, since the loop uses the index as the style.
    const char *names[] = {"ThemeBlue", "ThemeBlack", "ThemeSilver", "ThemeTeal",
                           "ThemeLight", "ThemeFlatSilver", "ThemeFlatBlue", "ThemeFlatBlack"};
    for (int style = 0; style < OfficeStyle::OptionStyleCount; ++style) {
        SCOPED_TRACE(style);
        EXPECT_EQ(OfficeStyle::optionStyleName(style), QString::fromLatin1(names[style]));
        EXPECT_EQ(OfficeStyle::optionStyleByName(QString::fromLatin1(names[style])), style);
    }
    // Lookup is exact: a different case or an added blank makes a name unknown, and unknown names
    // give ThemeBlue.
    for (const char *unknown : {"", "themeblue", "Theme Blue", "ThemeRed"})
        EXPECT_EQ(OfficeStyle::optionStyleByName(QString::fromLatin1(unknown)), OfficeStyle::ThemeBlue) << unknown;
    // Numbers just outside the range have no name, whereas setting them selects the first style.
    EXPECT_TRUE(OfficeStyle::optionStyleName(8).isEmpty());
    EXPECT_TRUE(OfficeStyle::optionStyleName(-1).isEmpty());
}

TEST_F(RibbonTest, EachOptionStyleDrawsTheRibbonInItsOwnColours)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    std::vector<RibbonSamples> samples;
    for (int style = 0; style < OfficeStyle::OptionStyleCount; ++style) {
        SCOPED_TRACE(style);
        officeStyle()->setOptionStyle(style);
        const RibbonColors colors = RibbonColors::forOptionStyle(style);
        const RibbonSamples drawn = sampleRibbon(demo.bar);
        EXPECT_EQ(drawn.tabRow, colors.tabRow);
        EXPECT_EQ(demo.window->palette().color(QPalette::Window), colors.window);
        // Compares with every style drawn before. Two styles may share one or two of the sampled
        // colours, but not all three.
        for (const RibbonSamples &other : samples) {
            const bool same = other.tabRow == drawn.tabRow && other.titleRow == drawn.titleRow && other.page == drawn.page;
            EXPECT_FALSE(same);
        }
        samples.push_back(drawn);
        EXPECT_FALSE(saveScreenshot(demo.window.get(), OfficeStyle::optionStyleName(style)).isEmpty());
    }
    // The two the callers compare: black and teal.
    EXPECT_NE(samples.at(OfficeStyle::ThemeBlack).tabRow, samples.at(OfficeStyle::ThemeTeal).tabRow);
}

TEST_F(RibbonTest, WithoutAnOfficeStyleTheRibbonTakesTheFirstTheme)
{
    // The application takes ownership of the new style and deletes the one it replaces, so
    // pointers to the old style must not be kept.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    EXPECT_EQ(sampleRibbon(demo.bar).tabRow, RibbonColors::forOptionStyle(OfficeStyle::ThemeBlue).tabRow);
}

TEST_F(RibbonTest, IgnoredDialogsKeepTheBaseStyle)
{
    struct Case
    {
        const char *name;
        bool ignored;
        bool lookLikeBase;
    };
    const std::vector<Case> cases = {{"ignored", true, true}, {"themed", false, false}};
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The reference picture, drawn under plain Fusion before any RibbonStyle is installed.
    const QImage base = renderDialog();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Owned by the application from setStyle() on, so it is not deleted here, and the pointer
        // holds only until the next case installs its own.
        auto *style = new RibbonStyle;
        style->setOptionStyle(OfficeStyle::ThemeBlack);
        style->setDialogsIgnored(c.ignored);
        QApplication::setStyle(style);
        EXPECT_EQ(style->isDialogsIgnored(), c.ignored);
        // Compares whole pictures: equal to Fusion when dialogs are ignored, different when they
        // are themed.
        EXPECT_EQ(renderDialog() == base, c.lookLikeBase);

        // Main windows take the theme either way.
        RibbonMainWindow window;
        // Shown before the palette is read, as a widget is polished by the style no later than its
        // first showing.
        window.show();
        EXPECT_EQ(window.palette().color(QPalette::Window), RibbonColors::forOptionStyle(OfficeStyle::ThemeBlack).window);
    }
}

TEST_F(RibbonTest, TurningDialogsIgnoredOnRestylesOpenDialogs)
{
    QDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // No option style is set here, so the installed style has to start out as ThemeBlue.
    const QColor themed = RibbonColors::forOptionStyle(OfficeStyle::ThemeBlue).window;
    EXPECT_EQ(dialog.palette().color(QPalette::Window), themed);
    // The dialog stays open throughout, so the switch has to restyle it in place: first to the
    // application's palette, then back to the theme.
    officeStyle()->setDialogsIgnored(true);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    officeStyle()->setDialogsIgnored(false);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), themed);
}

TEST_F(RibbonTest, TheFrameThemeShowsTheWindowTitleInTheTitleRow)
{
    officeStyle()->setOptionStyle(OfficeStyle::ThemeFlatBlue);
    const QColor titleText = RibbonColors::forOptionStyle(OfficeStyle::ThemeFlatBlue).frameText;
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    // Grabs the bar on each call and looks for one pixel of exactly the title colour. Blended edge
    // pixels do not count, but a single full-strength pixel is enough.
    auto titleRowHasText = [&] {
        const QImage image = demo.bar->grab().toImage();
        // The middle third of the title row, clear of the quick-access bar and the context label.
        for (int y = 0; y < RibbonMetrics::of(demo.bar).titleRowHeight; ++y) {
            // For a bar 900 pixels wide this scans columns 300 to 599.
            for (int x = image.width() / 3; x < 2 * image.width() / 3; ++x) {
                if (image.pixelColor(x, y) == titleText)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(demo.bar->isFrameThemeEnabled());
    EXPECT_TRUE(titleRowHasText());
    demo.bar->setFrameThemeEnabled(false);
    EXPECT_FALSE(titleRowHasText());
    EXPECT_FALSE(saveScreenshot(demo.window.get()).isEmpty());
    // With the frame theme on again and a blank title, finding no text shows that the earlier
    // match came from the title itself.
    demo.bar->setFrameThemeEnabled(true);
    demo.window->setWindowTitle(QString());
    EXPECT_FALSE(titleRowHasText());
}

TEST_F(RibbonTest, TheStatusBarShowsItsMessageInTheThemeColours)
{
    officeStyle()->setOptionStyle(OfficeStyle::ThemeFlatBlack);
    const RibbonColors colors = RibbonColors::forOptionStyle(OfficeStyle::ThemeFlatBlack);
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    EXPECT_EQ(demo.window->statusBar(), demo.statusBar);
    EXPECT_EQ(demo.statusBar->currentMessage(), QStringLiteral("Ready!"));
    const QImage image = demo.statusBar->grab().toImage();
    // The centre is expected to show plain background, clear of the message at the left.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), colors.statusBottom);
    bool textDrawn = false;
    // Searches the first 80 columns for a pixel of the text colour; both loops stop at the first
    // match.
    for (int x = 0; x < 80 && !textDrawn; ++x) {
        for (int y = 0; y < image.height() && !textDrawn; ++y)
            textDrawn = image.pixelColor(x, y) == colors.statusText;
    }
    EXPECT_TRUE(textDrawn);
}

/*
 * Drives a demo ribbon with simulated mouse and key input and checks how it minimises, restores
 * and shows a page in a popup. Each scenario builds its own RibbonDemo, so no ribbon state passes
 * from one case to the next. Input goes to the tab bar, the window or the popup, and the result is
 * read back from the bar's state, the visibility of its pages and the application's active popup.
 * Scenarios that send input show and activate the window first.
 */
#include "RibbonDemo.h"

#include "GuiTestSupport.h"
#include "RibbonBar.h"
#include "RibbonButton.h"
#include "RibbonGroup.h"
#include "RibbonMainWindow.h"
#include "RibbonPage.h"
#include "RibbonTabBar.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// Searches the bar's children at any depth. The callers use the result without a null check, so
// the bar must own a tab bar.
RibbonTabBar *tabsOf(RibbonBar *bar)
{
    return bar->findChild<RibbonTabBar *>();
}

// The click position needs no mapping, because tabRect() is already in the coordinates of the tab
// bar that receives the event.
void clickTab(RibbonBar *bar, int index)
{
    RibbonTabBar *tabs = tabsOf(bar);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
}

// The popup that shows a page of the minimised ribbon, when one is open.
QWidget *openPagePopup()
{
    QWidget *popup = QApplication::activePopupWidget();
    return popup && popup->isVisible() ? popup : nullptr;
}

} // namespace

TEST_F(RibbonTest, DoubleClickAndCtrlF1MinimiseOnceAndRestore)
{
    struct Case
    {
        const char *name;
        std::function<void(RibbonDemo &)> toggle;
        // True adds an action to the bar with the same Ctrl+F1 shortcut, to check that one key
        // press still toggles once.
        bool windowActionHoldsKey;
    };
    const std::vector<Case> cases = {
        {"double click on a tab",
         [](RibbonDemo &d) {
             // A double click begins with an ordinary press and release. In the restoring round
             // that lands on a minimised ribbon, which is why the loop below also expects no page
             // popup to remain.
             RibbonTabBar *tabs = tabsOf(d.bar);
             QTest::mouseDClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
         },
         false},
        {"Ctrl+F1", [](RibbonDemo &d) { QTest::keyClick(d.window.get(), Qt::Key_F1, Qt::ControlModifier); }, false},
        {"Ctrl+F1 held by an application action",
         [](RibbonDemo &d) { QTest::keyClick(d.window.get(), Qt::Key_F1, Qt::ControlModifier); }, true},
        {"Ctrl+F1 with the focus in the window's view",
         [](RibbonDemo &d) {
             // The key goes to the central widget instead of the window, so the shortcut has to
             // work from a focused child.
             QWidget *central = d.window->centralWidget();
             central->setFocusPolicy(Qt::StrongFocus);
             central->setFocus();
             QTest::keyClick(central, Qt::Key_F1, Qt::ControlModifier);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RibbonDemo demo;
        // The action toggles relative to the current state. If the ribbon also handled the key
        // itself, one press would toggle twice, giving two signals and an unchanged state.
        if (c.windowActionHoldsKey) {
            QAction *minimize = demo.bar->addAction(demoIcon(Qt::gray), QStringLiteral("Minimize"), Qt::ToolButtonIconOnly);
            minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
            QObject::connect(minimize, &QAction::triggered, demo.bar,
                             [bar = demo.bar] { bar->setMinimized(!bar->isMinimized()); });
        }
        ASSERT_TRUE(showActiveWindow(demo.window.get()));
        // Measured after showing, so that it is the laid-out height of the open ribbon.
        const int fullHeight = demo.bar->height();
        QSignalSpy changes(demo.bar, &RibbonBar::minimizationChanged);

        // The first toggle minimises, the second restores; each signals once.
        for (const bool minimized : {true, false}) {
            SCOPED_TRACE(minimized ? "minimising" : "restoring");
            c.toggle(demo);
            QCoreApplication::processEvents();
            // The spy keeps counting across both rounds, hence 1 and then 2. This is an assertion
            // because last() needs at least one recorded signal.
            ASSERT_EQ(changes.count(), minimized ? 1 : 2);
            EXPECT_EQ(changes.last().at(0).toBool(), minimized);
            EXPECT_EQ(demo.bar->isMinimized(), minimized);
            // Minimising hides the current page but must leave it current, since the index is used
            // here to look the page up.
            EXPECT_EQ(demo.bar->page(demo.bar->currentPageIndex())->isVisible(), !minimized);
            EXPECT_EQ(demo.bar->height() < fullHeight, minimized);
            EXPECT_EQ(openPagePopup(), nullptr);
        }
    }
}

// Of the three calls only the second changes anything: a new ribbon is already open, and the third
// call repeats the second.
TEST_F(RibbonTest, SettingTheSameMinimisedStateSignalsNothing)
{
    RibbonDemo demo;
    QSignalSpy changes(demo.bar, &RibbonBar::minimizationChanged);
    demo.bar->setMinimized(false);
    demo.bar->setMinimized(true);
    demo.bar->setMinimized(true);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
}

TEST_F(RibbonTest, MinimisedTabClickPopsThePageUp)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    demo.bar->setMinimized(true);
    saveScreenshot(demo.window.get(), QStringLiteral("minimised"));

    clickTab(demo.bar, 1);
    QWidget *popup = openPagePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(demo.bar->currentPageIndex(), 1);
    EXPECT_TRUE(demo.tools->isVisible());
    // The popup holds the page widget itself, not a picture or a copy of it.
    EXPECT_TRUE(popup->isAncestorOf(demo.tools));
    EXPECT_TRUE(demo.bar->isMinimized());
    // Under the tab row, across the ribbon.
    EXPECT_EQ(popup->x(), demo.bar->mapToGlobal(QPoint(0, 0)).x());
    // The top of the tab row plus its height is the first pixel row beneath it, so a popup
    // touching the tabs passes.
    EXPECT_GE(popup->y(), tabsOf(demo.bar)->mapToGlobal(QPoint(0, 0)).y() + tabsOf(demo.bar)->height());
    EXPECT_FALSE(saveScreenshot(demo.window.get(), QStringLiteral("popup")).isEmpty());

    // Another tab shows its own page in the popup.
    clickTab(demo.bar, 0);
    // Fetched again because the second click may close one popup and open another; the same widget
    // is not required.
    popup = openPagePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(demo.home->isVisible());
    EXPECT_FALSE(demo.tools->isVisible());
}

TEST_F(RibbonTest, TriggeringAnActionOrEscapeClosesThePagePopup)
{
    struct Case
    {
        const char *name;
        std::function<void(RibbonDemo &, QWidget *popup)> close;
        // Whether this way of closing must also trigger the move action.
        bool triggersMove;
    };
    const std::vector<Case> cases = {
        {"a button's action",
         [](RibbonDemo &d, QWidget *) { QTest::mouseClick(d.tools->group(0)->buttonFor(d.moveAction), Qt::LeftButton); },
         true},
        {"Escape", [](RibbonDemo &, QWidget *popup) { QTest::keyClick(popup, Qt::Key_Escape); }, false},
        {"the same tab again", [](RibbonDemo &d, QWidget *) { clickTab(d.bar, 1); }, false},
        {"restoring the ribbon", [](RibbonDemo &d, QWidget *) { d.bar->setMinimized(false); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RibbonDemo demo;
        ASSERT_TRUE(showActiveWindow(demo.window.get()));
        QSignalSpy moves(demo.moveAction, &QAction::triggered);
        demo.bar->setMinimized(true);
        clickTab(demo.bar, 1);
        QWidget *popup = openPagePopup();
        ASSERT_NE(popup, nullptr);

        c.close(demo, popup);
        // The pointer is still read here, so closing must hide the popup without deleting it at
        // once.
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(moves.count(), c.triggersMove ? 1 : 0);
        // The page area is the ribbon's again, shown only when the ribbon is.
        EXPECT_TRUE(demo.bar->isAncestorOf(demo.tools));
        // Restoring is the one case that leaves the page visible; after the other three the ribbon
        // is still minimised.
        EXPECT_EQ(demo.tools->isVisible(), !demo.bar->isMinimized());

        // Closing must not prevent a second opening from the same tab. The restored ribbon is left
        // out because its page is already in place.
        if (demo.bar->isMinimized()) {
            clickTab(demo.bar, 1);
            ASSERT_NE(openPagePopup(), nullptr);
            EXPECT_TRUE(demo.tools->isVisible());
            openPagePopup()->hide();
        }
    }
}

TEST_F(RibbonTest, HidingEveryPageClosesThePopup)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    demo.bar->setMinimized(true);
    clickTab(demo.bar, 2);
    ASSERT_NE(openPagePopup(), nullptr);
    // Page 2 is in the popup and is hidden last, so the final step leaves no page to move on to
    // and the current index becomes -1.
    for (int i = 0; i < demo.bar->pageCount(); ++i)
        demo.bar->setPageVisible(i, false);
    EXPECT_EQ(openPagePopup(), nullptr);
    EXPECT_EQ(demo.bar->currentPageIndex(), -1);
    EXPECT_FALSE(demo.support->isVisible());
}

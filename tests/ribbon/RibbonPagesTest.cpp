/*
 * Checks which page of a ribbon is current, which tabs show and how groups are laid out, after
 * calls by index, tab clicks, deletions, caption changes and resizing. Most scenarios show a fresh
 * three-page RibbonDemo, act on it and compare indices, visibility or positions. The shared helper
 * compares the bar's answers with the tab bar and the page widgets, so a disagreement between them
 * fails too. Positions are compared with values measured earlier in the same run, not with fixed
 * pixel numbers.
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
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// What a user sees of the pages: which tabs show, and which page is open under them.
void expectPagesAsShown(RibbonBar *bar, int current, const std::vector<bool> &shown)
{
    // A failed assertion leaves only this helper; the calling test goes on.
    auto *tabs = bar->findChild<RibbonTabBar *>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(bar->currentPageIndex(), current);
    for (int i = 0; i < bar->pageCount(); ++i) {
        SCOPED_TRACE(i);
        // The list needs one entry for each page, as at() throws when it is too short.
        EXPECT_EQ(bar->isPageVisible(i), shown.at(i));
        EXPECT_EQ(tabs->isTabVisible(i), shown.at(i));
        // A page counts as visible only when its window is shown as well, so callers must show the
        // window first.
        EXPECT_EQ(bar->page(i)->isVisible(), i == current);
    }
    // With no current page the expected index is -1, and the tab bar's own index is left
    // unchecked.
    if (current >= 0) {
        EXPECT_EQ(tabs->currentIndex(), current);
    }
}

} // namespace

TEST_F(RibbonTest, PagesAreShownHiddenAndMadeCurrentByIndex)
{
    struct Case
    {
        const char *name;
        // Runs on a new ribbon whose window is already shown and whose first page is current.
        std::function<void(RibbonBar *)> act;
        int current;
        std::vector<bool> shown;
    };
    const std::vector<Case> cases = {
        {"a new ribbon opens its first page", [](RibbonBar *) {}, 0, {true, true, true}},
        {"a page is made current by index", [](RibbonBar *b) { b->setCurrentPage(2); }, 2, {true, true, true}},
        {"indices outside the ribbon change nothing",
         [](RibbonBar *b) {
             // Valid indices are 0 to 2, so -1 and 3 lie just outside and -7 well outside. Page 1
             // is chosen first so that an unwanted fall back to page 0 would be noticed.
             b->setCurrentPage(1);
             b->setCurrentPage(-1);
             b->setCurrentPage(3);
             b->setCurrentPage(-7);
             b->setPageVisible(-1, false);
             b->setPageVisible(3, false);
             b->setPageVisible(-7, false);
         },
         1, {true, true, true}},
        {"a hidden page cannot be made current",
         [](RibbonBar *b) {
             // The refused call leaves page 0 current instead of moving to a neighbour.
             b->setPageVisible(1, false);
             b->setCurrentPage(1);
         },
         0, {true, false, true}},
        {"hiding the current page opens the next shown page",
         [](RibbonBar *b) {
             // Page 1 is hidden beforehand, so the search after page 0 has to skip it and land on
             // page 2.
             b->setCurrentPage(0);
             b->setPageVisible(1, false);
             b->setPageVisible(0, false);
         },
         2, {false, false, true}},
        {"hiding the last page goes back to the nearest shown one",
         [](RibbonBar *b) {
             // No page follows page 2, so the choice turns back to page 1 and not to the first
             // page.
             b->setCurrentPage(2);
             b->setPageVisible(2, false);
         },
         1, {true, true, false}},
        {"hiding every page leaves none current",
         [](RibbonBar *b) {
             // Hiding page 0 leaves page 1 current, hiding page 1 moves to page 2, and hiding page
             // 2 leaves none.
             b->setCurrentPage(1);
             for (int i = 0; i < 3; ++i)
                 b->setPageVisible(i, false);
         },
         -1, {false, false, false}},
        {"showing a page while none is current opens it",
         [](RibbonBar *b) {
             for (int i = 0; i < 3; ++i)
                 b->setPageVisible(i, false);
             // Page 2 becomes current because none was. Showing page 0 afterwards must not take
             // its place.
             b->setPageVisible(2, true);
             b->setPageVisible(0, true);
         },
         2, {true, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RibbonDemo demo;
        ASSERT_TRUE(showActiveWindow(demo.window.get()));
        // Created after the window is shown, so signals sent during setup are not recorded.
        QSignalSpy changes(demo.bar, &RibbonBar::currentPageChanged);
        c.act(demo.bar);
        expectPagesAsShown(demo.bar, c.current, c.shown);
        // Cases that end on page 0 may send no signal. In the others steps in between may signal
        // too, so only the last one has to carry the final index.
        if (c.current != 0) {
            ASSERT_FALSE(changes.isEmpty());
            EXPECT_EQ(changes.last().at(0).toInt(), c.current);
        }
    }
}

TEST_F(RibbonTest, QueriesOutsideTheRibbonGiveNothing)
{
    RibbonDemo demo;
    for (int index : {-1, 3, -100, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(demo.bar->page(index), nullptr);
        EXPECT_FALSE(demo.bar->isPageVisible(index));
    }
    // groupCount() is the first index past the end, whatever number of groups the page has.
    for (int index : {-1, demo.home->groupCount(), -100, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(demo.home->group(index), nullptr);
    }
    EXPECT_EQ(demo.bar->pageIndex(nullptr), -1);
    // A real page that was never added must give the same answer as null.
    RibbonPage stranger(QStringLiteral("Stranger"));
    EXPECT_EQ(demo.bar->pageIndex(&stranger), -1);
    EXPECT_EQ(demo.bar->pageIndex(demo.support), 2);
}

// Clicks go through the tab bar's mouse handling, unlike the index calls tested above.
TEST_F(RibbonTest, ClickingATabOpensItsPage)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    auto *tabs = demo.bar->findChild<RibbonTabBar *>();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    expectPagesAsShown(demo.bar, 1, {true, true, true});
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    expectPagesAsShown(demo.bar, 2, {true, true, true});
    EXPECT_FALSE(saveScreenshot(demo.window.get()).isEmpty());
}

TEST_F(RibbonTest, DeletedPagesAndGroupsLeaveTheRibbon)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    demo.bar->setCurrentPage(1);
    // Deletes the current page directly, without telling the bar. The support page moves from
    // index 2 to 1 and becomes current.
    delete demo.tools;
    EXPECT_EQ(demo.bar->pageCount(), 2);
    EXPECT_EQ(demo.bar->page(1), demo.support);
    expectPagesAsShown(demo.bar, 1, {true, true});

    const int groups = demo.home->groupCount();
    delete demo.zoomGroup;
    EXPECT_EQ(demo.home->groupCount(), groups - 1);
    // The remaining groups are renumbered without a gap.
    EXPECT_EQ(demo.home->group(1), demo.viewsGroup);
    demo.bar->setCurrentPage(0);
    EXPECT_FALSE(saveScreenshot(demo.window.get()).isEmpty());
}

TEST_F(RibbonTest, ChangedCaptionsLayTheirPageOutAgain)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    auto *tabs = demo.bar->findChild<RibbonTabBar *>();
    // These positions and widths are taken before the captions change, as the baseline for the
    // comparisons below.
    const int toolsTabLeft = tabs->tabRect(1).left();
    const int homeTabWidth = tabs->tabRect(0).width();
    const int zoomLeft = demo.zoomGroup->x();
    RibbonButton *save = demo.objectGroup->buttonFor(demo.saveAction);
    RibbonButton *unload = demo.objectGroup->buttonFor(demo.objectGroup->actions().at(2));
    const int unloadLeft = unload->x();

    demo.home->setTitle(QStringLiteral("&Home and Away"));
    demo.saveAction->setText(QStringLiteral("&Save Everything Now"));
    demo.objectGroup->setTitle(QStringLiteral("Objects of the whole project"));
    // Lets pending layout work run before anything is measured again.
    QCoreApplication::processEvents();

    // The text is kept with its ampersand, which marks the mnemonic.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("&Home and Away"));
    EXPECT_GT(tabs->tabRect(0).width(), homeTabWidth);
    EXPECT_GT(tabs->tabRect(1).left(), toolsTabLeft);
    // The longer caption is broken into two lines, yet the button after it must still move right.
    EXPECT_EQ(save->captionLines().size(), 2);
    EXPECT_GT(unload->x(), unloadLeft);
    EXPECT_GT(demo.zoomGroup->x(), zoomLeft);
    EXPECT_TRUE(demo.objectGroup->rect().contains(unload->geometry()));
    EXPECT_FALSE(saveScreenshot(demo.window.get()).isEmpty());
}

TEST_F(RibbonTest, EachPageShowsItsGroups)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    // Screenshot names in page order; the array needs at least as many entries as the bar has
    // pages.
    const char *names[] = {"home", "tools", "support"};
    for (int index = 0; index < demo.bar->pageCount(); ++index) {
        SCOPED_TRACE(index);
        demo.bar->setCurrentPage(index);
        RibbonPage *page = demo.bar->page(index);
        EXPECT_TRUE(page->isVisible());
        // Groups side by side, left to right, each with its buttons.
        int right = -1;
        for (int g = 0; g < page->groupCount(); ++g) {
            RibbonGroup *group = page->group(g);
            EXPECT_TRUE(group->isVisible());
            // right() is the last pixel inside a group: one at x 0 with width 100 ends at 99, so
            // the next may start at 100 but not at 99. Starting from -1 lets the first group sit
            // at x 0.
            EXPECT_GT(group->x(), right);
            right = group->geometry().right();
            EXPECT_FALSE(group->findChildren<RibbonButton *>().isEmpty());
        }
        EXPECT_FALSE(saveScreenshot(demo.window.get(), QString::fromLatin1(names[index])).isEmpty());
    }
}

TEST_F(RibbonTest, AContextualPageHasATintedTab)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    auto *tabs = demo.bar->findChild<RibbonTabBar *>();
    // Grabs the tab bar anew on each call, so a colour set in between is seen. The sample lies
    // three pixels below the tab's top edge, at its horizontal centre.
    auto topOfTab = [&](int index) {
        const QRect tab = tabs->tabRect(index);
        return tabs->grab().toImage().pixelColor(tab.center().x(), tab.top() + 3);
    };
    EXPECT_TRUE(demo.support->isContextPage());
    EXPECT_FALSE(demo.tools->isContextPage());
    EXPECT_EQ(topOfTab(2), demo.support->contextColor());
    EXPECT_NE(topOfTab(1), demo.support->contextColor());

    // Setting a valid colour is enough to tint an ordinary page's tab.
    demo.tools->setContextColor(QColor(0x40, 0xA0, 0x40));
    EXPECT_EQ(topOfTab(1), QColor(0x40, 0xA0, 0x40));
    demo.tools->setContextTitle(QStringLiteral("Repair"));
    EXPECT_FALSE(saveScreenshot(demo.window.get()).isEmpty());
    // An invalid colour turns the page back into an ordinary one.
    demo.tools->setContextColor(QColor());
    EXPECT_FALSE(demo.tools->isContextPage());
    EXPECT_NE(topOfTab(1), QColor(0x40, 0xA0, 0x40));
}

TEST_F(RibbonTest, ANarrowWindowCutsThePageOffWithoutSqueezingItsGroups)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    // Widths at the window's first size, which the groups must keep after shrinking.
    QVector<int> widths;
    for (int g = 0; g < demo.home->groupCount(); ++g)
        widths << demo.home->group(g)->width();
    demo.window->resize(320, 300);
    QCoreApplication::processEvents();
    EXPECT_LE(demo.bar->width(), 320);
    int right = -1;
    for (int g = 0; g < demo.home->groupCount(); ++g) {
        SCOPED_TRACE(g);
        RibbonGroup *group = demo.home->group(g);
        // Groups that no longer fit keep their width and order and are not squeezed or moved over
        // one another.
        EXPECT_EQ(group->width(), widths.at(g));
        EXPECT_GT(group->x(), right);
        right = group->geometry().right();
    }
    EXPECT_FALSE(saveScreenshot(demo.window.get()).isEmpty());
}

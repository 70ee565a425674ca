/*
 * Drives the ribbon as a user would, with mouse clicks and key presses sent to a shown window, and
 * reads back geometry, menus, trigger counts and pixels. Each test builds a fresh RibbonDemo,
 * finds the button that stands for an action through the group's buttonFor, and watches the action
 * with a QSignalSpy. Positions and sizes are read after showActiveWindow, when the layout has been
 * done. Where a test removes or deletes something, it runs the pending events before it looks
 * again, because layout and deferred deletion happen there.
 */
#include "RibbonDemo.h"

#include "GuiTestSupport.h"
#include "RibbonBar.h"
#include "RibbonButton.h"
#include "RibbonColors.h"
#include "RibbonGroup.h"
#include "RibbonMainWindow.h"
#include "RibbonMetrics.h"
#include "RibbonPage.h"
#include "RibbonStyle.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The column each shown button of the group stands in, numbered from the left.
std::vector<int> columnsOf(RibbonGroup *group)
{
    // Actions without a button, such as separators, are skipped, so the result has one entry for
    // each button, in the order of the actions.
    std::vector<int> lefts;
    const QList<QAction *> actions = group->actions();
    for (QAction *action : actions) {
        if (RibbonButton *button = group->buttonFor(action))
            lefts.push_back(button->x());
    }
    // The place of a left edge among the sorted distinct ones is its column: edges 4, 4, 60 give
    // distinct 4, 60 and columns 0, 0, 1. The sort has to come first, because std::unique drops
    // only equal neighbours.
    std::vector<int> distinct = lefts;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<int> columns;
    for (int left : lefts)
        columns.push_back(int(std::find(distinct.begin(), distinct.end(), left) - distinct.begin()));
    return columns;
}

bool imageHasColor(const QImage &image, const QColor &color)
{
    // Looks for one exact match. The blended edges of letters usually differ from the pen colour,
    // so it is the fully covered pixels that are found.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color)
                return true;
        }
    }
    return false;
}

void expectInsideGroup(RibbonGroup *group, RibbonButton *button)
{
    // Both rectangles are taken in the group's coordinates. The second check keeps the button from
    // running down into the caption strip at the group's foot.
    EXPECT_TRUE(group->rect().contains(button->geometry()))
        << "button " << button->geometry().x() << "," << button->geometry().width() << " group " << group->width();
    EXPECT_LE(button->geometry().bottom(), group->height() - RibbonMetrics::of(group).groupCaptionHeight);
}

} // namespace

TEST_F(RibbonTest, SmallButtonsStackThreeToAColumn)
{
    struct Case
    {
        const char *name;
        std::string items; // L large, S small, | separator
        std::vector<int> columns;
    };
    // In "LSSSSL" the large button takes column 0, three small ones fill column 1, the fourth
    // small one opens column 2, and the last large one cannot join it and takes column 3.
    const std::vector<Case> cases = {
        {"four small make two columns", "SSSS", {0, 0, 0, 1}},
        {"a large button takes a column of its own", "LSSSSL", {0, 1, 1, 1, 2, 3}},
        {"a large button ends a short column", "SLS", {0, 1, 2}},
        {"a separator ends a column", "SS|SS", {0, 0, 1, 1}},
        {"six small make two full columns", "SSSSSS", {0, 0, 0, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RibbonDemo demo;
        RibbonGroup *group = demo.home->addGroup(QStringLiteral("Test"));
        int n = 0;
        for (char kind : c.items) {
            // Separators use up a number too, so "SS|SS" gets the captions Item 1, 2, 4 and 5.
            const QString caption = QStringLiteral("Item %1").arg(++n);
            if (kind == '|')
                group->addSeparator();
            else
                group->addAction(demoIcon(Qt::darkCyan, n), caption,
                                 kind == 'L' ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        }
        ASSERT_TRUE(showActiveWindow(demo.window.get()));
        EXPECT_EQ(columnsOf(group), c.columns);
        // Small buttons of one column stand one under the other, from the top.
        const RibbonMetrics metrics = RibbonMetrics::of(group);
        // Holds the next free row of each column. There are never more columns than buttons, so
        // the size is enough when the columns are as expected.
        std::vector<int> rowInColumn(c.columns.size() + 1, 0);
        int index = 0;
        for (QAction *action : group->actions()) {
            RibbonButton *button = group->buttonFor(action);
            // A separator has no button and no entry in the expected columns; skipping it before
            // index moves on keeps the two in step.
            if (!button)
                continue;
            expectInsideGroup(group, button);
            const int column = c.columns.at(index++);
            if (!button->isLarge()) {
                // The row is used first and then advanced, so the third small button of a column
                // is expected two button heights below the first.
                EXPECT_EQ(button->y(), RibbonMetrics::GroupPadding + metrics.smallButtonHeight * rowInColumn[column]++);
            }
        }
    }
}

TEST_F(RibbonTest, CaptionsStayInsideTheirGroup)
{
    struct Case
    {
        const char *name;
        QString caption;
        Qt::ToolButtonStyle style;
        int lines;
    };
    // The last field is the number of lines wanted after wrapping and cutting: two at most under a
    // large icon, one at most beside a small one, and none for an empty caption.
    const std::vector<Case> cases = {
        {"two words wrap to two lines", QStringLiteral("&Triangle Reduction"), Qt::ToolButtonTextUnderIcon, 2},
        {"one word stays on one line", QStringLiteral("&Hollow"), Qt::ToolButtonTextUnderIcon, 1},
        {"an empty caption shows the icon alone", QString(), Qt::ToolButtonTextUnderIcon, 0},
        {"a very long caption is cut on two lines",
         QStringLiteral("A caption far too long for any button of any ribbon whatsoever"), Qt::ToolButtonTextUnderIcon, 2},
        {"a caption of many lines keeps two", QStringLiteral("first\nsecond\nthird\nfourth"), Qt::ToolButtonTextUnderIcon, 2},
        {"a long small caption is cut on its line",
         QStringLiteral("A small caption that goes on and on and on and on and on"), Qt::ToolButtonTextBesideIcon, 1},
        {"a small caption of many lines stays on one", QStringLiteral("one\ntwo\nthree"), Qt::ToolButtonTextBesideIcon, 1},
        {"an empty small caption", QString(), Qt::ToolButtonTextBesideIcon, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RibbonDemo demo;
        RibbonGroup *group = demo.home->addGroup(QStringLiteral("Captions"));
        QAction *action = group->addAction(demoIcon(Qt::darkGreen), c.caption, c.style);
        ASSERT_TRUE(showActiveWindow(demo.window.get()));
        RibbonButton *button = group->buttonFor(action);
        ASSERT_NE(button, nullptr);
        const QStringList lines = button->captionLines();
        EXPECT_EQ(lines.size(), c.lines);
        // The lines must be ready to draw: no line break left in them, no mnemonic mark, and no
        // wider in the button's own font than the button.
        for (const QString &line : lines) {
            EXPECT_FALSE(line.contains(QLatin1Char('\n')));
            EXPECT_FALSE(line.contains(QLatin1Char('&')));
            EXPECT_LE(button->fontMetrics().horizontalAdvance(line), button->width());
        }
        expectInsideGroup(group, button);
        EXPECT_LE(button->width(), c.style == Qt::ToolButtonTextUnderIcon ? RibbonMetrics::LargeButtonMaxWidth
                                                                          : RibbonMetrics::SmallButtonMaxWidth);
        EXPECT_LE(group->width(), RibbonMetrics::GroupCaptionMaxWidth + RibbonMetrics::LargeButtonMaxWidth);
        // The row's place in the table, found by pointer difference, names the screenshot. This
        // works because c is a reference into the table and not a copy.
        EXPECT_FALSE(saveScreenshot(demo.window.get(), QString::number(&c - cases.data())).isEmpty());
    }
}

TEST_F(RibbonTest, LongGroupCaptionsAreCutAndWidenTheGroupAtMost)
{
    RibbonDemo demo;
    // 300 wide letters without a space give the caption nowhere to wrap, so it has to be cut.
    RibbonGroup *group = demo.home->addGroup(QString(300, QLatin1Char('W')));
    group->addAction(demoIcon(Qt::darkRed), QStringLiteral("One"), Qt::ToolButtonTextUnderIcon);
    // With neither caption nor buttons the group has nothing to take a width from, yet it must
    // keep one.
    RibbonGroup *empty = demo.home->addGroup(QString());
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    EXPECT_LE(group->width(), RibbonMetrics::GroupCaptionMaxWidth);
    EXPECT_GT(empty->width(), 0);
    EXPECT_FALSE(saveScreenshot(demo.window.get()).isEmpty());
}

TEST_F(RibbonTest, MenuButtonsOpenTheirMenus)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    // The spy is set before the first click, so its count covers both clicks on the button: 1
    // after the icon, and still 1 after the caption has opened the menu.
    QSignalSpy shades(demo.shadeAction, &QAction::triggered);
    RibbonButton *shade = demo.viewsGroup->buttonFor(demo.shadeAction);
    ASSERT_NE(shade, nullptr);

    // The icon part of a split button triggers its action.
    QTest::mouseClick(shade, Qt::LeftButton, {}, QPoint(shade->width() / 2, RibbonMetrics::LargeIconSize / 2));
    EXPECT_EQ(shades.count(), 1);
    EXPECT_FALSE(demo.viewModeMenu->isVisible());

    // The caption part, with the arrow, opens the menu.
    QTest::mouseClick(shade, Qt::LeftButton, {}, QPoint(shade->width() / 2, shade->height() - 4));
    // The click returns with the menu still open, so the menu must be shown without blocking; one
    // that waited for its choice would hold the test at the click.
    EXPECT_TRUE(demo.viewModeMenu->isVisible());
    EXPECT_TRUE(shade->isMenuShown());
    EXPECT_EQ(shades.count(), 1);
    EXPECT_FALSE(saveScreenshot(demo.window.get(), QStringLiteral("split-menu")).isEmpty());

    QSignalSpy wireframes(demo.wireframeAction, &QAction::triggered);
    // The click goes to the menu widget itself, at the middle of the entry in the menu's own
    // coordinates. Choosing the entry must also close the menu and clear the button's shown state,
    // as checked below.
    QTest::mouseClick(demo.viewModeMenu, Qt::LeftButton, {},
                      demo.viewModeMenu->actionGeometry(demo.wireframeAction).center());
    EXPECT_EQ(wireframes.count(), 1);
    EXPECT_FALSE(demo.viewModeMenu->isVisible());
    EXPECT_FALSE(shade->isMenuShown());

    // A button made by addMenu opens its menu from anywhere on it.
    demo.bar->setCurrentPage(1);
    // A menu added with addMenu has no separate action, so its button is found by the menu's own
    // menuAction.
    RibbonButton *note = demo.annotationGroup->buttonFor(demo.noteMenu->menuAction());
    ASSERT_NE(note, nullptr);
    // This point is near the top, where a split button would trigger its action instead of opening
    // the menu.
    QTest::mouseClick(note, Qt::LeftButton, {}, QPoint(note->width() / 2, 8));
    EXPECT_TRUE(demo.noteMenu->isVisible());
    EXPECT_FALSE(saveScreenshot(demo.window.get(), QStringLiteral("menu-button")).isEmpty());
    demo.noteMenu->hide();
}

TEST_F(RibbonTest, NullAndDeletedMenusLeavePlainButtons)
{
    RibbonDemo demo;
    auto *menu = new QMenu(demo.window.get());
    menu->addAction(QStringLiteral("Only item"));
    // The two buttons share icon, caption and style and differ only in the menu, so any difference
    // in width comes from the menu part.
    QAction *split = demo.showGroup->addAction(demoIcon(Qt::darkBlue), QStringLiteral("Split"), Qt::ToolButtonTextBesideIcon, menu);
    QAction *plain = demo.showGroup->addAction(demoIcon(Qt::darkBlue), QStringLiteral("Split"), Qt::ToolButtonTextBesideIcon, nullptr);
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    RibbonButton *splitButton = demo.showGroup->buttonFor(split);
    RibbonButton *plainButton = demo.showGroup->buttonFor(plain);
    EXPECT_EQ(plainButton->menu(), nullptr);
    EXPECT_GT(splitButton->sizeHint().width(), plainButton->sizeHint().width());

    QSignalSpy plainClicks(plain, &QAction::triggered);
    // Three pixels from the right edge is where the split button has its menu part; on the plain
    // button the same place must simply trigger the action.
    QTest::mouseClick(plainButton, Qt::LeftButton, {}, QPoint(plainButton->width() - 3, plainButton->height() / 2));
    EXPECT_EQ(plainClicks.count(), 1);

    QTest::mouseClick(splitButton, Qt::LeftButton, {}, QPoint(splitButton->width() - 3, splitButton->height() / 2));
    EXPECT_TRUE(menu->isVisible());
    // Deleted while it is open, the hardest moment: the button must drop its pointer, its shown
    // state and the room it kept for the menu.
    delete menu;
    // Lets queued updates run before the button's size is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(splitButton->menu(), nullptr);
    EXPECT_FALSE(splitButton->isMenuShown());
    EXPECT_EQ(splitButton->sizeHint().width(), plainButton->sizeHint().width());
    QSignalSpy splitClicks(split, &QAction::triggered);
    // The same point that opened the menu a moment ago must now trigger the action.
    QTest::mouseClick(splitButton, Qt::LeftButton, {}, QPoint(splitButton->width() - 3, splitButton->height() / 2));
    EXPECT_EQ(splitClicks.count(), 1);
    // Painting once more shows that drawing copes without the menu.
    EXPECT_FALSE(splitButton->grab().isNull());
}

TEST_F(RibbonTest, ADisabledGroupDisablesItsButtons)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    QSignalSpy imports(demo.importAction, &QAction::triggered);
    RibbonButton *import = demo.objectGroup->buttonFor(demo.importAction);

    // The group is disabled as a widget while the import action itself stays enabled, so the click
    // below tests the button's state and not the action's.
    demo.objectGroup->setEnabled(false);
    for (QAction *action : demo.objectGroup->actions())
        EXPECT_FALSE(demo.objectGroup->buttonFor(action)->isEnabled());
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_EQ(imports.count(), 0);
    EXPECT_FALSE(saveScreenshot(demo.window.get()).isEmpty());

    // Enabling the group again leaves a button whose action is disabled as it was.
    demo.saveAction->setEnabled(false);
    // The save action was disabled while the group already was. Enabling the group must therefore
    // take each button's state from its action; switching them all on would revive the save
    // button.
    demo.objectGroup->setEnabled(true);
    EXPECT_TRUE(import->isEnabled());
    EXPECT_FALSE(demo.objectGroup->buttonFor(demo.saveAction)->isEnabled());
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_EQ(imports.count(), 1);
}

TEST_F(RibbonTest, CheckedButtonsLookPressedAndDisabledOnesGrey)
{
    // The cast is unchecked and relies on the application's style being an OfficeStyle. Setting
    // the theme here makes the pixels comparable with the colour table read for the same theme
    // below.
    static_cast<OfficeStyle *>(QApplication::style())->setOptionStyle(OfficeStyle::ThemeFlatBlue);
    const RibbonColors colors = RibbonColors::forOptionStyle(OfficeStyle::ThemeFlatBlue);
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    RibbonButton *window = demo.zoomGroup->buttonFor(demo.zoomWindowAction);
    // A point near the right edge at half height, chosen to show the button's ground rather than
    // its icon or caption.
    const QPoint panel(window->width() - 3, window->height() / 2);

    // The zoom window action starts out checked in a fresh demo. The test then goes through
    // unchecked and back, the last step by a click, to show that the look follows the action and
    // that the button toggles it.
    EXPECT_EQ(window->grab().toImage().pixelColor(panel), colors.checkedBottom);
    demo.zoomWindowAction->setChecked(false);
    EXPECT_NE(window->grab().toImage().pixelColor(panel), colors.checkedBottom);
    QTest::mouseClick(window, Qt::LeftButton);
    EXPECT_TRUE(demo.zoomWindowAction->isChecked());

    RibbonButton *dimensions = demo.showGroup->buttonFor(demo.dimensionsAction);
    RibbonButton *platform = demo.showGroup->buttonFor(demo.platformAction);
    // Unchecking the platform action disables the dimensions action, which gives a grey button to
    // compare with the enabled platform button beside it.
    demo.platformAction->setChecked(false);
    EXPECT_FALSE(dimensions->isEnabled());
    const QImage grey = dimensions->grab().toImage();
    const QImage normal = platform->grab().toImage();
    EXPECT_TRUE(imageHasColor(normal, colors.buttonText));
    // Both checks on the grey image are needed: a button that drew no caption at all would pass
    // the first, and only the second shows that the text is there in the disabled colour.
    EXPECT_FALSE(imageHasColor(grey, colors.buttonText));
    EXPECT_TRUE(imageHasColor(grey, colors.disabledText));
    EXPECT_FALSE(saveScreenshot(demo.window.get()).isEmpty());
}

TEST_F(RibbonTest, AltWithAPageMnemonicMakesThePageCurrent)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    // The keys go to the window and not to the bar, so the mnemonics must work wherever the focus
    // is inside it.
    QTest::keyClick(demo.window.get(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(demo.bar->currentPageIndex(), 1);
    QTest::keyClick(demo.window.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(demo.bar->currentPageIndex(), 2);
    QTest::keyClick(demo.window.get(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(demo.bar->currentPageIndex(), 0);

    // A hidden page's mnemonic does nothing.
    demo.bar->setPageVisible(2, false);
    // Home is current at this point, so an index that stays 0 shows that the hidden page was not
    // selected.
    QTest::keyClick(demo.window.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(demo.bar->currentPageIndex(), 0);
}

TEST_F(RibbonTest, ShortcutsOfHiddenAndOtherPagesFire)
{
    RibbonDemo demo;
    demo.bar->setPageVisible(2, false);
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    // Qt fires an action's shortcut only if a visible widget holds the action. A button on a
    // hidden or covered page is not enough for that, so the three spies cover a hidden page, a
    // page that is not current and the current one.
    QSignalSpy concludes(demo.concludeAction, &QAction::triggered);
    QSignalSpy measures(demo.measureAction, &QAction::triggered);
    QSignalSpy imports(demo.importAction, &QAction::triggered);

    QTest::keyClick(demo.window.get(), Qt::Key_J, Qt::ControlModifier); // hidden Support page
    QTest::keyClick(demo.window.get(), Qt::Key_M, Qt::ControlModifier); // Tools, not current
    QTest::keyClick(demo.window.get(), Qt::Key_I, Qt::ControlModifier); // Home, current
    EXPECT_EQ(concludes.count(), 1);
    EXPECT_EQ(measures.count(), 1);
    EXPECT_EQ(imports.count(), 1);

    // Still so while the ribbon is minimised.
    demo.bar->setMinimized(true);
    QTest::keyClick(demo.window.get(), Qt::Key_J, Qt::ControlModifier);
    // The count runs on from the first press, so 2 means that this press fired once.
    EXPECT_EQ(concludes.count(), 2);

    // An action taken off its group takes its shortcut with it.
    demo.supportMainGroup->removeAction(demo.concludeAction);
    QCoreApplication::processEvents();
    EXPECT_EQ(demo.supportMainGroup->buttonFor(demo.concludeAction), nullptr);
    QTest::keyClick(demo.window.get(), Qt::Key_J, Qt::ControlModifier);
    // Still 2: the press after the removal must add nothing.
    EXPECT_EQ(concludes.count(), 2);
}

TEST_F(RibbonTest, ActionsRemovedOrDeletedWhileShownTakeTheirButtons)
{
    struct Case
    {
        const char *name;
        // Takes the save button away by one route. The checks after the call are the same for
        // every case, so each route has to leave exactly one button fewer in the object group.
        std::function<void(RibbonDemo &)> remove;
    };
    const std::vector<Case> cases = {
        {"deleted", [](RibbonDemo &d) { delete d.saveAction; }},
        {"removed from the group", [](RibbonDemo &d) { d.objectGroup->removeAction(d.saveAction); }},
        {"hidden", [](RibbonDemo &d) { d.saveAction->setVisible(false); }},
        {"deleted by its own click",
         [](RibbonDemo &d) {
             // deleteLater puts the deletion off until the click has been handled, so the action
             // is not destroyed in the middle of its own signal.
             QObject::connect(d.saveAction, &QAction::triggered, d.saveAction, &QObject::deleteLater);
             // A QPointer turns null when its object is deleted, which makes the deletion visible
             // without touching the dead action.
             QPointer<QAction> save = d.saveAction;
             QTest::mouseClick(d.objectGroup->buttonFor(save), Qt::LeftButton);
             QCoreApplication::processEvents();
             // Deferred deletions are not sure to run in a plain processEvents call made outside
             // an event loop, so they are sent explicitly.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             EXPECT_TRUE(save.isNull());
         }},
        {"deleted while its menu is open",
         [](RibbonDemo &d) {
             // Four pixels above the lower edge lies in the caption part, which opens the menu
             // instead of triggering the action.
             QTest::mouseClick(d.viewsGroup->buttonFor(d.shadeAction), Qt::LeftButton, {},
                               QPoint(5, d.viewsGroup->buttonFor(d.shadeAction)->height() - 4));
             EXPECT_TRUE(d.viewModeMenu->isVisible());
             // The action goes while its menu is still on the screen. The save action is deleted
             // as well, so that the common count of buttons holds for this case too.
             delete d.shadeAction;
             delete d.saveAction;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RibbonDemo demo;
        ASSERT_TRUE(showActiveWindow(demo.window.get()));
        // This neighbour stays in the group. Its moving left shows that the gap was closed and
        // that the button did not merely vanish.
        QAction *unload = demo.objectGroup->actions().at(2);
        RibbonButton *unloadButton = demo.objectGroup->buttonFor(unload);
        const int unloadLeft = unloadButton->x();
        const int groupWidth = demo.objectGroup->width();
        const int buttons = demo.objectGroup->findChildren<RibbonButton *>().size();

        c.remove(demo);
        QCoreApplication::processEvents();
        // Buttons given to deleteLater are destroyed here, before the children are counted and the
        // positions compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        int shownButtons = 0;
        // Counts visible buttons rather than children, because the button of a hidden action may
        // live on as a hidden widget.
        for (RibbonButton *button : demo.objectGroup->findChildren<RibbonButton *>())
            shownButtons += button->isVisible() ? 1 : 0;
        EXPECT_EQ(shownButtons, buttons - 1);
        EXPECT_LT(unloadButton->x(), unloadLeft);
        EXPECT_LT(demo.objectGroup->width(), groupWidth);
        EXPECT_FALSE(saveScreenshot(demo.window.get(), QString::number(&c - cases.data())).isEmpty());
    }
}

TEST_F(RibbonTest, NullAndEmptyIconsStillMakeButtons)
{
    RibbonDemo demo;
    RibbonGroup *group = demo.home->addGroup(QStringLiteral("No icons"));
    // Two ways of having no picture: a null icon, and an icon whose path leads to nothing.
    QAction *large = group->addAction(QIcon(), QStringLiteral("Large"), Qt::ToolButtonTextUnderIcon);
    QAction *small = group->addAction(QIcon(QStringLiteral(":/no/such/icon.png")), QStringLiteral("Small"),
                                      Qt::ToolButtonTextBesideIcon);
    QAction *iconOnly = demo.bar->addAction(QIcon(), QStringLiteral("Named"), Qt::ToolButtonIconOnly);
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    // Without a picture the large button must still be as wide as an icon, so that it can be seen
    // and hit.
    EXPECT_GE(group->buttonFor(large)->width(), RibbonMetrics::LargeIconSize);
    EXPECT_EQ(group->buttonFor(small)->captionLines(), QStringList{QStringLiteral("Small")});
    // An icon-only button without an icon shows its caption so that it can be found.
    const QList<RibbonButton *> named = demo.bar->findChildren<RibbonButton *>();
    // This action was added to the bar and not to a group, so there is no buttonFor to ask; the
    // button is found among the bar's children by its default action.
    const auto found = std::find_if(named.begin(), named.end(), [&](RibbonButton *b) { return b->defaultAction() == iconOnly; });
    // Stops the test before the end iterator could be dereferenced.
    ASSERT_NE(found, named.end());
    EXPECT_EQ((*found)->captionLines(), QStringList{QStringLiteral("Named")});
    EXPECT_FALSE(saveScreenshot(demo.window.get()).isEmpty());
}

TEST_F(RibbonTest, AnActionThatDeletesItsOwnPageLeavesTheRibbonWhole)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    demo.bar->setCurrentPage(1);
    QPointer<RibbonPage> tools = demo.tools;
    // The lambda runs directly inside the trigger, so the page is deleted together with its group
    // and the clicked button while that button is still handling the mouse release.
    QObject::connect(demo.moveAction, &QAction::triggered, [&tools] { delete tools; });
    QTest::mouseClick(demo.tools->group(0)->buttonFor(demo.moveAction), Qt::LeftButton);
    EXPECT_TRUE(tools.isNull());
    EXPECT_EQ(demo.bar->pageCount(), 2);
    // The index stays 1 but means another page: of three pages the middle one is gone, and Support
    // has moved from 2 to 1. The last check makes sure that it is really shown.
    EXPECT_EQ(demo.bar->currentPageIndex(), 1);
    EXPECT_TRUE(demo.support->isVisible());
}

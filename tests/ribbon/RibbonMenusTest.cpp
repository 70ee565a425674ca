/*
 * Tests the menus that open from the ribbon: the application menu, the quick-access bar's
 * customize menu and the Help menu. Each test builds its own RibbonDemo, shows and activates its
 * window, sends mouse or key events and then checks what is visible, listed or triggered.
 * Activation comes first and is asserted, so a test stops there if the window could not be shown.
 * Menus still open after a check are hidden by hand before the test goes on or ends.
 */
#include "RibbonDemo.h"

#include "GuiTestSupport.h"
#include "RibbonBar.h"
#include "RibbonButton.h"
#include "RibbonMainWindow.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonSystemButton.h"
#include "RibbonSystemPopupBar.h"
#include "RibbonText.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <algorithm>

namespace {

// Returns the texts in menu order exactly as stored, with mnemonic ampersands. A submenu counts as
// one entry under its own title, and its contents are not listed.
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

// The match is exact, so "Save" does not find "&Save". The first of several equal texts wins, and
// null means there is none, which lets callers test for presence.
QAction *entryNamed(const QMenu *menu, const QString &text)
{
    // The list is kept in a variable because actions() returns it by value; calling it twice would
    // give a begin and an end from two different lists.
    const QList<QAction *> actions = menu->actions();
    const auto found = std::find_if(actions.begin(), actions.end(), [&](QAction *a) { return a->text() == text; });
    return found == actions.end() ? nullptr : *found;
}

// Finds the button by its object name, and gives null if the bar has no such child.
RibbonButton *customizeButton(RibbonBar *bar)
{
    return bar->quickAccessBar()->findChild<RibbonButton *>(QStringLiteral("ribbonCustomizeButton"));
}

// Marks every text of the ribbon's own context, so that a test sees which texts pass through
// the translation.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string tells Qt that this translator has no answer, so the source text is used.
        // In the ribbon's context, "Minimize the Ribbon" becomes "<Minimize the Ribbon>".
        if (qstrcmp(context, "Ribbon") != 0)
            return QString();
        return QStringLiteral("<%1>").arg(QString::fromLatin1(sourceText));
    }
    // No translation file is loaded, so the base class would report itself as empty, which Qt
    // takes as a translator with nothing to offer.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST_F(RibbonTest, ApplicationButtonOpensTheMenuWithItsPopupBarActions)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    RibbonSystemButton *file = demo.bar->systemButton();
    // Both pointers are asserted because the rest of the test dereferences them.
    ASSERT_NE(file, nullptr);
    ASSERT_NE(demo.fileMenu, nullptr);
    EXPECT_EQ(file->defaultAction(), demo.fileAction);
    // The action's text is "&File"; the caption must come without the mnemonic mark.
    EXPECT_EQ(file->captionLines(), QStringList{QStringLiteral("File")});

    QTest::mouseClick(file, Qt::LeftButton);
    ASSERT_TRUE(demo.fileMenu->isVisible());
    EXPECT_EQ(entryTexts(demo.fileMenu), (QStringList{QStringLiteral("&New Project"), QStringLiteral("&Open Project..."),
                                                       QStringLiteral("&Save Project"), QStringLiteral("Recent Objects"),
                                                       QStringLiteral("&Preferences")}));
    EXPECT_EQ(demo.fileMenu->popupBarActions(), QList<QAction *>{demo.exitAction});
    // Opens under the button, at its left.
    EXPECT_EQ(demo.fileMenu->pos(), file->mapToGlobal(QPoint(0, file->height())));
    EXPECT_FALSE(saveScreenshot(demo.window.get(), QStringLiteral("application-menu")).isEmpty());

    // The popup bar's buttons sit inside the menu, under its entries.
    const QList<RibbonButton *> barButtons = demo.fileMenu->findChildren<RibbonButton *>();
    // Exit is the only popup-bar action, so exactly one ribbon button may exist inside the menu.
    ASSERT_EQ(barButtons.size(), 1);
    RibbonButton *exit = barButtons.first();
    EXPECT_TRUE(exit->isVisible());
    // The button's area is converted to the menu's coordinates, the system that rect() and
    // actionGeometry() use.
    const QRect exitArea(exit->mapTo(demo.fileMenu, QPoint(0, 0)), exit->size());
    EXPECT_TRUE(demo.fileMenu->rect().contains(exitArea));
    const QList<QAction *> entries = demo.fileMenu->actions();
    // QRect::bottom() is the last row inside the rectangle. If the last entry ends at row 119, the
    // button has to start at row 120 or lower.
    EXPECT_GT(exitArea.top(), demo.fileMenu->actionGeometry(entries.last()).bottom());

    // One click has to do both: trigger the action once and close the menu.
    QSignalSpy exits(demo.exitAction, &QAction::triggered);
    QTest::mouseClick(exit, Qt::LeftButton);
    EXPECT_EQ(exits.count(), 1);
    EXPECT_FALSE(demo.fileMenu->isVisible());
}

TEST_F(RibbonTest, TheApplicationButtonShowsItsCaptionAloneWhenTextOnly)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    RibbonSystemButton *file = demo.bar->systemButton();
    EXPECT_EQ(file->toolButtonStyle(), Qt::ToolButtonFollowStyle);
    // Width and picture are taken before the style changes, to compare with afterwards.
    const int withIcon = file->sizeHint().width();
    const QImage iconAndText = file->grab().toImage();
    file->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The layout reacts through posted events. Until they run, the button could still have its old
    // width and the comparison with the size hint would fail.
    QCoreApplication::processEvents();
    EXPECT_LT(file->sizeHint().width(), withIcon);
    EXPECT_EQ(file->width(), file->sizeHint().width());
    EXPECT_EQ(file->captionLines(), QStringList{QStringLiteral("File")});
    EXPECT_NE(file->grab().toImage(), iconAndText);
    EXPECT_FALSE(saveScreenshot(demo.window.get()).isEmpty());
}

TEST_F(RibbonTest, AltWithTheApplicationButtonMnemonicOpensItsMenu)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    // The key goes to the window and not to the button, so the menu opens only if the F of "&File"
    // works as a mnemonic for the whole window.
    QTest::keyClick(demo.window.get(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(demo.fileMenu->isVisible());
    demo.fileMenu->hide();

    // A second call gives the same button its new caption, and the new mnemonic.
    EXPECT_EQ(demo.bar->addSystemButton(QIcon(), QStringLiteral("&Project")), demo.fileAction);
    // Lets pending events run before the new caption and the new mnemonic are tried.
    QCoreApplication::processEvents();
    EXPECT_EQ(demo.bar->systemButton()->captionLines(), QStringList{QStringLiteral("Project")});
    // The offscreen platform does not hand the activation back when a menu closes.
    QApplication::setActiveWindow(demo.window.get());
    QTest::keyClick(demo.window.get(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(demo.fileMenu->isVisible());
    demo.fileMenu->hide();
}

TEST_F(RibbonTest, CustomizeButtonListsTheQuickAccessActions)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    RibbonQuickAccessBar *quick = demo.bar->quickAccessBar();
    RibbonButton *customize = customizeButton(demo.bar);
    ASSERT_NE(customize, nullptr);
    EXPECT_EQ(customize->toolTip(), QStringLiteral("Customize Quick Access Bar"));
    // Changing the action's tool tip must change the button's too, so the button has to follow its
    // action after creation.
    quick->customizeAction()->setToolTip(QStringLiteral("Change the bar"));
    EXPECT_EQ(customize->toolTip(), QStringLiteral("Change the bar"));

    QTest::mouseClick(customize, Qt::LeftButton);
    QMenu *menu = quick->customizeMenu();
    ASSERT_TRUE(menu->isVisible());
    // The list starts with the menu's title entry and ends with the minimise entry. The five
    // between follow the order of the bar, and "&Undo" and "&Redo" appear without their
    // ampersands.
    EXPECT_EQ(entryTexts(menu), (QStringList{QStringLiteral("Customize Quick Access Bar"), QStringLiteral("New"),
                                             QStringLiteral("Open"), QStringLiteral("Save"), QStringLiteral("Undo"),
                                             QStringLiteral("Redo"), QStringLiteral("Minimize the Ribbon")}));
    for (const char *name : {"New", "Open", "Save", "Undo", "Redo"}) {
        QAction *entry = entryNamed(menu, QString::fromLatin1(name));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isCheckable());
        EXPECT_TRUE(entry->isChecked());
    }
    EXPECT_FALSE(saveScreenshot(demo.window.get(), QStringLiteral("customize-menu")).isEmpty());

    // Unchecking an entry takes its button off the bar; the action stays on it.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entryNamed(menu, QStringLiteral("Save"))).center());
    // A hidden action keeps its button, which is why buttonFor() can be dereferenced here. After
    // removeAction() the same call is expected to give null.
    EXPECT_FALSE(quick->isActionVisible(demo.quickSave));
    EXPECT_FALSE(quick->buttonFor(demo.quickSave)->isVisible());
    EXPECT_TRUE(quick->actions().contains(demo.quickSave));

    // The same menu object is opened again, and its check mark must now match the hidden button.
    QTest::mouseClick(customize, Qt::LeftButton);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_FALSE(entryNamed(menu, QStringLiteral("Save"))->isChecked());

    // The last entry minimises the ribbon, and then offers to restore it.
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(entryNamed(menu, QStringLiteral("Minimize the Ribbon"))).center());
    EXPECT_TRUE(demo.bar->isMinimized());
    QTest::mouseClick(customize, Qt::LeftButton);
    // Only the text tells the two states apart, so the entry is looked up again under its new
    // name.
    EXPECT_NE(entryNamed(menu, QStringLiteral("Maximize the Ribbon")), nullptr);
    menu->hide();
}

TEST_F(RibbonTest, TheRibbonsOwnTextsAreTranslatedInItsContext)
{
    MarkingTranslator translator;
    // Installed before the demo is built, so that texts fetched during construction also pass
    // through it.
    QCoreApplication::installTranslator(&translator);
    {
        // The inner block destroys the demo before the translator is removed, so no ribbon widget
        // is left to react to the removal.
        RibbonDemo demo;
        ASSERT_TRUE(showActiveWindow(demo.window.get()));
        EXPECT_EQ(customizeButton(demo.bar)->toolTip(), QStringLiteral("<Customize Quick Access Bar>"));
        QTest::mouseClick(customizeButton(demo.bar), Qt::LeftButton);
        QMenu *menu = demo.bar->quickAccessBar()->customizeMenu();
        EXPECT_NE(entryNamed(menu, QStringLiteral("<Customize Quick Access Bar>")), nullptr);
        EXPECT_NE(entryNamed(menu, QStringLiteral("<Minimize the Ribbon>")), nullptr);
        // The application's own texts are left alone.
        EXPECT_NE(entryNamed(menu, QStringLiteral("Save")), nullptr);
        menu->hide();
        // This time the ribbon is minimised by a direct call and not through the menu; the entry
        // must follow the bar's state either way.
        demo.bar->setMinimized(true);
        QTest::mouseClick(customizeButton(demo.bar), Qt::LeftButton);
        EXPECT_NE(entryNamed(menu, QStringLiteral("<Maximize the Ribbon>")), nullptr);
        menu->hide();
    }
    QCoreApplication::removeTranslator(&translator);
}

TEST_F(RibbonTest, HelpButtonTriggersOrOpensItsMenu)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    // The demo keeps no pointer to the Help button, so it is found among the bar's buttons by its
    // default action.
    const QList<RibbonButton *> buttons = demo.bar->findChildren<RibbonButton *>();
    const auto found = std::find_if(buttons.begin(), buttons.end(),
                                    [&](RibbonButton *b) { return b->defaultAction() == demo.helpAction; });
    ASSERT_NE(found, buttons.end());
    RibbonButton *help = *found;
    // At the right end of the tab row.
    EXPECT_GT(help->mapTo(demo.bar, QPoint(0, 0)).x(), demo.bar->width() / 2);

    QSignalSpy helps(demo.helpAction, &QAction::triggered);
    // The button has two parts. A click 4 pixels from the left edge triggers the action and leaves
    // the menu closed.
    QTest::mouseClick(help, Qt::LeftButton, {}, QPoint(4, help->height() / 2));
    EXPECT_EQ(helps.count(), 1);
    EXPECT_FALSE(demo.helpMenu->isVisible());
    // A click near the right edge, at x = 37 if the button is 40 wide, opens the menu. The trigger
    // count must stay at 1.
    QTest::mouseClick(help, Qt::LeftButton, {}, QPoint(help->width() - 3, help->height() / 2));
    EXPECT_TRUE(demo.helpMenu->isVisible());
    EXPECT_EQ(helps.count(), 1);
    // It opens to the left, its right edge under the button's.
    EXPECT_EQ(demo.helpMenu->geometry().right(), help->mapToGlobal(QPoint(help->width() - 1, 0)).x());
    EXPECT_FALSE(saveScreenshot(demo.window.get(), QStringLiteral("help-menu")).isEmpty());
    demo.helpMenu->hide();
}

TEST_F(RibbonTest, QuickAccessActionsDeletedOrRemovedLeaveTheBar)
{
    RibbonDemo demo;
    ASSERT_TRUE(showActiveWindow(demo.window.get()));
    RibbonQuickAccessBar *quick = demo.bar->quickAccessBar();
    const int width = quick->sizeHint().width();
    // The action is destroyed without telling the bar, which has to notice by itself. The demo's
    // pointer is not used again after this.
    delete demo.quickOpen;
    // This action leaves the bar but stays alive, since the window owns it, so its button can be
    // asked for below.
    quick->removeAction(demo.quickSave);
    // A null action must be accepted and change nothing.
    quick->setActionVisible(nullptr, false);
    // Runs deletions postponed with deleteLater() now, because the test does not return to the
    // event loop before its checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(quick->actions(), (QList<QAction *>{demo.quickNew, demo.quickUndo, demo.quickRedo}));
    EXPECT_EQ(quick->buttonFor(demo.quickSave), nullptr);
    EXPECT_LT(quick->sizeHint().width(), width);
    QTest::mouseClick(customizeButton(demo.bar), Qt::LeftButton);
    // Five entries remain of the original seven: the title, New, Undo, Redo and the minimise
    // entry.
    EXPECT_EQ(entryTexts(quick->customizeMenu()).size(), 5);
    quick->customizeMenu()->hide();
}

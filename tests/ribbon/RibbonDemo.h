#pragma once

#include <QIcon>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

class QAction;
class QMenu;
class RibbonBar;
class RibbonGroup;
class RibbonMainWindow;
class RibbonPage;
class RibbonStatusBar;
class RibbonSystemPopupBar;

// A pictogram drawn for the tests: a rounded square of the colour with a white mark, at 16 and
// 32 pixels. `mark` 0 to 3 picks the mark.
QIcon demoIcon(const QColor &color, int mark = 0);

// The ribbon the widget tests drive, built as an application would: the Home and Tools pages
// and the contextual Support page, groups of large and small buttons, a split menu button and
// a menu button, checkable and disabled actions, the quick-access bar, the application menu
// and a Help button on the tab row.
struct RibbonDemo
{
    RibbonDemo();
    ~RibbonDemo();

    std::unique_ptr<RibbonMainWindow> window;
    RibbonBar *bar = nullptr;
    RibbonStatusBar *statusBar = nullptr;

    RibbonPage *home = nullptr;
    RibbonPage *tools = nullptr;
    RibbonPage *support = nullptr; // contextual

    RibbonGroup *objectGroup = nullptr;
    RibbonGroup *zoomGroup = nullptr;   // one large and four small buttons
    RibbonGroup *viewsGroup = nullptr;  // the split "Shade" button and a separator
    RibbonGroup *showGroup = nullptr;   // checkable and disabled small buttons
    RibbonGroup *advancedGroup = nullptr;
    RibbonGroup *annotationGroup = nullptr;
    RibbonGroup *supportMainGroup = nullptr;

    QAction *importAction = nullptr;    // Ctrl+I
    QAction *saveAction = nullptr;
    QAction *zoomWindowAction = nullptr; // small, checkable, checked
    QAction *shadeAction = nullptr;      // large, with the view-mode menu
    QMenu *viewModeMenu = nullptr;
    QAction *wireframeAction = nullptr;  // an item of the view-mode menu
    QAction *platformAction = nullptr;   // small, checkable, checked
    QAction *dimensionsAction = nullptr; // small, disabled
    QAction *reductionAction = nullptr;  // large, a caption of two words
    QAction *moveAction = nullptr;       // large, on Tools
    QAction *measureAction = nullptr;    // Ctrl+M, on Tools
    QMenu *noteMenu = nullptr;           // a menu button of its own
    QAction *concludeAction = nullptr;   // Ctrl+J, on Support

    QAction *quickNew = nullptr;
    QAction *quickOpen = nullptr;
    QAction *quickSave = nullptr;
    QAction *quickUndo = nullptr;        // disabled
    QAction *quickRedo = nullptr;

    QAction *fileAction = nullptr;       // the application button's action
    RibbonSystemPopupBar *fileMenu = nullptr;
    QAction *exitAction = nullptr;       // a popup-bar action of the application menu
    QAction *helpAction = nullptr;       // on the tab row, with the help menu
    QMenu *helpMenu = nullptr;
};

// Runs each test with the ribbon style installed as the application style, in the blue theme,
// and puts the Fusion style back afterwards.
class RibbonTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

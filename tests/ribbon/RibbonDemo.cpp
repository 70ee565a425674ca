/*
 * Builds a complete sample ribbon window for the widget tests to click and measure, and swaps the
 * application style around each test. The demo's constructor creates the window, takes the ribbon
 * bar from it and then passes itself to one builder function per area of the ribbon. Each builder
 * adds its part to the bar and stores in the demo the pointers that tests need later. The window
 * has to exist before the builders run, because they use it as the parent of menus and actions.
 * Icons are painted in code, so the tests need no image files.
 */
#include "RibbonDemo.h"

#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonMainWindow.h"
#include "RibbonPage.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonStatusBar.h"
#include "RibbonStyle.h"
#include "RibbonSystemPopupBar.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>

namespace {

// Every position in the picture is a fraction of the size, so the 16 and 32 pixel versions show
// the same design. The mark is taken modulo 4, so 5 draws the same triangle as 1. A negative mark
// that is not a multiple of four gives a negative remainder and falls to the default square.
QPixmap demoPixmap(const QColor &color, int mark, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap starts with undefined content. Clearing it also keeps the corners outside the
    // rounded square transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on pixel centres. At size 16 the box runs
    // from 0.5 to 15.5, so the outline fills pixels 0 and 15 instead of being cut off at the edge.
    const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, color.lighter(135));
    fill.setColorAt(1, color);
    painter.setPen(color.darker(140));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, size / 6.0, size / 6.0);
    // Without a pen the white shapes keep exactly the sizes given below; an outline would make
    // them larger.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const double s = size;
    switch (mark % 4) {
    case 0:
        painter.drawEllipse(QPointF(s / 2, s / 2), s / 4.5, s / 4.5);
        break;
    case 1: {
        // At size 32 the corners are (8, 23.04), (24, 23.04) and (16, 8.32), so the triangle
        // points up.
        const QPointF triangle[3] = {{s * 0.25, s * 0.72}, {s * 0.75, s * 0.72}, {s * 0.5, s * 0.26}};
        painter.drawPolygon(triangle, 3);
        break;
    }
    case 2:
        // Two bars crossing at the centre make a plus sign. At size 32 each is 16.64 long and 5.12
        // thick.
        painter.drawRect(QRectF(s * 0.24, s * 0.42, s * 0.52, s * 0.16));
        painter.drawRect(QRectF(s * 0.42, s * 0.24, s * 0.16, s * 0.52));
        break;
    default:
        painter.drawRect(QRectF(s * 0.26, s * 0.26, s * 0.48, s * 0.48));
        break;
    }
    return pixmap;
}

// Plain colour values can be created during static initialisation, before there is an application
// object. Pixmaps cannot, which is why the icons are made on demand.
const QColor DemoBlue(0x2F, 0x6F, 0xC9);
const QColor DemoGreen(0x3A, 0x9A, 0x4A);
const QColor DemoOrange(0xE0, 0x7B, 0x1F);
const QColor DemoPurple(0x7B, 0x4F, 0xB5);
const QColor DemoRed(0xC8, 0x3A, 0x3A);
const QColor DemoTeal(0x1F, 0x93, 0x9A);

// Each group creates the action for its button and returns it, and only the actions that tests use
// are kept. Two buttons here are captioned Platform: the one in the zoom group is not stored, so
// platformAction means the checkable one in the show group.
void buildHomePage(RibbonDemo &demo)
{
    demo.home = demo.bar->addPage(QStringLiteral("&Home"));
    demo.objectGroup = demo.home->addGroup(QStringLiteral("Object"));
    demo.importAction = demo.objectGroup->addAction(demoIcon(DemoGreen, 2), QStringLiteral("&Import"), Qt::ToolButtonTextUnderIcon);
    demo.importAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    demo.saveAction = demo.objectGroup->addAction(demoIcon(DemoBlue, 3), QStringLiteral("&Save"), Qt::ToolButtonTextUnderIcon);
    demo.objectGroup->addAction(demoIcon(DemoRed, 1), QStringLiteral("Unload"), Qt::ToolButtonTextUnderIcon);

    demo.zoomGroup = demo.home->addGroup(QStringLiteral("&Zoom"));
    demo.zoomGroup->addAction(demoIcon(DemoTeal, 3), QStringLiteral("&Platform"), Qt::ToolButtonTextUnderIcon);
    demo.zoomWindowAction = demo.zoomGroup->addAction(demoIcon(DemoTeal, 0), QStringLiteral("&Window"), Qt::ToolButtonTextBesideIcon);
    // Checkable is set first, because a checked state has no effect on an action that is not
    // checkable.
    demo.zoomWindowAction->setCheckable(true);
    demo.zoomWindowAction->setChecked(true);
    demo.zoomGroup->addAction(demoIcon(DemoTeal, 2), QStringLiteral("Zoom &In"), Qt::ToolButtonTextBesideIcon);
    demo.zoomGroup->addAction(demoIcon(DemoTeal, 1), QStringLiteral("Zoom &Out"), Qt::ToolButtonTextBesideIcon);
    demo.zoomGroup->addAction(demoIcon(DemoTeal, 3), QStringLiteral("Zoom &All"), Qt::ToolButtonTextBesideIcon);

    demo.viewsGroup = demo.home->addGroup(QStringLiteral("Views"));
    // The window is the parent, so the menu is deleted together with it.
    demo.viewModeMenu = new QMenu(demo.window.get());
    // This entry is a different action from shadeAction below, although text and icon match. A
    // trigger of one is not a trigger of the other.
    demo.viewModeMenu->addAction(demoIcon(DemoPurple, 0), QStringLiteral("&Shade"));
    demo.wireframeAction = demo.viewModeMenu->addAction(demoIcon(DemoPurple, 3), QStringLiteral("&Wireframe"));
    demo.viewModeMenu->addAction(demoIcon(DemoPurple, 1), QStringLiteral("&Triangle"));
    demo.viewModeMenu->addSeparator();
    demo.viewModeMenu->addAction(demoIcon(DemoPurple, 2), QStringLiteral("&Transparent"));
    demo.shadeAction = demo.viewsGroup->addAction(demoIcon(DemoPurple, 0), QStringLiteral("&Shade"),
                                                  Qt::ToolButtonTextUnderIcon, demo.viewModeMenu);
    demo.viewsGroup->addSeparator();
    demo.viewsGroup->addAction(demoIcon(DemoBlue, 1), QStringLiteral("&Back"), Qt::ToolButtonTextBesideIcon);
    demo.viewsGroup->addAction(demoIcon(DemoBlue, 2), QStringLiteral("&Left"), Qt::ToolButtonTextBesideIcon);
    demo.viewsGroup->addAction(demoIcon(DemoBlue, 3), QStringLiteral("&Top"), Qt::ToolButtonTextBesideIcon);

    demo.showGroup = demo.home->addGroup(QStringLiteral("&Show"));
    demo.platformAction = demo.showGroup->addAction(demoIcon(DemoOrange, 3), QStringLiteral("&Platform"), Qt::ToolButtonTextBesideIcon);
    demo.platformAction->setCheckable(true);
    demo.platformAction->setChecked(true);
    // This one stays unchecked, so the group shows a checked, an unchecked and a disabled button
    // side by side.
    QAction *axes = demo.showGroup->addAction(demoIcon(DemoOrange, 2), QStringLiteral("&Coordinate"), Qt::ToolButtonTextBesideIcon);
    axes->setCheckable(true);
    demo.dimensionsAction = demo.showGroup->addAction(demoIcon(DemoOrange, 0), QStringLiteral("&Dimensions"), Qt::ToolButtonTextBesideIcon);
    demo.dimensionsAction->setEnabled(false);
}

void buildToolsPage(RibbonDemo &demo)
{
    demo.tools = demo.bar->addPage(QStringLiteral("&Tools"));
    RibbonGroup *basic = demo.tools->addGroup(QStringLiteral("Basic"));
    demo.moveAction = basic->addAction(demoIcon(DemoBlue, 2), QStringLiteral("&Move"), Qt::ToolButtonTextUnderIcon);
    basic->addAction(demoIcon(DemoBlue, 0), QStringLiteral("&Rotate"), Qt::ToolButtonTextUnderIcon);
    basic->addAction(demoIcon(DemoBlue, 3), QStringLiteral("&Rescale"), Qt::ToolButtonTextUnderIcon);

    demo.advancedGroup = demo.tools->addGroup(QStringLiteral("Advanced"));
    demo.advancedGroup->addAction(demoIcon(DemoGreen, 3), QStringLiteral("&Hollow"), Qt::ToolButtonTextUnderIcon);
    demo.reductionAction = demo.advancedGroup->addAction(demoIcon(DemoGreen, 1), QStringLiteral("&Triangle Reduction"),
                                                         Qt::ToolButtonTextUnderIcon);
    demo.advancedGroup->addAction(demoIcon(DemoGreen, 0), QStringLiteral("&Create Holes"), Qt::ToolButtonTextUnderIcon);

    demo.annotationGroup = demo.tools->addGroup(QStringLiteral("Annotations"));
    demo.measureAction = demo.annotationGroup->addAction(demoIcon(DemoOrange, 1), QStringLiteral("&Measure"),
                                                         Qt::ToolButtonTextUnderIcon);
    demo.measureAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // Here the group creates the menu and returns it to be filled, whereas the Shade button on the
    // Home page is handed a finished menu.
    demo.noteMenu = demo.annotationGroup->addMenu(demoIcon(DemoOrange, 3), QStringLiteral("Add &Note"));
    demo.noteMenu->addAction(demoIcon(DemoOrange, 3), QStringLiteral("Add Note"));
    demo.noteMenu->addAction(demoIcon(DemoOrange, 0), QStringLiteral("Show/Hide"));
}

// Unlike the other two pages, this one gets a context colour and a context title.
void buildSupportPage(RibbonDemo &demo)
{
    demo.support = demo.bar->addPage(QStringLiteral("&Support"));
    demo.support->setContextColor(QColor(0xE8, 0x8A, 0x1A));
    demo.support->setContextTitle(QStringLiteral("Support Editing"));
    demo.supportMainGroup = demo.support->addGroup(QStringLiteral("Main"));
    demo.concludeAction = demo.supportMainGroup->addAction(demoIcon(DemoGreen, 0), QStringLiteral("&Conclude"),
                                                           Qt::ToolButtonTextUnderIcon);
    demo.concludeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    demo.supportMainGroup->addAction(demoIcon(DemoRed, 3), QStringLiteral("&Cancel"), Qt::ToolButtonTextUnderIcon);
    RibbonGroup *add = demo.support->addGroup(QStringLiteral("Add"));
    // The captions come from an array, so they are converted at run time; QStringLiteral accepts
    // only literals. No exclusive action group joins the three tools here.
    for (const char *caption : {"&Column", "&Wall", "&Tree"}) {
        QAction *tool = add->addAction(demoIcon(DemoTeal, 1), QString::fromLatin1(caption), Qt::ToolButtonTextUnderIcon);
        tool->setCheckable(true);
    }
}

// The quick-access bar is given ready-made actions instead of creating them. Their parent is the
// window, so an action taken off the bar stays alive and a test can still ask about it. The order
// of the calls matters, since tests compare the bar's action list in this order.
void buildQuickAccessBar(RibbonDemo &demo)
{
    RibbonQuickAccessBar *quick = demo.bar->quickAccessBar();
    auto add = [&](const QIcon &icon, const char *text) {
        auto *action = new QAction(icon, QString::fromLatin1(text), demo.window.get());
        quick->addAction(action);
        return action;
    };
    demo.quickNew = add(demoIcon(DemoBlue, 2), "New");
    demo.quickOpen = add(demoIcon(DemoOrange, 3), "Open");
    demo.quickSave = add(demoIcon(DemoGreen, 3), "Save");
    demo.quickUndo = add(demoIcon(DemoPurple, 1), "&Undo");
    // Disabling the action does not hide it: the customize menu is still expected to list it with
    // a check mark.
    demo.quickUndo->setEnabled(false);
    demo.quickRedo = add(demoIcon(DemoPurple, 0), "&Redo");
}

void buildApplicationMenu(RibbonDemo &demo)
{
    demo.fileAction = demo.bar->addSystemButton(demoIcon(DemoBlue, 0), QStringLiteral("&File"));
    // The action must already carry its menu when the bar returns it, and that menu must be a
    // RibbonSystemPopupBar. The cast gives null for any other type, and the calls below depend on
    // the result.
    demo.fileMenu = qobject_cast<RibbonSystemPopupBar *>(demo.fileAction->menu());
    demo.fileMenu->addAction(demoIcon(DemoBlue, 2), QStringLiteral("&New Project"));
    demo.fileMenu->addAction(demoIcon(DemoOrange, 3), QStringLiteral("&Open Project..."));
    demo.fileMenu->addAction(demoIcon(DemoGreen, 3), QStringLiteral("&Save Project"));
    demo.fileMenu->addSeparator();
    QMenu *recent = demo.fileMenu->addMenu(demoIcon(DemoTeal, 1), QStringLiteral("Recent Objects"));
    recent->addAction(QStringLiteral("1 - /work/part.stl"));
    demo.fileMenu->addSeparator();
    demo.fileMenu->addAction(demoIcon(DemoPurple, 0), QStringLiteral("&Preferences"));
    // Exit goes to the popup bar, so tests expect it in popupBarActions() and not among the menu's
    // ordinary entries.
    demo.exitAction = demo.fileMenu->addPopupBarAction(QStringLiteral("Exit"));
}

void buildHelpButton(RibbonDemo &demo)
{
    demo.helpMenu = new QMenu(demo.window.get());
    demo.helpMenu->addAction(demoIcon(DemoBlue, 0), QStringLiteral("Help"));
    demo.helpMenu->addSeparator();
    demo.helpMenu->addAction(QStringLiteral("About"));
    // The button's own action and the first menu entry are both called Help but are separate, so a
    // test can tell a click on the button from a choice in the menu.
    demo.helpAction = demo.bar->addAction(demoIcon(DemoBlue, 0), QStringLiteral("Help"), Qt::ToolButtonIconOnly, demo.helpMenu);
}

} // namespace

// Supplying both sizes lets QIcon choose a sharp picture for small and for large buttons instead
// of scaling a single one.
QIcon demoIcon(const QColor &color, int mark)
{
    QIcon icon;
    icon.addPixmap(demoPixmap(color, mark, 16));
    icon.addPixmap(demoPixmap(color, mark, 32));
    return icon;
}

// The bar is read from the window in the initialiser list. That works because the window is
// declared before the bar, and members are initialised in order of declaration.
RibbonDemo::RibbonDemo()
    : window(std::make_unique<RibbonMainWindow>())
    , bar(window->ribbonBar())
{
    window->setWindowTitle(QStringLiteral("Velmora - Untitled"));
    auto *view = new QFrame(window.get());
    view->setFrameShape(QFrame::StyledPanel);
    // A child widget normally lets its parent's background show through, so the Base role set next
    // would not be painted without this.
    view->setAutoFillBackground(true);
    view->setBackgroundRole(QPalette::Base);
    window->setCentralWidget(view);
    statusBar = new RibbonStatusBar;
    window->setStatusBar(statusBar);
    statusBar->showMessage(QStringLiteral("Ready!"));

    buildQuickAccessBar(*this);
    buildApplicationMenu(*this);
    // The order of the three page builders sets the order in which the pages are added: Home,
    // Tools, Support.
    buildHomePage(*this);
    buildToolsPage(*this);
    buildSupportPage(*this);
    buildHelpButton(*this);
    bar->setFrameThemeEnabled(true);
    // Inside the offscreen platform's 800 by 600 screen, so that menus open where they would.
    window->resize(780, 420);
}

// Defined here, where RibbonMainWindow is a complete type. The header only declares that class,
// and unique_ptr needs the full type to delete it.
RibbonDemo::~RibbonDemo() = default;

// Runs before the test body, so the widgets a test creates have the ribbon style from the start.
// The application takes ownership of the style object.
void RibbonTest::SetUp()
{
    QApplication::setStyle(new RibbonStyle);
}

// A demo local to the test body is already destroyed by now. Setting the new style also deletes
// the ribbon style, so no later code may hold a pointer to it.
void RibbonTest::TearDown()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

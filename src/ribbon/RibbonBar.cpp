/*
 * Builds the ribbon from a title row, a tab row and a stack of pages, and keeps them in step.
 * m_pages, the tabs and the stack share one order of indexes, with the blank m_noPage last in the
 * stack. m_current is the ribbon's own choice of page; makeCurrent sets it and brings the tab bar
 * and stack into line while the tab bar's signals are blocked. While minimised, the stack is lent
 * to a popup and returns through takeBackPages. The bar also filters its window's events and puts
 * the pages' actions on that window for their shortcuts.
 */
#include "RibbonBar.h"

#include "RibbonButtonRow.h"
#include "RibbonColors.h"
#include "RibbonGroup.h"
#include "RibbonMetrics.h"
#include "RibbonPage.h"
#include "RibbonPagePopup.h"
#include "RibbonQuickAccessBar.h"
#include "RibbonSystemButton.h"
#include "RibbonSystemPopupBar.h"
#include "RibbonTabBar.h"
#include "RibbonText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

RibbonBar::RibbonBar(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_titleRow(new QWidget(this))
    , m_tabRow(new QWidget(this))
    , m_quickAccessBar(new RibbonQuickAccessBar(m_titleRow))
    , m_tabBar(new RibbonTabBar(m_tabRow))
    , m_tabRowActions(new RibbonButtonRow(RibbonButton::OnTabRow, Qt::ToolButtonIconOnly, m_tabRow))
    , m_stack(new QStackedWidget(this))
    , m_noPage(new QWidget(m_stack))
{
    const RibbonMetrics metrics = RibbonMetrics::of(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto *titleLayout = new QHBoxLayout(m_titleRow);
    titleLayout->setContentsMargins(4, 2, 4, 2);
    titleLayout->addWidget(m_quickAccessBar);
    titleLayout->addStretch(1);
    m_titleRow->setFixedHeight(metrics.titleRowHeight);

    auto *tabLayout = new QHBoxLayout(m_tabRow);
    tabLayout->setContentsMargins(2, 0, 4, 0);
    tabLayout->setSpacing(2);
    tabLayout->addWidget(m_tabBar);
    tabLayout->addStretch(1);
    tabLayout->addWidget(m_tabRowActions);
    m_tabRow->setFixedHeight(metrics.tabRowHeight);

    // The pages do not hold the window to their width: a narrow window cuts them off.
    m_stack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The blank page stands in while no page is current. addPage inserts ahead of it, so page
    // indexes and stack indexes stay equal.
    m_stack->addWidget(m_noPage);

    m_layout->addWidget(m_titleRow);
    m_layout->addWidget(m_tabRow);
    m_layout->addWidget(m_stack);

    connect(m_tabBar, &QTabBar::currentChanged, this, &RibbonBar::onTabChanged);
    connect(m_tabBar, &QTabBar::tabBarClicked, this, &RibbonBar::onTabClicked);
    connect(m_tabBar, &QTabBar::tabBarDoubleClicked, this, &RibbonBar::onTabDoubleClicked);
    // Covers the window the bar is built in; a later change of the bar's parent comes through
    // event().
    attachToWindow();
}

RibbonBar::~RibbonBar()
{
    // The pages and the popup go with the base class, after this class: they must not call back.
    for (RibbonPage *page : qAsConst(m_pages))
        disconnect(page, nullptr, this, nullptr);
    if (m_popup)
        disconnect(m_popup, nullptr, this, nullptr);
    if (m_window)
        m_window->removeEventFilter(this);
}

RibbonBar *RibbonBar::of(const QWidget *widget)
{
    // The walk starts at the widget itself and passes through window borders, so a popup whose
    // parent lies in the bar finds the bar too. A null widget gives null.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *bar = qobject_cast<RibbonBar *>(const_cast<QWidget *>(w)))
            return bar;
    }
    return nullptr;
}

// ---- Pages

RibbonPage *RibbonBar::addPage(const QString &title)
{
    auto *page = new RibbonPage(title, m_stack);
    m_stack->insertWidget(m_pages.size(), page);
    m_pages << page;
    {
        // Qt makes the first tab current by itself and would report it before the ribbon has
        // chosen its page.
        const QSignalBlocker quiet(m_tabBar);
        m_tabBar->addTab(title);
    }
    connect(page, &RibbonPage::titleChanged, this, [this, page] { syncTab(page); });
    connect(page, &RibbonPage::contextChanged, this, [this, page] { syncTab(page); });
    // Triggering a command closes an open page popup, as it would a menu.
    connect(page, &RibbonPage::actionTriggered, this, &RibbonBar::closePagePopup);
    connect(page, &RibbonPage::destroying, this, &RibbonBar::removePage);
    // The first page becomes current, and so does one added while no page is. Otherwise the call
    // only lines up the tab bar and stack with m_current again and emits nothing.
    if (m_current < 0)
        makeCurrent(m_pages.size() - 1);
    else
        makeCurrent(m_current);
    return page;
}

RibbonPage *RibbonBar::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

int RibbonBar::pageCount() const
{
    return m_pages.size();
}

int RibbonBar::pageIndex(const RibbonPage *page) const
{
    return m_pages.indexOf(const_cast<RibbonPage *>(page));
}

void RibbonBar::setPageVisible(int index, bool visible)
{
    if (!page(index) || isPageVisible(index) == visible)
        return;
    {
        // Hiding the current tab makes Qt pick another one; its signal is held back because the
        // ribbon picks the page itself below.
        const QSignalBlocker quiet(m_tabBar);
        m_tabBar->setTabVisible(index, visible);
    }
    // Hiding current page 1 of pages 0 to 2 moves to 2 if that is shown, else to 0, else to -1 and
    // the blank page. Showing a page while none is current selects it.
    if (!visible && index == m_current)
        makeCurrent(shownPageNear(index));
    else if (visible && m_current < 0)
        makeCurrent(index);
    else
        makeCurrent(m_current);
    // Without a current page the popup would have only the blank page to show.
    if (m_current < 0)
        closePagePopup();
}

bool RibbonBar::isPageVisible(int index) const
{
    return page(index) && m_tabBar->isTabVisible(index);
}

void RibbonBar::setCurrentPage(int index)
{
    // Hidden pages and indexes out of range are ignored, since isPageVisible is false for both.
    if (isPageVisible(index))
        makeCurrent(index);
}

int RibbonBar::currentPageIndex() const
{
    return m_current;
}

// The first shown page after `index`, else the nearest shown one before it, else −1.
int RibbonBar::shownPageNear(int index) const
{
    for (int i = index + 1; i < m_pages.size(); ++i) {
        if (isPageVisible(i))
            return i;
    }
    for (int i = std::min(index, int(m_pages.size())) - 1; i >= 0; --i) {
        if (isPageVisible(i))
            return i;
    }
    return -1;
}

// Shows page `index` (−1: none) and brings the tab bar into line without its signals.
void RibbonBar::makeCurrent(int index)
{
    const int previous = m_current;
    m_current = index;
    {
        const QSignalBlocker quiet(m_tabBar);
        // -1 names no tab, so the tab bar is left as it is and the blank page alone shows that
        // nothing is current.
        if (index >= 0)
            m_tabBar->setCurrentIndex(index);
    }
    m_stack->setCurrentWidget(index >= 0 ? static_cast<QWidget *>(m_pages.at(index)) : m_noPage);
    m_tabBar->update();
    // Comes last, when the tab bar and stack already agree. The many calls that pass m_current
    // again stay silent.
    if (previous != index)
        emit currentPageChanged(index);
}

// A page deleted by its owner leaves the ribbon, with its tab.
void RibbonBar::removePage(RibbonPage *page)
{
    const int index = m_pages.indexOf(page);
    if (index < 0)
        return;
    // The list, the stack and the tab bar must all lose the same index before makeCurrent uses
    // their shared order again.
    m_pages.remove(index);
    // removeWidget only lets go of the page; it does not delete it.
    m_stack->removeWidget(page);
    {
        const QSignalBlocker quiet(m_tabBar);
        m_tabBar->removeTab(index);
    }
    // When an earlier page goes, the current one slides down a place: with page 3 current,
    // removing page 1 leaves it at 2, and currentPageChanged reports 2 although the page shown is
    // the same.
    if (m_current == index)
        makeCurrent(shownPageNear(index - 1));
    else
        makeCurrent(m_current > index ? m_current - 1 : m_current);
}

void RibbonBar::syncTab(const RibbonPage *page)
{
    const int index = pageIndex(page);
    if (index < 0)
        return;
    m_tabBar->setTabText(index, page->title());
    m_tabBar->setTabData(index, page->contextColor());
    // The bar paints the context titles over the tabs itself, so it must repaint along with the
    // tab bar.
    update();
}

// Changes that makeCurrent makes do not arrive here, as it blocks the tab bar's signals; the two
// cannot call each other in a loop.
void RibbonBar::onTabChanged(int index)
{
    // A hidden tab can become the tab bar's current one; the ribbon keeps its own.
    if (isPageVisible(index))
        makeCurrent(index);
    else
        makeCurrent(m_current);
}

// ---- Minimising and the page popup

bool RibbonBar::isMinimized() const
{
    return m_minimized;
}

void RibbonBar::setMinimized(bool minimized)
{
    if (m_minimized == minimized)
        return;
    m_minimized = minimized;
    // The popup is closed after the flag is set, because takeBackPages reads m_minimized to decide
    // whether the returned stack is visible.
    closePagePopup();
    m_stack->setVisible(!minimized);
    m_tabBar->setCurrentPageShown(!minimized);
    updateGeometry();
    update();
    emit minimizationChanged(minimized);
}

void RibbonBar::onTabClicked(int index)
{
    if (m_ignoreNextTabClick) {
        m_ignoreNextTabClick = false;
        return;
    }
    if (!m_minimized || !isPageVisible(index))
        return;
    // QTabBar emits tabBarClicked before it changes its current tab, so m_current is still the
    // page shown until now. Clicking the open page's tab closes the popup; clicking another tab
    // changes the page inside it.
    const bool shownAlready = m_popup && m_popup->isShowingPages() && index == m_current;
    if (shownAlready) {
        closePagePopup();
        return;
    }
    makeCurrent(index);
    showPagePopup();
}

void RibbonBar::onTabDoubleClicked(int index)
{
    // A double click beside the tabs comes with index -1.
    if (index < 0)
        return;
    // The tab bar follows a double click with a press of its own, which is not a click.
    m_ignoreNextTabClick = true;
    setMinimized(!m_minimized);
}

void RibbonBar::showPagePopup()
{
    if (m_current < 0)
        return;
    if (!m_popup) {
        m_popup = new RibbonPagePopup(this);
        connect(m_popup, &RibbonPagePopup::pagesReturned, this, &RibbonBar::takeBackPages);
    }
    if (m_popup->isShowingPages())
        return;
    // The layout gives up the stack before the popup takes it; takeBackPages adds it again.
    m_layout->removeWidget(m_stack);
    m_tabBar->setCurrentPageShown(true);
    // The popup starts right under the tab row. QRect::bottom() is the last row inside the
    // rectangle, hence the + 1: a tab row at y 28 with height 24 has its bottom at 51, and the
    // popup begins at 52.
    m_popup->showPages(m_stack, mapToGlobal(QPoint(0, m_tabRow->geometry().bottom() + 1)), width());
}

void RibbonBar::closePagePopup()
{
    // Only hides the popup; the stack comes back when the popup emits pagesReturned.
    if (m_popup && m_popup->isVisible())
        m_popup->hide();
}

void RibbonBar::takeBackPages(QWidget *pages)
{
    pages->setParent(this);
    m_layout->addWidget(pages);
    // setParent hides a widget, so its visibility has to be set afresh; in a minimised ribbon it
    // goes back into the layout hidden.
    pages->setVisible(!m_minimized);
    m_tabBar->setCurrentPageShown(!m_minimized);
}

// ---- Tab-row buttons, application button, quick-access bar

QAction *RibbonBar::addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu,
                              QToolButton::ToolButtonPopupMode popupMode)
{
    return m_tabRowActions->addAction(icon, text, style, menu, popupMode);
}

void RibbonBar::addAction(QAction *action, Qt::ToolButtonStyle style, QMenu *menu,
                          QToolButton::ToolButtonPopupMode popupMode)
{
    m_tabRowActions->addAction(action, style, menu, popupMode);
}

QAction *RibbonBar::addSystemButton(const QIcon &icon, const QString &text)
{
    // There is one application button at most. A further call changes its icon and text and
    // returns the same action, with the menu it already has.
    if (m_systemButton) {
        QAction *action = m_systemButton->defaultAction();
        action->setIcon(icon);
        action->setText(text);
        return action;
    }
    auto *action = new QAction(icon, text, this);
    // QAction::setMenu does not take ownership, so the menu is made a child of the bar.
    action->setMenu(new RibbonSystemPopupBar(this));
    m_systemButton = new RibbonSystemButton(action, m_tabRow);
    m_systemButton->setMenu(action->menu(), QToolButton::InstantPopup);
    // Index 0 puts the button left of the tabs, which the constructor has already added.
    static_cast<QHBoxLayout *>(m_tabRow->layout())->insertWidget(0, m_systemButton);
    return action;
}

RibbonSystemButton *RibbonBar::systemButton() const
{
    return m_systemButton;
}

RibbonQuickAccessBar *RibbonBar::quickAccessBar() const
{
    return m_quickAccessBar;
}

void RibbonBar::setFrameThemeEnabled(bool enabled)
{
    m_frameThemeEnabled = enabled;
    update();
}

bool RibbonBar::isFrameThemeEnabled() const
{
    return m_frameThemeEnabled;
}

// ---- The window: shortcuts, Ctrl+F1 and the title

void RibbonBar::exposeShortcut(QAction *action)
{
    // Qt fires a window shortcut only for an action on a visible widget. Actions on a page that is
    // not showing would lose theirs, so the window carries them as well.
    if (action && m_window)
        m_window->addAction(action);
}

// Later, and only for an action that still lives: the call may come from the action's
// destructor, which is removing it from its widgets itself.
void RibbonBar::withdrawShortcut(QAction *action)
{
    // Becomes null if the action dies before the queued call runs.
    const QPointer<QAction> removed = action;
    QMetaObject::invokeMethod(
        this,
        [this, removed] {
            // Asked when the call runs, not when it was queued: an action moved to another group
            // meanwhile, or still shown in a second one, keeps its shortcut.
            if (removed && m_window && !isShownOnAPage(removed))
                m_window->removeAction(removed);
        },
        Qt::QueuedConnection);
}

bool RibbonBar::isShownOnAPage(const QAction *action) const
{
    for (const RibbonPage *page : m_pages) {
        for (int g = 0; g < page->groupCount(); ++g) {
            if (page->group(g)->actions().contains(const_cast<QAction *>(action)))
                return true;
        }
    }
    return false;
}

void RibbonBar::exposeAllShortcuts()
{
    for (const RibbonPage *page : qAsConst(m_pages)) {
        for (int g = 0; g < page->groupCount(); ++g) {
            const QList<QAction *> actions = page->group(g)->actions();
            for (QAction *action : actions)
                exposeShortcut(action);
        }
    }
}

void RibbonBar::attachToWindow()
{
    QWidget *host = window();
    // Without a parent, window() is the bar itself, so there is a host in any case.
    if (m_window == host)
        return;
    // The window left behind must stop reporting, or Ctrl+F1 there would still toggle this ribbon.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = host;
    m_window->installEventFilter(this);
    exposeAllShortcuts();
}

bool RibbonBar::event(QEvent *event)
{
    // Qt sends ParentChange after the new parent is set, so window() already gives the new window.
    if (event->type() == QEvent::ParentChange)
        attachToWindow();
    return QWidget::event(event);
}

// Ctrl+F1 reaches the window only when no shortcut took it: an application action that holds
// the key toggles the ribbon by itself, and the two never both fire.
bool RibbonBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // The modifiers must match exactly: Ctrl+Shift+F1 passes through.
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::ControlModifier) {
                setMinimized(!m_minimized);
                return true;
            }
        } else if (event->type() == QEvent::WindowTitleChange) {
            // paintEvent may draw the window's title, so a new title needs a repaint.
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Painting

void RibbonBar::paintContextTitles(QPainter &painter, const QRect &titleRow) const
{
    for (int i = 0; i < m_pages.size(); ++i) {
        const RibbonPage *page = m_pages.at(i);
        if (!page->isContextPage() || page->contextTitle().isEmpty() || !isPageVisible(i))
            continue;
        // The label starts over its tab, clear of the quick-access bar, and may reach further
        // right to hold its title.
        const QRect tab = m_tabBar->tabRect(i).translated(m_tabBar->mapTo(this, QPoint(0, 0)));
        const int left = std::max(tab.left() + 1, m_quickAccessBar->geometry().right() + 4);
        const int textWidth = fontMetrics().horizontalAdvance(page->contextTitle()) + 12;
        // Wide enough for the tab or the padded title, whichever is wider, but ending inside the
        // bar. With left 201, tab.right() 259, a title of 90 pixels and a bar 280 wide, the tab
        // asks for 58 and the title for 102, but 78 remain; the text is then fitted to 74.
        const int labelWidth = std::min(std::max(tab.right() - left, textWidth), width() - left - 1);
        const QRect label(left, titleRow.top() + 2, labelWidth, titleRow.height() - 2);
        QColor fill = page->contextColor();
        fill.setAlpha(200);
        painter.fillRect(label, fill);
        // Dark text on a light fill and white on a dark one, so that the title can be read on
        // whatever colour the page has.
        painter.setPen(fill.lightnessF() > 0.6 ? Qt::black : Qt::white);
        painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine,
                         RibbonText::fitText(page->contextTitle(), fontMetrics(), label.width() - 4));
    }
}

void RibbonBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fetched at each paint, so a change of theme needs no more than a repaint.
    const RibbonColors colors = RibbonColors::current();
    const QRect titleRow = m_titleRow->geometry();
    const QRect tabRow = m_tabRow->geometry();
    colors.fillGradient(painter, titleRow, colors.frame.lighter(104), colors.frame);
    painter.fillRect(tabRow, colors.tabRow);
    // The line under the tabs; the current tab's face covers it where it opens into its page.
    painter.setPen(colors.border);
    painter.drawLine(tabRow.left(), tabRow.bottom(), tabRow.right(), tabRow.bottom());

    if (m_frameThemeEnabled && window() != this) {
        // Centred on the window, clear of the quick-access bar on either side.
        const int margin = m_quickAccessBar->geometry().right() + 12;
        // The same margin is taken from both sides to keep the centre: a quick-access bar ending
        // at 120 gives a margin of 132, and a row 800 wide leaves 536 for the title.
        const QRect titleArea(margin, titleRow.top(), titleRow.width() - 2 * margin, titleRow.height());
        // In a narrow window the two margins can use up the whole row; the title is then left out.
        if (titleArea.width() > 0) {
            painter.setPen(colors.frameText);
            painter.drawText(titleArea, Qt::AlignCenter | Qt::TextSingleLine,
                             RibbonText::fitText(window()->windowTitle(), fontMetrics(), titleArea.width()));
        }
    }
    // Painted last, so the context labels lie over the window title where they meet.
    paintContextTitles(painter, titleRow);
}

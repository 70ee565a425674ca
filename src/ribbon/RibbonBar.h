#pragma once

#include <QPointer>
#include <QToolButton>
#include <QVector>
#include <QWidget>

class QAction;
class QMenu;
class QStackedWidget;
class QVBoxLayout;
class RibbonButtonRow;
class RibbonPage;
class RibbonPagePopup;
class RibbonQuickAccessBar;
class RibbonSystemButton;
class RibbonTabBar;

// The ribbon: a title row with the quick-access bar (and the window title while the frame
// theme is on), a row of page tabs with the application button at its left and icon buttons
// at its right end, and under them the current page.
//
// Pages are addressed by their index in the order they were added, hidden ones included. The
// current page is always a shown one, or none (−1). Hiding the current page makes the next
// shown page current (or, with none after it, the nearest before it).
//
// Minimised, the ribbon keeps only its two rows; a click on a tab then shows that page in a
// popup until an action on it is triggered, Escape is pressed or the user clicks elsewhere.
// A double click on a tab, or Ctrl+F1 while no action of the window holds that key, minimises
// and restores the ribbon.
//
// The actions of every page are also added to the ribbon's window, so that their shortcuts
// work while their page is hidden or not current.
class RibbonBar : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonBar(QWidget *parent = nullptr);
    ~RibbonBar() override;

    // The ribbon a widget belongs to, or null.
    static RibbonBar *of(const QWidget *widget);

    RibbonPage *addPage(const QString &title);
    // Null for an index outside 0 .. pageCount() - 1.
    RibbonPage *page(int index) const;
    int pageCount() const;
    // −1 for a page that is not one of the ribbon's.
    int pageIndex(const RibbonPage *page) const;

    // An index outside the ribbon does nothing.
    void setPageVisible(int index, bool visible);
    bool isPageVisible(int index) const;
    // Does nothing for an index outside the ribbon or a hidden page.
    void setCurrentPage(int index);
    int currentPageIndex() const;

    bool isMinimized() const;
    void setMinimized(bool minimized);

    // An icon button at the right end of the tab row (a new action, owned by the ribbon). With
    // a menu it gets a drop arrow, as RibbonGroup::addAction describes.
    QAction *addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu = nullptr,
                       QToolButton::ToolButtonPopupMode popupMode = QToolButton::MenuButtonPopup);
    void addAction(QAction *action, Qt::ToolButtonStyle style, QMenu *menu = nullptr,
                   QToolButton::ToolButtonPopupMode popupMode = QToolButton::MenuButtonPopup);

    // The application button with its menu, a RibbonSystemPopupBar (the action's menu()).
    // A second call gives the same button the new icon and caption.
    QAction *addSystemButton(const QIcon &icon, const QString &text);
    // Null until addSystemButton.
    RibbonSystemButton *systemButton() const;

    RibbonQuickAccessBar *quickAccessBar() const;

    // With the frame theme the title row shows the window's title in the theme's colours.
    void setFrameThemeEnabled(bool enabled);
    bool isFrameThemeEnabled() const;

    // Called by the groups as they gain and lose actions.
    void exposeShortcut(QAction *action);
    void withdrawShortcut(QAction *action);

signals:
    void minimizationChanged(bool minimized);
    void currentPageChanged(int index);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void attachToWindow();
    void exposeAllShortcuts();
    bool isShownOnAPage(const QAction *action) const;
    void makeCurrent(int index);
    int shownPageNear(int index) const;
    void removePage(RibbonPage *page);
    void syncTab(const RibbonPage *page);
    void onTabChanged(int index);
    void onTabClicked(int index);
    void onTabDoubleClicked(int index);
    void showPagePopup();
    void closePagePopup();
    void takeBackPages(QWidget *pages);
    void paintContextTitles(QPainter &painter, const QRect &titleRow) const;

    QVBoxLayout *m_layout;
    QWidget *m_titleRow;
    QWidget *m_tabRow;
    RibbonQuickAccessBar *m_quickAccessBar;
    RibbonTabBar *m_tabBar;
    RibbonButtonRow *m_tabRowActions;
    RibbonSystemButton *m_systemButton = nullptr;
    QStackedWidget *m_stack;
    QWidget *m_noPage;
    RibbonPagePopup *m_popup = nullptr;
    QVector<RibbonPage *> m_pages;
    QPointer<QWidget> m_window;
    int m_current = -1;
    bool m_minimized = false;
    bool m_frameThemeEnabled = false;
    bool m_syncingTabs = false;
    bool m_ignoreNextTabClick = false;
};

#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <QToolButton>

class QAction;
class QMenu;
struct RibbonColors;

// One button of the ribbon, drawn from its action: large (a 32-pixel icon with the caption
// under it on up to two lines), small (a 16-pixel icon with the caption beside it), icon only
// or text only. A button with a menu shows a drop arrow: with the menu-button popup mode the
// arrow part opens the menu and the rest triggers the action; with the instant popup mode the
// whole button opens it. Menus open without blocking. The caption's mnemonic is not a
// shortcut: on a ribbon the page tabs own the Alt keys.
class RibbonButton : public QAbstractButton
{
    Q_OBJECT
public:
    // Where the button sits, which decides its text colour.
    enum Placement { OnPage, OnTabRow, OnTitleRow };

    RibbonButton(QAction *action, Qt::ToolButtonStyle style, Placement placement, QWidget *parent = nullptr);

    QAction *defaultAction() const;
    Qt::ToolButtonStyle toolButtonStyle() const;
    void setToolButtonStyle(Qt::ToolButtonStyle style);
    // A null menu removes it; a deleted menu is forgotten.
    void setMenu(QMenu *menu, QToolButton::ToolButtonPopupMode mode = QToolButton::MenuButtonPopup);
    QMenu *menu() const;
    QToolButton::ToolButtonPopupMode popupMode() const;

    // The caption as the button draws it: up to two lines for a large button, one otherwise,
    // none for an icon-only button.
    QStringList captionLines() const;
    bool isLarge() const;
    void showMenu();
    bool isMenuShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The button's action or an item of its menu was triggered.
    void actionTriggered(QAction *action);
    // The action changed what the button shows, so its size or visibility may differ.
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

    // The panel behind the content, in the state the button is in.
    void paintPanel(QPainter &painter, const RibbonColors &colors) const;
    void paintContent(QPainter &painter, const QColor &textColor) const;
    QColor textColor(const RibbonColors &colors) const;
    // A button that is plainly a menu (the application button) may go without the arrow.
    void setMenuArrowShown(bool shown);

private:
    Qt::ToolButtonStyle effectiveStyle() const;
    bool hasMenuArrow() const;
    QRect menuPartRect() const;
    QRect iconRect() const;
    QIcon::Mode iconMode() const;
    bool isActionChecked() const;
    void triggerAction();
    void syncFromAction();
    void paintArrow(QPainter &painter, const QPoint &centre, const QColor &color) const;

    QPointer<QAction> m_action;
    QPointer<QMenu> m_menu;
    Qt::ToolButtonStyle m_style;
    Placement m_placement;
    QToolButton::ToolButtonPopupMode m_popupMode = QToolButton::MenuButtonPopup;
    bool m_menuShown = false;
    bool m_menuArrowShown = true;
};

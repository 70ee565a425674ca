#pragma once

#include "RibbonButton.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QMenu;

// A ribbon widget that shows its actions (QWidget::actions()) as buttons: a group, a row of
// buttons. Adding, inserting or removing an action, or deleting it, adds or removes its
// button; an action added through the plain QWidget::addAction gets the host's default style.
class RibbonActionHost : public QWidget
{
    Q_OBJECT
public:
    // Shows an existing action (not owned) with the host's default style.
    using QWidget::addAction;
    // A new action, owned by the host. A menu gives the button a drop arrow: with the
    // menu-button popup mode its arrow part opens the menu, with the instant mode the whole
    // button does. A null menu gives a plain button.
    QAction *addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu = nullptr,
                       QToolButton::ToolButtonPopupMode popupMode = QToolButton::MenuButtonPopup);
    // Shows an existing action (not owned) with the given style.
    void addAction(QAction *action, Qt::ToolButtonStyle style, QMenu *menu = nullptr,
                   QToolButton::ToolButtonPopupMode popupMode = QToolButton::MenuButtonPopup);

signals:
    // A button's action or an item of a button's menu was triggered.
    void actionTriggered(QAction *action);

protected:
    RibbonActionHost(RibbonButton::Placement placement, Qt::ToolButtonStyle defaultStyle, QWidget *parent);

    void actionEvent(QActionEvent *event) override;
    // `before` is null to append. Removal also runs while the action is being deleted: only
    // its address may be used then.
    virtual void insertItem(QAction *action, QAction *before) = 0;
    virtual void removeItem(QAction *action) = 0;
    virtual void itemChanged() = 0;

    // The button for an action being added, as the call that added it asked; an action that
    // carries a menu of its own opens it from the whole button.
    RibbonButton *makeButton(QAction *action);

private:
    struct Plan
    {
        Qt::ToolButtonStyle style;
        QPointer<QMenu> menu;
        QToolButton::ToolButtonPopupMode popupMode;
    };

    RibbonButton::Placement m_placement;
    Qt::ToolButtonStyle m_defaultStyle;
    Plan m_plan;
};

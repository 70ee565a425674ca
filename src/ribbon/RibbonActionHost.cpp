/*
 * Turns the action list of a QWidget into ribbon buttons. The addAction overloads that take a
 * style store the request in m_plan and call QWidget::addAction, whose ActionAdded event reaches
 * the subclass's insertItem; makeButton reads the plan from there. This works because Qt delivers
 * that event before QWidget::addAction returns.
 */
#include "RibbonActionHost.h"

#include <QAction>
#include <QActionEvent>
#include <QMenu>

RibbonActionHost::RibbonActionHost(RibbonButton::Placement placement, Qt::ToolButtonStyle defaultStyle, QWidget *parent)
    : QWidget(parent)
    , m_placement(placement)
    , m_defaultStyle(defaultStyle)
    , m_plan{defaultStyle, nullptr, QToolButton::MenuButtonPopup}
{
}

QAction *RibbonActionHost::addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu,
                                     QToolButton::ToolButtonPopupMode popupMode)
{
    auto *action = new QAction(icon, text, this);
    addAction(action, style, menu, popupMode);
    return action;
}

void RibbonActionHost::addAction(QAction *action, Qt::ToolButtonStyle style, QMenu *menu,
                                 QToolButton::ToolButtonPopupMode popupMode)
{
    if (!action)
        return;
    m_plan = Plan{style, menu, popupMode};
    // Qt first removes an action that is already in the list, so adding it again runs removeItem
    // and then insertItem with the new plan.
    QWidget::addAction(action);
    // Back to the defaults, or the next action added through plain QWidget::addAction would get
    // this one's style and menu.
    m_plan = Plan{m_defaultStyle, nullptr, QToolButton::MenuButtonPopup};
}

void RibbonActionHost::actionEvent(QActionEvent *event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
        insertItem(event->action(), event->before());
        break;
    case QEvent::ActionRemoved:
        removeItem(event->action());
        break;
    case QEvent::ActionChanged:
        itemChanged();
        break;
    default:
        break;
    }
}

RibbonButton *RibbonActionHost::makeButton(QAction *action)
{
    auto *button = new RibbonButton(action, m_plan.style, m_placement, this);
    QMenu *menu = m_plan.menu;
    QToolButton::ToolButtonPopupMode popupMode = m_plan.popupMode;
    // A menu given in the call wins over the action's own.
    if (!menu && action->menu()) {
        menu = action->menu();
        popupMode = QToolButton::InstantPopup;
    }
    if (menu)
        button->setMenu(menu, popupMode);
    connect(button, &RibbonButton::actionTriggered, this, &RibbonActionHost::actionTriggered);
    return button;
}

#include "RibbonButtonRow.h"

#include "RibbonColors.h"

#include <QAction>
#include <QActionEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace {

// The thin upright line a separator action shows in a row of buttons.
class RibbonRowSeparator : public QWidget
{
public:
    explicit RibbonRowSeparator(QWidget *parent)
        : QWidget(parent)
    {
        setFixedWidth(5);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(RibbonColors::current().groupSeparator);
        painter.drawLine(width() / 2, 3, width() / 2, height() - 4);
    }
};

} // namespace

RibbonButtonRow::RibbonButtonRow(RibbonButton::Placement placement, Qt::ToolButtonStyle defaultStyle, QWidget *parent)
    : QWidget(parent)
    , m_placement(placement)
    , m_layout(new QHBoxLayout(this))
    , m_defaultStyle(defaultStyle)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    m_plan.style = defaultStyle;
}

QAction *RibbonButtonRow::addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu,
                                    QToolButton::ToolButtonPopupMode popupMode)
{
    auto *action = new QAction(icon, text, this);
    addAction(action, style, menu, popupMode);
    return action;
}

void RibbonButtonRow::addAction(QAction *action)
{
    addAction(action, m_defaultStyle);
}

void RibbonButtonRow::addAction(QAction *action, Qt::ToolButtonStyle style, QMenu *menu,
                                QToolButton::ToolButtonPopupMode popupMode)
{
    if (!action)
        return;
    m_plan = RibbonButtonPlan{style, menu, popupMode};
    QWidget::addAction(action);
    m_plan = RibbonButtonPlan{m_defaultStyle, nullptr, QToolButton::MenuButtonPopup};
}

void RibbonButtonRow::addTrailingWidget(QWidget *widget)
{
    m_layout->addWidget(widget);
}

int RibbonButtonRow::indexOf(const QAction *action) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).action == action)
            return i;
    }
    return -1;
}

void RibbonButtonRow::setActionVisible(QAction *action, bool visible)
{
    const int index = indexOf(action);
    if (index < 0)
        return;
    m_items[index].shown = visible;
    updateItemVisibility();
}

bool RibbonButtonRow::isActionVisible(QAction *action) const
{
    const int index = indexOf(action);
    return index >= 0 && m_items.at(index).shown && action->isVisible();
}

RibbonButton *RibbonButtonRow::buttonFor(const QAction *action) const
{
    const int index = indexOf(action);
    return index >= 0 ? qobject_cast<RibbonButton *>(m_items.at(index).widget) : nullptr;
}

void RibbonButtonRow::actionEvent(QActionEvent *event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
        insertItem(event->action(), event->before());
        break;
    case QEvent::ActionRemoved:
        removeItem(event->action());
        break;
    case QEvent::ActionChanged:
        updateItemVisibility();
        break;
    default:
        break;
    }
}

void RibbonButtonRow::insertItem(QAction *action, QAction *before)
{
    QWidget *widget = nullptr;
    if (action->isSeparator()) {
        widget = new RibbonRowSeparator(this);
    } else {
        auto *button = new RibbonButton(action, m_plan.style, m_placement, this);
        QMenu *menu = m_plan.menu;
        QToolButton::ToolButtonPopupMode popupMode = m_plan.popupMode;
        if (!menu && action->menu()) {
            menu = action->menu();
            popupMode = QToolButton::InstantPopup;
        }
        if (menu)
            button->setMenu(menu, popupMode);
        connect(button, &RibbonButton::actionTriggered, this, &RibbonButtonRow::actionTriggered);
        widget = button;
    }
    const int beforeIndex = indexOf(before);
    const int index = beforeIndex >= 0 ? beforeIndex : m_items.size();
    m_items.insert(index, Item{action, widget, true});
    m_layout->insertWidget(index, widget);
    updateItemVisibility();
}

// Also runs while the action is being deleted: only its address is used then.
void RibbonButtonRow::removeItem(QAction *action)
{
    const int index = indexOf(action);
    if (index < 0)
        return;
    QWidget *widget = m_items.at(index).widget;
    m_items.remove(index);
    m_layout->removeWidget(widget);
    widget->disconnect(this);
    widget->hide();
    widget->deleteLater();
}

void RibbonButtonRow::updateItemVisibility()
{
    for (const Item &item : qAsConst(m_items))
        item.widget->setVisible(item.shown && item.action->isVisible());
}

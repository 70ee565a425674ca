/*
 * Mirrors a row's actions as widgets in a horizontal layout, a button for an ordinary action and a
 * thin line for a separator. The item list and the layout keep the same order, so an index in one
 * is valid in the other, with trailing widgets after the last item. A widget shows only while both
 * its item's flag and its action's visibility allow it, which updateItemVisibility() applies after
 * an insertion or a change.
 */
#include "RibbonButtonRow.h"

#include "RibbonColors.h"

#include <QAction>
#include <QHBoxLayout>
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
        // Leaves three pixels free above and below: at height 22 the line runs from y 3 to 18.
        painter.drawLine(width() / 2, 3, width() / 2, height() - 4);
    }
};

} // namespace

RibbonButtonRow::RibbonButtonRow(RibbonButton::Placement placement, Qt::ToolButtonStyle defaultStyle, QWidget *parent)
    : RibbonActionHost(placement, defaultStyle, parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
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

void RibbonButtonRow::itemChanged()
{
    updateItemVisibility();
}

void RibbonButtonRow::insertItem(QAction *action, QAction *before)
{
    QWidget *widget = nullptr;
    if (action->isSeparator()) {
        widget = new RibbonRowSeparator(this);
    } else {
        widget = makeButton(action);
    }
    const int beforeIndex = indexOf(before);
    // An unknown or null before appends: with three items and one trailing widget the index is 3,
    // which puts the new button in front of the trailing one.
    const int index = beforeIndex >= 0 ? beforeIndex : m_items.size();
    m_items.insert(index, Item{action, widget, true});
    m_layout->insertWidget(index, widget);
    updateItemVisibility();
}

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
    // Deletion waits for the event loop, because the removal may have been started by a signal of
    // this very button. Hiding and disconnecting it keep it out of the way until then.
    widget->deleteLater();
}

void RibbonButtonRow::updateItemVisibility()
{
    for (const Item &item : qAsConst(m_items))
        item.widget->setVisible(item.shown && item.action->isVisible());
}

#pragma once

#include "RibbonActionHost.h"

#include <QVector>

class QHBoxLayout;

// A row of buttons that mirrors the row's actions (QWidget::actions()), as the tab row's
// right end, the quick-access bar and the application menu's bottom bar use it. Each action
// may be hidden from the row while staying in it.
class RibbonButtonRow : public RibbonActionHost
{
    Q_OBJECT
public:
    RibbonButtonRow(RibbonButton::Placement placement, Qt::ToolButtonStyle defaultStyle, QWidget *parent = nullptr);

    // Shows or hides the action's button; an action the row does not hold is ignored.
    void setActionVisible(QAction *action, bool visible);
    bool isActionVisible(QAction *action) const;
    RibbonButton *buttonFor(const QAction *action) const;

protected:
    void insertItem(QAction *action, QAction *before) override;
    void removeItem(QAction *action) override;
    void itemChanged() override;
    // Widgets placed after the buttons, which new buttons stay in front of.
    void addTrailingWidget(QWidget *widget);

private:
    struct Item
    {
        QAction *action;
        QWidget *widget; // a button, or the line of a separator
        bool shown;
    };

    void updateItemVisibility();
    int indexOf(const QAction *action) const;

    QHBoxLayout *m_layout;
    QVector<Item> m_items;
};

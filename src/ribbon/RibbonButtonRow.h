#pragma once

#include "RibbonButton.h"
#include "RibbonButtonPlan.h"

#include <QVector>
#include <QWidget>

class QHBoxLayout;

// A row of buttons that mirrors the row's actions (QWidget::actions()), as the tab row's
// right end, the quick-access bar and the application menu's bottom bar use it. Each action
// may be hidden from the row while staying in it.
class RibbonButtonRow : public QWidget
{
    Q_OBJECT
public:
    RibbonButtonRow(RibbonButton::Placement placement, Qt::ToolButtonStyle defaultStyle, QWidget *parent = nullptr);

    // A new action, owned by the row.
    QAction *addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu = nullptr,
                       QToolButton::ToolButtonPopupMode popupMode = QToolButton::MenuButtonPopup);
    // Shows an existing action (not owned); without a style, the row's default.
    void addAction(QAction *action);
    void addAction(QAction *action, Qt::ToolButtonStyle style, QMenu *menu = nullptr,
                   QToolButton::ToolButtonPopupMode popupMode = QToolButton::MenuButtonPopup);

    // Shows or hides the action's button; an action the row does not hold is ignored.
    void setActionVisible(QAction *action, bool visible);
    bool isActionVisible(QAction *action) const;
    RibbonButton *buttonFor(const QAction *action) const;

signals:
    void actionTriggered(QAction *action);

protected:
    void actionEvent(QActionEvent *event) override;
    // Widgets placed after the buttons, which new buttons stay in front of.
    void addTrailingWidget(QWidget *widget);

private:
    struct Item
    {
        QAction *action;
        QWidget *widget; // a button, or the line of a separator
        bool shown;
    };

    void insertItem(QAction *action, QAction *before);
    void removeItem(QAction *action);
    void updateItemVisibility();
    int indexOf(const QAction *action) const;

    RibbonButton::Placement m_placement;
    QHBoxLayout *m_layout;
    QVector<Item> m_items;
    RibbonButtonPlan m_plan;
    Qt::ToolButtonStyle m_defaultStyle;
};

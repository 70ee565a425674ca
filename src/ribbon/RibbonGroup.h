#pragma once

#include "RibbonButtonPlan.h"

#include <QVector>
#include <QWidget>

class QAction;
class QIcon;
class QMenu;
class RibbonButton;

// A group of a ribbon page: its buttons side by side, the caption under them. A large button
// takes a column of its own; small buttons stack three to a column; a separator is a thin line
// between columns. The buttons mirror the group's actions (QWidget::actions()): an action
// removed from the group or deleted takes its button with it, a changed caption re-lays out.
// Disabling the group disables its buttons.
class RibbonGroup : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonGroup(const QString &title, QWidget *parent = nullptr);
    ~RibbonGroup() override;

    QString title() const;
    void setTitle(const QString &title);

    // A new action, owned by the group. A menu gives the button a drop arrow: with the
    // menu-button popup mode its arrow part opens the menu, with the instant mode the whole
    // button does. A null menu gives a plain button.
    QAction *addAction(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style, QMenu *menu = nullptr,
                       QToolButton::ToolButtonPopupMode popupMode = QToolButton::MenuButtonPopup);
    // Shows an existing action (not owned) with the given style.
    void addAction(QAction *action, Qt::ToolButtonStyle style, QMenu *menu = nullptr,
                   QToolButton::ToolButtonPopupMode popupMode = QToolButton::MenuButtonPopup);
    // A button that opens a new menu (owned by the group); the menu's own action is the button's.
    QMenu *addMenu(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon);
    QAction *addSeparator();

    // The button that shows the action, null when the group does not show it.
    RibbonButton *buttonFor(const QAction *action) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A button's action or an item of a button's menu was triggered.
    void actionTriggered(QAction *action);

protected:
    void actionEvent(QActionEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item
    {
        QAction *action;
        RibbonButton *button; // null for a separator
    };

    void insertItem(QAction *action, QAction *before);
    void removeItem(QAction *action);
    // The width the buttons' columns take; given `separatorLines`, also places the buttons
    // and fills in where the separators run.
    int layoutItems(QVector<int> *separatorLines) const;
    void relayout();
    QRect captionRect() const;

    QString m_title;
    QVector<Item> m_items;
    QVector<int> m_separatorLines; // x of each separator, found by the last layout
    RibbonButtonPlan m_plan;
};

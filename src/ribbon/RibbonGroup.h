#pragma once

#include "RibbonActionHost.h"

#include <QVector>

class QAction;
class QIcon;
class QMenu;
class RibbonButton;

// A group of a ribbon page: its buttons side by side, the caption under them. A large button
// takes a column of its own; small buttons stack three to a column; a separator is a thin line
// between columns. Actions come in through RibbonActionHost::addAction, large (text under icon)
// or small (text beside icon); an action removed from the group or deleted takes its button
// with it, a changed caption re-lays the group out. Disabling the group disables its buttons.
class RibbonGroup : public RibbonActionHost
{
    Q_OBJECT
public:
    explicit RibbonGroup(const QString &title, QWidget *parent = nullptr);
    ~RibbonGroup() override;

    QString title() const;
    void setTitle(const QString &title);

    // A button that opens a new menu (owned by the group); the menu's own action is the button's.
    QMenu *addMenu(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon);
    QAction *addSeparator();

    // The button that shows the action, null when the group does not show it.
    RibbonButton *buttonFor(const QAction *action) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void insertItem(QAction *action, QAction *before) override;
    void removeItem(QAction *action) override;
    void itemChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item
    {
        QAction *action;
        RibbonButton *button; // null for a separator
    };

    // The width the buttons' columns take; given `separatorLines`, also places the buttons
    // and fills in where the separators run.
    int layoutItems(QVector<int> *separatorLines) const;
    void relayout();
    QRect captionRect() const;

    QString m_title;
    QVector<Item> m_items;
    QVector<int> m_separatorLines; // x of each separator, found by the last layout
};

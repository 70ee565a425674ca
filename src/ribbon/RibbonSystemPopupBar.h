#pragma once

#include <QMenu>

class RibbonButtonRow;

// The application menu: the drop-down of the ribbon's application button. Beside its menu
// entries it has a bar of buttons along its bottom edge (such as Exit), the popup-bar actions.
class RibbonSystemPopupBar : public QMenu
{
    Q_OBJECT
public:
    explicit RibbonSystemPopupBar(QWidget *parent = nullptr);

    // A new button action of the bottom bar, owned by the menu.
    QAction *addPopupBarAction(const QString &text);
    // Shows an existing action (not owned) as a button of the bottom bar.
    void addPopupBarAction(QAction *action, Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly);
    // The actions of the bottom bar, in order.
    QList<QAction *> popupBarActions() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePopupBar();

    RibbonButtonRow *m_popupBar;
};

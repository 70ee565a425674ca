#pragma once

#include "RibbonButtonRow.h"

class QMenu;

// The quick-access bar in the ribbon's title row: icon-only buttons of the actions added to
// it, and at its end the customise button. The customise menu lists the bar's actions, each
// checked while shown, so that a user can hide and show them, and offers to minimise or
// maximise the ribbon the bar belongs to.
class RibbonQuickAccessBar : public RibbonButtonRow
{
    Q_OBJECT
public:
    explicit RibbonQuickAccessBar(QWidget *parent = nullptr);

    // The customise button's action: its tool tip is the button's.
    QAction *customizeAction() const;
    QMenu *customizeMenu() const;

private:
    void fillCustomizeMenu();

    QAction *m_customizeAction;
    QMenu *m_customizeMenu;
};

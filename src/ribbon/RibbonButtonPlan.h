#pragma once

#include <QPointer>
#include <QToolButton>

class QMenu;

// How the next action added to a ribbon container is shown. The containers mirror their
// QWidget actions as buttons, so an action added through the plain QWidget::addAction gets the
// container's default plan.
struct RibbonButtonPlan
{
    Qt::ToolButtonStyle style = Qt::ToolButtonTextBesideIcon;
    QPointer<QMenu> menu;
    QToolButton::ToolButtonPopupMode popupMode = QToolButton::MenuButtonPopup;
};

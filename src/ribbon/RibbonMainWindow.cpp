/*
 * Creates a RibbonBar and installs it where a QMainWindow keeps its menu bar.
 */
#include "RibbonMainWindow.h"

#include "RibbonBar.h"

RibbonMainWindow::RibbonMainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , m_ribbonBar(new RibbonBar(this))
{
    setMenuWidget(m_ribbonBar);
}

RibbonBar *RibbonMainWindow::ribbonBar() const
{
    return m_ribbonBar;
}

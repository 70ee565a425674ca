#pragma once

#include <QMainWindow>

class RibbonBar;

// A main window with a ribbon in place of its menu bar.
class RibbonMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit RibbonMainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    RibbonBar *ribbonBar() const;

private:
    RibbonBar *m_ribbonBar;
};

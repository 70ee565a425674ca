#pragma once

#include <QStatusBar>

// The status bar of a ribbon window, in the colours of the ribbon's theme.
class RibbonStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit RibbonStatusBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

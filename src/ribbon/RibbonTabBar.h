#pragma once

#include <QTabBar>

// The row of page tabs. The tab bar keeps the tabs' geometry, hiding, clicks and Alt
// mnemonics; this class sizes and draws them as ribbon tabs. A tab's data may hold a context
// colour, which tints it.
class RibbonTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit RibbonTabBar(QWidget *parent = nullptr);

    // Whether the current tab is joined to a page under it: false while the ribbon is
    // minimised and no page is popped up.
    void setCurrentPageShown(bool shown);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_currentPageShown = true;
    int m_hoverIndex = -1;
};

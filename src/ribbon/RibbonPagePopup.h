#pragma once

#include <QFrame>
#include <QPointer>

// The window a minimised ribbon shows its pages in when a tab is clicked. It borrows the
// ribbon's page area while it is open and hands it back when it closes: on a click outside,
// on Escape, or when the ribbon closes it after an action.
class RibbonPagePopup : public QFrame
{
    Q_OBJECT
public:
    explicit RibbonPagePopup(QWidget *parent);

    // Shows `pages` below the point, `width` wide.
    void showPages(QWidget *pages, const QPoint &globalTopLeft, int width);
    bool isShowingPages() const;

signals:
    // The page area is the popup's no more; the ribbon takes it back.
    void pagesReturned(QWidget *pages);

protected:
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_pages;
};

#include "RibbonPagePopup.h"

#include <QVBoxLayout>

RibbonPagePopup::RibbonPagePopup(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void RibbonPagePopup::showPages(QWidget *pages, const QPoint &globalTopLeft, int width)
{
    m_pages = pages;
    pages->setParent(this);
    layout()->addWidget(pages);
    pages->show();
    const int height = pages->sizeHint().height();
    setGeometry(globalTopLeft.x(), globalTopLeft.y(), width, height);
    show();
}

bool RibbonPagePopup::isShowingPages() const
{
    return isVisible() && m_pages;
}

void RibbonPagePopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (QWidget *pages = m_pages) {
        m_pages.clear();
        layout()->removeWidget(pages);
        emit pagesReturned(pages);
    }
}

/*
 * Shows a borrowed page area in a popup window and gives it up when the popup hides. showPages()
 * takes the widget in and sizes the window around it; hideEvent() releases it and announces that
 * with pagesReturned().
 */
#include "RibbonPagePopup.h"

#include "RibbonColors.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// The popup's outline and, along its bottom, a shadow, so that it stands off the window under it.
constexpr int PopupShadowHeight = 2;
}

RibbonPagePopup::RibbonPagePopup(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 1 + PopupShadowHeight);
    layout->setSpacing(0);
}

void RibbonPagePopup::showPages(QWidget *pages, const QPoint &globalTopLeft, int width)
{
    m_pages = pages;
    pages->setParent(this);
    layout()->addWidget(pages);
    // Changing a widget's parent hides it, so it must be shown again.
    pages->show();
    // The extra height matches the layout's bottom margin, which holds the outline and the shadow.
    const int height = pages->sizeHint().height() + 1 + PopupShadowHeight;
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
        // Cleared before the signal, so that receivers find the popup empty and a further hide
        // returns nothing twice.
        m_pages.clear();
        layout()->removeWidget(pages);
        emit pagesReturned(pages);
    }
}

void RibbonPagePopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const RibbonColors colors = RibbonColors::current();
    const QRect outline(0, 0, width() - 1, height() - 1 - PopupShadowHeight);
    painter.fillRect(QRect(0, outline.bottom() + 1, width(), PopupShadowHeight), colors.border.darker(140));
    painter.setPen(colors.border);
    painter.drawRect(outline);
}

/*
 * Sizes and paints the page tabs in place of QTabBar's own drawing. Mouse moves record the hovered
 * tab, setCurrentPageShown records whether the current tab looks selected, and paintEvent combines
 * both with the colour kept in each tab's data. Selection, clicks and scrolling remain with
 * QTabBar.
 */
#include "RibbonTabBar.h"

#include "RibbonColors.h"
#include "RibbonMetrics.h"
#include "RibbonText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

RibbonTabBar::RibbonTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setFocusPolicy(Qt::NoFocus);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
    // Without tracking, move events arrive only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

void RibbonTabBar::setCurrentPageShown(bool shown)
{
    if (m_currentPageShown == shown)
        return;
    m_currentPageShown = shown;
    update();
}

QSize RibbonTabBar::tabSizeHint(int index) const
{
    const QString text = RibbonText::displayText(tabText(index)).trimmed();
    return {fontMetrics().horizontalAdvance(text) + 2 * RibbonMetrics::TabPadding, RibbonMetrics::of(this).tabRowHeight};
}

QSize RibbonTabBar::minimumTabSizeHint(int index) const
{
    // The same as the full size, so tabs are not squeezed below their captions; a row too long for
    // the bar scrolls instead.
    return tabSizeHint(index);
}

void RibbonTabBar::mouseMoveEvent(QMouseEvent *event)
{
    const int index = tabAt(event->pos());
    // Repaints only when the pointer crosses to another tab; tabAt gives -1 beside the tabs, which
    // matches no index.
    if (index != m_hoverIndex) {
        m_hoverIndex = index;
        update();
    }
    QTabBar::mouseMoveEvent(event);
}

void RibbonTabBar::leaveEvent(QEvent *event)
{
    m_hoverIndex = -1;
    update();
    QTabBar::leaveEvent(event);
}

void RibbonTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const RibbonColors colors = RibbonColors::current();
    const bool showMnemonics = style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        const QRect box = tabRect(i).adjusted(1, 2, -1, 0);
        const QColor context = tabData(i).value<QColor>();
        const bool current = i == currentIndex() && m_currentPageShown;
        QPainterPath outline;
        // The bottom lies 3 pixels below the clip, hiding the lower corners and edge, so the
        // current tab runs openly into its page.
        outline.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, 3), 3, 3);
        painter.save();
        painter.setClipRect(box);
        if (context.isValid()) {
            QColor tint = context;
            tint.setAlpha(current ? 70 : 110);
            // An opaque base comes first because the tint is translucent and would otherwise blend
            // with whatever lies behind the tab.
            painter.fillPath(outline, current ? colors.pageTop : colors.tabRow);
            painter.fillPath(outline, tint);
            painter.fillRect(QRect(box.left(), box.top(), box.width(), 3), context);
        } else if (current) {
            painter.fillPath(outline, colors.pageTop);
        } else if (i == m_hoverIndex) {
            painter.fillPath(outline, colors.tabHover);
        }
        if (current || context.isValid()) {
            painter.setPen(colors.border);
            painter.drawPath(outline);
        }
        painter.restore();
        painter.setPen(current ? colors.currentTabText : colors.tabText);
        const int flags = Qt::AlignCenter | Qt::TextSingleLine | (showMnemonics ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
        painter.drawText(box, flags, tabText(i).trimmed());
    }
}

#include "RibbonStatusBar.h"

#include "RibbonColors.h"
#include "RibbonText.h"

#include <QPainter>

#include <algorithm>

RibbonStatusBar::RibbonStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
}

// The message is drawn here rather than by the status bar, whose text takes the palette's
// colour and would not follow the theme.
void RibbonStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const RibbonColors colors = RibbonColors::current();
    colors.fillGradient(painter, rect(), colors.statusTop, colors.statusBottom);
    painter.setPen(colors.border);
    painter.drawLine(rect().topLeft(), rect().topRight());

    const QString message = currentMessage();
    if (message.isEmpty())
        return;
    // The message runs up to the first widget shown on the bar.
    int messageEnd = width() - 6;
    const QList<QWidget *> widgets = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget *widget : widgets) {
        if (widget->isVisible() && widget->x() > 0)
            messageEnd = std::min(messageEnd, widget->x() - 6);
    }
    const QRect messageRect(6, 0, std::max(0, messageEnd - 6), height());
    painter.setPen(colors.statusText);
    painter.drawText(messageRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     RibbonText::fitText(message, fontMetrics(), messageRect.width()));
}

/*
 * Answers two size queries differently when the widget asking is a RibbonSystemPopupBar: its icons
 * take the large size, and its entries get rows tall enough to hold them. Other widgets receive
 * whatever OfficeStyle returns.
 */
#include "RibbonStyle.h"

#include "RibbonMetrics.h"
#include "RibbonSystemPopupBar.h"

#include <QStyleOptionMenuItem>

#include <algorithm>

RibbonStyle::RibbonStyle() = default;

int RibbonStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_SmallIconSize && qobject_cast<const RibbonSystemPopupBar *>(widget))
        return RibbonMetrics::LargeIconSize;
    return OfficeStyle::pixelMetric(metric, option, widget);
}

// Base styles may size menu entries by their text alone; the large icons need the room.
QSize RibbonStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                    const QWidget *widget) const
{
    QSize result = OfficeStyle::sizeFromContents(type, option, size, widget);
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // The base height is only ever raised: an entry already taller than LargeIconSize + 6 keeps
    // its height, and separators stay as thin as the base made them.
    if (type == CT_MenuItem && item && item->menuItemType != QStyleOptionMenuItem::Separator
        && qobject_cast<const RibbonSystemPopupBar *>(widget))
        result.setHeight(std::max(result.height(), RibbonMetrics::LargeIconSize + 6));
    return result;
}

/*
 * Derives the ribbon's heights from a font's line height, with fixed minimums.
 */
#include "RibbonMetrics.h"

#include <QWidget>

#include <algorithm>

RibbonMetrics::RibbonMetrics(const QFontMetrics &fontMetrics)
    : lineHeight(fontMetrics.height())
{
    smallButtonHeight = std::max(SmallIconSize + 6, lineHeight + 6);
    const int largeButtonHeight = 2 * ButtonPadding + LargeIconSize + 2 + 2 * lineHeight;
    // For a line height of 15, small buttons are 22 high and a large one 70, so the content takes
    // max(66, 70) = 70.
    groupContentHeight = std::max(SmallButtonsPerColumn * smallButtonHeight, largeButtonHeight);
    groupCaptionHeight = lineHeight + 4;
    groupHeight = GroupPadding + groupContentHeight + 1 + groupCaptionHeight;
    tabRowHeight = std::max(22, lineHeight + 8);
    titleRowHeight = std::max(SmallIconSize + 10, lineHeight + 8);
}

RibbonMetrics RibbonMetrics::of(const QWidget *widget)
{
    return RibbonMetrics(widget->fontMetrics());
}

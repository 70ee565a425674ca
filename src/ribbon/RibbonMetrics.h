#pragma once

#include <QFontMetrics>

class QWidget;

// The ribbon's sizes. Fixed pixel sizes for icons and paddings; the row heights follow the
// font, so that two lines of caption fit under a large icon at any font size.
struct RibbonMetrics
{
    static constexpr int LargeIconSize = 32;
    static constexpr int SmallIconSize = 16;
    static constexpr int SmallButtonsPerColumn = 3;
    static constexpr int ButtonPadding = 3;
    static constexpr int ArrowWidth = 10;       // the drop arrow of a menu button
    static constexpr int LargeButtonMaxWidth = 96;
    static constexpr int SmallButtonMaxWidth = 200;
    static constexpr int GroupCaptionMaxWidth = 260;
    static constexpr int GroupPadding = 3;
    static constexpr int GroupSpacing = 5;      // between two groups, where the separator runs
    static constexpr int SeparatorWidth = 7;    // a separator between the buttons of one group
    static constexpr int TabPadding = 12;

    explicit RibbonMetrics(const QFontMetrics &fontMetrics);
    static RibbonMetrics of(const QWidget *widget);

    int lineHeight;         // one line of text
    int smallButtonHeight;
    int groupContentHeight; // three small buttons, or one large button
    int groupCaptionHeight;
    int groupHeight;
    int tabRowHeight;
    int titleRowHeight;
};

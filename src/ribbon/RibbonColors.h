#pragma once

#include <QColor>

class QPainter;
class QRectF;

// The colours one theme paints the ribbon with. The ribbon's widgets take them from the
// application's style when it is an OfficeStyle, otherwise from the first theme, so a ribbon
// looks like one under any style.
struct RibbonColors
{
    QColor frame;            // the title row
    QColor frameText;
    QColor tabRow;
    QColor tabText;          // a tab that is not current
    QColor currentTabText;   // the current tab, drawn in the page's colour
    QColor tabHover;
    QColor border;           // around tabs, pages and button panels
    QColor pageTop;
    QColor pageBottom;
    QColor groupCaption;
    QColor groupCaptionText;
    QColor groupSeparator;
    QColor buttonText;
    QColor disabledText;
    QColor hoverTop;
    QColor hoverBottom;
    QColor hoverBorder;
    QColor pressedTop;
    QColor pressedBottom;
    QColor checkedTop;
    QColor checkedBottom;
    QColor systemButton;     // the application button
    QColor systemButtonText;
    QColor statusTop;
    QColor statusBottom;
    QColor statusText;
    QColor window;           // the background of themed windows
    bool flat = false;       // flat themes paint without gradients

    // The colours of option style `optionStyle` (0 to 7; any other value gives those of 0).
    static RibbonColors forOptionStyle(int optionStyle);
    // The colours of the application's style (an OfficeStyle), else those of option style 0.
    static RibbonColors current();

    // Fills `rect` from `top` to `bottom`, or with `bottom` alone in a flat theme.
    void fillGradient(QPainter &painter, const QRectF &rect, const QColor &top, const QColor &bottom) const;
};

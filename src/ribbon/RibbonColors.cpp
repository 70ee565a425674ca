/*
 * Builds the ribbon's colour set for a theme and fills areas with it. Each builder but
 * blueColors() starts from a copy of another set and overwrites what differs: black, silver, teal
 * and light start from blue, flat silver from light, flat blue from flat silver and flat black
 * from flat blue. A colour changed in one set thus reaches the sets built on it that don't assign
 * the field again. current() picks the set from the application's style and returns it by value.
 */
#include "RibbonColors.h"

#include "OfficeStyle.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

namespace {

// Hover, pressed and checked panels: warm in the gradient themes, cool in the light ones.
void setWarmButtonPanels(RibbonColors &c)
{
    c.hoverTop = QColor(0xFF, 0xF6, 0xC8);
    c.hoverBottom = QColor(0xFF, 0xDA, 0x6B);
    // The one border colour serves all three panel states: RibbonButton::paintPanel() uses it for
    // pressed and checked as well.
    c.hoverBorder = QColor(0xDB, 0xB9, 0x5E);
    c.pressedTop = QColor(0xFF, 0xC0, 0x7A);
    c.pressedBottom = QColor(0xFF, 0x9C, 0x3C);
    c.checkedTop = QColor(0xFF, 0xDC, 0x9A);
    c.checkedBottom = QColor(0xFF, 0xBE, 0x5A);
}

// Assigns the same seven fields as the warm set, so that calling it on a copied set leaves no warm
// colour behind.
void setCoolButtonPanels(RibbonColors &c)
{
    c.hoverTop = QColor(0xEA, 0xF4, 0xFD);
    c.hoverBottom = QColor(0xCD, 0xE5, 0xF8);
    c.hoverBorder = QColor(0x7E, 0xB4, 0xEA);
    c.pressedTop = QColor(0xB8, 0xD8, 0xF3);
    c.pressedBottom = QColor(0x98, 0xC6, 0xEE);
    c.checkedTop = QColor(0xC8, 0xE0, 0xF6);
    c.checkedBottom = QColor(0xB2, 0xD4, 0xF2);
}

// The root of the other sets, so it has to assign each colour they may leave alone. disabledText,
// for one, is written again only in flatBlackColors(), and systemButtonText stays white in all
// eight sets. flat isn't assigned here and keeps its default.
RibbonColors blueColors()
{
    RibbonColors c;
    c.frame = QColor(0xBF, 0xD6, 0xF2);
    c.frameText = QColor(0x1E, 0x39, 0x5B);
    c.tabRow = QColor(0xBF, 0xD6, 0xF2);
    c.tabText = QColor(0x15, 0x42, 0x8B);
    c.currentTabText = c.tabText;
    c.tabHover = QColor(0xDD, 0xEA, 0xFA);
    c.border = QColor(0x8D, 0xB2, 0xE3);
    c.pageTop = QColor(0xF4, 0xF8, 0xFE);
    c.pageBottom = QColor(0xC9, 0xDC, 0xF4);
    c.groupCaption = QColor(0xC2, 0xD8, 0xF1);
    c.groupCaptionText = QColor(0x15, 0x42, 0x8B);
    c.groupSeparator = QColor(0x9E, 0xBF, 0xE7);
    c.buttonText = QColor(0x15, 0x42, 0x8B);
    c.disabledText = QColor(0x8D, 0x8D, 0x8D);
    setWarmButtonPanels(c);
    c.systemButton = QColor(0x2A, 0x65, 0xB5);
    c.systemButtonText = Qt::white;
    c.statusTop = QColor(0xC9, 0xDC, 0xF5);
    c.statusBottom = QColor(0xA9, 0xC6, 0xEC);
    c.statusText = QColor(0x15, 0x42, 0x8B);
    c.window = QColor(0xD5, 0xE3, 0xF5);
    return c;
}

RibbonColors blackColors()
{
    RibbonColors c = blueColors();
    c.frame = QColor(0x35, 0x35, 0x35);
    c.frameText = QColor(0xF2, 0xF2, 0xF2);
    c.tabRow = QColor(0x35, 0x35, 0x35);
    c.tabText = QColor(0xF2, 0xF2, 0xF2);
    // Differs from tabText because the row is dark and the page colours are light: near-white text
    // suits the row, near-black text a tab in the page's colours.
    c.currentTabText = QColor(0x26, 0x26, 0x26);
    c.tabHover = QColor(0x5A, 0x5A, 0x5A);
    c.border = QColor(0x91, 0x99, 0xA4);
    c.pageTop = QColor(0xF2, 0xF2, 0xF3);
    c.pageBottom = QColor(0xC5, 0xC9, 0xCE);
    c.groupCaption = QColor(0x9E, 0xA3, 0xA9);
    c.groupCaptionText = Qt::white;
    c.groupSeparator = QColor(0xA6, 0xAC, 0xB3);
    // Has to be dark although the rows are dark too, as RibbonButton::textColor() uses it on the
    // page and over the light hover, pressed and checked panels, whichever row the button sits in.
    c.buttonText = QColor(0x26, 0x26, 0x26);
    c.systemButton = QColor(0xC2, 0x55, 0x1B);
    c.statusTop = QColor(0x5A, 0x5A, 0x5A);
    c.statusBottom = QColor(0x35, 0x35, 0x35);
    c.statusText = QColor(0xF2, 0xF2, 0xF2);
    c.window = QColor(0xD4, 0xD6, 0xD9);
    return c;
}

RibbonColors silverColors()
{
    RibbonColors c = blueColors();
    c.frame = QColor(0xDD, 0xE1, 0xE6);
    c.frameText = QColor(0x35, 0x3A, 0x41);
    c.tabRow = QColor(0xDD, 0xE1, 0xE6);
    c.tabText = QColor(0x4C, 0x53, 0x5C);
    // The blue set's currentTabText is a copy of its tabText, not a link to it. Without this line
    // the current tab would keep blue's 15 42 8B.
    c.currentTabText = c.tabText;
    c.tabHover = QColor(0xEE, 0xF0, 0xF3);
    c.border = QColor(0xA4, 0xAB, 0xB4);
    c.pageTop = QColor(0xFB, 0xFB, 0xFC);
    c.pageBottom = QColor(0xDA, 0xDE, 0xE4);
    c.groupCaption = QColor(0xCE, 0xD3, 0xDA);
    c.groupCaptionText = QColor(0x4C, 0x53, 0x5C);
    c.groupSeparator = QColor(0xB8, 0xBE, 0xC6);
    c.buttonText = QColor(0x3A, 0x40, 0x48);
    c.systemButton = QColor(0x5D, 0x6B, 0x7C);
    c.statusTop = QColor(0xE4, 0xE7, 0xEB);
    c.statusBottom = QColor(0xC9, 0xCE, 0xD5);
    c.statusText = QColor(0x35, 0x3A, 0x41);
    c.window = QColor(0xE6, 0xE8, 0xEC);
    return c;
}

RibbonColors tealColors()
{
    RibbonColors c = blueColors();
    c.frame = QColor(0xA9, 0xDD, 0xE2);
    c.frameText = QColor(0x0E, 0x4A, 0x52);
    c.tabRow = QColor(0xA9, 0xDD, 0xE2);
    c.tabText = QColor(0x0E, 0x55, 0x60);
    c.currentTabText = c.tabText;
    c.tabHover = QColor(0xCF, 0xED, 0xF0);
    c.border = QColor(0x6F, 0xBC, 0xC4);
    c.pageTop = QColor(0xF2, 0xFB, 0xFC);
    c.pageBottom = QColor(0xC2, 0xE6, 0xE9);
    c.groupCaption = QColor(0x9F, 0xD4, 0xDA);
    c.groupCaptionText = QColor(0x0E, 0x55, 0x60);
    c.groupSeparator = QColor(0x86, 0xC6, 0xCD);
    c.buttonText = QColor(0x0E, 0x4A, 0x52);
    c.systemButton = QColor(0x13, 0x8A, 0x94);
    c.statusTop = QColor(0xBF, 0xE6, 0xEA);
    c.statusBottom = QColor(0x97, 0xD3, 0xD9);
    c.statusText = QColor(0x0E, 0x4A, 0x52);
    c.window = QColor(0xD3, 0xEE, 0xF0);
    return c;
}

RibbonColors lightColors()
{
    RibbonColors c = blueColors();
    c.frame = QColor(0xFF, 0xFF, 0xFF);
    c.frameText = QColor(0x3C, 0x3C, 0x3C);
    c.tabRow = QColor(0xF1, 0xF4, 0xF8);
    c.tabText = QColor(0x3C, 0x4A, 0x5C);
    c.currentTabText = c.tabText;
    c.tabHover = QColor(0xFA, 0xFB, 0xFD);
    c.border = QColor(0xBB, 0xC5, 0xD3);
    c.pageTop = QColor(0xFF, 0xFF, 0xFF);
    c.pageBottom = QColor(0xEB, 0xEF, 0xF4);
    c.groupCaption = QColor(0xE3, 0xE8, 0xEF);
    c.groupCaptionText = QColor(0x5B, 0x65, 0x74);
    c.groupSeparator = QColor(0xCF, 0xD6, 0xDF);
    c.buttonText = QColor(0x1E, 0x2A, 0x3A);
    // Replaces the warm panels that came with the blue copy. It can stand anywhere after the copy,
    // because no other line here touches those fields.
    setCoolButtonPanels(c);
    c.systemButton = QColor(0x3D, 0x7F, 0xCB);
    c.statusTop = QColor(0xF4, 0xF6, 0xF9);
    c.statusBottom = QColor(0xDD, 0xE3, 0xEA);
    c.statusText = QColor(0x3C, 0x4A, 0x5C);
    c.window = QColor(0xF0, 0xF2, 0xF5);
    return c;
}

RibbonColors flatSilverColors()
{
    RibbonColors c = lightColors();
    // Switches fillGradient() to plain fills, for this set and for the two flat sets built on it.
    c.flat = true;
    c.frame = QColor(0xEE, 0xEE, 0xEE);
    c.frameText = QColor(0x44, 0x44, 0x44);
    c.tabRow = QColor(0xEE, 0xEE, 0xEE);
    c.tabText = QColor(0x44, 0x44, 0x44);
    c.currentTabText = c.tabText;
    c.tabHover = QColor(0xF7, 0xF7, 0xF7);
    c.border = QColor(0xC6, 0xC6, 0xC6);
    c.pageTop = QColor(0xFA, 0xFA, 0xFA);
    c.pageBottom = QColor(0xFA, 0xFA, 0xFA);
    c.groupCaption = QColor(0xFA, 0xFA, 0xFA);
    c.groupCaptionText = QColor(0x6D, 0x6D, 0x6D);
    c.groupSeparator = QColor(0xDA, 0xDA, 0xDA);
    c.buttonText = QColor(0x33, 0x33, 0x33);
    // A flat fill uses only the bottom colour of a pair. With both ends equal, the panel would
    // look the same if it were drawn as a gradient.
    c.hoverTop = c.hoverBottom = QColor(0xE3, 0xE3, 0xE3);
    c.hoverBorder = QColor(0xBC, 0xBC, 0xBC);
    c.pressedTop = c.pressedBottom = QColor(0xC8, 0xC8, 0xC8);
    c.checkedTop = c.checkedBottom = QColor(0xD4, 0xD4, 0xD4);
    c.systemButton = QColor(0x6A, 0x75, 0x83);
    c.statusTop = c.statusBottom = QColor(0xE2, 0xE2, 0xE2);
    c.statusText = QColor(0x44, 0x44, 0x44);
    c.window = QColor(0xF2, 0xF2, 0xF2);
    return c;
}

// Returns to warm panels by assigning all seven panel fields itself; a field left out would show
// flat silver's grey.
RibbonColors flatBlueColors()
{
    RibbonColors c = flatSilverColors();
    c.frame = QColor(0xDB, 0xE6, 0xF4);
    c.frameText = QColor(0x1E, 0x3F, 0x6C);
    c.tabRow = QColor(0xDB, 0xE6, 0xF4);
    c.tabText = QColor(0x1E, 0x3F, 0x6C);
    c.currentTabText = c.tabText;
    c.tabHover = QColor(0xEB, 0xF1, 0xFA);
    c.border = QColor(0xA8, 0xBF, 0xDE);
    c.pageTop = c.pageBottom = QColor(0xF5, 0xF8, 0xFC);
    // Takes the page colour just assigned, F5 F8 FC, so that the caption matches the page. Moved
    // above the previous line, it would pick up flat silver's FA FA FA.
    c.groupCaption = c.pageBottom;
    c.groupCaptionText = QColor(0x3B, 0x5B, 0x88);
    c.groupSeparator = QColor(0xC7, 0xD6, 0xEA);
    c.buttonText = QColor(0x1E, 0x3F, 0x6C);
    c.hoverTop = c.hoverBottom = QColor(0xFC, 0xE8, 0xA8);
    c.hoverBorder = QColor(0xE3, 0xC2, 0x6B);
    c.pressedTop = c.pressedBottom = QColor(0xFB, 0xC7, 0x68);
    c.checkedTop = c.checkedBottom = QColor(0xFC, 0xD8, 0x8A);
    c.systemButton = QColor(0x2B, 0x57, 0x9A);
    c.statusTop = c.statusBottom = QColor(0xC6, 0xD5, 0xEA);
    c.statusText = QColor(0x1E, 0x3F, 0x6C);
    c.window = QColor(0xE4, 0xEC, 0xF7);
    return c;
}

// Keeps flat blue's yellow and orange panels, which buttonText has to stay readable on, so that
// colour is dark here as well.
RibbonColors flatBlackColors()
{
    RibbonColors c = flatBlueColors();
    c.frame = QColor(0x2B, 0x2B, 0x2B);
    c.frameText = QColor(0xF0, 0xF0, 0xF0);
    c.tabRow = QColor(0x2B, 0x2B, 0x2B);
    c.tabText = QColor(0xF0, 0xF0, 0xF0);
    c.currentTabText = QColor(0x22, 0x22, 0x22);
    c.tabHover = QColor(0x4A, 0x4A, 0x4A);
    c.border = QColor(0x7D, 0x7D, 0x7D);
    c.pageTop = c.pageBottom = QColor(0xD9, 0xD9, 0xD9);
    c.groupCaption = c.pageBottom;
    c.groupCaptionText = QColor(0x3A, 0x3A, 0x3A);
    c.groupSeparator = QColor(0xB0, 0xB0, 0xB0);
    c.buttonText = QColor(0x22, 0x22, 0x22);
    c.disabledText = QColor(0x80, 0x80, 0x80);
    c.systemButton = QColor(0xA2, 0x3D, 0x1A);
    c.statusTop = c.statusBottom = QColor(0x3A, 0x3A, 0x3A);
    c.statusText = QColor(0xF0, 0xF0, 0xF0);
    c.window = QColor(0xCF, 0xCF, 0xCF);
    return c;
}

} // namespace

// Blue doubles as the fallback: ThemeBlue has no case of its own, and a value outside the listed
// themes ends there too.
RibbonColors RibbonColors::forOptionStyle(int optionStyle)
{
    switch (optionStyle) {
    case OfficeStyle::ThemeBlack: return blackColors();
    case OfficeStyle::ThemeSilver: return silverColors();
    case OfficeStyle::ThemeTeal: return tealColors();
    case OfficeStyle::ThemeLight: return lightColors();
    case OfficeStyle::ThemeFlatSilver: return flatSilverColors();
    case OfficeStyle::ThemeFlatBlue: return flatBlueColors();
    case OfficeStyle::ThemeFlatBlack: return flatBlackColors();
    default: return blueColors();
    }
}

// Builds a new set on each call and caches nothing, so a paint after a theme change already gets
// the new colours. Under an application style that isn't an OfficeStyle the cast gives null and
// the blue set is used.
RibbonColors RibbonColors::current()
{
    const auto *style = qobject_cast<const OfficeStyle *>(QApplication::style());
    return forOptionStyle(style ? style->getOptionStyle() : OfficeStyle::ThemeBlue);
}

void RibbonColors::fillGradient(QPainter &painter, const QRectF &rect, const QColor &top,
                                const QColor &bottom) const
{
    if (flat) {
        painter.fillRect(rect, bottom);
        return;
    }
    // Both ends share one x, so the colour changes only from top to bottom. Halfway down a warm
    // hover panel, FF F6 C8 and FF DA 6B mix to about FF E8 9A.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(rect, gradient);
}

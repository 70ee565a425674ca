/*
 * Colours top-level windows by giving each a palette made from the application's palette and the
 * current option style. Qt calls polish and unpolish for single widgets, while the setters go over
 * all open windows through repolishWindows. Polishing and the setters both end in
 * applyWindowTheme, which themes a window or takes an earlier theme off. A dynamic property on the
 * window remembers that its palette was set here.
 */
#include "OfficeStyle.h"

#include "RibbonColors.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QWidget>

namespace {

// Marks the windows whose palette the style set, so that unpolishing resets only those.
const char *const ThemedPaletteProperty = "velmoraThemedPalette";

const char *const OptionStyleNames[OfficeStyle::OptionStyleCount] = {
    "ThemeBlue", "ThemeBlack", "ThemeSilver", "ThemeTeal",
    "ThemeLight", "ThemeFlatSilver", "ThemeFlatBlue", "ThemeFlatBlack",
};

bool isKnownOptionStyle(int style)
{
    return style >= 0 && style < OfficeStyle::OptionStyleCount;
}

QPalette themedWindowPalette(const QPalette &base, const RibbonColors &colors)
{
    QPalette palette = base;
    palette.setColor(QPalette::Window, colors.window);
    palette.setColor(QPalette::Button, colors.window.lighter(104));
    return palette;
}

} // namespace

OfficeStyle::OfficeStyle() = default;

OfficeStyle::OptionsStyle OfficeStyle::getOptionStyle() const
{
    return m_optionStyle;
}

void OfficeStyle::setOptionStyle(int style)
{
    // The range is checked before the cast because the name table is indexed by style numbers; 9
    // or -1 becomes ThemeBlue.
    m_optionStyle = isKnownOptionStyle(style) ? OptionsStyle(style) : ThemeBlue;
    repolishWindows();
}

void OfficeStyle::setDialogsIgnored(bool ignored)
{
    if (m_dialogsIgnored == ignored)
        return;
    m_dialogsIgnored = ignored;
    repolishWindows();
}

bool OfficeStyle::isDialogsIgnored() const
{
    return m_dialogsIgnored;
}

QString OfficeStyle::optionStyleName(int style)
{
    return isKnownOptionStyle(style) ? QString::fromLatin1(OptionStyleNames[style]) : QString();
}

OfficeStyle::OptionsStyle OfficeStyle::optionStyleByName(const QString &name)
{
    for (int style = 0; style < OptionStyleCount; ++style) {
        if (name == QLatin1String(OptionStyleNames[style]))
            return OptionsStyle(style);
    }
    return ThemeBlue;
}

void OfficeStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    applyWindowTheme(widget);
}

void OfficeStyle::unpolish(QWidget *widget)
{
    resetWindowTheme(widget);
    QProxyStyle::unpolish(widget);
}

// Main windows take the theme; dialogs too, unless they are ignored. Child widgets follow
// their window's palette.
bool OfficeStyle::isThemedWindow(const QWidget *widget) const
{
    if (!widget->isWindow())
        return false;
    if (qobject_cast<const QMainWindow *>(widget))
        return true;
    return !m_dialogsIgnored && qobject_cast<const QDialog *>(widget);
}

void OfficeStyle::applyWindowTheme(QWidget *widget) const
{
    // A dialog themed earlier lands here once dialogs are ignored, and loses its palette again.
    if (!isThemedWindow(widget)) {
        resetWindowTheme(widget);
        return;
    }
    // Starts from the application's palette, not the widget's own, so that one theme is never
    // built on top of another.
    widget->setPalette(themedWindowPalette(QApplication::palette(), RibbonColors::forOptionStyle(m_optionStyle)));
    widget->setProperty(ThemedPaletteProperty, true);
}

void OfficeStyle::resetWindowTheme(QWidget *widget)
{
    if (!widget->property(ThemedPaletteProperty).toBool())
        return;
    widget->setProperty(ThemedPaletteProperty, QVariant());
    // A default-constructed palette sets no roles of its own, so the window inherits again.
    widget->setPalette(QPalette());
}

void OfficeStyle::repolishWindows()
{
    // While another style is installed, the windows are not this one's to colour; polish themes
    // them once it is.
    if (QApplication::style() != this)
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        applyWindowTheme(window);
        window->update();
    }
}

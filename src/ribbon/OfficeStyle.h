#pragma once

#include <QProxyStyle>
#include <QString>

// The application style that gives the ribbon and the program's windows one of eight colour
// themes, the option styles. Everything else it leaves to the base style. Installed with
// QApplication::setStyle; the ribbon's widgets read the theme from it when they paint.
class OfficeStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // The values are fixed: settings and callers store them as numbers.
    enum OptionsStyle {
        ThemeBlue = 0,
        ThemeBlack = 1,
        ThemeSilver = 2,
        ThemeTeal = 3,
        ThemeLight = 4,
        ThemeFlatSilver = 5,
        ThemeFlatBlue = 6,
        ThemeFlatBlack = 7,
    };
    Q_ENUM(OptionsStyle)
    static constexpr int OptionStyleCount = 8;

    OfficeStyle();

    OptionsStyle getOptionStyle() const;
    // A value outside 0 to 7 selects ThemeBlue (so the value is an int: stored settings may hold
    // any number). Repaints every window in the new colours.
    void setOptionStyle(int style);

    // With dialogs ignored, dialogs keep the base style's look (the default: themed too).
    void setDialogsIgnored(bool ignored);
    bool isDialogsIgnored() const;

    // "ThemeBlue" .. "ThemeFlatBlack", the names theme actions carry as object names; an empty
    // string for a value outside 0 to 7.
    static QString optionStyleName(int style);
    // The option style of a name; ThemeBlue for a name that is none of them.
    static OptionsStyle optionStyleByName(const QString &name);

    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;

private:
    bool isThemedWindow(const QWidget *widget) const;
    void applyWindowTheme(QWidget *widget) const;
    static void resetWindowTheme(QWidget *widget);
    void repolishWindows();

    OptionsStyle m_optionStyle = ThemeBlue;
    bool m_dialogsIgnored = false;
};

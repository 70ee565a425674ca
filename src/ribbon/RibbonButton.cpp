/*
 * Draws one ribbon button from its QAction and turns mouse input into a trigger of that action or
 * an open menu. The action stays the source of caption, icon and state: a change to it runs
 * syncFromAction(), which asks for a new layout and paint. A press on the menu part goes to
 * showMenu(), while a click elsewhere passes through QAbstractButton's clicked() to
 * triggerAction(). The size hint, hit areas and painting work out their offsets separately, so a
 * change to one has to be matched in the others.
 */
#include "RibbonButton.h"

#include "RibbonColors.h"
#include "RibbonMetrics.h"
#include "RibbonText.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The strip at the right of a small, icon-only or text-only button that holds the drop arrow.
constexpr int ArrowSegmentWidth = RibbonMetrics::ArrowWidth + 2;
// Between the small icon and the caption beside it.
constexpr int IconTextGap = 4;

// Fills the panel clipped to a rounded outline, then strokes the border with the clip off, since
// that clip would cut away the outer part of the line. The half-pixel inset puts a one-pixel pen
// on pixel centres: a part 20 pixels wide at x 0 gets an outline from 0.5 to 19.5.
void paintButtonPanel(QPainter &painter, const QRect &rect, const RibbonColors &colors, const QColor &top,
                      const QColor &bottom, const QColor &border)
{
    if (rect.isEmpty())
        return;
    painter.save();
    const QRectF area = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(area, 2, 2);
    painter.setClipPath(outline);
    colors.fillGradient(painter, area, top, bottom);
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area, 2, 2);
    painter.restore();
}

} // namespace

RibbonButton::RibbonButton(QAction *action, Qt::ToolButtonStyle style, Placement placement, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(action)
    , m_style(style)
    , m_placement(placement)
{
    // Without focus, a click leaves the keyboard with the widget the user is working in.
    setFocusPolicy(Qt::NoFocus);
    // Has Qt repaint on enter and leave, which the hover panel needs because painting reads
    // underMouse().
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, &RibbonButton::triggerAction);
    if (m_action) {
        connect(m_action, &QAction::changed, this, &RibbonButton::syncFromAction);
        syncFromAction();
    }
}

QAction *RibbonButton::defaultAction() const
{
    return m_action;
}

Qt::ToolButtonStyle RibbonButton::toolButtonStyle() const
{
    return m_style;
}

void RibbonButton::setToolButtonStyle(Qt::ToolButtonStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    updateGeometry();
    update();
    emit layoutChanged();
}

// Replaces the menu without taking ownership. The old menu is disconnected first, otherwise its
// items would still be reported through actionTriggered() and its closing would clear the state of
// the new one.
void RibbonButton::setMenu(QMenu *menu, QToolButton::ToolButtonPopupMode mode)
{
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    m_menu = menu;
    m_popupMode = mode;
    // The old menu's aboutToHide no longer arrives, so a menu replaced while open would leave the
    // button drawn as pressed.
    m_menuShown = false;
    if (menu) {
        connect(menu, &QMenu::triggered, this, &RibbonButton::actionTriggered);
        connect(menu, &QMenu::aboutToHide, this, [this] {
            m_menuShown = false;
            update();
        });
        connect(menu, &QObject::destroyed, this, [this] {
            // Only a QObject is left of the menu now; the pointer must not be read as one.
            m_menu.clear();
            m_menuShown = false;
            updateGeometry();
            update();
            emit layoutChanged();
        });
    }
    updateGeometry();
    update();
    emit layoutChanged();
}

QMenu *RibbonButton::menu() const
{
    return m_menu;
}

QToolButton::ToolButtonPopupMode RibbonButton::popupMode() const
{
    return m_popupMode;
}

bool RibbonButton::isLarge() const
{
    return effectiveStyle() == Qt::ToolButtonTextUnderIcon;
}

bool RibbonButton::isMenuShown() const
{
    return m_menuShown;
}

// The style that sizing and painting go by. ToolButtonFollowStyle is fixed to icon beside text,
// and because of the icon-only fallback the result can change when the action's icon or caption
// does.
Qt::ToolButtonStyle RibbonButton::effectiveStyle() const
{
    if (m_style == Qt::ToolButtonFollowStyle)
        return Qt::ToolButtonTextBesideIcon;
    // An icon-only button without an icon shows its caption, so that it can still be found.
    const bool hasIcon = m_action && !m_action->icon().isNull();
    if (m_style == Qt::ToolButtonIconOnly && !hasIcon && m_action && !m_action->iconText().isEmpty())
        return Qt::ToolButtonTextOnly;
    return m_style;
}

// Affects only drawing and space: menuPartRect() asks for the menu itself, so a button with its
// arrow hidden still opens it.
bool RibbonButton::hasMenuArrow() const
{
    return m_menu && m_menuArrowShown;
}

void RibbonButton::setMenuArrowShown(bool shown)
{
    m_menuArrowShown = shown;
    updateGeometry();
    update();
}

QStringList RibbonButton::captionLines() const
{
    if (!m_action)
        return {};
    const QString caption = m_action->iconText();
    const QFontMetrics metrics = fontMetrics();
    const int arrow = hasMenuArrow() ? RibbonMetrics::ArrowWidth : 0;
    // At width 0 the size hint stands in for the width. sizeHint() measures the caption by itself
    // and must not call this method, or the two would recurse.
    const int buttonWidth = width() > 0 ? width() : sizeHint().width();
    switch (effectiveStyle()) {
    case Qt::ToolButtonTextUnderIcon:
        return RibbonText::wrapOnTwoLines(caption, metrics, buttonWidth - 2 * RibbonMetrics::ButtonPadding, arrow);
    case Qt::ToolButtonIconOnly:
        return {};
    default: {
        const QString text = RibbonText::displayText(caption);
        if (text.trimmed().isEmpty())
            return {};
        // The same start as in paintContent(): padding plus 3 for text alone, padding plus icon
        // and gap otherwise. If the two drift apart, the fitted text no longer matches the
        // rectangle it is drawn in.
        const int textStart = effectiveStyle() == Qt::ToolButtonTextOnly
            ? RibbonMetrics::ButtonPadding + 3
            : RibbonMetrics::ButtonPadding + RibbonMetrics::SmallIconSize + IconTextGap;
        const int textEnd = buttonWidth - RibbonMetrics::ButtonPadding - (hasMenuArrow() ? ArrowSegmentWidth : 0);
        return {RibbonText::fitText(text, metrics, textEnd - textStart)};
    }
    }
}

// Measures from the action and the ribbon's metrics, not from the button's current width. Widths
// are capped, which leaves captionLines() to fit a longer caption into the room it gets.
QSize RibbonButton::sizeHint() const
{
    const RibbonMetrics ribbon = RibbonMetrics::of(this);
    const QFontMetrics metrics = fontMetrics();
    const int pad = RibbonMetrics::ButtonPadding;
    const int arrow = hasMenuArrow() ? RibbonMetrics::ArrowWidth : 0;
    const QString text = m_action ? RibbonText::displayText(m_action->iconText()) : QString();
    switch (effectiveStyle()) {
    case Qt::ToolButtonTextUnderIcon: {
        const QStringList lines = RibbonText::wrapOnTwoLines(text, metrics, RibbonMetrics::LargeButtonMaxWidth - 2 * pad - 2, arrow);
        int contentWidth = std::max(RibbonMetrics::LargeIconSize, arrow);
        for (int i = 0; i < lines.size(); ++i)
            contentWidth = std::max(contentWidth, metrics.horizontalAdvance(lines.at(i)) + (i == 1 ? arrow : 0));
        return {std::min(contentWidth + 2 * pad + 2, RibbonMetrics::LargeButtonMaxWidth), ribbon.groupContentHeight};
    }
    case Qt::ToolButtonIconOnly: {
        const bool hasIcon = m_action && !m_action->icon().isNull();
        const int iconWidth = hasIcon ? ribbon.smallButtonHeight : 2 * pad;
        return {iconWidth + (arrow ? ArrowSegmentWidth : 0), ribbon.smallButtonHeight};
    }
    case Qt::ToolButtonTextOnly: {
        const int width = 2 * (pad + 3) + metrics.horizontalAdvance(text) + (arrow ? ArrowSegmentWidth : 0);
        return {std::min(width, RibbonMetrics::SmallButtonMaxWidth), ribbon.smallButtonHeight};
    }
    default: {
        int width = 2 * pad + RibbonMetrics::SmallIconSize + (arrow ? ArrowSegmentWidth : 0);
        if (!text.trimmed().isEmpty())
            width += IconTextGap + metrics.horizontalAdvance(text);
        return {std::min(width, RibbonMetrics::SmallButtonMaxWidth), ribbon.smallButtonHeight};
    }
    }
}

QSize RibbonButton::minimumSizeHint() const
{
    return sizeHint();
}

// The part of a menu button that opens the menu: the caption part of a large button, the
// arrow strip of the others, the whole button in the instant popup mode.
QRect RibbonButton::menuPartRect() const
{
    if (!m_menu)
        return {};
    if (m_popupMode == QToolButton::InstantPopup)
        return rect();
    if (isLarge()) {
        // The caption starts two pixels below the icon, as in paintContent(), so the split follows
        // what is drawn.
        const int top = RibbonMetrics::ButtonPadding + RibbonMetrics::LargeIconSize + 2;
        return {0, top, width(), height() - top};
    }
    return {width() - ArrowSegmentWidth, 0, ArrowSegmentWidth, height()};
}

QRect RibbonButton::iconRect() const
{
    const int pad = RibbonMetrics::ButtonPadding;
    const int large = RibbonMetrics::LargeIconSize;
    const int small = RibbonMetrics::SmallIconSize;
    switch (effectiveStyle()) {
    case Qt::ToolButtonTextUnderIcon:
        return {(width() - large) / 2, pad, large, large};
    case Qt::ToolButtonIconOnly: {
        const int segment = hasMenuArrow() ? ArrowSegmentWidth : 0;
        // Centred in the space left of the arrow strip, not in the whole button, so the icon stays
        // clear of the arrow.
        return {(width() - segment - small) / 2, (height() - small) / 2, small, small};
    }
    case Qt::ToolButtonTextOnly:
        return {};
    default:
        return {pad, (height() - small) / 2, small, small};
    }
}

QIcon::Mode RibbonButton::iconMode() const
{
    if (!isEnabled())
        return QIcon::Disabled;
    return underMouse() ? QIcon::Active : QIcon::Normal;
}

bool RibbonButton::isActionChecked() const
{
    return m_action && m_action->isCheckable() && m_action->isChecked();
}

void RibbonButton::triggerAction()
{
    // In this mode hitButton() refuses mouse clicks, but click() called from code still gets here
    // and must not trigger the action behind the menu.
    if (m_popupMode == QToolButton::InstantPopup && m_menu)
        return;
    // What the action runs may delete the action, or the button with its group.
    const QPointer<RibbonButton> self = this;
    const QPointer<QAction> action = m_action;
    if (!action)
        return;
    action->trigger();
    // The argument is null when the action was deleted by its own trigger.
    if (self)
        emit actionTriggered(action.data());
}

// The checked state isn't copied: isActionChecked() reads it from the action at paint time, and
// the update() here brings it to the screen. Visibility isn't applied either; RibbonButtonRow, for
// one, sets it from the action itself.
void RibbonButton::syncFromAction()
{
    if (!m_action)
        return;
    setEnabled(m_action->isEnabled());
    setToolTip(m_action->toolTip());
    setStatusTip(m_action->statusTip());
    setWhatsThis(m_action->whatsThis());
    setAccessibleName(RibbonText::displayText(m_action->iconText()).trimmed());
    updateGeometry();
    update();
    emit layoutChanged();
}

void RibbonButton::showMenu()
{
    if (!m_menu || !isEnabled())
        return;
    // popup() returns at once, so the flag marks the menu as open until aboutToHide clears it.
    m_menuShown = true;
    update();
    // A menu opens under the button; from the right end of a ribbon row it opens to the left.
    QPoint topLeft = mapToGlobal(QPoint(0, height()));
    const QWidget *host = window();
    // Aligns the right edges: for a button 60 wide and a menu 200 wide, x moves by 60 − 200 =
    // −140. Buttons on a page keep the left alignment.
    if (m_placement != OnPage && mapTo(host, rect().center()).x() > host->width() / 2)
        topLeft.rx() += width() - m_menu->sizeHint().width();
    m_menu->popup(topLeft);
}

// The menu opens on the press rather than the release. The base class isn't told of that press, so
// the button doesn't go down and no clicked() follows on release.
void RibbonButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && menuPartRect().contains(event->pos())) {
        event->accept();
        showMenu();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

// The base class asks this on press, move and release. A press on the action part that is dragged
// onto the menu part and released there therefore triggers nothing, and in the instant popup mode
// no point is left to click.
bool RibbonButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos) && !menuPartRect().contains(pos);
}

QColor RibbonButton::textColor(const RibbonColors &colors) const
{
    if (!isEnabled())
        return colors.disabledText;
    // Over a panel the text takes the page's colour, whatever row the button sits in.
    const bool onPanel = isDown() || m_menuShown || isActionChecked() || underMouse();
    if (onPanel || m_placement == OnPage)
        return colors.buttonText;
    return m_placement == OnTabRow ? colors.tabText : colors.frameText;
}

// Draws no panel for a button at rest, so what lies behind shows through. Pressed wins over
// checked, and checked over hover. A split button paints its parts separately: with the menu open
// the menu part looks pressed while the action part is merely highlighted, unless it is checked or
// held down.
void RibbonButton::paintPanel(QPainter &painter, const RibbonColors &colors) const
{
    const bool hover = underMouse() && isEnabled();
    const bool checked = isActionChecked();
    const bool split = m_menu && m_popupMode == QToolButton::MenuButtonPopup;
    const QRect menuPart = split ? menuPartRect() : QRect();
    const QRect actionPart = !split ? rect()
        : isLarge() ? QRect(0, 0, width(), menuPart.top())
                    : QRect(0, 0, menuPart.left(), height());

    auto paintState = [&](const QRect &part, bool pressed) {
        if (pressed)
            paintButtonPanel(painter, part, colors, colors.pressedTop, colors.pressedBottom, colors.hoverBorder);
        else if (checked)
            paintButtonPanel(painter, part, colors, colors.checkedTop, colors.checkedBottom, colors.hoverBorder);
        else if (hover || m_menuShown)
            paintButtonPanel(painter, part, colors, colors.hoverTop, colors.hoverBottom, colors.hoverBorder);
    };
    if (!split) {
        paintState(rect(), isDown() || m_menuShown);
        return;
    }
    paintState(actionPart, isDown());
    paintState(menuPart, m_menuShown);
}

void RibbonButton::paintArrow(QPainter &painter, const QPoint &centre, const QColor &color) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPointF points[3] = {QPointF(centre.x() - 3.5, centre.y() - 1.5), QPointF(centre.x() + 3.5, centre.y() - 1.5),
                               QPointF(centre.x(), centre.y() + 2.5)};
    painter.drawPolygon(points, 3);
    painter.restore();
}

void RibbonButton::paintContent(QPainter &painter, const QColor &textColor) const
{
    if (m_action) {
        const QRect icon = iconRect();
        if (!icon.isEmpty())
            m_action->icon().paint(&painter, icon, Qt::AlignCenter, iconMode(),
                                   isActionChecked() ? QIcon::On : QIcon::Off);
    }
    painter.setPen(textColor);
    const QFontMetrics metrics = fontMetrics();
    const QStringList lines = captionLines();
    const int pad = RibbonMetrics::ButtonPadding;
    const int arrow = hasMenuArrow() ? RibbonMetrics::ArrowWidth : 0;

    if (isLarge()) {
        const int lineHeight = metrics.height();
        const int top = pad + RibbonMetrics::LargeIconSize + 2;
        for (int i = 0; i < lines.size(); ++i) {
            const int withArrow = i == 1 ? arrow : 0;
            // Text and arrow are centred as one unit: at width 80, a 40-pixel second line with an
            // 8-pixel arrow is 48 wide and starts at 16.
            const int lineWidth = metrics.horizontalAdvance(lines.at(i)) + withArrow;
            const QRect lineRect((width() - lineWidth) / 2, top + i * lineHeight, lineWidth - withArrow, lineHeight);
            painter.drawText(lineRect, Qt::AlignCenter | Qt::TextSingleLine, lines.at(i));
            if (withArrow)
                paintArrow(painter, QPoint(lineRect.right() + arrow / 2 + 1, lineRect.center().y()), textColor);
        }
        // With no second line to stand beside, the arrow takes the next free line. At a line
        // height of 14 its centre is top + 21 under one line and top + 7 with no caption.
        if (arrow && lines.size() < 2)
            paintArrow(painter, QPoint(width() / 2, top + lines.size() * lineHeight + lineHeight / 2), textColor);
        return;
    }

    const int segment = arrow ? ArrowSegmentWidth : 0;
    if (!lines.isEmpty()) {
        const bool textOnly = effectiveStyle() == Qt::ToolButtonTextOnly;
        const int start = textOnly ? pad + 3 : pad + RibbonMetrics::SmallIconSize + IconTextGap;
        const QRect textRect(start, 0, width() - segment - pad - start, height());
        painter.drawText(textRect, (textOnly ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                         lines.first());
    }
    if (arrow)
        paintArrow(painter, QPoint(width() - segment / 2 - 1, height() / 2), textColor);
}

void RibbonButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const RibbonColors colors = RibbonColors::current();
    paintPanel(painter, colors);
    paintContent(painter, textColor(colors));
}

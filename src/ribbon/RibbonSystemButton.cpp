/*
 * Draws the tab-row button for the application menu and opens that menu from the keyboard. The
 * button holds a shortcut grab taken from its action's text and renews it on each change of the
 * action, so event() can match an arriving shortcut by the stored id. Clicks and content drawing
 * stay with RibbonButton.
 */
#include "RibbonSystemButton.h"

#include "RibbonColors.h"
#include "RibbonMetrics.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QShortcutEvent>

RibbonSystemButton::RibbonSystemButton(QAction *action, QWidget *parent)
    : RibbonButton(action, Qt::ToolButtonFollowStyle, OnTabRow, parent)
{
    setMenuArrowShown(false);
    // The application menu answers to its caption's Alt key, as the page tabs do.
    connect(action, &QAction::changed, this, &RibbonSystemButton::grabMnemonic);
    grabMnemonic();
}

void RibbonSystemButton::grabMnemonic()
{
    // The old grab goes first, otherwise a changed caption would leave its former Alt key active
    // as well. An id of 0 means nothing is grabbed, which is also the case for a caption without a
    // mnemonic.
    if (m_mnemonicId)
        releaseShortcut(m_mnemonicId);
    m_mnemonicId = defaultAction() ? grabShortcut(QKeySequence::mnemonic(defaultAction()->text())) : 0;
}

bool RibbonSystemButton::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent *>(event)->shortcutId() == m_mnemonicId) {
        showMenu();
        return true;
    }
    return RibbonButton::event(event);
}

QSize RibbonSystemButton::sizeHint() const
{
    const QSize hint = RibbonButton::sizeHint();
    return {hint.width() + 12, RibbonMetrics::of(this).tabRowHeight};
}

void RibbonSystemButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const RibbonColors colors = RibbonColors::current();
    QColor fill = colors.systemButton;
    if (isDown() || isMenuShown())
        fill = fill.darker(125);
    else if (underMouse())
        fill = fill.lighter(115);
    const QRectF box = QRectF(rect()).adjusted(1.5, 2.5, -1.5, 0);
    QPainterPath outline;
    // The outline reaches 3 pixels below the box and the clip cuts that off, so only the top
    // corners look rounded and the button meets the row's lower edge squarely.
    outline.addRoundedRect(box.adjusted(0, 0, 0, 3), 3, 3);
    painter.save();
    painter.setClipRect(box);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (colors.flat) {
        painter.fillPath(outline, fill);
    } else {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, fill.lighter(130));
        gradient.setColorAt(1, fill);
        painter.fillPath(outline, gradient);
    }
    painter.restore();
    painter.translate(6, 0);
    paintContent(painter, colors.systemButtonText);
}

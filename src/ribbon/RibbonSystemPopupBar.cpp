/*
 * Extends QMenu with a coloured band on top and a row of buttons at the bottom. The constructor
 * reserves both strips as contents margins, which keeps the menu entries out of them; placement
 * and painting read the bottom margin back, so the bar's height is set in one place. The row is
 * placed again whenever the menu is resized or an action is added.
 */
#include "RibbonSystemPopupBar.h"

#include "RibbonButtonRow.h"
#include "RibbonColors.h"
#include "RibbonMetrics.h"

#include <QAction>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int TopBandHeight = 4;
constexpr int PopupBarMargin = 4;
constexpr int MinimumMenuWidth = 240;
} // namespace

RibbonSystemPopupBar::RibbonSystemPopupBar(QWidget *parent)
    : QMenu(parent)
    , m_popupBar(new RibbonButtonRow(RibbonButton::OnPage, Qt::ToolButtonTextOnly, this))
{
    const int barHeight = RibbonMetrics::of(this).smallButtonHeight + 2 * PopupBarMargin;
    setContentsMargins(0, TopBandHeight, 0, barHeight);
    // A bottom-bar button closes the menu as an entry does.
    connect(m_popupBar, &RibbonButtonRow::actionTriggered, this, [this](QAction *action) {
        // Hidden before the signal goes out, so a slot that opens a dialog does not run with the
        // menu still up. Emitting the menu's own triggered signal lets one connection serve
        // entries and bar buttons alike.
        hide();
        if (action)
            emit triggered(action);
    });
}

QAction *RibbonSystemPopupBar::addPopupBarAction(const QString &text)
{
    auto *action = new QAction(text, this);
    addPopupBarAction(action);
    return action;
}

void RibbonSystemPopupBar::addPopupBarAction(QAction *action, Qt::ToolButtonStyle style)
{
    m_popupBar->addAction(action, style);
    placePopupBar();
}

QList<QAction *> RibbonSystemPopupBar::popupBarActions() const
{
    return m_popupBar->actions();
}

QSize RibbonSystemPopupBar::sizeHint() const
{
    const QSize menu = QMenu::sizeHint();
    const int barWidth = m_popupBar->sizeHint().width() + 2 * PopupBarMargin;
    // The widest need wins: a menu of 180 and a bar of 200 give 240, while a bar of 300 gives 300.
    return {std::max({menu.width(), barWidth, MinimumMenuWidth}), menu.height()};
}

void RibbonSystemPopupBar::resizeEvent(QResizeEvent *event)
{
    QMenu::resizeEvent(event);
    placePopupBar();
}

void RibbonSystemPopupBar::placePopupBar()
{
    const QSize bar = m_popupBar->sizeHint();
    const int bottomMargin = contentsMargins().bottom();
    // Right-aligned with a margin: in a menu 300 wide, a row of 100 starts at 196.
    m_popupBar->setGeometry(width() - bar.width() - PopupBarMargin, height() - bottomMargin + PopupBarMargin,
                            bar.width(), bar.height());
}

void RibbonSystemPopupBar::paintEvent(QPaintEvent *event)
{
    QMenu::paintEvent(event);
    QPainter painter(this);
    const RibbonColors colors = RibbonColors::current();
    painter.fillRect(QRect(0, 0, width(), TopBandHeight), colors.systemButton);
    const int bottomMargin = contentsMargins().bottom();
    const QRect band(0, height() - bottomMargin, width(), bottomMargin);
    colors.fillGradient(painter, band, colors.pageTop, colors.groupCaption);
    painter.setPen(colors.border);
    painter.drawLine(band.topLeft(), band.topRight());
    // A one-pixel outline is drawn along the rectangle's right and bottom edges, so without the -1
    // those sides would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

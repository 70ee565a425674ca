/*
 * Turns a group's actions into buttons, arranges them in columns and paints the caption and
 * separators. Inserted actions become items, with a null button marking a separator, and changes
 * to the items, title or font go through relayout(), which places the buttons and asks the parent
 * for a new size. Measuring and placing share layoutItems(), so the size hint and the real
 * geometry agree. Painting uses the separator positions that the last layout stored.
 */
#include "RibbonGroup.h"

#include "RibbonBar.h"
#include "RibbonButton.h"
#include "RibbonColors.h"
#include "RibbonMetrics.h"
#include "RibbonText.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>

RibbonGroup::RibbonGroup(const QString &title, QWidget *parent)
    : RibbonActionHost(RibbonButton::OnPage, Qt::ToolButtonTextBesideIcon, parent)
    , m_title(title)
{
    // The size hint is the exact size a layout gives the group, so sizeHint() alone decides its
    // width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The menus and actions the group owns go with the base class, after this class; the buttons
// they touch on the way must not call back.
RibbonGroup::~RibbonGroup()
{
    for (const Item &item : qAsConst(m_items)) {
        if (item.button)
            item.button->disconnect(this);
    }
}

QString RibbonGroup::title() const
{
    return m_title;
}

void RibbonGroup::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    // A new caption can change the group's width, so a repaint alone would not do.
    relayout();
}

QMenu *RibbonGroup::addMenu(const QIcon &icon, const QString &text, Qt::ToolButtonStyle style)
{
    auto *menu = new QMenu(text, this);
    menu->setIcon(icon);
    addAction(menu->menuAction(), style, menu, QToolButton::InstantPopup);
    return menu;
}

QAction *RibbonGroup::addSeparator()
{
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    // A separator has no button style to pass on, so it goes straight to QWidget.
    QWidget::addAction(separator);
    return separator;
}

// Gives null for a separator too, since its item holds no button.
RibbonButton *RibbonGroup::buttonFor(const QAction *action) const
{
    for (const Item &item : m_items) {
        if (item.action == action)
            return item.button;
    }
    return nullptr;
}

void RibbonGroup::itemChanged()
{
    relayout();
}

void RibbonGroup::insertItem(QAction *action, QAction *before)
{
    RibbonButton *button = nullptr;
    if (!action->isSeparator()) {
        button = makeButton(action);
        connect(button, &RibbonButton::layoutChanged, this, &RibbonGroup::relayout);
    }
    // A null or unknown `before` matches nothing and the item is appended. With items A, B, C and
    // `before` = C, the index is 2 and the new item lands between B and C.
    int index = m_items.size();
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).action == before) {
            index = i;
            break;
        }
    }
    m_items.insert(index, Item{action, button});
    relayout();
    if (RibbonBar *bar = RibbonBar::of(this))
        bar->exposeShortcut(action);
}

void RibbonGroup::removeItem(QAction *action)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).action != action)
            continue;
        if (RibbonButton *button = m_items.at(i).button) {
            // The button may be the one whose click removed its action: it goes later.
            button->disconnect(this);
            // Deletion waits for the event loop, so the button must leave the screen now.
            button->hide();
            button->deleteLater();
        }
        m_items.remove(i);
        break;
    }
    // The item has to be out of the list first, because the layout dereferences the action of each
    // item it still finds.
    relayout();
    if (RibbonBar *bar = RibbonBar::of(this))
        bar->withdrawShortcut(action);
}

// Walks the items with x as the running left edge. A null argument only measures; otherwise the
// same walk also shows, hides and places the buttons.
int RibbonGroup::layoutItems(QVector<int> *separatorLines) const
{
    const bool apply = separatorLines != nullptr;
    const RibbonMetrics metrics = RibbonMetrics::of(this);
    const int pad = RibbonMetrics::GroupPadding;
    // The nested call passes null and so only measures, which ends the recursion after one level.
    const int contentWidth = apply ? layoutItems(nullptr) : 0;
    // A caption wider than the buttons centres them.
    int x = pad + (apply ? std::max(0, (width() - 2 * pad - contentWidth) / 2) : 0);
    // With a width of 100, pad 3 and content 60, the slack is 34 and x starts at 3 + 17 = 20.
    // Keeping the start leaves padding and centring out of the returned width.
    const int start = x;
    QVector<RibbonButton *> column;
    int columnWidth = 0;
    // Gives the stacked small buttons the width of the widest: 50, 70 and 60 all become 70, and x
    // moves on by 71. An empty column adds no gap, so this can be called at any break.
    auto closeColumn = [&] {
        if (column.isEmpty())
            return;
        for (int row = 0; apply && row < column.size(); ++row)
            column.at(row)->setGeometry(x, pad + row * metrics.smallButtonHeight, columnWidth, metrics.smallButtonHeight);
        x += columnWidth + 1;
        column.clear();
        columnWidth = 0;
    };
    if (apply)
        separatorLines->clear();
    for (const Item &item : qAsConst(m_items)) {
        // An invisible action takes no space and does not close the column, so the small buttons
        // on either side of it still stack together.
        if (!item.action->isVisible()) {
            if (apply && item.button)
                item.button->hide();
            continue;
        }
        if (!item.button) {
            closeColumn();
            if (apply)
                *separatorLines << x + RibbonMetrics::SeparatorWidth / 2;
            x += RibbonMetrics::SeparatorWidth;
            continue;
        }
        if (apply)
            item.button->show();
        const QSize hint = item.button->sizeHint();
        if (item.button->isLarge()) {
            closeColumn();
            if (apply)
                item.button->setGeometry(x, pad, hint.width(), metrics.groupContentHeight);
            x += hint.width() + 1;
            continue;
        }
        column << item.button;
        columnWidth = std::max(columnWidth, hint.width());
        if (column.size() == RibbonMetrics::SmallButtonsPerColumn)
            closeColumn();
    }
    // The last column may hold only one or two buttons, which would otherwise be neither placed
    // nor counted.
    closeColumn();
    return x - start;
}

void RibbonGroup::relayout()
{
    // Placing happens here as well as in resizeEvent(), because a change that leaves the group's
    // size as it was brings no resize.
    layoutItems(&m_separatorLines);
    updateGeometry();
    update();
}

QSize RibbonGroup::sizeHint() const
{
    const RibbonMetrics metrics = RibbonMetrics::of(this);
    const int pad = RibbonMetrics::GroupPadding;
    const int buttonsWidth = layoutItems(nullptr) + 2 * pad;
    const int captionWidth = std::min(fontMetrics().horizontalAdvance(RibbonText::displayText(m_title)) + 2 * pad + 8,
                                      RibbonMetrics::GroupCaptionMaxWidth);
    // Even an empty group with a short title keeps room for one large icon: 2 * 3 + 32 = 38
    // pixels.
    return {std::max({buttonsWidth, captionWidth, 2 * pad + RibbonMetrics::LargeIconSize}), metrics.groupHeight};
}

QSize RibbonGroup::minimumSizeHint() const
{
    return sizeHint();
}

QRect RibbonGroup::captionRect() const
{
    const int captionHeight = RibbonMetrics::of(this).groupCaptionHeight;
    return {1, height() - captionHeight - 1, width() - 2, captionHeight};
}

void RibbonGroup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Places the buttons without updateGeometry(), since a new size does not change the size hint.
    layoutItems(&m_separatorLines);
}

void RibbonGroup::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayout();
    else if (event->type() == QEvent::EnabledChange)
        update();
}

void RibbonGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const RibbonColors colors = RibbonColors::current();
    const QRect caption = captionRect();
    if (!colors.flat) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.groupCaption);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawRoundedRect(QRectF(caption).adjusted(0.5, 0, -0.5, 0), 2, 2);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    painter.setPen(isEnabled() ? colors.groupCaptionText : colors.disabledText);
    // At its hinted width the group leaves the text 4 pixels more than it needs, so a title is
    // shortened once it passes the caption's maximum width.
    const QString text = RibbonText::fitText(RibbonText::displayText(m_title), fontMetrics(), caption.width() - 8);
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, text);

    painter.setPen(colors.groupSeparator);
    for (int x : qAsConst(m_separatorLines))
        painter.drawLine(x, RibbonMetrics::GroupPadding + 2, x, caption.top() - 3);
}

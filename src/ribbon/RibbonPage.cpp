/*
 * Holds a ribbon page's groups in a horizontal row and paints the band behind them. Groups are
 * tracked through guarded pointers, so lookups, counts and painting work from the groups that
 * still exist. Changes to the title or context are announced by signals, and the groups' triggered
 * actions are passed on through the page's own signal.
 */
#include "RibbonPage.h"

#include "RibbonColors.h"
#include "RibbonGroup.h"
#include "RibbonMetrics.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr int PageMargin = 3;
}

RibbonPage::RibbonPage(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_layout(new QHBoxLayout(this))
{
    // A page never squeezes its groups: in a narrow window it runs on past the ribbon's edge.
    m_layout->setSizeConstraint(QLayout::SetMinimumSize);
    m_layout->setContentsMargins(PageMargin, PageMargin, PageMargin, PageMargin);
    m_layout->setSpacing(RibbonMetrics::GroupSpacing);
    // The stretch stays last and takes up the spare width, which keeps the groups packed at the
    // left.
    m_layout->addStretch(1);
}

RibbonPage::~RibbonPage()
{
    emit destroying(this);
}

QString RibbonPage::title() const
{
    return m_title;
}

void RibbonPage::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

RibbonGroup *RibbonPage::addGroup(const QString &title)
{
    auto *group = new RibbonGroup(title, this);
    // Inserts ahead of the trailing stretch: with two groups the layout counts 3 items, so the
    // third group goes in at index 2.
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups << group;
    connect(group, &RibbonGroup::actionTriggered, this, &RibbonPage::actionTriggered);
    return group;
}

// Groups deleted by their owner drop out of the list.
QVector<RibbonGroup *> RibbonPage::liveGroups() const
{
    QVector<RibbonGroup *> groups;
    for (const QPointer<RibbonGroup> &group : m_groups) {
        if (group)
            groups << group;
    }
    return groups;
}

// Indexes count living groups only, so deleting group 0 makes the former group 1 answer to 0.
RibbonGroup *RibbonPage::group(int index) const
{
    const QVector<RibbonGroup *> groups = liveGroups();
    return index >= 0 && index < groups.size() ? groups.at(index) : nullptr;
}

int RibbonPage::groupCount() const
{
    return liveGroups().size();
}

void RibbonPage::setContextColor(const QColor &color)
{
    // Setting the same colour again sends no signal.
    if (m_contextColor == color)
        return;
    m_contextColor = color;
    emit contextChanged();
}

QColor RibbonPage::contextColor() const
{
    return m_contextColor;
}

bool RibbonPage::isContextPage() const
{
    return m_contextColor.isValid();
}

void RibbonPage::setContextTitle(const QString &title)
{
    if (m_contextTitle == title)
        return;
    m_contextTitle = title;
    emit contextChanged();
}

QString RibbonPage::contextTitle() const
{
    return m_contextTitle;
}

void RibbonPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const RibbonColors colors = RibbonColors::current();
    const QRect area = rect();
    colors.fillGradient(painter, area, colors.pageTop, colors.pageBottom);
    if (isContextPage()) {
        // A faint wash of the context colour tells the page from the others.
        QColor wash = m_contextColor;
        wash.setAlpha(28);
        painter.fillRect(area, wash);
    }
    // No top edge: the tab row's line runs there, open under the current tab.
    painter.setPen(colors.border);
    const QRect edge = area.adjusted(0, 0, -1, -1);
    painter.drawLine(edge.topLeft(), edge.bottomLeft());
    painter.drawLine(edge.bottomLeft(), edge.bottomRight());
    painter.drawLine(edge.bottomRight(), edge.topRight());

    painter.setPen(colors.groupSeparator);
    const QVector<RibbonGroup *> groups = liveGroups();
    for (const RibbonGroup *group : groups) {
        // A hidden group gets no space in the layout, and its old geometry would put a stray line
        // on the page.
        if (group->isHidden())
            continue;
        const QRect box = group->geometry();
        // Centres the line in the 5 pixel gap: a group whose right edge is 99 has its neighbour at
        // 105, and the line runs at 99 + 3 = 102.
        const int x = box.right() + (RibbonMetrics::GroupSpacing + 1) / 2;
        painter.drawLine(x, box.top() + 2, x, box.bottom() - 2);
    }
}

/*
 * Sets up the quick-access bar's customise button and fills its menu. The menu is rebuilt from the
 * bar's current actions whenever it is about to show, and toggling an entry shows or hides the
 * matching action. When the bar belongs to a ribbon, a last entry switches the ribbon between
 * minimised and maximised.
 */
#include "RibbonQuickAccessBar.h"

#include "RibbonBar.h"
#include "RibbonText.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

RibbonQuickAccessBar::RibbonQuickAccessBar(QWidget *parent)
    : RibbonButtonRow(RibbonButton::OnTitleRow, Qt::ToolButtonIconOnly, parent)
    , m_customizeAction(new QAction(this))
    , m_customizeMenu(new QMenu(this))
{
    m_customizeAction->setToolTip(QCoreApplication::translate("Ribbon", "Customize Quick Access Bar"));
    auto *button = new RibbonButton(m_customizeAction, Qt::ToolButtonIconOnly, RibbonButton::OnTitleRow, this);
    button->setObjectName(QStringLiteral("ribbonCustomizeButton"));
    button->setMenu(m_customizeMenu, QToolButton::InstantPopup);
    addTrailingWidget(button);
    connect(m_customizeMenu, &QMenu::aboutToShow, this, &RibbonQuickAccessBar::fillCustomizeMenu);
}

QAction *RibbonQuickAccessBar::customizeAction() const
{
    return m_customizeAction;
}

QMenu *RibbonQuickAccessBar::customizeMenu() const
{
    return m_customizeMenu;
}

// Built each time the menu opens, so that it shows the bar as it is and the current language.
void RibbonQuickAccessBar::fillCustomizeMenu()
{
    // Clearing also deletes the entries the menu owns, and their connections go with them.
    m_customizeMenu->clear();
    QAction *heading = m_customizeMenu->addAction(QCoreApplication::translate("Ribbon", "Customize Quick Access Bar"));
    heading->setEnabled(false);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    const QList<QAction *> barActions = actions();
    for (QAction *action : barActions) {
        if (action->isSeparator())
            continue;
        // No icon, so that the check mark shows.
        QAction *entry = m_customizeMenu->addAction(RibbonText::displayText(action->text()).trimmed());
        entry->setCheckable(true);
        // The state is set before toggled is connected, so filling the menu does not itself change
        // the bar.
        entry->setChecked(isActionVisible(action));
        // The action may be deleted while its entry still exists; the guarded pointer then turns
        // the toggle into a no-op.
        QPointer<QAction> shown = action;
        connect(entry, &QAction::toggled, this, [this, shown](bool visible) {
            if (shown)
                setActionVisible(shown, visible);
        });
    }
    RibbonBar *bar = RibbonBar::of(this);
    // Without a ribbon there is nothing to minimise, and the menu ends with the action list.
    if (!bar)
        return;
    m_customizeMenu->addSeparator();
    const QString minimizeText = bar->isMinimized() ? QCoreApplication::translate("Ribbon", "Maximize the Ribbon")
                                                    : QCoreApplication::translate("Ribbon", "Minimize the Ribbon");
    QPointer<RibbonBar> owner = bar;
    connect(m_customizeMenu->addAction(minimizeText), &QAction::triggered, this, [owner] {
        // Reads the state again at the click instead of relying on the one the text was chosen by.
        if (owner)
            owner->setMinimized(!owner->isMinimized());
    });
}

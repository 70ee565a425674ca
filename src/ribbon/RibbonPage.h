#pragma once

#include <QColor>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QAction;
class QHBoxLayout;
class RibbonGroup;

// One page of the ribbon: a band of groups side by side with thin lines between them. A
// contextual page (one with a context colour) has its tab tinted and, with a context title, a
// label of that colour over its tab.
class RibbonPage : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonPage(const QString &title, QWidget *parent = nullptr);
    ~RibbonPage() override;

    QString title() const;
    void setTitle(const QString &title);

    RibbonGroup *addGroup(const QString &title);
    // Null for an index outside 0 .. groupCount() - 1.
    RibbonGroup *group(int index) const;
    int groupCount() const;

    // An invalid colour (the default) makes the page an ordinary one.
    void setContextColor(const QColor &color);
    QColor contextColor() const;
    bool isContextPage() const;
    void setContextTitle(const QString &title);
    QString contextTitle() const;

signals:
    void titleChanged(const QString &title);
    void contextChanged();
    // Sent while the page is still whole, so that its ribbon can let it go.
    void destroying(RibbonPage *page);
    // A button's action on the page, or an item of its menu, was triggered.
    void actionTriggered(QAction *action);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QColor m_contextColor;
    QString m_contextTitle;
    QHBoxLayout *m_layout;
    QVector<RibbonGroup *> liveGroups() const;

    QVector<QPointer<RibbonGroup>> m_groups;
};

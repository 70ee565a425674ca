#pragma once

#include "RibbonButton.h"

// The application button at the left of the tab row: a coloured button that opens the
// application menu. With the follow-style tool-button style it shows its icon and caption,
// with text only the caption alone.
class RibbonSystemButton : public RibbonButton
{
    Q_OBJECT
public:
    RibbonSystemButton(QAction *action, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void grabMnemonic();

    int m_mnemonicId = 0;
};

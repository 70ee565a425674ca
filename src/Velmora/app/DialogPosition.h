#pragma once

#include <QPoint>
#include <QRect>
#include <QVector>

#include <optional>

// Where a dialog opens, decided from the screens' available areas alone (the primary
// screen's first), so that it can be worked out without a screen.
//
// The default is the top-left corner of the dialog's frame centred on the primary area. A
// stored corner is kept when it lies inside some screen's area, edges included; anything
// else, or no stored corner, gives the default. Only the corner is tested, so a dialog may
// reach past a screen's right or bottom edge.
QPoint centredDialogPosition(const QRect &primaryArea, const QRect &frame);
QPoint chooseDialogPosition(const QVector<QRect> &availableAreas, const QRect &frame,
                            const std::optional<QPoint> &stored);

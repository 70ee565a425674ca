/*
 * Centres a dialog's frame on the primary screen's area, then prefers a stored corner if some
 * screen still contains it.
 */
#include "DialogPosition.h"

#include <algorithm>

QPoint centredDialogPosition(const QRect &primaryArea, const QRect &frame)
{
    // A 400x300 frame on a 1920x1080 area at the origin opens at (760, 390).
    QRect centred = frame;
    centred.moveCenter(primaryArea.center());
    return centred.topLeft();
}

QPoint chooseDialogPosition(const QVector<QRect> &availableAreas, const QRect &frame,
                            const std::optional<QPoint> &stored)
{
    // With no areas the frame is centred about the origin.
    const QRect primary = availableAreas.isEmpty() ? QRect() : availableAreas.first();
    const QPoint fallback = centredDialogPosition(primary, frame);
    if (!stored)
        return fallback;
    const bool onAScreen = std::any_of(availableAreas.begin(), availableAreas.end(),
                                       [&](const QRect &area) { return area.contains(*stored); });
    return onAScreen ? *stored : fallback;
}

/*
 * Checks which top-left corner a dialog gets: a stored corner lying on one of the given screens is
 * kept, anything else gives way to centring on the first screen. Two tests pass hand-made
 * rectangles, so their results don't depend on the machine. The last one takes the same rule
 * through stored settings and the real primary screen, and so needs a running QGuiApplication.
 */
#include "DialogPosition.h"
#include "FreshSettingsStore.h"
#include "SettingsStore.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Gives text such as "760,370", so that a failed comparison prints readable coordinates.
std::string describe(const QPoint &p)
{
    return std::to_string(p.x()) + "," + std::to_string(p.y());
}

} // namespace

TEST(DialogPosition, StoredCornerOnAnyScreenIsKeptElseCentred)
{
    // Two screens side by side, the primary one first; the second is shorter.
    const QVector<QRect> screens = {QRect(0, 0, 1920, 1040), QRect(1920, 200, 1280, 800)};
    const QRect frame(0, 0, 400, 300);
    // The primary area's centre is (959, 519); the frame's own half is (199, 149).
    const QPoint centred(760, 370);
    // Edges are inclusive, as a QRect's right is left + width - 1: 1919 for the primary, 1920 +
    // 1280 - 1 = 3199 for the second. Only the corner counts: at (1919, 1039) a single pixel of
    // the frame is on screen, yet the position is kept.
    struct Case
    {
        const char *name;
        std::optional<QPoint> stored;
        QPoint expected;
    } cases[] = {
        {"nothing stored", std::nullopt, centred},
        {"inside the primary", QPoint(100, 100), QPoint(100, 100)},
        {"top-left corner of the primary", QPoint(0, 0), QPoint(0, 0)},
        {"bottom-right corner of the primary", QPoint(1919, 1039), QPoint(1919, 1039)},
        {"inside the second screen", QPoint(2500, 600), QPoint(2500, 600)},
        {"bottom-right corner of the second", QPoint(3199, 999), QPoint(3199, 999)},
        {"one pixel right of every screen", QPoint(3200, 500), centred},
        {"one pixel below the primary, left of the second", QPoint(1919, 1040), centred},
        {"above the second screen's area", QPoint(2000, 199), centred},
        {"left of every screen", QPoint(-1, 10), centred},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(chooseDialogPosition(screens, frame, c.stored)), describe(c.expected));
    }
    EXPECT_EQ(describe(centredDialogPosition(screens[0], frame)), describe(centred));
}

TEST(DialogPosition, WithoutScreensTheDefaultIsUsed)
{
    const QRect frame(0, 0, 10, 10);
    EXPECT_EQ(chooseDialogPosition({}, frame, QPoint(5, 5)), centredDialogPosition(QRect(), frame));
}

using StoredDialogPosition = FreshSettingsStore;

TEST_F(StoredDialogPosition, FollowsTheScreensOfTheApplication)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    const QRect frame(0, 0, 300, 200);
    const QPoint centred = centredDialogPosition(area, frame);
    EXPECT_EQ(getDialogPosition(DialogKey::PosImportFromProject, frame), centred);

    setDialogPosition(DialogKey::PosImportFromProject, area.topLeft() + QPoint(5, 6));
    EXPECT_EQ(getDialogPosition(DialogKey::PosImportFromProject, frame), area.topLeft() + QPoint(5, 6));
    // bottomRight() still lies inside the area; one column further does not.
    setDialogPosition(DialogKey::PosImportFromProject, area.bottomRight() + QPoint(1, 0));
    EXPECT_EQ(getDialogPosition(DialogKey::PosImportFromProject, frame), centred);
}

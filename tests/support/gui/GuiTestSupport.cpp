#include "GuiTestSupport.h"

#include "ScreenshotFolder.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// GCC says so with its own macro; clang through __has_feature (which Qt defines as 0 for
// compilers without it, so it is asked second).
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_GUI_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_GUI_TEST_LEAK_CHECK 1
#endif
#endif
#ifdef VELMORA_GUI_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

// The test main calls this when the binary links it (a weak reference there), to run the
// tests in a QApplication instead of a core application.
QCoreApplication *createGuiTestApplication(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef VELMORA_GUI_TEST_LEAK_CHECK
    // The offscreen platform never frees the screen and cursor it makes at start-up; what the
    // tests allocate afterwards is still checked for leaks.
    __lsan::ScopedDisabler platformStartUp;
#endif
    auto *app = new QApplication(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    return app;
}

bool showActiveWindow(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

namespace {

QString currentTestName()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = test ? QStringLiteral("%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                       QString::fromUtf8(test->name()))
                        : QStringLiteral("screenshot");
    // Parameterised tests carry slashes in their names.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

// Popups and menus are windows of their own; the user sees them over the window they belong to.
void paintOpenPopups(QPainter &painter, const QWidget *widget)
{
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window == widget->window() || !window->isVisible())
            continue;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Popup && type != Qt::ToolTip)
            continue;
        painter.drawPixmap(window->geometry().topLeft() - origin, window->grab());
    }
}

} // namespace

QString saveScreenshot(QWidget *widget, const QString &suffix)
{
    QCoreApplication::processEvents();
    QPixmap picture = widget->grab();
    {
        QPainter painter(&picture);
        paintOpenPopups(painter, widget);
    }
    QString name = currentTestName();
    if (!suffix.isEmpty())
        name += QLatin1Char('-') + suffix;
    const QString path = screenshotPath(name + QStringLiteral(".png"));
    return picture.save(path, "PNG") ? path : QString();
}

#include "PrivateHome.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// LeakSanitizer, in the sanitizer build: fontconfig leaves a few blocks of its configuration
// unreachable until the process ends.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// The thumbnail tests run in a GUI application, as the libraries do inside the desktop's
// processes: on the display when there is one (OpenGL under Xvfb), else on the offscreen
// platform, where only the software back-end draws. Each process has a home of its own
// (the libraries register in a file under it). The application is kept to the end of the
// process, as the libraries keep the one they make.
int main(int argc, char **argv)
{
    PrivateHome home;
    if (!home.isValid())
        return 1;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto *application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

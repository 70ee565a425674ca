#include <QCoreApplication>
#include <QGuiApplication>

#if defined(__SANITIZE_ADDRESS__)
#define THUMBNAIL_TESTS_CHECK_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define THUMBNAIL_TESTS_CHECK_LEAKS 1
#endif
#endif
#ifdef THUMBNAIL_TESTS_CHECK_LEAKS
#include <sanitizer/lsan_interface.h>
#endif

// LeakSanitizer, in the sanitizer build: what the system's libraries keep to the end of the
// process (fontconfig's configuration, Mesa's driver state, the Qt platform's screens) is not
// the tests' to free.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libglapi.so\n"
           "leak:libLLVM\n"
           "leak:libqoffscreen.so\n"
           "leak:libqxcb.so\n"
           "leak:libqxcb-glx-integration.so\n"
           "leak:libQt5XcbQpa.so\n";
}

// AddressSanitizer's strict string checks take the X11 keyboard library's strndup of a
// string that is not terminated within its bound for an overflow.
extern "C" __attribute__((visibility("default"))) const char *__asan_default_suppressions()
{
    return "interceptor_via_lib:libxkbcommon-x11.so\n";
}

namespace {

// Leaks are looked for as the application goes, once the tests ran: the platform's plugins
// are still loaded then, so that what they allocated is named and left out above.
void checkLeaksWhilePluginsAreLoaded()
{
#ifdef THUMBNAIL_TESTS_CHECK_LEAKS
    __lsan_do_leak_check();
#endif
}

} // namespace

// The test main (tests/support/fixtures) runs the thumbnail tests in this application, a GUI
// one as the libraries find inside the desktop's processes: on the display when there is one
// (OpenGL under Xvfb), else on the offscreen platform, where only the software back-end draws.
QCoreApplication *createGuiTestApplication(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto *application = new QGuiApplication(argc, argv);
    qAddPostRoutine(checkLeaksWhilePluginsAreLoaded);
    return application;
}

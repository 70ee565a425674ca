#include "ThumbnailModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>

#include <dlfcn.h>

#include <new>

namespace {

std::u16string &modulePathStorage()
{
    static std::u16string path;
    return path;
}

// The arguments the application keeps for as long as it lives.
int moduleArgumentCount = 0;
char moduleProgramName[] = "velmora-thumbnails";
char modulePlatformOption[] = "-platform";
char modulePlatforms[] = "xcb;offscreen";
char *moduleArguments[] = {moduleProgramName, modulePlatformOption, modulePlatforms, nullptr};

void makeModuleApplication()
{
    // A platform the process chose in its environment is left to the application.
    moduleArgumentCount = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? 3 : 0;
    try {
        new (std::nothrow) QGuiApplication(moduleArgumentCount, moduleArguments);
    } catch (...) {
    }
}

} // namespace

void attachThumbnailModule(const void *addressInLibrary)
{
    Dl_info info{};
    if (dladdr(addressInLibrary, &info) && info.dli_fname) {
        const QString path = QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
        modulePathStorage() = path.toStdU16String();
    }
    if (!QCoreApplication::instance())
        makeModuleApplication();
}

const std::u16string &thumbnailModulePath()
{
    return modulePathStorage();
}

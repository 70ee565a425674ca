#include "ThumbnailerCommand.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

// velmora-thumbnailer -s SIZE INPUT OUTPUT.png: the thumbnail of an SLC or STL file for the
// freedesktop thumbnail cache. File managers run thumbnailers without a display, so the
// picture is always drawn on the offscreen platform, in software.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ThumbnailerCommand::Arguments arguments;
    QString problem;
    if (!ThumbnailerCommand::parse(QCoreApplication::arguments().mid(1), arguments, problem)) {
        std::fprintf(stderr, "velmora-thumbnailer: %s\n", qPrintable(problem));
        return ThumbnailerCommand::WrongArguments;
    }
    // Beside the program in the build, in the library folder once installed.
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QStringList folders = {programFolder.absolutePath(),
                                 programFolder.absoluteFilePath(QStringLiteral(VELMORA_THUMBNAIL_LIBRARY_FOLDER))};
    const ThumbnailerCommand::ExitCode result = ThumbnailerCommand::run(arguments, folders, problem);
    if (result != ThumbnailerCommand::Drawn)
        std::fprintf(stderr, "velmora-thumbnailer: %s\n", qPrintable(problem));
    return result;
}

#pragma once

#include <QString>
#include <QStringList>

// The freedesktop thumbnailer's command line, "velmora-thumbnailer -s SIZE INPUT OUTPUT.png",
// and the run that draws INPUT's thumbnail through the library serving its extension, as
// the desktop shell would: class factory, CreateInstance, Initialize with the file as a
// stream, GetThumbnail(SIZE), and the picture saved as PNG, replacing OUTPUT only once it
// is written whole.
namespace ThumbnailerCommand {

enum ExitCode {
    Drawn = 0,
    // The content cannot be used (or read, or the picture written): nothing is written.
    Unusable = 1,
    WrongArguments = 2,
};

struct Arguments
{
    unsigned size = 0;
    QString input;
    QString output;
};

// The arguments after the program's name. False, with the reason, when they are not exactly
// "-s", a size from 1 to 4096, an input with the extension ".slc" or ".stl" (any case) and
// an output path.
bool parse(const QStringList &arguments, Arguments &parsed, QString &problem);

// The thumbnail drawn and saved, the libraries looked for in libraryFolders in order;
// problem says why when the result is not Drawn.
ExitCode run(const Arguments &arguments, const QStringList &libraryFolders, QString &problem);

constexpr unsigned MaxSize = 4096;

} // namespace ThumbnailerCommand

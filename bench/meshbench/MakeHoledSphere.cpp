/*
 * Encodes the complete sphere in memory, then writes it to the one given path in a single call.
 * The exit code is 2 for a bad command line and 1 for a failed write.
 */
#include "HoledSphere.h"
#include "StlFixtureWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <iostream>

// velmora-make-holed-sphere OUTPUT.stl: writes the input of the hole-fill stage as binary
// STL (HoledSphere.h).
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || !arguments[1].endsWith(QLatin1String(".stl"), Qt::CaseInsensitive)) {
        std::cerr << "usage: velmora-make-holed-sphere OUTPUT.stl\n"
                     "Writes the holed 1,000,000-triangle sphere as binary STL.\n";
        return 2;
    }
    QFile file(arguments[1]);
    const QByteArray bytes = binaryStl(holedSphereFacets());
    // WriteOnly truncates an existing file. write returns the bytes accepted or -1, so comparing
    // with the full size catches a short write too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::cerr << "velmora-make-holed-sphere: cannot write " << arguments[1].toLocal8Bit().constData() << '\n';
        return 1;
    }
    return 0;
}

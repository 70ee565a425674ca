/*
 * Checks the single output path, encodes the torus in memory and writes it in one call, with exit
 * code 2 for a bad command line and 1 for a failed write.
 */
#include "ReductionTorus.h"
#include "StlFixtureWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <iostream>

// velmora-make-torus OUTPUT.stl: writes the input of the reduction stage as binary STL
// (ReductionTorus.h).
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || !arguments[1].endsWith(QLatin1String(".stl"), Qt::CaseInsensitive)) {
        std::cerr << "usage: velmora-make-torus OUTPUT.stl\n"
                     "Writes the 1,000,000-triangle torus as binary STL.\n";
        return 2;
    }
    QFile file(arguments[1]);
    // The bytes are complete before the file is opened, so an existing file is not truncated until
    // there is data to replace it.
    const QByteArray bytes = binaryStl(reductionTorusFacets());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::cerr << "velmora-make-torus: cannot write " << arguments[1].toLocal8Bit().constData() << '\n';
        return 1;
    }
    return 0;
}

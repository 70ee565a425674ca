/*
 * Picks one of two generated meshes by the first argument, encodes it in memory and writes it to
 * the path in the second. The exit code is 2 for a bad command line and 1 for a failed write.
 */
#include "ReductionInputs.h"
#include "StlFixtureWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <iostream>

// velmora-make-reduction-input torus|sphere OUTPUT.stl: writes an input of the reduction
// stage as binary STL (ReductionInputs.h).
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // The count is tested first, so a missing argument is not indexed here or in the suffix test
    // below. The shape word must match in case, the suffix need not.
    const bool known = arguments.size() == 3
                       && (arguments[1] == QLatin1String("torus") || arguments[1] == QLatin1String("sphere"));
    if (!known || !arguments[2].endsWith(QLatin1String(".stl"), Qt::CaseInsensitive)) {
        std::cerr << "usage: velmora-make-reduction-input torus|sphere OUTPUT.stl\n"
                     "Writes the 1,000,000-triangle torus or UV sphere as binary STL.\n";
        return 2;
    }
    QFile file(arguments[2]);
    // Only two words pass the check above, so anything but torus means sphere here.
    const bool torus = arguments[1] == QLatin1String("torus");
    const QByteArray bytes = binaryStl(torus ? reductionTorusFacets() : reductionSphereFacets());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::cerr << "velmora-make-reduction-input: cannot write " << arguments[2].toLocal8Bit().constData() << '\n';
        return 1;
    }
    return 0;
}

#include "FixtureFiles.h"
#include "StlFixtureWriter.h"
#include "TwoSpheres.h"

#include <QCoreApplication>

#include <algorithm>
#include <iostream>

namespace {

bool write(const QString &path, const MeshShape &shape)
{
    if (writeFile(path, binaryStl(MeshShapes::facetsOf(shape))))
        return true;
    std::cerr << "velmora-make-two-spheres: cannot write " << path.toLocal8Bit().constData() << '\n';
    return false;
}

bool isStl(const QString &path) { return path.endsWith(QLatin1String(".stl"), Qt::CaseInsensitive); }

} // namespace

// velmora-make-two-spheres BOTH.stl [FIRST.stl SECOND.stl]: writes the input of the union
// stage as binary STL (TwoSpheres.h), and each sphere alone for the peer when asked.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool valid = (arguments.size() == 2 || arguments.size() == 4)
                       && std::all_of(arguments.begin() + 1, arguments.end(), isStl);
    if (!valid) {
        std::cerr << "usage: velmora-make-two-spheres BOTH.stl [FIRST.stl SECOND.stl]\n"
                     "Writes the two crossing 500,000-triangle spheres as binary STL, and each alone.\n";
        return 2;
    }
    if (!write(arguments[1], TwoSpheres::both()))
        return 1;
    if (arguments.size() == 4 && (!write(arguments[2], TwoSpheres::first()) || !write(arguments[3], TwoSpheres::second())))
        return 1;
    return 0;
}

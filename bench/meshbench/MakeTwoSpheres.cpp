#include "GeneratorOutput.h"
#include "TwoSpheres.h"

#include <QCoreApplication>

#include <algorithm>
#include <iostream>

// velmora-make-two-spheres BOTH.stl [FIRST.stl SECOND.stl]: writes the input of the union
// stage as binary STL (TwoSpheres.h), and each sphere alone for the peer when asked.
int main(int argc, char **argv)
{
    using GeneratorOutput::writeStl;
    constexpr const char *Program = "velmora-make-two-spheres";
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool valid = (arguments.size() == 2 || arguments.size() == 4)
                       && std::all_of(arguments.begin() + 1, arguments.end(), GeneratorOutput::isStl);
    if (!valid) {
        std::cerr << "usage: velmora-make-two-spheres BOTH.stl [FIRST.stl SECOND.stl]\n"
                     "Writes the two crossing 500,000-triangle spheres as binary STL, and each alone.\n";
        return 2;
    }
    if (!writeStl(Program, arguments[1], MeshShapes::facetsOf(TwoSpheres::both())))
        return 1;
    if (arguments.size() == 4
        && (!writeStl(Program, arguments[2], MeshShapes::facetsOf(TwoSpheres::first()))
            || !writeStl(Program, arguments[3], MeshShapes::facetsOf(TwoSpheres::second()))))
        return 1;
    return 0;
}

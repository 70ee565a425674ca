#include "GeneratorOutput.h"
#include "ZigZagSphere.h"

#include <QCoreApplication>

#include <algorithm>
#include <iostream>

// velmora-make-zigzag-sphere SPHERE.stl [BOTH.stl]: writes the sphere with zig-zag poles
// (ZigZagSphere.h) as binary STL and, when asked, the sphere with its moved copy, the
// input of the union stage.
int main(int argc, char **argv)
{
    using GeneratorOutput::writeStl;
    constexpr const char *Program = "velmora-make-zigzag-sphere";
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool valid = (arguments.size() == 2 || arguments.size() == 3)
                       && std::all_of(arguments.begin() + 1, arguments.end(), GeneratorOutput::isStl);
    if (!valid) {
        std::cerr << "usage: velmora-make-zigzag-sphere SPHERE.stl [BOTH.stl]\n"
                     "Writes the 999,996-triangle sphere with zig-zag poles as binary STL, and with its copy\n"
                     "moved 20 mm along x.\n";
        return 2;
    }
    if (!writeStl(Program, arguments[1], MeshShapes::facetsOf(ZigZagSphere::sphere())))
        return 1;
    if (arguments.size() == 3 && !writeStl(Program, arguments[2], MeshShapes::facetsOf(ZigZagSphere::withMovedCopy())))
        return 1;
    return 0;
}

#include "GeneratorOutput.h"
#include "SupportModels.h"

#include <QCoreApplication>

#include <iostream>

// velmora-make-mushroom OUT.stl: writes the support benchmarks' mushroom (SupportModels.h)
// as binary STL, the input of the support stages and of the peer's support run.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || !GeneratorOutput::isStl(arguments[1])) {
        std::cerr << "usage: velmora-make-mushroom OUT.stl\n"
                     "Writes the 1,000,000-triangle mushroom of the support benchmarks as binary STL.\n";
        return 2;
    }
    const MeshShape mushroom = SupportModels::mushroomShape();
    return GeneratorOutput::writeStl("velmora-make-mushroom", arguments[1], MeshShapes::facetsOf(mushroom)) ? 0 : 1;
}

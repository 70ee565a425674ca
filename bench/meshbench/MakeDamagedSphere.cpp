#include "DamagedSphere.h"
#include "GeneratorOutput.h"

#include <QCoreApplication>

#include <iostream>

namespace {

using GeneratorOutput::isStl;

bool write(const QString &path, const std::vector<StlFacetRecord> &facets)
{
    return GeneratorOutput::writeStl("velmora-make-damaged-sphere", path, facets);
}

} // namespace

// velmora-make-damaged-sphere OUTPUT.stl [INTACT.stl]: writes the input of the repair
// stage as binary STL (DamagedSphere.h), and the sphere it was made from when asked.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3 || !isStl(arguments[1])
        || (arguments.size() == 3 && !isStl(arguments[2]))) {
        std::cerr << "usage: velmora-make-damaged-sphere OUTPUT.stl [INTACT.stl]\n"
                     "Writes the damaged 1,000,000-triangle sphere as binary STL, and the intact one.\n";
        return 2;
    }
    if (!write(arguments[1], DamagedSphere::facets()))
        return 1;
    if (arguments.size() == 3
        && !write(arguments[2], MeshShapes::uvSphereFacets(DamagedSphere::Slices, DamagedSphere::Stacks)))
        return 1;
    return 0;
}

/*
 * Turns three generated meshes into facets and passes them one by one to the shared STL writer,
 * which reports a failed file on stderr itself. The exit code is 2 for a bad command line or a
 * folder that does not exist, 1 for a failed write and 0 once the three files are written.
 */
#include "GeneratorOutput.h"
#include "SupportDetectInputs.h"

#include <QCoreApplication>
#include <QDir>

#include <iostream>

// velmora-make-detect-inputs DIR: writes the inputs of the support-surface measures
// (SupportDetectInputs.h) into the folder as binary STL: bench-sphere.stl,
// noisy-plate.stl and plate-on-post.stl.
int main(int argc, char **argv)
{
    constexpr const char *Program = "velmora-make-detect-inputs";
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || !QDir(arguments[1]).exists()) {
        std::cerr << "usage: velmora-make-detect-inputs DIR\n"
                     "Writes bench-sphere.stl, noisy-plate.stl and plate-on-post.stl into the existing folder DIR.\n";
        return 2;
    }
    const QDir dir(arguments[1]);
    using GeneratorOutput::writeStl;
    // The && chain stops at the first failure: if noisy-plate.stl cannot be written,
    // bench-sphere.stl stays in the folder and plate-on-post.stl is not even generated.
    const bool written =
        writeStl(Program, dir.filePath(QStringLiteral("bench-sphere.stl")),
                 MeshShapes::facetsOf(SupportDetectInputs::benchSphere()))
        && writeStl(Program, dir.filePath(QStringLiteral("noisy-plate.stl")),
                    MeshShapes::facetsOf(SupportDetectInputs::noisyPlate()))
        && writeStl(Program, dir.filePath(QStringLiteral("plate-on-post.stl")),
                    MeshShapes::facetsOf(SupportDetectInputs::plateOnPost()));
    return written ? 0 : 1;
}

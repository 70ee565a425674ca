/*
 * Writes one of two models to a single output path: the bracket by default, the overhang field
 * when the option precedes the path. Both forms go through the same path check.
 */
#include "GeneratorOutput.h"
#include "SampleModel.h"
#include "SupportModels.h"

#include <QCoreApplication>

#include <iostream>

// velmora-make-sample [--overhang-field] OUTPUT.stl: writes the bundled sample model, the
// bracket of res/samples/bracket.stl, or the support benchmarks' overhang field
// (SupportModels.h).
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    // The count includes the program name, so the option counts only with a path after it; alone
    // it is taken for the path and ends in the usage text.
    const bool overhangField = arguments.size() == 3 && arguments[1] == QLatin1String("--overhang-field");
    // Moves the output path from index 2 to index 1, where the checks and both writers expect it.
    if (overhangField)
        arguments.removeAt(1);
    if (arguments.size() != 2 || !GeneratorOutput::isStl(arguments[1])) {
        std::cerr << "usage: velmora-make-sample [--overhang-field] OUTPUT.stl\n"
                     "Writes the sample bracket, or the 1,000,000-triangle overhang field of the support\n"
                     "benchmarks, as binary STL.\n";
        return 2;
    }
    if (overhangField)
        return GeneratorOutput::writeStl("velmora-make-sample", arguments[1],
                                         MeshShapes::facetsOf(SupportModels::overhangFieldShape()))
                   ? 0
                   : 1;
    if (!writeBracketModel(arguments[1])) {
        std::cerr << "velmora-make-sample: cannot write " << arguments[1].toLocal8Bit().constData() << '\n';
        return 1;
    }
    return 0;
}

#include "SampleModel.h"

#include <QCoreApplication>

#include <iostream>

// velmora-make-sample OUTPUT.stl: writes the bundled sample model, the bracket of
// res/samples/bracket.stl.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || !arguments[1].endsWith(QLatin1String(".stl"), Qt::CaseInsensitive)) {
        std::cerr << "usage: velmora-make-sample OUTPUT.stl\n"
                     "Writes the sample bracket as binary STL.\n";
        return 2;
    }
    if (!writeBracketModel(arguments[1])) {
        std::cerr << "velmora-make-sample: cannot write " << arguments[1].toLocal8Bit().constData() << '\n';
        return 1;
    }
    return 0;
}

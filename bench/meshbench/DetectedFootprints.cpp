#include "MeshBenchRun.h"
#include "MeshBenchStage.h"

#include "SlaSupport.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "SupportSurface.h"

#include <QCoreApplication>

#include <fstream>
#include <iostream>

// velmora-detected-footprints OUT.txt FILE [ANGLE]: loads and builds the mesh as the
// driver does, detects its support surfaces (--detect-surfaces) and writes every surface
// triangle seen from above to OUT.txt, one "surface x0 y0 x1 y1 x2 y2" a line, for the
// coverage script (bench/support_coverage.py). The driver's line goes to stdout.

namespace {

MeshBenchFields writeFootprints(StlObject &mesh, const QString &path)
{
    std::ofstream out(localText(path));
    const SlaSupport &set = *mesh.supportSet();
    std::int64_t written = 0;
    for (int i = 0; i < set.surfaceCount(); ++i)
        for (const StlTriangle *t : set.surfaceAt(i)->triangles()) {
            out << i;
            for (int slot = 0; slot < 3; ++slot)
                out << ' ' << t->vertex(slot)->x << ' ' << t->vertex(slot)->y;
            out << '\n';
            ++written;
        }
    if (!out)
        throw std::runtime_error("cannot write " + localText(path));
    return {{"footprint_triangles", written}};
}

MeshBenchStage footprintStage()
{
    return meshBenchStage<QString>(
        "write-footprints", "--write-footprints=PATH  writes the surface triangles seen from above to PATH",
        [](const MeshBenchValueText &text) -> std::optional<QString> {
            if (!text || text->isEmpty())
                return std::nullopt;
            return *text;
        },
        writeFootprints);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3 && arguments.size() != 4) {
        std::cerr << "usage: velmora-detected-footprints OUT.txt FILE [ANGLE]\n";
        return 2;
    }
    const QString detect = arguments.size() == 4 ? QStringLiteral("--detect-surfaces=") + arguments[3]
                                                 : QStringLiteral("--detect-surfaces");
    return runMeshBench({detect, QStringLiteral("--write-footprints=") + arguments[1], arguments[2]}, std::cout,
                        std::cerr, {footprintStage()});
}

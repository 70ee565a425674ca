#include "FixtureFiles.h"
#include "MeshShapes.h"
#include "StlFixtureWriter.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

using MeshShapes::cubeFacets;

// Writes the seed corpora of the reader fuzz targets, one folder per target under the folder
// given, from the fixtures the tests use.
namespace {

using Seeds = std::vector<std::pair<const char *, QByteArray>>;

Seeds textSeeds()
{
    const QByteArray cube = textStl(cubeFacets());
    std::vector<StlFacetRecord> odd = cubeFacets(2.5f);
    odd[0][4] = std::numeric_limits<float>::infinity();
    odd[1][7] = -1e-30f;
    return {
        {"cube", cube},
        {"cube-with-byte-order-mark", "\xEF\xBB\xBF" + cube},
        {"cube-named-with-umlaut", textStl(cubeFacets(), "M\xC3\xBCller")},
        {"cube-crlf", QByteArray(cube).replace("\n", "\r\n")},
        {"odd-numbers", textStl(odd)},
        {"capitals-and-missing-words",
         "SOLID Part\nNORMAL 0 0 0 OUTER LOOP VERTEX 0 0 0 VERTEX 1 0 0 VERTEX 0 1 0\n"
         "normal 0 0 0 outer loop vertex 0 0 0 vertex 0 1 0 vertex 0 0 1 endloop\nENDSOLID other\n"},
        {"broken-facet", "solid x\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertx 0 1 0\n"},
        {"two-solids", cube + "solid second\n" + textStl(cubeFacets(5)).mid(14)},
        {"flat-facets", textStl({{0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0}})},
    };
}

Seeds binarySeeds()
{
    std::vector<StlFacetRecord> nan = cubeFacets();
    nan[3][5] = std::numeric_limits<float>::quiet_NaN();
    QByteArray cutRecord = binaryStl(cubeFacets(), "", 1000);
    cutRecord.chop(20);
    return {
        {"cube", binaryStl(cubeFacets())},
        {"cube-with-solid-header", binaryStl(cubeFacets(), "solid cube")},
        {"declares-more-than-it-holds", cutRecord},
        {"declares-fewer", binaryStl(cubeFacets(), "\x80", 5)},
        {"declares-the-most", binaryStl(cubeFacets(), "\x80", 4000000000u)},
        {"zero-count", binaryStl({}, "\x80 header")},
        {"not-finite-corner", binaryStl(nan)},
        {"flat-and-repeated-facets",
         binaryStl({{0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                    {0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0},
                    {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0},
                    {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}})},
        {"text-cube", textStl(cubeFacets())},
    };
}

bool writeSeeds(const QDir &root, const char *target, const Seeds &seeds)
{
    if (!root.mkpath(QString::fromLatin1(target)))
        return false;
    for (const auto &[name, bytes] : seeds)
        if (!writeFile(root.filePath(QStringLiteral("%1/%2").arg(QLatin1String(target), QLatin1String(name))), bytes))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: WriteFuzzSeeds FOLDER\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    if (!writeSeeds(root, "StlTextFuzz", textSeeds()) || !writeSeeds(root, "StlBinaryFuzz", binarySeeds())) {
        std::fprintf(stderr, "WriteFuzzSeeds: cannot write the seeds under %s\n", argv[1]);
        return 1;
    }
    return 0;
}

#include "FixtureFiles.h"
#include "MachineDefinition.h"
#include "MeshShapes.h"
#include "PlyFileHandling.h"
#include "SlcFixtureWriter.h"
#include "StlFixtureWriter.h"
#include "StlObject.h"
#include "VstlFileHandling.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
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

// The file a handler of the object wrote at the path, or nothing when it wrote none.
template <typename Handler>
QByteArray savedBy(const QDir &root, const char *name, StlObject &object, bool binary)
{
    const QString path = root.filePath(QLatin1String(name));
    Handler writer(path, &object);
    const int saved = binary ? writer.saveBinaryFile() : writer.saveAsciiFile();
    const QByteArray bytes = saved == 1 ? readFile(path) : QByteArray();
    QFile::remove(path);
    return bytes;
}

// A cube and, beside it, a cube with a hole, in one object, as a mesh writer writes them.
template <typename Handler>
QByteArray savedMesh(const QDir &root, const char *name, bool binary)
{
    StlObject object;
    MeshShape shape = MeshShapes::cube(2.0, {5, 0, 0});
    MeshShapes::append(shape, MeshShapes::cubeWithHole());
    MeshShapes::buildImported(object, shape);
    return savedBy<Handler>(root, name, object, binary);
}

// The written file, cut within its triangles and with its vertex count raised past any
// file.
Seeds vstlSeeds(const QDir &root)
{
    const QByteArray written = savedMesh<VstlFileHandling>(root, "written.vstl", true);
    if (written.isEmpty())
        return {};
    QByteArray huge = written;
    const std::uint32_t vertices = 0xFFFFFFF0u;
    huge.replace(VstlFileHandling::HeaderSize, 4, reinterpret_cast<const char *>(&vertices), 4);
    return {{"written", written}, {"cut", written.left(written.size() * 2 / 3)}, {"huge-vertex-count", huge}};
}

// The written files, text and binary, and the text one cut.
Seeds plySeeds(const QDir &root)
{
    const QByteArray binary = savedMesh<PlyFileHandling>(root, "written.ply", true);
    const QByteArray text = savedMesh<PlyFileHandling>(root, "written.ply", false);
    if (binary.isEmpty() || text.isEmpty())
        return {};
    return {{"binary", binary}, {"text", text}, {"text-cut", text.left(text.size() / 2)}};
}

// Three layers of a square and a triangle, as the slice-contour writers write them.
QByteArray savedSlc(bool binary)
{
    const std::vector<SlcFixtures::Ring> rings = {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{5, 5}, {6, 5}, {5, 7}}};
    std::vector<SlcFixtures::Layer> layers;
    for (int l = 0; l < 3; ++l)
        layers.push_back({0.1f * float(l), rings});
    return SlcFixtures::writtenSlc(layers, {{0, 0.1f, 0.004f, 0}}, binary);
}

// The written files, and the binary one cut, without its end mark and with a boundary
// that claims more vertices than any file holds.
Seeds slcSeeds()
{
    const QByteArray binary = savedSlc(true);
    const QByteArray text = savedSlc(false);
    if (binary.isEmpty() || text.isEmpty())
        return {};
    QByteArray huge = binary;
    const std::uint32_t vertices = 0xFFFFFFF0u;
    // After the header text, the reserved bytes, the one sample entry and the first layer's
    // height and count.
    const int firstBoundary = binary.indexOf('\x1A') + 1 + 256 + 1 + 16 + 8;
    huge.replace(firstBoundary, 4, reinterpret_cast<const char *>(&vertices), 4);
    return {
        {"binary", binary},
        {"text", text},
        {"binary-cut-in-a-boundary", binary.left(binary.size() - 30)},
        {"binary-without-end-mark", binary.left(binary.size() - 8)},
        {"binary-huge-boundary", huge},
        {"text-cut", text.left(text.size() / 2)},
    };
}

// The thumbnail reader's seeds: the program's files and the SLC fuzz target's, with the
// cases its tests pin down (a 200-entry sample table, text without a header, counts past
// the content).
Seeds thumbnailSlcSeeds()
{
    Seeds seeds = slcSeeds();
    const std::vector<SlcFixtures::Layer> layers = {{0, {SlcFixtures::square(0, 0, 2)}},
                                                    {1, {SlcFixtures::closedCircle(1, 1, 1, 12)}}};
    seeds.push_back({"table-of-200", SlcFixtures::writtenSlc(layers, std::vector<std::array<float, 4>>(200, {0, 1, 0, 0}), true)});
    seeds.push_back({"text-without-header", "0.5 1\n4 0\n0 0\n2 0\n2 2\n0 2\n"});
    SlcFixtures::TinySlc empty;
    empty.layers = {{1, {}}, {2, {SlcFixtures::square(0, 0, 1)}}};
    seeds.push_back({"empty-first-layer", empty.binary()});
    seeds.push_back({"empty-first-layer-text", empty.ascii()});
    return seeds;
}

// The thumbnail reader's seeds: both STL targets' seeds and the lengths its binary form
// turns on.
Seeds thumbnailStlSeeds()
{
    Seeds seeds = textSeeds();
    for (auto &seed : binarySeeds())
        seeds.push_back(seed);
    const QByteArray two = binaryStl(cubeFacets(), "\x80").left(84 + 100);
    seeds.push_back({"132-bytes", QByteArray(132, '\x80')});
    seeds.push_back({"trailing-49", two + QByteArray(49, '\0')});
    seeds.push_back({"low-first-bytes", binaryStl(MeshShapes::facetsOf(MeshShapes::cube(2.0)), "plain header")});
    return seeds;
}

// A printer definition saved as a package, and its document alone.
Seeds machineXmlSeeds(const QDir &root)
{
    MachineDefinition definition;
    definition.load(root.filePath(QStringLiteral("Seed.vpl")), true); // names it after the path
    definition.setName(QStringLiteral("Seed"));
    definition.setModel(QStringLiteral("Bench"));
    definition.setPlatformSize(64.5f, 40, 120, false);
    if (!definition.save(false))
        return {};
    const QByteArray package = readFile(definition.packagePath());
    QFile::remove(definition.packagePath());
    return {{"package", package}, {"document", definition.machineXmlDocument()}};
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
    // The writers' seeds are written into the folder first, so it must be there.
    const bool made = root.mkpath(QStringLiteral("."));
    const std::pair<const char *, Seeds> targets[] = {
        {"StlTextFuzz", textSeeds()},
        {"StlBinaryFuzz", binarySeeds()},
        {"SlcFuzz", slcSeeds()},
        {"ThumbSlcFuzz", thumbnailSlcSeeds()},
        {"ThumbStlFuzz", thumbnailStlSeeds()},
        {"VstlFuzz", made ? vstlSeeds(root) : Seeds()},
        {"PlyFuzz", made ? plySeeds(root) : Seeds()},
        {"MachineXmlFuzz", made ? machineXmlSeeds(root) : Seeds()},
    };
    bool written = true;
    for (const auto &[target, seeds] : targets)
        written = written && !seeds.empty() && writeSeeds(root, target, seeds);
    if (!written) {
        std::fprintf(stderr, "WriteFuzzSeeds: cannot write the seeds under %s\n", argv[1]);
        return 1;
    }
    return 0;
}

#include "PlyFileHandling.h"
#include "BenchSupport.h"
#include "FixtureFiles.h"
#include "StlFileHandling.h"
#include "StlObject.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

enum PlyFormat { Ascii = 0, LittleEndian = 1, BigEndian = 2 };

QString spherePath(const char *name)
{
    return QDir::temp().filePath(QStringLiteral("velmora-sphere-1000000-%1").arg(QLatin1String(name)));
}

// The body of a binary file as the writer makes it (three floats per vertex, then a count
// byte and three ints per face) with every value byte-reversed.
QByteArray toBigEndian(const QByteArray &little, std::int64_t vertices, std::int64_t faces)
{
    QByteArray big = little;
    big.replace("format binary_little_endian 1.0", "format binary_big_endian 1.0");
    char *p = big.data() + big.indexOf("end_header\n") + 11;
    const auto reverse4 = [](char *value) { std::reverse(value, value + 4); };
    for (std::int64_t v = 0; v < 3 * vertices; ++v, p += 4)
        reverse4(p);
    for (std::int64_t f = 0; f < faces; ++f, p += 13)
        for (int k = 0; k < 3; ++k)
            reverse4(p + 1 + 4 * k);
    return big;
}

// The three sphere files, made once per run from the million-triangle sphere.
bool writeSphereFiles()
{
    static int written = -1;
    if (written >= 0)
        return written == 1;
    written = 0;
    const QString stl = spherePath("source.stl");
    if (!writeFile(stl, sphereStlFor(1000000)))
        return false;
    StlObject sphere;
    StlFileHandling reader(stl, &sphere);
    if (reader.load() != 1)
        return false;
    PlyFileHandling ascii(spherePath("ascii.ply"), &sphere);
    PlyFileHandling binary(spherePath("little.ply"), &sphere);
    if (ascii.saveAsciiFile() != 1 || binary.saveBinaryFile() != 1)
        return false;
    QFile little(spherePath("little.ply")), big(spherePath("big.ply"));
    if (!little.open(QIODevice::ReadOnly) || !big.open(QIODevice::WriteOnly))
        return false;
    big.write(toBigEndian(little.readAll(), sphere.vertexCount(), sphere.triangleCount()));
    written = 1;
    return true;
}

QString fileOf(std::int64_t format)
{
    return spherePath(format == Ascii ? "ascii.ply" : format == LittleEndian ? "little.ply" : "big.ply");
}

// Times step(handler, object) on a fresh object and handler each round; making and
// freeing them is not timed.
template <typename Step>
void timeOnFreshHandlers(benchmark::State &state, const char *failure, Step step)
{
    if (!writeSphereFiles()) {
        state.SkipWithError("the sphere files could not be written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto object = std::make_unique<StlObject>();
        auto handler = std::make_unique<PlyFileHandling>(fileOf(state.range(0)), object.get());
        state.ResumeTiming();
        if (!step(*handler, *object))
            state.SkipWithError(failure);
        state.PauseTiming();
        handler.reset();
        object.reset();
        state.ResumeTiming();
    }
}

void BM_PlyLoadSphere(benchmark::State &state)
{
    timeOnFreshHandlers(state, "the sphere was not read", [](PlyFileHandling &handler, StlObject &object) {
        const bool loaded = handler.load() == 1;
        benchmark::DoNotOptimize(object.triangleCount());
        return loaded;
    });
}
BENCHMARK(BM_PlyLoadSphere)->Arg(Ascii)->Arg(LittleEndian)->Arg(BigEndian)->Unit(benchmark::kMillisecond)->Iterations(5);

// Load, then the edges and shells that the after-import checks build.
void BM_PlyLoadEdgesShells(benchmark::State &state)
{
    if (!writeSphereFiles()) {
        state.SkipWithError("the sphere files could not be written");
        return;
    }
    for (auto _ : state) {
        auto object = std::make_unique<StlObject>();
        PlyFileHandling handler(fileOf(state.range(0)), object.get());
        if (handler.load() != 1)
            state.SkipWithError("the sphere was not read");
        object->buildEdges(false);
        object->buildShells(false);
        benchmark::DoNotOptimize(object->shells().size());
        state.PauseTiming();
        object.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlyLoadEdgesShells)->Arg(LittleEndian)->Unit(benchmark::kMillisecond)->Iterations(5);

// The body read alone: the header, then the element data into the reader's arrays, before
// any mesh record is made. It is what the floor below is set against.
void BM_PlyReadBody(benchmark::State &state)
{
    timeOnFreshHandlers(state, "the sphere's body was not read",
                        [](PlyFileHandling &handler, StlObject &) { return handler.readBody(); });
}
BENCHMARK(BM_PlyReadBody)->Arg(LittleEndian)->Arg(BigEndian)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor a binary body read is measured against: the same file in 1 MiB blocks.
void BM_PlyReadFileInBlocks(benchmark::State &state)
{
    if (!writeSphereFiles()) {
        state.SkipWithError("the sphere files could not be written");
        return;
    }
    std::vector<char> block(std::size_t(1) << 20);
    for (auto _ : state) {
        QFile file(fileOf(LittleEndian));
        file.open(QIODevice::ReadOnly);
        std::int64_t total = 0;
        for (qint64 got; (got = file.read(block.data(), qint64(block.size()))) > 0;)
            total += got;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PlyReadFileInBlocks)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

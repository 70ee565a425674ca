#include "ArchCylStructure.h"
#include "BenchSupport.h"
#include "LevelSupport.h"
#include "LevelSupportMesh.h"
#include "StlFileHandling.h"
#include "StlObject.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <memory>
#include <vector>

// Flat and arched level tables under the bench sphere's footprint (100 x 100 about the origin), 45 mm high,
// with holes of 0.3 mm between ribs of 0.2 mm: about 1.3 million plate triangles. Medians of
// five rounds of:
// - build_ms, the scene's mesh of the table (buildLevelSupportMesh), against load_ms, the
//   same table's binary STL read through the STL file handler from memory (/dev/shm) with
//   its weld, edges and shells;
// - preview_ms, the dialog's unwelded preview (generate(true, true)), against copy_to_ms, a
//   whole-mesh copy of the built table (copyTo), and copy_ms, the copy with its edges and
//   shells as the duplicate makes it.

namespace {

using TableMaker = std::function<std::unique_ptr<SupportGen::LevelSupport>()>;

std::unique_ptr<SupportGen::LevelSupport> benchTable(const TableMaker &make)
{
    std::unique_ptr<SupportGen::LevelSupport> table = make();
    table->originX = -50;
    table->originY = -50;
    table->sizeX = 100;
    table->sizeY = 100;
    table->tableHeight = 45;
    table->holeSize = 0.3;
    table->rimWidth = 0.2;
    return table;
}

QString tableFilePath(const char *name)
{
    const QString folder = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QDir(folder).filePath(QString::fromLatin1(name));
}

std::unique_ptr<StlObject> loadTable(const QString &path)
{
    auto object = std::make_unique<StlObject>();
    StlFileHandling reader(path, object.get());
    if (reader.load() != 1)
        return nullptr;
    object->buildEdges(false);
    object->buildShells(false);
    return object;
}

template <typename Step>
double timed(Step step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return millisecondsSince(start);
}

void runLevelTable(benchmark::State &state, const TableMaker &make, const char *fileName)
{
    const QString path = tableFilePath(fileName);
    std::vector<double> buildMs, loadMs, previewMs, copyToMs, copyMs;
    double triangles = 0;
    for (auto _ : state) {
        std::unique_ptr<SupportGen::LevelSupport> table = benchTable(make);
        auto mesh = std::make_unique<StlObject>();
        buildMs.push_back(timed([&] { SupportGen::buildLevelSupportMesh(*table, *mesh); }));
        triangles = mesh->liveTriangleCount();
        if (triangles == 0) {
            state.SkipWithError("the table was refused");
            break;
        }
        state.PauseTiming();
        if (loadMs.empty() && StlFileHandling(path, mesh.get()).saveBinaryFile() != 1) {
            state.SkipWithError("the table's STL was not written");
            break;
        }
        state.ResumeTiming();
        std::unique_ptr<StlObject> loaded;
        loadMs.push_back(timed([&] { loaded = loadTable(path); }));
        if (!loaded) {
            state.SkipWithError("the table's STL was not read");
            break;
        }
        loaded.reset();

        std::unique_ptr<SupportGen::LevelSupport> preview = benchTable(make);
        previewMs.push_back(timed([&] { preview->generate(true, true); }));
        preview.reset();

        auto copy = std::make_unique<StlObject>();
        copyToMs.push_back(timed([&] { mesh->copyTo(*copy, false); }));
        copyMs.push_back(copyToMs.back() + timed([&] {
                             copy->buildEdges(false);
                             copy->buildShells(false);
                         }));
    }
    QFile::remove(path);
    state.counters["triangles"] = triangles;
    state.counters["build_ms"] = median(buildMs);
    state.counters["load_ms"] = median(loadMs);
    state.counters["build_to_load"] = median(buildMs) / median(loadMs);
    state.counters["preview_ms"] = median(previewMs);
    state.counters["copy_to_ms"] = median(copyToMs);
    state.counters["copy_ms"] = median(copyMs);
    state.counters["preview_to_copy_to"] = median(previewMs) / median(copyToMs);
}

void BM_LevelFlatTable(benchmark::State &state)
{
    runLevelTable(
        state, [] { return std::make_unique<SupportGen::LevelSupport>(); }, "velmora-level-flat-bench.stl");
}
BENCHMARK(BM_LevelFlatTable)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LevelArchTable(benchmark::State &state)
{
    runLevelTable(
        state, [] { return std::make_unique<SupportGen::ArchCylStructure>(); }, "velmora-level-arch-bench.stl");
}
BENCHMARK(BM_LevelArchTable)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

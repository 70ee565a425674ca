#include "BenchSupport.h"
#include "FixtureFiles.h"
#include "StlFileHandling.h"
#include "StlObject.h"
#include "VstlFileHandling.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// The million-triangle sphere of the import benchmarks as the program's own mesh file, next
// to its binary STL: the STL is what admesh and the driver's STL load are timed on.
QString spherePath(const char *extension)
{
    return QDir::temp().filePath(QStringLiteral("velmora-vstl-sphere-1000000.%1").arg(QLatin1String(extension)));
}

// The sphere as an import leaves it: read, welded, edges and shells built.
std::unique_ptr<StlObject> importedSphere()
{
    auto sphere = std::make_unique<StlObject>();
    StlFileHandling reader(spherePath("stl"), sphere.get());
    if (reader.load() != 1)
        return nullptr;
    sphere->buildEdges(false);
    sphere->buildShells(false);
    return sphere;
}

// Both files, written once per run.
bool writeSphereFiles()
{
    static int written = -1;
    if (written < 0) {
        written = 0;
        if (writeFile(spherePath("stl"), sphereStlFor(1000000))) {
            const auto sphere = importedSphere();
            VstlFileHandling writer(spherePath("vstl"), sphere.get());
            written = sphere && writer.saveBinaryFile() == 1 ? 1 : 0;
        }
    }
    return written == 1;
}

// Loading the VSTL file brings the mesh with its shells, edges and creases. Counter: the
// peak resident memory the first load added, per triangle (filter this benchmark alone to
// read it).
void BM_VstlLoadSphere(benchmark::State &state)
{
    if (!writeSphereFiles()) {
        state.SkipWithError("the sphere files could not be written");
        return;
    }
    double peakPerTriangle = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResident();
        const std::int64_t residentBefore = statusKilobytes("VmRSS:");
        auto object = std::make_unique<StlObject>();
        state.ResumeTiming();
        VstlFileHandling reader(spherePath("vstl"), object.get());
        if (reader.load() != 1)
            state.SkipWithError("the sphere was not read");
        benchmark::DoNotOptimize(object->edgeCount());
        state.PauseTiming();
        if (peakPerTriangle == 0)
            peakPerTriangle = double(statusKilobytes("VmHWM:") - residentBefore) * 1024 / object->triangleCount();
        object.reset();
        state.ResumeTiming();
    }
    state.counters["peak_bytes_per_triangle"] = peakPerTriangle;
}
BENCHMARK(BM_VstlLoadSphere)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the VSTL load is measured against: the same sphere read from binary STL, welded, and
// its edges and shells built, as the driver's STL load and build do.
void BM_VstlPeerStlLoadAndBuild(benchmark::State &state)
{
    if (!writeSphereFiles()) {
        state.SkipWithError("the sphere files could not be written");
        return;
    }
    for (auto _ : state) {
        auto sphere = importedSphere();
        if (!sphere)
            state.SkipWithError("the sphere was not read");
        benchmark::DoNotOptimize(sphere->shells().size());
        state.PauseTiming();
        sphere.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VstlPeerStlLoadAndBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

// Writing the sphere as VSTL (arg 0) and as binary STL (arg 1), to the same folder.
void BM_VstlWriteSphere(benchmark::State &state)
{
    if (!writeSphereFiles()) {
        state.SkipWithError("the sphere files could not be written");
        return;
    }
    const auto sphere = importedSphere();
    const bool asStl = state.range(0) == 1;
    const QString path = QDir::temp().filePath(asStl ? QStringLiteral("velmora-vstl-bench-out.stl")
                                                     : QStringLiteral("velmora-vstl-bench-out.vstl"));
    for (auto _ : state) {
        const std::unique_ptr<FileHandling> writer =
            asStl ? std::unique_ptr<FileHandling>(std::make_unique<StlFileHandling>(path, sphere.get()))
                  : std::unique_ptr<FileHandling>(std::make_unique<VstlFileHandling>(path, sphere.get()));
        if (writer->saveBinaryFile() != 1)
            state.SkipWithError("the sphere was not written");
    }
    QFile::remove(path);
}
BENCHMARK(BM_VstlWriteSphere)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The glance and split into three parts of files too large to load: a 5,000,000-facet binary
// STL and 2,000,000-face text and binary PLY files, written by the benchmark. Each run reports
// its wall time and the peak of the resident set above the base it started from, per facet;
// the reference for the time is `cp FILE DIR/` of the same file on the same disk.
#include "BenchSupport.h"
#include "FileHandling.h"
#include "FileHandlingFactory.h"
#include "FixtureFiles.h"
#include "PlyFixtureWriter.h"
#include "SplittingFile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

enum SplitSource { Stl = 0, AsciiPly = 1, BinaryPly = 2 };

QString sourcePath(std::int64_t source)
{
    static const char *const names[] = {"5000000.stl", "2000000-ascii.ply", "2000000-binary.ply"};
    return QDir::temp().filePath(QStringLiteral("velmora-split-%1").arg(QLatin1String(names[source])));
}

// The source file, written once per run; its element count.
std::int64_t writeSource(std::int64_t source)
{
    if (source == Stl) {
        static const bool written = writeFile(sourcePath(Stl), sphereStlFor(5000000));
        return written ? 5000000 : 0;
    }
    // 2 · 1000 · 1000 faces.
    static const MeshShape sphere = MeshShapes::sphere({}, 50, 1001, 1000);
    static const bool ascii = writeFile(sourcePath(AsciiPly), plyFile(sphere, PlyFixtureFormat::Ascii));
    static const bool binary = writeFile(sourcePath(BinaryPly), plyFile(sphere, PlyFixtureFormat::LittleEndian));
    return (source == AsciiPly ? ascii : binary) ? std::int64_t(sphere.faces.size()) : 0;
}

void BM_GlanceAndSplitIntoThree(benchmark::State &state)
{
    const std::int64_t elements = writeSource(state.range(0));
    if (elements == 0) {
        state.SkipWithError("the source could not be written");
        return;
    }
    const QString folder = QDir::temp().filePath(QStringLiteral("velmora-split-parts"));
    QDir().mkpath(folder);
    double peakBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResident();
        const std::int64_t base = statusKilobytes("VmRSS:");
        state.ResumeTiming();
        const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(sourcePath(state.range(0)), nullptr));
        const int glance = handler->glanceLoading();
        handler->splittingFile()->partCount = 3;
        handler->splittingFile()->outputFolder = folder;
        if (glance != 1 || handler->doSplittingFile() != 1)
            state.SkipWithError("the split failed");
        state.PauseTiming();
        peakBytes = std::max(peakBytes, 1024.0 * double(statusKilobytes("VmHWM:") - base));
        state.ResumeTiming();
    }
    state.counters["peak_bytes_per_element"] = peakBytes / double(elements);
    state.counters["source_mib"] = double(QFileInfo(sourcePath(state.range(0))).size()) / (1 << 20);
}
BENCHMARK(BM_GlanceAndSplitIntoThree)
    ->Arg(Stl)
    ->Arg(AsciiPly)
    ->Arg(BinaryPly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

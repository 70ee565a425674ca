#include "CornerSort.h"
#include "SphereStl.h"
#include "StlObject.h"
#include "VBaseStream.h"
#include "VStdFile.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

class MemoryStream : public VBaseStream
{
public:
    explicit MemoryStream(const std::string &data) : m_data(data) {}
    bool write(const void *, std::int64_t) override { return false; }
    bool read(void *buffer, std::int64_t byteCount) override
    {
        const std::int64_t n = std::min<std::int64_t>(byteCount, std::int64_t(m_data.size()) - m_pos);
        std::memcpy(buffer, m_data.data() + m_pos, std::size_t(n));
        m_pos += n;
        return n == byteCount;
    }
    std::int64_t size() override { return std::int64_t(m_data.size()); }
    bool seek(std::int64_t offset) override
    {
        m_pos += offset;
        return true;
    }
    std::int64_t pos() const override { return m_pos; }
    bool atEnd() const override { return m_pos >= std::int64_t(m_data.size()); }

private:
    const std::string &m_data;
    std::int64_t m_pos = 0;
};

// A field of /proc/self/status in kilobytes: VmRSS the resident set, VmHWM its peak
// since the last reset.
std::int64_t statusKilobytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0)
            return std::stoll(line.substr(n + 1));
    return 0;
}

// Returns the memory that earlier rounds freed to the system, so that the resident set
// is the base the next round grows from, and restarts the high-water mark there.
void resetPeakResident()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One import as the after-import task builds it: read and weld, edges, shells.
// Counters: the time of each phase (last round) and the peak resident memory the import
// added, per triangle (the input bytes were resident before and do not count). Memory
// that an earlier benchmark of the same run left behind skews that figure: filter one
// benchmark per run to read it.
template <typename OpenStream>
void runImport(benchmark::State &state, OpenStream openStream)
{
    double readMs = 0, edgesMs = 0, shellsMs = 0, peakPerTriangle = 0;
    for (auto _ : state) {
        resetPeakResident();
        const std::int64_t residentBefore = statusKilobytes("VmRSS:");
        auto object = std::make_unique<StlObject>();
        auto stream = openStream();

        auto start = std::chrono::steady_clock::now();
        if (object->readBinaryStl(*stream) != 1) {
            state.SkipWithError("the sphere was not read");
            break;
        }
        readMs = millisecondsSince(start);
        start = std::chrono::steady_clock::now();
        object->buildEdges(false);
        edgesMs = millisecondsSince(start);
        start = std::chrono::steady_clock::now();
        object->buildShells(false);
        shellsMs = millisecondsSince(start);

        state.PauseTiming();
        const double triangles = object->triangleCount();
        // Later rounds see memory that the allocators and the system kept or rearranged
        // (they read up to a fifth more); the first round is what an import costs.
        if (peakPerTriangle == 0)
            peakPerTriangle = double(statusKilobytes("VmHWM:") - residentBefore) * 1024 / triangles;
        object.reset();
        state.ResumeTiming();
    }
    state.counters["read_weld_ms"] = readMs;
    state.counters["edges_ms"] = edgesMs;
    state.counters["shells_ms"] = shellsMs;
    state.counters["peak_bytes_per_triangle"] = peakPerTriangle;
}

void BM_ImportSphereFromMemory(benchmark::State &state)
{
    const std::string data = sphereStlFor(state.range(0));
    runImport(state, [&] { return std::make_unique<MemoryStream>(data); });
}
BENCHMARK(BM_ImportSphereFromMemory)->Arg(1000000)->Arg(5000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The weld's sort alone, on the corner records of the million-facet sphere in file order.
void BM_SortSphereCorners(benchmark::State &state)
{
    const std::string data = sphereStlFor(1000000);
    std::uint32_t facets;
    std::memcpy(&facets, &data[80], 4);
    std::vector<VertexKey> corners(3 * std::size_t(facets));
    for (std::size_t c = 0; c < corners.size(); ++c) {
        float point[3];
        std::memcpy(point, &data[84 + (c / 3) * 50 + 12 + (c % 3) * 12], sizeof point);
        corners[c].set(point, static_cast<std::int32_t>(c));
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<VertexKey> list = corners;
        state.ResumeTiming();
        sortCorners(list);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_SortSphereCorners)->Unit(benchmark::kMillisecond);

// The same import from a file in the temporary folder, the form in which other tools
// can be timed on the same data.
void BM_ImportSphereFromFile(benchmark::State &state)
{
    const QString path = QDir::temp().filePath(QStringLiteral("velmora-sphere-%1.stl").arg(state.range(0)));
    {
        const std::string data = sphereStlFor(state.range(0));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data.data(), qint64(data.size())) != qint64(data.size())) {
            state.SkipWithError("the sphere file could not be written");
            return;
        }
    }
    runImport(state, [&] { return std::make_unique<VStdFile>(path, VStdFile::ReadBinary); });
}
BENCHMARK(BM_ImportSphereFromFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

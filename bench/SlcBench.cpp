#include "BenchSupport.h"
#include "BinaryStreamWriter.h"
#include "HugePages.h"
#include "ParallelLoop.h"
#include "SlcFileHandling.h"
#include "SliceStack.h"
#include "StlObject.h"
#include "VStdFile.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <sys/mman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Layers = 2000;
constexpr int BoundariesPerLayer = 2;
constexpr int PointsPerBoundary = 2000;

QString slcPath()
{
    return QDir::temp().filePath(QStringLiteral("velmora-slc-2000x2x2000.slc"));
}

// 2,000 layers 0.05 apart, each an outer ring of radius 40 and an inner one of radius 20
// (wound the other way), 2,000 points each: 64 MB. Written once per run.
bool writeSlcFile()
{
    static int written = -1;
    if (written >= 0)
        return written == 1;
    written = 0;
    VStdFile file(slcPath(), VStdFile::WriteBinary);
    if (!file.isOpen())
        return false;
    BinaryStreamWriter out(file);
    const std::string header = "-SLCVER 2.0\n-UNIT MM\n-TYPE PART\n-PACKAGE Velmora\n\x1A";
    out.write(header.data(), header.size());
    out.writeZeros(256);
    const float entry[4] = {0, 0.05f, 0.004f, 0};
    out.writeByte(1);
    out.write(entry, sizeof entry);
    std::vector<float> rings[BoundariesPerLayer];
    for (int b = 0; b < BoundariesPerLayer; ++b) {
        const double radius = b == 0 ? 40 : 20;
        const double turn = b == 0 ? 1 : -1;
        for (int i = 0; i < PointsPerBoundary; ++i) {
            const double a = turn * 2 * M_PI * i / PointsPerBoundary;
            rings[b].push_back(float(radius * std::cos(a)));
            rings[b].push_back(float(radius * std::sin(a)));
        }
    }
    for (int layer = 0; layer < Layers; ++layer) {
        out.writeFloat(float(0.05 * layer));
        out.writeUint32(BoundariesPerLayer);
        for (const std::vector<float> &ring : rings) {
            out.writeUint32(PointsPerBoundary);
            out.writeUint32(0);
            out.write(ring.data(), ring.size() * sizeof(float));
        }
    }
    out.writeFloat(float(0.05 * (Layers - 1)));
    out.writeUint32(0xFFFFFFFFu);
    written = out.finish() && file.close() ? 1 : 0;
    return written == 1;
}

// The binary load into a slice stack. Counters: the file's megabytes per second, and the
// peak resident memory the first load added per file byte (filter this benchmark alone to
// read it; the estimate allows 3.2). The first load takes fresh memory; the slice pools
// keep what a freed stack held, so the loads after it reuse that.
void BM_SlcLoad(benchmark::State &state)
{
    if (!writeSlcFile()) {
        state.SkipWithError("the SLC file could not be written");
        return;
    }
    double peakPerByte = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResident();
        const std::int64_t residentBefore = statusKilobytes("VmRSS:");
        auto object = std::make_unique<StlObject>();
        state.ResumeTiming();
        SlcFileHandling reader(slcPath(), object.get());
        if (reader.loadBinaryFile() != 1)
            state.SkipWithError("the SLC file was not read");
        benchmark::DoNotOptimize(object->sliceStack()->layers.size());
        state.PauseTiming();
        bytes = reader._fileSize;
        if (peakPerByte == 0)
            peakPerByte = double(statusKilobytes("VmHWM:") - residentBefore) * 1024 / double(bytes);
        object.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
    state.counters["peak_bytes_per_file_byte"] = peakPerByte;
}
BENCHMARK(BM_SlcLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the load is measured against: the same file read through its stream in 1 MiB blocks.
void BM_SlcStreamBlocks(benchmark::State &state)
{
    if (!writeSlcFile()) {
        state.SkipWithError("the SLC file could not be written");
        return;
    }
    std::vector<char> block(std::size_t(1) << 20);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        VStdFile file(slcPath(), VStdFile::ReadBinary);
        bytes = file.size();
        for (std::int64_t left = bytes; left > 0; left -= std::int64_t(block.size()))
            file.read(block.data(), std::min<std::int64_t>(left, std::int64_t(block.size())));
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_SlcStreamBlocks)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the records of a first load cost at the least: every point is a record of its own,
// listed by its contour, so each 8-byte vertex of the file takes 16 bytes of memory fresh
// from the system (later loads reuse what the slice pools kept). This case only writes that
// many fresh bytes, advised for huge pages, a huge page a piece on the cores: a floor for
// any first load that makes the records, whatever it reads.
// Bytes per second are counted in file bytes, as the load's are.
void BM_SlcRecordMemoryFloor(benchmark::State &state)
{
    constexpr std::size_t Piece = std::size_t(2) << 20;
    const std::size_t vertices = std::size_t(Layers) * BoundariesPerLayer * PointsPerBoundary;
    const std::size_t pieces = (16 * vertices + Piece - 1) / Piece;
    for (auto _ : state) {
        void *memory = ::mmap(nullptr, pieces * Piece, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            state.SkipWithError("no memory could be mapped");
            return;
        }
        Platform::adviseHugePages(memory, pieces * Piece);
        Parallel::forEach(
            pieces, [&](std::size_t i) { std::memset(static_cast<char *>(memory) + i * Piece, 1, Piece); },
            Parallel::WholeBlock);
        benchmark::DoNotOptimize(memory);
        state.PauseTiming();
        ::munmap(memory, pieces * Piece);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(8 * vertices));
}
BENCHMARK(BM_SlcRecordMemoryFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

#include "MeshBenchRun.h"

#include "FileHandling.h"
#include "FileHandlingFactory.h"
#include "MemoryCheckHook.h"
#include "MemoryStatus.h"
#include "StlObject.h"

#include <charconv>
#include <chrono>
#include <memory>
#include <ostream>
#include <system_error>

#include <sys/resource.h>

namespace {

const char *const Usage = "usage: velmora-meshbench FILE.stl...\n"
                          "Loads each mesh file, welds it, builds its edges and shells and prints one line per file.\n";

std::int64_t elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

std::int64_t peakResidentMib()
{
    rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return (static_cast<std::int64_t>(usage.ru_maxrss) + 512) / 1024; // KiB on Linux
}

// Three decimals, with a point whatever the locale; a value too large for that (about
// 1e60 and up) in exponent form, as short as reads back the same (at most 24 characters).
std::string fixed3(double value)
{
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    if (result.ec != std::errc())
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    return std::string(text, result.ptr);
}

} // namespace

MeshBenchResult measureMeshFile(const QString &path)
{
    MeshBenchResult result;
    result.path = path;
    StlObject object;
    object.setFilePath(path.toStdWString());
    const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(path, &object));
    // As the import of one file does: a file the memory check refuses is not loaded.
    result.memoryShort = handler && memoryCheckRefuses(static_cast<std::uint64_t>(handler->estimateMemory()));
    if (handler && !result.memoryShort) {
        const auto loadStart = std::chrono::steady_clock::now();
        result.loadResult = handler->load();
        result.loadMs = elapsedMs(loadStart);
    }
    if (result.loadResult == 1) {
        const auto buildStart = std::chrono::steady_clock::now();
        object.buildEdges(false);
        object.buildShells(false);
        result.buildMs = elapsedMs(buildStart);
        result.triangles = object.liveTriangleCount();
        result.vertices = object.vertexCount();
        result.edges = object.edgeCount();
        result.shells = static_cast<std::uint32_t>(object.shells().size());
        result.area = object.area();
        result.volume = object.volume();
    }
    result.peakMib = peakResidentMib();
    return result;
}

std::string meshBenchLine(const MeshBenchResult &result)
{
    std::string line = "file=" + result.path.toLocal8Bit().toStdString();
    line += " result=" + std::to_string(result.loadResult);
    line += " triangles=" + std::to_string(result.triangles);
    line += " vertices=" + std::to_string(result.vertices);
    line += " edges=" + std::to_string(result.edges);
    line += " shells=" + std::to_string(result.shells);
    line += " area=" + fixed3(result.area);
    line += " volume=" + fixed3(result.volume);
    line += " load_ms=" + std::to_string(result.loadMs);
    line += " build_ms=" + std::to_string(result.buildMs);
    line += " peak_mib=" + std::to_string(result.peakMib);
    return line;
}

int runMeshBench(const QStringList &arguments, std::ostream &out, std::ostream &err)
{
    if (arguments.isEmpty()) {
        err << Usage;
        return 2;
    }
    for (const QString &argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) {
            err << "velmora-meshbench: not a file name: \"" << argument.toLocal8Bit().constData() << "\"\n" << Usage;
            return 2;
        }
    }
    setMemoryCheckHook(Platform::isMemoryEnough); // as start-up installs it
    int status = 0;
    for (const QString &path : arguments) {
        const std::string name = path.toLocal8Bit().toStdString();
        if (FileHandlingFactory::fileTypeOfPath(path) == FileHandling::UnknownType)
            err << "velmora-meshbench: " << name << ": no mesh format has this file's extension\n";
        const MeshBenchResult result = measureMeshFile(path);
        out << meshBenchLine(result) << '\n' << std::flush;
        if (result.memoryShort) {
            err << "velmora-meshbench: " << name << ": not enough memory to load the file\n";
            status = 1;
        } else if (result.loadResult != 1) {
            err << "velmora-meshbench: " << name << ": the file did not load (the reason is in BaseLib.log)\n";
            status = 1;
        }
    }
    return status;
}

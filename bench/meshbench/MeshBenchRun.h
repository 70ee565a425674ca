#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <iosfwd>
#include <string>

// What the mesh benchmark driver measures of one file.
struct MeshBenchResult
{
    QString path;
    int loadResult = 0; // the handler's load result: 1 loaded, 0 failed
    bool memoryShort = false; // the memory check refused the handler's estimate: not loaded
    std::uint32_t triangles = 0; // live triangles
    std::uint32_t vertices = 0;
    std::uint32_t edges = 0;
    std::uint32_t shells = 0;
    double area = 0;   // mm²
    double volume = 0; // mm³
    std::int64_t loadMs = 0;  // reading and welding
    std::int64_t buildMs = 0; // edges and shells
    std::int64_t peakMib = 0; // peak resident memory of the process so far
};

// Loads the file through the handler factory (the load welds it), then builds its edges and
// shells, timing both steps. The handler's memory estimate goes to the installed memory check
// first; nothing is loaded when it refuses, and nothing built when the load fails.
MeshBenchResult measureMeshFile(const QString &path);

// "file=<path> result=<n> triangles=<n> vertices=<n> edges=<n> shells=<n> area=<mm²>
// volume=<mm³> load_ms=<n> build_ms=<n> peak_mib=<n>", area and volume with three decimals,
// or in exponent form (such as 6e+60) when they are too large for that.
std::string meshBenchLine(const MeshBenchResult &result);

// The driver: installs the memory check as start-up does, then prints one line per file on out,
// errors on err. Answers 0 when every file loaded, 1 when one did not, 2 for a bad command line.
int runMeshBench(const QStringList &arguments, std::ostream &out, std::ostream &err);

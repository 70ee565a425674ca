#pragma once

#include "MeshShapes.h"
#include "StlFixtureWriter.h"

#include <QByteArray>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

// Inputs and measures shared by the mesh benchmarks: the sphere files, and the
// resident-memory and time readings.

// The binary STL of the UV sphere of the import benchmarks (MeshShapes::uvSphereFacets)
// in its two sizes: 1,000,000 and 5,000,000 facets.
inline QByteArray sphereStlFor(std::int64_t triangles)
{
    return triangles == 1000000 ? binaryStl(MeshShapes::uvSphereFacets(1000, 501))
                                : binaryStl(MeshShapes::uvSphereFacets(2500, 1001));
}

// A field of /proc/self/status in kilobytes: VmRSS the resident set, VmHWM its peak
// since the last reset.
inline std::int64_t statusKilobytes(const char *field)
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
inline void resetPeakResident()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

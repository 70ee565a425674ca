#pragma once

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

// The resident memory of the benchmark process, for per-element memory figures.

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


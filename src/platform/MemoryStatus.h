#pragma once

#include <cstdint>
#include <functional>

// Memory figures of the machine and of this process, read from /proc.
namespace Platform {

struct MemoryStatus
{
    bool valid = false;
    std::uint64_t availablePhysicalBytes = 0; // MemAvailable
    std::uint64_t totalPhysicalBytes = 0;     // MemTotal
    std::uint64_t processResidentBytes = 0;   // resident set of this process
};

using MemoryStatusSource = std::function<MemoryStatus()>;

// The current figures, from the installed source (the /proc reader unless a test replaced it).
MemoryStatus memoryStatus();

// Replaces the source of memoryStatus(); an empty function restores the /proc reader.
void setMemoryStatusSource(MemoryStatusSource source);

// Reads /proc/meminfo and /proc/self/statm.
MemoryStatus readProcMemoryStatus();

// Parses the text of /proc/meminfo: MemAvailable and MemTotal, in bytes.
bool parseMeminfo(const char *text, std::uint64_t &availableBytes, std::uint64_t &totalBytes);

// The largest amount a single process may plan to hold: unlimited in 64-bit builds,
// 3.5 GiB where the address space is 32 bits wide.
std::uint64_t processMemoryCeiling();

} // namespace Platform

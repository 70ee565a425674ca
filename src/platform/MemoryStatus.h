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

// Bytes this process may still take: the smaller of the ceiling less its resident memory
// and the machine's available memory; 0 when the figures cannot be read or the process
// already holds more than the ceiling.
std::uint64_t availableMemory();
// Room kept free beside every request, for the program and the system around it.
constexpr std::uint64_t MemoryReserveBytes = 200ull * 1024 * 1024;
// Whether availableMemory() exceeds bytes by more than MemoryReserveBytes (equal is not
// enough). Start-up installs it as the mesh library's memory check.
bool isMemoryEnough(std::uint64_t bytes);

} // namespace Platform

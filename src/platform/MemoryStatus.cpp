/*
 * Turns the kernel's memory figures into a yes or no on whether a request of a given size fits. A
 * request check asks for the available bytes, which come from one snapshot taken through the
 * installed source or, without one, from /proc. The source is the only shared state, and a mutex
 * guards it. A snapshot that is not valid counts as no memory, so the request is refused.
 */
#include "MemoryStatus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include <unistd.h>

namespace Platform {

namespace {

std::mutex sourceMutex;
MemoryStatusSource installedSource;

bool readWholeFile(const char *path, std::string &out)
{
    FILE *file = std::fopen(path, "r");
    if (!file)
        return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        out.append(buffer, n);
    std::fclose(file);
    return true;
}

bool readMeminfoField(const char *text, const char *name, std::uint64_t &bytes)
{
    const char *at = std::strstr(text, name);
    // A match counts only at the start of the text or just after a newline, so a longer field name
    // ending in the same letters is passed over.
    while (at && at != text && at[-1] != '\n')
        at = std::strstr(at + 1, name);
    if (!at)
        return false;
    unsigned long long kilobytes = 0;
    if (std::sscanf(at + std::strlen(name), " %llu", &kilobytes) != 1)
        return false;
    bytes = static_cast<std::uint64_t>(kilobytes) * 1024u;
    return true;
}

} // namespace

bool parseMeminfo(const char *text, std::uint64_t &availableBytes, std::uint64_t &totalBytes)
{
    return readMeminfoField(text, "MemAvailable:", availableBytes)
        && readMeminfoField(text, "MemTotal:", totalBytes);
}

MemoryStatus readProcMemoryStatus()
{
    MemoryStatus status;
    std::string meminfo;
    if (!readWholeFile("/proc/meminfo", meminfo)
        || !parseMeminfo(meminfo.c_str(), status.availablePhysicalBytes, status.totalPhysicalBytes))
        return status;
    std::string statm;
    unsigned long long pages = 0, residentPages = 0;
    // If this read fails, the resident size stays 0 and the status is still valid.
    if (readWholeFile("/proc/self/statm", statm)
        && std::sscanf(statm.c_str(), "%llu %llu", &pages, &residentPages) == 2)
        status.processResidentBytes = residentPages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    status.valid = true;
    return status;
}

MemoryStatus memoryStatus()
{
    MemoryStatusSource source;
    {
        // The lock covers only the copy, so the source runs unlocked and may itself call
        // setMemoryStatusSource without deadlock.
        std::lock_guard<std::mutex> lock(sourceMutex);
        source = installedSource;
    }
    return source ? source() : readProcMemoryStatus();
}

void setMemoryStatusSource(MemoryStatusSource source)
{
    std::lock_guard<std::mutex> lock(sourceMutex);
    installedSource = std::move(source);
}

std::uint64_t processMemoryCeiling()
{
    if (sizeof(void *) < 8)
        return 3584ull * 1024 * 1024;
    return std::numeric_limits<std::uint64_t>::max();
}

std::uint64_t availableMemory()
{
    const MemoryStatus status = memoryStatus();
    const std::uint64_t ceiling = processMemoryCeiling();
    if (!status.valid || status.processResidentBytes > ceiling)
        return 0;
    return std::min(ceiling - status.processResidentBytes, status.availablePhysicalBytes);
}

bool isMemoryEnough(std::uint64_t bytes)
{
    const std::uint64_t available = availableMemory();
    // The first test keeps the unsigned subtraction from wrapping: with 150 MiB available it
    // already answers false. With 500 MiB, requests below 300 MiB pass.
    return available > MemoryReserveBytes && available - MemoryReserveBytes > bytes;
}

} // namespace Platform

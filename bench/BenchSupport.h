#pragma once

#include "MemoryStream.h"
#include "RecordPool.h"
#include "MeshShapes.h"
#include "StlFixtureWriter.h"
#include "StlObject.h"

#include <QByteArray>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Inputs and measures shared by the mesh benchmarks: the sphere files, and the
// resident-memory and time readings.

// The binary STL of the UV sphere of the import benchmarks (MeshShapes::uvSphereFacets)
// in its two sizes: 1,000,000 and 5,000,000 facets.
inline QByteArray sphereStlFor(std::int64_t triangles)
{
    return triangles == 1000000 ? binaryStl(MeshShapes::uvSphereFacets(1000, 501))
                                : binaryStl(MeshShapes::uvSphereFacets(2500, 1001));
}

// Bytes the allocator has handed out, mapped blocks included (the record pools' chunks
// are such blocks).
inline double allocatedHeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// Room a record pool holds without records in it: the empty chunks it keeps for the next
// round and the unused ends of its chunks. A memory figure that leaves it out counts
// the records by the blocks they take.
template <typename Record>
double idlePoolBytes()
{
    const RecordPool &pool = Record::recordPool();
    return double(pool.reservedBytes()) - double(pool.liveBlocks()) * double(pool.blockSize());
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

// The binary STL read as an import reads it, then its edges and shells; null when it
// does not read whole.
inline std::unique_ptr<StlObject> importSphere(const QByteArray &data)
{
    auto object = std::make_unique<StlObject>();
    MemoryStream stream(data);
    if (object->readBinaryStl(stream) != 1)
        return nullptr;
    object->buildEdges(false);
    object->buildShells(false);
    return object;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Resident bytes a step added, per item: at its peak, and what it still holds when done.
struct AddedMemory {
    std::vector<double> peak;
    std::vector<double> kept;
};

// Times one step and the memory it adds over the resident set before it, per `per`
// items (triangles, records …).
template <typename Step>
void measure(Step step, std::vector<double> &ms, AddedMemory &added, double per)
{
    // Freed heap stays resident until trimmed: trimmed before and after, it counts for
    // neither the step nor what it keeps.
    malloc_trim(0);
    resetPeakResident();
    const std::int64_t before = statusKilobytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    step();
    ms.push_back(millisecondsSince(start));
    added.peak.push_back(double(statusKilobytes("VmHWM:") - before) * 1024 / per);
    malloc_trim(0);
    added.kept.push_back(double(statusKilobytes("VmRSS:") - before) * 1024 / per);
}

// measure, keeping only the peak.
template <typename Step>
void measure(Step step, std::vector<double> &ms, std::vector<double> &bytesPer, double per)
{
    AddedMemory added;
    measure(step, ms, added, per);
    bytesPer.push_back(added.peak.back());
}

// A memcpy of `bytes` between two buffers touched beforehand, in milliseconds: the floor
// that passes copying or exchanging records are held against.
inline double memcpyMs(std::size_t bytes)
{
    std::vector<char> from(bytes, 1), to(bytes, 0);
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    // Read back, so that the copy cannot be left out.
    volatile char last = bytes ? to[bytes - 1] : 0;
    (void)last;
    return millisecondsSince(start);
}

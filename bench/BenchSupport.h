#pragma once

#include "VBaseStream.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

// Inputs and measures shared by the mesh benchmarks: the sphere files, a stream over
// bytes in memory, and the resident-memory and time readings.

// The binary STL of a closed UV sphere of radius 50 mm: `slices` around the axis and
// `stacks` from pole to pole, 2 · slices · (stacks − 1) facets. Each pole vertex joins
// `slices` triangles, as fans do in real parts.
inline std::string sphereStl(int slices, int stacks)
{
    const double pi = 3.141592653589793;
    auto point = [&](int i, int j, float *out) {
        const double theta = pi * i / stacks, phi = 2 * pi * (j % slices) / slices;
        const double r = (i == 0 || i == stacks) ? 0.0 : 50 * std::sin(theta);
        out[0] = float(r * std::cos(phi));
        out[1] = float(r * std::sin(phi));
        out[2] = float(i == 0 ? 50.0 : (i == stacks ? -50.0 : 50 * std::cos(theta)));
    };
    const std::uint32_t facets = 2u * std::uint32_t(slices) * std::uint32_t(stacks - 1);
    std::string out(84 + std::size_t(facets) * 50, '\0');
    std::memcpy(&out[80], &facets, 4); // the benchmark runs on little-endian machines
    char *record = &out[84];
    auto add = [&](int i1, int j1, int i2, int j2, int i3, int j3) {
        float f[12] = {};
        point(i1, j1, f + 3);
        point(i2, j2, f + 6);
        point(i3, j3, f + 9);
        std::memcpy(record, f, 48);
        record += 50;
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            if (i > 0)
                add(i, j, i + 1, j, i, j + 1);
            if (i < stacks - 1)
                add(i, j + 1, i + 1, j, i + 1, j + 1);
        }
    return out;
}

// The sphere sizes of the benchmarks: 1,000,000 and 5,000,000 facets.
inline std::string sphereStlFor(std::int64_t triangles)
{
    return triangles == 1000000 ? sphereStl(1000, 501) : sphereStl(2500, 1001);
}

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

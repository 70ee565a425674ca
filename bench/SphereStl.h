#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

// The sphere that the import benchmarks of every format read.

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

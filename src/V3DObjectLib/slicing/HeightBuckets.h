#pragma once

#include "SlicesCalculation.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class StlTriangle;

// The height range of a live triangle whose heights are all finite; false for any other,
// which no plane is asked to cut.
bool sliceableHeights(const StlTriangle &t, double &low, double &high);

// A run of increasing heights z_k = base + (k + offset) · step, k = 0 … count − 1.
class LayerHeights
{
public:
    LayerHeights(double base, double step, double offset, std::int64_t count);
    // The heights with the offset that lie below top; none unless base < top.
    static LayerHeights below(double base, double top, double step, double offset);
    // The heights base + k · step at or below top; none when top < base.
    static LayerHeights upTo(double base, double top, double step);

    std::int64_t count() const { return m_count; }
    double step() const { return m_step; }
    double at(std::int64_t k) const { return m_base + (double(k) + m_offset) * m_step; }
    // The first k with at(k) ≥ z, clamped to [0, count].
    std::int64_t firstAtOrAbove(double z) const;

private:
    double m_base;
    double m_step;
    double m_offset;
    std::int64_t m_count;
};

// Every live triangle listed under each height it can touch, in array order: a height
// need only cut its own list, and cuts it as it would cut the whole array (same segments,
// in the same order). A triangle whose heights are not all finite is listed nowhere.
class TriangleBuckets
{
public:
    // Count, scan, fill on the cores.
    TriangleBuckets(StlTriangle *const *triangles, std::size_t count, const LayerHeights &heights);

    StlTriangle *const *trianglesAt(std::int64_t k) const { return m_triangles.data() + m_offsets[std::size_t(k)]; }
    std::size_t countAt(std::int64_t k) const
    {
        return std::size_t(m_offsets[std::size_t(k) + 1] - m_offsets[std::size_t(k)]);
    }

private:
    std::vector<std::int64_t> m_offsets; // one per height, and the total
    std::vector<StlTriangle *> m_triangles;
};

#pragma once

#include <cmath>
#include <cstdint>

// One facet corner while a mesh is welded: its position as read (single precision)
// and its corner number, facet number × 3 + corner. Sixteen bytes, so that the
// millions of keys of a large file sort quickly.
struct VertexKey
{
    float x = 0;
    float y = 0;
    float z = 0;
    std::int32_t index = 0;

    void set(const float point[3], std::int32_t cornerNumber)
    {
        x = point[0];
        y = point[1];
        z = point[2];
        index = cornerNumber;
    }

    // The same corner position: each difference, taken in single precision, at most
    // 1e-6, and the sum of their squares at most 1e-12 (the rule of
    // Point3d::samePointFloat, so that welding and the other corner tests agree).
    static bool equalsFuzzy(const float point[3], const VertexKey &key)
    {
        const double dx = std::fabs(point[0] - key.x);
        const double dy = std::fabs(point[1] - key.y);
        const double dz = std::fabs(point[2] - key.z);
        if (dx > 1e-6 || dy > 1e-6 || dz > 1e-6)
            return false;
        return dx * dx + dy * dy + dz * dz <= 1e-12;
    }

    static bool equalsFuzzy2(const VertexKey &key, const float point[3]) { return equalsFuzzy(point, key); }
};

static_assert(sizeof(VertexKey) == 16, "VertexKey must stay 16 bytes");

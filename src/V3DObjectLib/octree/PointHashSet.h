#pragma once

#include "Point3d.h"

#include <array>
#include <cstddef>
#include <vector>

// A small set of points that treats nearly equal points as one, for the ray
// queries: a ray through the shared edge or corner of several triangles meets
// each of them at the same point, which must count once.
//
// Points are spread over 64 buckets by their coordinates rounded to five
// decimals; inside a bucket the fuzzy point equality decides. Two points within
// the fuzzy tolerance whose coordinates round differently therefore count as two.
class PointHashSet
{
public:
    static constexpr std::size_t BucketCount = 64;

    bool contains(const Point3d &p) const;
    // Adds p without looking for it first.
    void insert(const Point3d &p);
    std::size_t size() const { return m_count; }

    static std::size_t bucketOf(const Point3d &p);

private:
    std::array<std::vector<Point3d>, BucketCount> m_buckets;
    std::size_t m_count = 0;
};

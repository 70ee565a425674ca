/*
 * Picks a bucket from the rounded coordinates, then compares points only within it, so lookup and
 * insertion must use the same bucketOf.
 */
#include "PointHashSet.h"

#include <cmath>
#include <functional>

namespace {

// Five decimals; a zero of either sign becomes +0 so that both hash alike.
double roundedCoordinate(double v)
{
    const double r = std::floor(v * 100000 + 0.5) / 100000;
    return r == 0 ? 0.0 : r;
}

} // namespace

std::size_t PointHashSet::bucketOf(const Point3d &p)
{
    const std::hash<double> hash;
    // The sum ignores coordinate order, so (1, 2, 3) and (3, 2, 1) share a bucket; equality tells
    // them apart.
    const std::size_t sum = hash(roundedCoordinate(p.x)) + hash(roundedCoordinate(p.y)) + hash(roundedCoordinate(p.z));
    return sum % BucketCount;
}

bool PointHashSet::contains(const Point3d &p) const
{
    for (const Point3d &q : m_buckets[bucketOf(p)])
        if (q == p)
            return true;
    return false;
}

void PointHashSet::insert(const Point3d &p)
{
    m_buckets[bucketOf(p)].push_back(p);
    ++m_count;
}

#pragma once

#include "GeometryTests2d.h"
#include "Point3d.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// The point hash of a plane section. Section points merge when they are equal within 1e-6
// and fall into the same of 256 buckets, the bucket coming from the coordinates rounded to
// 1e-5; a new position takes the earliest such point. Scanning a bucket costs a sixth of
// a million points for a section of 40 million, so the index finds points by their whole
// rounded position instead and applies the bucket rule to what it finds: two positions
// within 1e-6 round apart only across a rounding boundary, so a position looks under its
// own rounding and, next to a boundary, under the neighbour's too.
class SectionPointIndex
{
public:
    static constexpr int BucketCount = 256;
    static constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

    // 0..255: the three rounded coordinates (a rounded zero of either sign as +0), each
    // hashed over its 64 bits, summed.
    static int bucketOf(const Point3d &p)
    {
        return int(hashOf(step(p.x), step(p.y), step(p.z)) % BucketCount);
    }

    // The number of the earliest point added whose rounding shares p's bucket and for which
    // matches(number) holds; None when there is none.
    template <typename Matches>
    std::uint32_t find(const Point3d &p, Matches matches) const
    {
        if (m_entries.empty())
            return None;
        const double own[3] = {step(p.x), step(p.y), step(p.z)};
        double other[3];
        for (int a = 0; a < 3; ++a)
            other[a] = neighbourStep(coordinate(p, a), own[a]);
        const std::uint64_t bucket = hashOf(own[0], own[1], own[2]) % BucketCount;
        std::uint32_t best = None;
        for (int combination = 0; combination < 8; ++combination) {
            double k[3];
            bool exists = true;
            for (int a = 0; a < 3; ++a) {
                const bool neighbour = combination & (1 << a);
                exists = exists && (!neighbour || other[a] != own[a]);
                k[a] = neighbour ? other[a] : own[a];
            }
            if (!exists)
                continue;
            const std::uint64_t hash = hashOf(k[0], k[1], k[2]);
            if (hash % BucketCount != bucket)
                continue;
            for (std::uint32_t e = headOf(hash); e != None; e = m_entries[e].next)
                if (m_entries[e].number < best && matches(m_entries[e].number))
                    best = m_entries[e].number;
        }
        return best;
    }

    // Lists point `number` (numbers grow from one call to the next) at position p.
    void add(const Point3d &p, std::uint32_t number)
    {
        if (2 * (m_entries.size() + 1) > m_slots.size())
            grow();
        const std::uint64_t hash = hashOf(step(p.x), step(p.y), step(p.z));
        std::uint32_t &slot = slotOf(hash);
        m_entries.push_back({hash, number, slot == 0 ? None : slot - 1});
        slot = std::uint32_t(m_entries.size());
    }

    void clear()
    {
        m_entries = {};
        m_slots = {};
    }

private:
    static constexpr double Rounding = 100000;       // coordinates rounded to 1e-5
    static constexpr double BoundaryReach = 0.11;    // 1e-6 in rounding steps, and a little
    struct Entry {
        std::uint64_t hash;
        std::uint32_t number;
        std::uint32_t next; // the entry listed before it under the same rounding, or None
    };

    // The rounding step of c: round(c × 100000), a whole number as a double.
    static double step(double c) { return std::floor(c * Rounding + 0.5); }

    // The step on the other side of the nearer rounding boundary when c lies within reach
    // of it, else own.
    static double neighbourStep(double c, double own)
    {
        const double offset = c * Rounding - own; // in [-0.5, 0.5)
        if (offset > 0.5 - BoundaryReach)
            return own + 1;
        if (offset < -0.5 + BoundaryReach)
            return own - 1;
        return own;
    }

    static std::uint64_t mixBits(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // A 64-bit finaliser: every input bit reaches the low byte the bucket is taken from.
        bits ^= bits >> 33;
        bits *= 0xff51afd7ed558ccdULL;
        bits ^= bits >> 33;
        bits *= 0xc4ceb9fe1a85ec53ULL;
        bits ^= bits >> 33;
        return bits;
    }

    static std::uint64_t hashOf(double kx, double ky, double kz)
    {
        return mixBits(rounded(kx)) + mixBits(rounded(ky)) + mixBits(rounded(kz));
    }

    static double rounded(double k)
    {
        const double r = k / Rounding;
        return r == 0 ? 0.0 : r;
    }

    // The entry last added under this hash, or None.
    std::uint32_t headOf(std::uint64_t hash) const
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t s = slotStart(hash); m_slots[s & mask] != 0; ++s)
            if (m_entries[m_slots[s & mask] - 1].hash == hash)
                return m_slots[s & mask] - 1;
        return None;
    }

    // The slot holding this hash's chain, or the empty slot where it goes.
    std::uint32_t &slotOf(std::uint64_t hash)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t s = slotStart(hash);
        while (m_slots[s & mask] != 0 && m_entries[m_slots[s & mask] - 1].hash != hash)
            ++s;
        return m_slots[s & mask];
    }

    // The low byte is the bucket, which many hashes share: the slot is taken from the top.
    std::size_t slotStart(std::uint64_t hash) const { return std::size_t(hash >> 20); }

    void grow()
    {
        const std::size_t size = m_slots.empty() ? 1024 : 2 * m_slots.size();
        std::vector<std::uint32_t> heads;
        heads.reserve(m_entries.size());
        for (std::uint32_t s : m_slots)
            if (s != 0)
                heads.push_back(s);
        m_slots.assign(size, 0);
        for (std::uint32_t head : heads)
            slotOf(m_entries[head - 1].hash) = head;
    }

    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_slots; // entry + 1 of each rounding's latest point; 0 empty
};

#include "SheetThickener.h"

#include "SupportFacet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

// The sheet is welded once over the offset corners; the edges are grouped by their end
// corners, and an edge that no other triangle shares is a border edge. Border edges with
// a corner inside are then cut there and the parts sorted again. Corners are found near
// a point through their order along x, so a sheet of n corners costs n log n plus the
// few neighbours of each (a large sheet is put in that order by a radix sort, in n).

namespace SupportGen {

namespace {

// Also the reach of Point3d::isSame, which the tests of corners and edges use.
constexpr double SameCorner = SheetThickener::Reach;

// A wall's sheet has tens of thousands of corners; from this many on, a radix sort over
// the bits of x orders them faster than comparing.
constexpr std::size_t RadixSortFrom = 256;

// The bits of x as an unsigned number in the order of x (-0 as +0).
std::uint64_t orderedBits(double x)
{
    const double plain = x + 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &plain, sizeof bits);
    return bits >> 63 ? ~bits : bits | std::uint64_t(1) << 63;
}

// Orders the entries by x, each byte of its bits from the lowest in one stable pass; entries
// of equal x keep their order, so entries given by corner come as std::sort puts the pairs.
// A byte that every x shares needs no pass.
void radixSortByX(std::vector<std::pair<double, std::uint32_t>> &entries,
                  std::vector<std::pair<double, std::uint32_t>> &scratch)
{
    std::array<std::array<std::uint32_t, 256>, 8> starts{};
    for (const auto &entry : entries) {
        const std::uint64_t bits = orderedBits(entry.first);
        for (int digit = 0; digit < 8; ++digit)
            ++starts[digit][(bits >> (8 * digit)) & 0xff];
    }
    scratch.resize(entries.size());
    for (int digit = 0; digit < 8; ++digit) {
        const auto byteOf = [digit](double x) { return (orderedBits(x) >> (8 * digit)) & 0xff; };
        std::array<std::uint32_t, 256> &start = starts[digit];
        if (start[byteOf(entries.front().first)] == entries.size())
            continue;
        std::uint32_t sum = 0;
        for (std::uint32_t &count : start)
            sum += std::exchange(count, sum);
        for (const auto &entry : entries)
            scratch[start[byteOf(entry.first)]++] = entry;
        entries.swap(scratch);
    }
}

// Within SameCorner on y and z: what the same corner needs besides its x.
bool nearOnYAndZ(const Point3d &a, const Point3d &b)
{
    return std::fabs(a.y - b.y) <= SameCorner && std::fabs(a.z - b.z) <= SameCorner;
}

inline bool sameUpToSign(const Point3d &a, const Point3d &b)
{
    // Most pairs differ in the size of x already, and then neither b nor -b is within
    // reach of a (isSame's reach is SameCorner): a test far cheaper than the two.
    if (std::fabs(std::fabs(a.x) - std::fabs(b.x)) > SameCorner)
        return false;
    return a.isSame(b) || a.isSame(b.negated());
}

// Parameter of p along a-b when p lies inside the edge, not at its ends; -1 otherwise.
double insideParameter(const Point3d &p, const Point3d &a, const Point3d &b)
{
    const Point3d ab = b - a;
    const double lengthSquared = ab.squaredLength();
    if (lengthSquared <= SameCorner * SameCorner)
        return -1;
    const double t = (p - a).dot(ab) / lengthSquared;
    const Point3d onEdge = a + ab * t;
    if (!p.isSame(onEdge) || p.isSame(a) || p.isSame(b))
        return -1;
    return t > 0 && t < 1 ? t : -1;
}

} // namespace

void SheetThickener::addTriangle(const Point3d (&corners)[3], const Point3d (&offsets)[3], const Point3d &normal)
{
    for (int i = 0; i < 3; ++i) {
        m_corners.push_back(corners[i]);
        m_offsets.push_back(offsets[i]);
    }
    m_normals.push_back(normal);
}

bool SheetThickener::keepsLastOrder()
{
    // The entries still hold the last sheet's corners in their order along x: a permutation
    // of as many corners. The order stands when, with this sheet's x, each entry still
    // comes before the next as the sort orders them.
    if (m_byX.size() != m_corners.size())
        return false;
    for (auto &entry : m_byX)
        entry.first = m_corners[entry.second].x;
    for (std::size_t i = 1; i < m_byX.size(); ++i)
        if (!(m_byX[i - 1] < m_byX[i]))
            return false;
    return true;
}

void SheetThickener::orderByX()
{
    if (keepsLastOrder())
        return;
    const std::uint32_t count = std::uint32_t(m_corners.size());
    m_byX.clear();
    for (std::uint32_t c = 0; c < count; ++c)
        m_byX.emplace_back(m_corners[c].x, c);
    if (count >= RadixSortFrom)
        radixSortByX(m_byX, m_sortScratch);
    else
        std::sort(m_byX.begin(), m_byX.end());
}

void SheetThickener::weldCorners()
{
    const std::uint32_t count = std::uint32_t(m_corners.size());
    orderByX();
    // The positions in that order too: the search back along x then reads them in a row
    // and passes over the corners of the same x but another height at once (a wall's
    // column holds dozens of corners at one x).
    m_byXPositions.clear();
    for (const auto &entry : m_byX)
        m_byXPositions.push_back(m_corners[entry.second]);
    m_weld.assign(count, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t corner = m_byX[i].second;
        const Point3d &position = m_byXPositions[i], &offset = m_offsets[corner];
        m_weld[corner] = corner;
        // The offsets before the positions: corners of one vertex in pieces apart share
        // their position.
        for (std::uint32_t j = i; j-- > 0 && m_byX[j].first >= m_byX[i].first - SameCorner;)
            if (nearOnYAndZ(position, m_byXPositions[j]) && sameUpToSign(offset, m_offsets[m_byX[j].second])
                && position.isSame(m_byXPositions[j])) {
                m_weld[corner] = m_weld[m_byX[j].second];
                break;
            }
    }
}

void SheetThickener::wholeEdges()
{
    m_parts.resize(m_corners.size());
    for (std::uint32_t edge = 0; edge < m_corners.size(); ++edge) {
        const std::uint32_t a = m_weld[edge], b = m_weld[nextCorner(edge)];
        m_parts[edge] = {std::min(a, b), std::max(a, b), edge, 0.0, 1.0, false};
    }
}

bool SheetThickener::splitBorderEdges()
{
    collectCandidates();
    // Parts are copied only from the first split on: most sheets have none.
    bool split = false;
    m_splitParts.clear();
    for (std::size_t p = 0; p < m_parts.size(); ++p) {
        const EdgePart &part = m_parts[p];
        if (!part.border) {
            if (split)
                m_splitParts.push_back(part);
            continue;
        }
        findStops(part.edge);
        if (!split && m_stops.empty())
            continue;
        if (!split)
            m_splitParts.assign(m_parts.begin(), m_parts.begin() + std::ptrdiff_t(p));
        split = true;
        appendEdgeParts(part.edge);
    }
    if (split)
        m_parts.swap(m_splitParts);
    return split;
}

void SheetThickener::collectCandidates()
{
    // A corner inside another triangle's edge ends a border edge of its own triangle
    // along it, so only the ends of border edges are looked for, inside border edges.
    // Taken in the weld's order (by x, then corner), each corner once.
    m_borderEnd.assign(m_corners.size(), 0);
    for (const EdgePart &part : m_parts)
        if (part.border)
            m_borderEnd[part.low] = m_borderEnd[part.high] = 1;
    m_candidates.clear();
    for (std::size_t i = 0; i < m_byX.size(); ++i)
        if (m_borderEnd[m_byX[i].second])
            m_candidates.push_back({m_byXPositions[i], m_byX[i].second});
    // Ends the search along x: no x compares as within reach of a NaN.
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    m_candidates.push_back({{notANumber, notANumber, notANumber}, 0});
}

void SheetThickener::findStops(std::uint32_t edge)
{
    const Point3d &pa = m_corners[edge], &pb = m_corners[nextCorner(edge)];
    const auto xLess = [](const Candidate &candidate, double x) { return candidate.position.x < x; };
    const double yLow = std::min(pa.y, pb.y) - SameCorner, yHigh = std::max(pa.y, pb.y) + SameCorner;
    const double zLow = std::min(pa.z, pb.z) - SameCorner, zHigh = std::max(pa.z, pb.z) + SameCorner;
    const double xHigh = std::max(pa.x, pb.x) + SameCorner;
    const Point3d &offset = m_offsets[edge];
    // The edge's own ends are candidates too, and never inside it.
    const std::uint32_t endA = m_weld[edge], endB = m_weld[nextCorner(edge)];
    m_stops.clear();
    auto it = std::lower_bound(m_candidates.begin(), m_candidates.end() - 1, std::min(pa.x, pb.x) - SameCorner, xLess);
    for (; it->position.x <= xHigh; ++it) {
        const Point3d &pc = it->position;
        if (pc.z < zLow || pc.z > zHigh || pc.y < yLow || pc.y > yHigh)
            continue;
        if (it->corner == endA || it->corner == endB || !sameUpToSign(m_offsets[it->corner], offset))
            continue;
        const double t = insideParameter(pc, pa, pb);
        if (t > 0)
            m_stops.emplace_back(t, it->corner);
    }
    if (m_stops.size() > 1)
        std::sort(m_stops.begin(), m_stops.end());
}

void SheetThickener::appendEdgeParts(std::uint32_t edge)
{
    m_stops.emplace_back(1.0, m_weld[nextCorner(edge)]);
    double from = 0;
    std::uint32_t start = m_weld[edge];
    for (const auto &stop : m_stops) {
        const std::uint32_t end = stop.second;
        m_splitParts.push_back({std::min(start, end), std::max(start, end), edge, from, stop.first, true});
        from = stop.first;
        start = end;
    }
}

bool SheetThickener::keepsLastBorders()
{
    // Which whole edges are border edges follows from the welded corners alone.
    if (m_weld != m_lastWeld)
        return false;
    for (std::size_t edge = 0; edge < m_parts.size(); ++edge)
        m_parts[edge].border = m_lastBorders[edge];
    return true;
}

void SheetThickener::findWholeBorderParts()
{
    findBorderParts();
    // The welded corners last, so that a failure to keep them leaves no match behind.
    m_lastWeld.clear();
    m_lastBorders.resize(m_parts.size());
    for (std::size_t edge = 0; edge < m_parts.size(); ++edge)
        m_lastBorders[edge] = m_parts[edge].border;
    m_lastWeld = m_weld;
}

void SheetThickener::findBorderParts()
{
    // Parts grouped by their lower end (a counting sort over the welded corners), then each
    // small group by its higher end, so that equal parts sit together. After the fill,
    // m_groupEnd[c] is where the group of corner c ends.
    m_groupEnd.assign(m_corners.size() + 1, 0);
    for (const EdgePart &part : m_parts)
        ++m_groupEnd[part.low + 1];
    for (std::size_t c = 1; c < m_groupEnd.size(); ++c)
        m_groupEnd[c] += m_groupEnd[c - 1];
    m_byEnds.resize(m_parts.size());
    for (std::uint32_t p = 0; p < m_parts.size(); ++p)
        m_byEnds[m_groupEnd[m_parts[p].low]++] = {m_parts[p].high, p};
    std::uint32_t groupStart = 0;
    for (std::size_t c = 0; c < m_corners.size(); ++c) {
        const std::uint32_t groupEnd = m_groupEnd[c];
        std::sort(m_byEnds.begin() + groupStart, m_byEnds.begin() + groupEnd);
        for (std::uint32_t i = groupStart; i < groupEnd;) {
            std::uint32_t end = i + 1;
            while (end < groupEnd && m_byEnds[end].first == m_byEnds[i].first)
                ++end;
            for (std::uint32_t k = i; k < end; ++k)
                m_parts[m_byEnds[k].second].border = end == i + 1;
            i = end;
        }
        groupStart = groupEnd;
    }
}

void SheetThickener::appendTriangleFacets(std::vector<SupportFacet *> &out, std::uint32_t triangle,
                                          std::size_t &part) const
{
    const std::uint32_t first = 3 * triangle;
    Point3d front[3], back[3];
    for (int i = 0; i < 3; ++i) {
        front[i] = m_corners[first + i] + m_offsets[first + i];
        back[i] = m_corners[first + i] - m_offsets[first + i];
    }
    const Point3d &normal = m_normals[triangle];
    const std::size_t firstPart = part;
    std::size_t end = part;
    while (end < m_parts.size() && m_parts[end].edge < first + 3)
        ++end;
    if (end - firstPart > 3) {
        appendSplitFaces(out, triangle, firstPart, front, back);
    } else {
        appendFacet(out, normal, front[0], front[1], front[2]);
        appendFacet(out, normal.negated(), back[2], back[1], back[0]);
    }
    const Point3d zero;
    for (; part < m_parts.size() && m_parts[part].edge < first + 3; ++part) {
        const EdgePart &p = m_parts[part];
        if (!p.border)
            continue;
        const int slot = int(p.edge - first), next = (slot + 1) % 3;
        const Point3d alongFront = front[next] - front[slot], alongBack = back[next] - back[slot];
        const Point3d aFront = front[slot] + alongFront * p.from, bFront = front[slot] + alongFront * p.to;
        const Point3d aBack = back[slot] + alongBack * p.from, bBack = back[slot] + alongBack * p.to;
        appendFacet(out, zero, aFront, aBack, bBack);
        appendFacet(out, zero, aFront, bBack, bFront);
    }
}

void SheetThickener::appendSplitFaces(std::vector<SupportFacet *> &out, std::uint32_t triangle, std::size_t part,
                                      const Point3d (&front)[3], const Point3d (&back)[3]) const
{
    // The boundary in corner order: each corner, then the stops inside the edge leaving it.
    std::vector<Point3d> frontRing, backRing;
    const std::uint32_t first = 3 * triangle;
    for (; part < m_parts.size() && m_parts[part].edge < first + 3; ++part) {
        const EdgePart &p = m_parts[part];
        const int slot = int(p.edge - first), next = (slot + 1) % 3;
        frontRing.push_back(front[slot] + (front[next] - front[slot]) * p.from);
        backRing.push_back(back[slot] + (back[next] - back[slot]) * p.from);
    }
    const std::size_t count = frontRing.size();
    const Point3d frontCentre = (front[0] + front[1] + front[2]) / 3, backCentre = (back[0] + back[1] + back[2]) / 3;
    const Point3d &normal = m_normals[triangle];
    for (std::size_t i = 0; i < count; ++i)
        appendFacet(out, normal, frontCentre, frontRing[i], frontRing[(i + 1) % count]);
    for (std::size_t i = count; i-- > 0;)
        appendFacet(out, normal.negated(), backCentre, backRing[(i + 1) % count], backRing[i]);
}

void SheetThickener::exportFacets(std::vector<SupportFacet *> &out)
{
    try {
        weldCorners();
        wholeEdges();
        if (!keepsLastBorders())
            findWholeBorderParts();
        if (splitBorderEdges())
            findBorderParts();
        std::size_t part = 0;
        for (std::uint32_t t = 0; t < m_normals.size(); ++t)
            appendTriangleFacets(out, t, part);
    } catch (...) {
        clear();
        throw;
    }
    clear();
}

void SheetThickener::clear()
{
    m_corners.clear();
    m_offsets.clear();
    m_normals.clear();
    m_parts.clear();
}

} // namespace SupportGen

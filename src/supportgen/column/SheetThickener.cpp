#include "SheetThickener.h"

#include "SupportFacet.h"

#include <algorithm>
#include <numeric>
#include <utility>

// The sheet is welded once over the offset corners; each edge is cut at the corners that
// lie inside it; the edge parts are sorted by their end corners, and a part that no other
// triangle shares is a border part. Corners are found near a point through their order
// along x, so a sheet of n corners costs n log n plus the few neighbours of each.

namespace SupportGen {

namespace {

// Positions closer than this on every axis are one corner; a corner this close to an edge
// lies on it.
constexpr double SameCorner = 1e-6;

bool sameUpToSign(const Point3d &a, const Point3d &b)
{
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
    m_corners.insert(m_corners.end(), corners, corners + 3);
    m_offsets.insert(m_offsets.end(), offsets, offsets + 3);
    m_normals.push_back(normal);
}

bool SheetThickener::sameCorner(std::uint32_t a, std::uint32_t b) const
{
    return m_corners[a].isSame(m_corners[b]) && sameUpToSign(m_offsets[a], m_offsets[b]);
}

void SheetThickener::weldCorners()
{
    const std::uint32_t count = std::uint32_t(m_corners.size());
    m_byX.resize(count);
    std::iota(m_byX.begin(), m_byX.end(), 0u);
    std::sort(m_byX.begin(), m_byX.end(),
              [this](std::uint32_t a, std::uint32_t b) { return m_corners[a].x < m_corners[b].x; });
    m_weld.assign(count, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t corner = m_byX[i];
        m_weld[corner] = corner;
        for (std::uint32_t j = i; j-- > 0 && m_corners[m_byX[j]].x >= m_corners[corner].x - SameCorner;)
            if (sameCorner(corner, m_byX[j])) {
                m_weld[corner] = m_weld[m_byX[j]];
                break;
            }
    }
}

void SheetThickener::splitEdges()
{
    m_parts.clear();
    std::vector<std::pair<double, std::uint32_t>> stops;
    const auto xLess = [this](std::uint32_t corner, double x) { return m_corners[corner].x < x; };
    for (std::uint32_t edge = 0; edge < m_corners.size(); ++edge) {
        const std::uint32_t a = edge, b = edge - edge % 3 + (edge + 1) % 3;
        const Point3d &pa = m_corners[a], &pb = m_corners[b];
        stops.clear();
        auto it = std::lower_bound(m_byX.begin(), m_byX.end(), std::min(pa.x, pb.x) - SameCorner, xLess);
        for (; it != m_byX.end() && m_corners[*it].x <= std::max(pa.x, pb.x) + SameCorner; ++it) {
            const std::uint32_t c = *it;
            if (m_weld[c] != c || !sameUpToSign(m_offsets[c], m_offsets[a]))
                continue;
            const double t = insideParameter(m_corners[c], pa, pb);
            if (t > 0)
                stops.emplace_back(t, c);
        }
        std::sort(stops.begin(), stops.end());
        appendEdgeParts(edge, stops);
    }
}

void SheetThickener::appendEdgeParts(std::uint32_t edge, std::vector<std::pair<double, std::uint32_t>> &stops)
{
    const std::uint32_t b = edge - edge % 3 + (edge + 1) % 3;
    stops.emplace_back(1.0, m_weld[b]);
    double from = 0;
    std::uint32_t start = m_weld[edge];
    for (const auto &stop : stops) {
        const std::uint32_t end = stop.second;
        m_parts.push_back({std::min(start, end), std::max(start, end), edge, from, stop.first, false});
        from = stop.first;
        start = end;
    }
}

void SheetThickener::findBorderParts()
{
    std::vector<std::uint32_t> order(m_parts.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto key = [this](std::uint32_t p) { return std::make_pair(m_parts[p].low, m_parts[p].high); };
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    for (std::size_t i = 0; i < order.size();) {
        std::size_t end = i + 1;
        while (end < order.size() && key(order[end]) == key(order[i]))
            ++end;
        m_parts[order[i]].border = end == i + 1;
        i = end;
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
    appendFacet(out, normal, front[0], front[1], front[2]);
    appendFacet(out, normal.negated(), back[2], back[1], back[0]);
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

void SheetThickener::exportFacets(std::vector<SupportFacet *> &out)
{
    try {
        weldCorners();
        splitEdges();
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

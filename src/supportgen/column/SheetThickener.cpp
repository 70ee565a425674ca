#include "SheetThickener.h"

#include "SupportFacet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// The sheet is welded once over the offset corners; the edges are grouped by their end
// corners, and an edge that no other triangle shares is a border edge. Border edges with
// a corner inside are then cut there and the parts sorted again. The weld finds a
// corner's equals through the cells of a fine grid, among the few corners of its cell;
// the corners inside a border edge are looked for along x, among the border edges' ends
// put in that order (many by a radix sort, in n).

namespace SupportGen {

namespace {

// Also the reach of Point3d::isSame, which the tests of corners and edges use.
constexpr double SameCorner = SheetThickener::Reach;

// The weld's cells: a corner of a sheet seldom has another within 1/256 unit that is not
// one with it.
constexpr double WeldCell = 1.0 / 256;
// An edge is searched for the corners inside it piece by piece, each piece within a cell
// or two of the stop search's grid; an edge of many cells is cut into at most this many.
constexpr double MaxPiecesPerEdge = 64;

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

void SheetThickener::weldCorners()
{
    // Each corner takes the weld of the latest corner before it that is one with it.
    const std::uint32_t count = std::uint32_t(m_corners.size());
    m_cells.reset(count, WeldCell, 2 * SameCorner);
    m_weld.resize(count);
    for (std::uint32_t corner = 0; corner < count; ++corner) {
        const Point3d &position = m_corners[corner], &offset = m_offsets[corner];
        std::uint32_t earlier = CellGrid::None;
        // The offsets before the positions: corners of one vertex in pieces apart share
        // their position.
        m_cells.visitNearThenAdd(position, corner, [&](std::uint32_t other) {
            const Point3d &at = m_corners[other];
            if (!sameUpToSign(offset, m_offsets[other]) || !position.isSame(at))
                return false;
            if (earlier == CellGrid::None || other > earlier)
                earlier = other;
            return true;
        });
        m_weld[corner] = earlier == CellGrid::None ? corner : m_weld[earlier];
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
    // Each corner once, in cells about as large as a border edge is long.
    m_borderEnd.assign(m_corners.size(), 0);
    double lengths = 0, longest = 0;
    std::size_t edges = 0;
    for (const EdgePart &part : m_parts)
        if (part.border) {
            m_borderEnd[part.low] = m_borderEnd[part.high] = 1;
            const double length = (m_corners[nextCorner(part.edge)] - m_corners[part.edge]).length();
            if (length <= std::numeric_limits<double>::max()) {
                lengths += length;
                longest = std::max(longest, length);
                ++edges;
            }
        }
    m_candidates.clear();
    for (std::uint32_t c = 0; c < m_corners.size(); ++c)
        if (m_borderEnd[c])
            m_candidates.push_back({m_corners[c], c});
    const double mean = edges ? lengths / double(edges) : 1;
    m_stopCell = std::max({mean, longest / MaxPiecesPerEdge, 64 * SameCorner});
    m_candidateCells.reset(m_candidates.size(), m_stopCell);
    for (std::uint32_t c = 0; c < m_candidates.size(); ++c)
        m_candidateCells.add(m_candidates[c].position, c);
}

void SheetThickener::findStops(std::uint32_t edge)
{
    const Point3d &pa = m_corners[edge], &pb = m_corners[nextCorner(edge)];
    const Point3d low = Point3d{std::min(pa.x, pb.x), std::min(pa.y, pb.y), std::min(pa.z, pb.z)} - Point3d{SameCorner, SameCorner, SameCorner};
    const Point3d high = Point3d{std::max(pa.x, pb.x), std::max(pa.y, pb.y), std::max(pa.z, pb.z)} + Point3d{SameCorner, SameCorner, SameCorner};
    const Point3d &offset = m_offsets[edge];
    // The edge's own ends are candidates too, and never inside it.
    const std::uint32_t endA = m_weld[edge], endB = m_weld[nextCorner(edge)];
    const auto tryCandidate = [&](std::uint32_t c) {
        const Point3d &pc = m_candidates[c].position;
        const std::uint32_t corner = m_candidates[c].corner;
        if (pc.z < low.z || pc.z > high.z || pc.y < low.y || pc.y > high.y || pc.x < low.x || pc.x > high.x)
            return false;
        if (corner == endA || corner == endB || !sameUpToSign(m_offsets[corner], offset))
            return false;
        const double t = insideParameter(pc, pa, pb);
        if (t > 0)
            m_stops.emplace_back(t, corner);
        return false;
    };
    m_stops.clear();
    // Piece by piece, each piece's box a little wider than the reach of the test inside.
    const Point3d along = pb - pa, margin{2 * SameCorner, 2 * SameCorner, 2 * SameCorner};
    const double length = along.length();
    if (!(length <= std::numeric_limits<double>::max()))
        return; // no corner lies inside an edge that ends at no finite point
    const int pieces = std::max(1, int(std::min(std::ceil(length / m_stopCell), MaxPiecesPerEdge)));
    Point3d from = pa;
    for (int i = 1; i <= pieces; ++i) {
        const Point3d to = i >= pieces ? pb : pa + along * (double(i) / pieces);
        const Point3d pieceLow{std::min(from.x, to.x), std::min(from.y, to.y), std::min(from.z, to.z)};
        const Point3d pieceHigh{std::max(from.x, to.x), std::max(from.y, to.y), std::max(from.z, to.z)};
        m_candidateCells.visitBox(pieceLow - margin, pieceHigh + margin, tryCandidate);
        from = to;
    }
    // A corner seen from two pieces, or from two cells of one slot, stops the edge once.
    if (m_stops.size() > 1) {
        std::sort(m_stops.begin(), m_stops.end());
        m_stops.erase(std::unique(m_stops.begin(), m_stops.end()), m_stops.end());
    }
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
    // Parts by their ends in a hash table: a part whose ends another part has already
    // taken is, with that one, no border part.
    std::size_t slotCount = 64;
    int bits = 6;
    while (slotCount < 2 * m_parts.size()) {
        slotCount *= 2;
        ++bits;
    }
    constexpr std::uint32_t Empty = std::numeric_limits<std::uint32_t>::max();
    m_partSlots.assign(slotCount, Empty);
    const std::size_t mask = slotCount - 1;
    for (std::uint32_t p = 0; p < m_parts.size(); ++p) {
        EdgePart &part = m_parts[p];
        const std::uint64_t ends = std::uint64_t(part.low) << 32 | part.high;
        std::size_t slot = std::size_t((ends * 0x9e3779b97f4a7c15ULL) >> (64 - bits));
        part.border = true;
        for (;; slot = (slot + 1) & mask) {
            std::uint32_t &taken = m_partSlots[slot];
            if (taken == Empty) {
                taken = p;
                break;
            }
            EdgePart &other = m_parts[taken];
            if (other.low == part.low && other.high == part.high) {
                other.border = part.border = false;
                break;
            }
        }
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

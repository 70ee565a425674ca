// Ear clipping of outline loops, with holes bridged first.
//
// The method: every hole is joined to the outer loop that contains it by a bridge from
// its rightmost point to the nearest visible outer point to the right (outer loops in
// decreasing order of their rightmost x). Several holes may bridge to one outer point:
// the sides at its copies do not hide it, and a new bridge leaves from the copy whose
// corner opens towards the hole, so bridges never cross. Then each loop is clipped ear by ear, the ear
// being the convex corner with the largest corner value (the sharpest), the first one
// on ties counting along the loop from the link the loop is held by. When a point of
// the loop lies inside the ear, the loop is split along the diagonal from the ear's tip
// to the intruder farthest from the ear's base, and both halves go on the stack.
//
// Done as written, every ear scans its whole loop twice (the choice and the intruders),
// which is quadratic. Here the same choices come from two indexes:
// - Convex corners sit in one ordered set keyed by (loop, corner descending, label).
//   Labels increase along each loop (with one wrap), so "the first on ties from L" is
//   the first entry of the largest corner whose label is not below L's, else the first
//   of them. A split keeps the labels of both halves in order (the copies of the tip
//   and the intruder take the labels of the links they copy) and moves the smaller
//   half to a new loop number.
// - Intruders come from a grid of the loop points sorted by cell: an intruder lies
//   within the ear's reach of its tip and in the ear (up to the triangle test's
//   tolerance), so only the cells of that box are read, and clipped points are jumped
//   over.
// The loops live in flat arrays of nodes; the rings handed in are only read.

#include "LoopTriangulator.h"

#include "GeometryTests2d.h"
#include "SkePoint.h"
#include "SkePointLink.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace SupportGen {

namespace {

constexpr std::uint32_t NoNode = std::numeric_limits<std::uint32_t>::max();
// Closer points of the last loop are dropped before clipping.
constexpr double NearDuplicateDistance = 0.001;
// The ear's reach for intruders, over the square of its longer side at the tip.
constexpr double IntruderReach = 1.01;
// Unit vectors of shorter (squared) length count as zero.
constexpr double ZeroSquaredLength = 1e-15;
// Cells of the intruder grid per axis, at most.
constexpr double MaxCellsPerAxis = 1u << 20;

struct Node {
    SkePoint *point;
    double x, y;
    std::uint32_t next, previous;
    double corner;
    std::uint32_t label; // increasing along the loop, one wrap
    std::uint32_t loop;  // the loop the node is in now
    std::uint32_t ring, index, nextIndex; // where the point was handed in
    bool leftTurn, alive, listed;
};

struct EarKey {
    std::uint32_t loop;
    double corner;
    std::uint32_t label;
    std::uint32_t node;
};

struct EarOrder {
    bool operator()(const EarKey &a, const EarKey &b) const
    {
        if (a.loop != b.loop)
            return a.loop < b.loop;
        if (a.corner != b.corner)
            return a.corner > b.corner;
        return a.label < b.label;
    }
};

Point2D unit(double dx, double dy)
{
    const double q = dx * dx + dy * dy;
    if (q < ZeroSquaredLength)
        return {0, 0};
    const double l = std::sqrt(q);
    return {dx / l, dy / l};
}

class Clipper
{
public:
    explicit Clipper(const std::vector<SkePointLink *> &rings);
    std::vector<ClippedTriangle> run();

private:
    // --- loading and bridging -------------------------------------------------------
    void loadRing(const SkePointLink *head, std::uint32_t ring);
    std::vector<std::uint32_t> bridgeHoles();
    std::uint32_t rightmostNode(std::uint32_t head) const;
    bool loopContains(std::uint32_t head, const Node &p) const;
    std::uint32_t visibleBridgeEnd(std::uint32_t outer, std::uint32_t hole) const;
    bool sees(std::uint32_t outer, const Node &h, std::uint32_t v) const;
    std::uint32_t linkFacing(std::uint32_t v, const Node &h) const;
    std::uint32_t cutAcross(std::uint32_t x, std::uint32_t y);
    void dropNearDuplicates(std::uint32_t start);

    // --- the ear index ------------------------------------------------------------
    void numberLoops(const std::vector<std::uint32_t> &heads);
    void computeCorner(std::uint32_t n);
    void unlist(std::uint32_t n);
    void list(std::uint32_t n);
    std::uint32_t chooseEar(std::uint32_t start) const;

    // --- the intruder grid ----------------------------------------------------------
    void buildGrid();
    std::uint64_t cellKey(double x, double y) const;
    std::uint32_t cellOf(double v, double origin) const;
    void addToGrid(std::uint32_t n);
    std::uint32_t liveEntryFrom(std::uint32_t i);
    double searchMargin(const Point2D &e, const Point2D &a, const Point2D &b) const;
    std::uint32_t findIntruder(std::uint32_t e, std::uint32_t a, std::uint32_t b);

    // --- clipping -------------------------------------------------------------------
    std::uint32_t copyNode(std::uint32_t n);
    void clipOne(std::uint32_t start, std::vector<std::uint32_t> &stack);
    void split(std::uint32_t e, std::uint32_t w, std::vector<std::uint32_t> &stack);
    void moveToNewLoop(std::uint32_t start);
    void emitTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    bool isOutlineSide(std::uint32_t from, std::uint32_t to) const;
    void retire(std::uint32_t n);

    std::vector<Node> m_nodes;
    std::vector<std::uint32_t> m_ringHeads;
    std::set<EarKey, EarOrder> m_ears;
    std::vector<std::set<EarKey, EarOrder>::iterator> m_earEntries; // by node, while listed
    std::uint32_t m_loopCount = 0;

    double m_cell = 1;
    double m_originX = 0, m_originY = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_grid; // sorted by cell
    std::vector<std::uint32_t> m_gridSkip; // from a clipped entry, where to look on
    std::vector<std::uint32_t> m_columnStart; // first entry of each column of cells
    std::multimap<std::uint64_t, std::uint32_t> m_gridAdded;     // copies made by splits

    std::vector<ClippedTriangle> m_triangles;
};

Clipper::Clipper(const std::vector<SkePointLink *> &rings)
{
    // Room for every point, the two copies each bridge makes and as many for splits, so
    // the node array is not moved while it fills.
    std::size_t points = 0;
    for (const SkePointLink *head : rings)
        for (const SkePointLink *link = head; link; link = link->nextLink() == head ? nullptr : link->nextLink())
            ++points;
    m_nodes.reserve(points + 4 * rings.size());
    for (const SkePointLink *head : rings)
        if (head)
            loadRing(head, static_cast<std::uint32_t>(m_ringHeads.size()));
}

void Clipper::loadRing(const SkePointLink *head, std::uint32_t ring)
{
    const auto first = static_cast<std::uint32_t>(m_nodes.size());
    std::uint32_t count = 0;
    const SkePointLink *link = head;
    do {
        const Point2D &p = link->point()->position();
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            m_nodes.push_back({link->point(), p.x, p.y, NoNode, NoNode, 0, 0, 0, ring, count, 0, false, true,
                               false});
            ++count;
        }
        link = link->nextLink();
    } while (link && link != head);
    if (count < 3) {
        m_nodes.resize(first);
        return;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        Node &n = m_nodes[first + k];
        n.next = first + (k + 1) % count;
        n.previous = first + (k + count - 1) % count;
        n.nextIndex = (k + 1) % count;
    }
    m_ringHeads.push_back(first);
}

std::uint32_t Clipper::rightmostNode(std::uint32_t head) const
{
    std::uint32_t best = head;
    for (std::uint32_t n = m_nodes[head].next; n != head; n = m_nodes[n].next)
        if (m_nodes[n].x > m_nodes[best].x)
            best = n;
    return best;
}

// Even-odd rule along +x; a point on the loop counts as inside.
bool Clipper::loopContains(std::uint32_t head, const Node &p) const
{
    bool inside = false;
    std::uint32_t n = head;
    do {
        const Node &a = m_nodes[n];
        const Node &b = m_nodes[a.next];
        n = a.next;
        if (p.y < std::min(a.y, b.y) - 9e-7 || p.y > std::max(a.y, b.y) + 9e-7)
            continue;
        if (std::fabs(a.y - b.y) < 1e-6) {
            if (p.x >= std::min(a.x, b.x) - 1e-6 && p.x <= std::max(a.x, b.x) + 1e-6)
                return true;
            continue;
        }
        if (std::fabs(p.y - a.y) < 1e-6) {
            if (std::fabs(p.x - a.x) < 1e-6)
                return true;
            if (p.x < a.x && b.y > p.y + 1e-6)
                inside = !inside;
            continue;
        }
        if (std::fabs(p.y - b.y) < 1e-6) {
            if (std::fabs(p.x - b.x) < 1e-6)
                return true;
            if (p.x < b.x && a.y > p.y + 1e-6)
                inside = !inside;
            continue;
        }
        const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
        if (std::fabs(x - p.x) < 1e-6)
            return true;
        if (x > p.x)
            inside = !inside;
    } while (n != head);
    return inside;
}

bool Clipper::sees(std::uint32_t outer, const Node &h, std::uint32_t v) const
{
    const Point2D hp(h.x, h.y);
    const Point2D vp(m_nodes[v].x, m_nodes[v].y);
    const SkePoint *vPoint = m_nodes[v].point;
    // Sides whose ends lie clearly on one side of the bridge's line are passed over by
    // the crossing test's own first step, each end's side value worked out once.
    const bool bridgeHasLength = !(hp.x == vp.x && hp.y == vp.y);
    std::uint32_t n = outer;
    double sideA = segmentSide2D(Point2D(m_nodes[n].x, m_nodes[n].y), hp, vp);
    do {
        const Node &a = m_nodes[n];
        const std::uint32_t bn = a.next;
        const Node &b = m_nodes[bn];
        const double sideB = segmentSide2D(Point2D(b.x, b.y), hp, vp);
        const bool clearlyApart = bridgeHasLength && sideA * sideB > SegmentsApartSideProduct;
        sideA = sideB;
        n = bn;
        if (clearlyApart)
            continue;
        // Earlier bridges copy outer points: the sides at a copy of V's point also end
        // at V, so they do not hide it.
        const bool atV = a.point == vPoint || b.point == vPoint;
        const bool leftOfHole = a.x <= h.x && b.x <= h.x;
        if (!atV && !leftOfHole && segmentsIntersect2D(hp, vp, Point2D(a.x, a.y), Point2D(b.x, b.y)))
            return false;
    } while (n != outer);
    return true;
}

// The outer link nearest to the hole point among those strictly to its right that see
// it (the first found along the loop on equal distance); NoNode when none.
std::uint32_t Clipper::visibleBridgeEnd(std::uint32_t outer, std::uint32_t hole) const
{
    const Node &h = m_nodes[hole];
    struct Candidate {
        double distance;
        std::uint32_t rank, node;
    };
    const auto nearer = [](const Candidate &a, const Candidate &b) {
        return a.distance < b.distance || (a.distance == b.distance && a.rank < b.rank);
    };
    const auto forEachCandidate = [&](auto &&visit) {
        std::uint32_t rank = 0;
        std::uint32_t n = outer;
        do {
            const Node &v = m_nodes[n];
            if (v.x > h.x)
                visit(Candidate{squaredDistance2D(Point2D(v.x, v.y), Point2D(h.x, h.y)), rank, n});
            ++rank;
            n = v.next;
        } while (n != outer);
    };
    // Nearest first. The nearest one is nearly always visible, so it is found in one
    // pass (in loop order, so the first on equal distance stays), and the others are
    // listed and put in order only when it is not.
    Candidate nearest{0, 0, NoNode};
    forEachCandidate([&](const Candidate &c) {
        if (nearest.node == NoNode || c.distance < nearest.distance)
            nearest = c;
    });
    if (nearest.node == NoNode)
        return NoNode;
    if (sees(outer, h, nearest.node))
        return linkFacing(nearest.node, h);
    std::vector<Candidate> others;
    forEachCandidate([&](const Candidate &c) {
        if (c.node != nearest.node)
            others.push_back(c);
    });
    std::sort(others.begin(), others.end(), nearer);
    for (const Candidate &c : others)
        if (sees(outer, h, c.node))
            return linkFacing(c.node, h);
    return NoNode;
}

// Of the links of the outer loop on V's point (an earlier bridge copies it), the first
// from V whose corner opens towards h, so that the new bridge does not cut across the
// old one; V itself when none does.
std::uint32_t Clipper::linkFacing(std::uint32_t v, const Node &h) const
{
    const SkePoint *point = m_nodes[v].point;
    std::uint32_t n = v;
    do {
        const Node &x = m_nodes[n];
        if (x.point == point) {
            const Point2D toNext(m_nodes[x.next].x - x.x, m_nodes[x.next].y - x.y);
            const Point2D toPrevious(m_nodes[x.previous].x - x.x, m_nodes[x.previous].y - x.y);
            const Point2D toHole(h.x - x.x, h.y - x.y);
            const bool convex = cross2D(toNext, toPrevious) < 0;
            const bool pastNext = cross2D(toNext, toHole) <= 0;
            const bool beforePrevious = cross2D(toHole, toPrevious) <= 0;
            if (convex ? (pastNext && beforePrevious) : (pastNext || beforePrevious))
                return n;
        }
        n = x.next;
    } while (n != v);
    return v;
}

std::uint32_t Clipper::copyNode(std::uint32_t n)
{
    m_nodes.push_back(m_nodes[n]);
    Node &copy = m_nodes.back();
    copy.listed = false;
    return static_cast<std::uint32_t>(m_nodes.size() - 1);
}

// Cuts across from x to y: x is followed by y, and y's old previous by a copy of y, a
// copy of x and x's old next. Bridging a hole (x outer, y on the hole) joins two loops
// into one; splitting a loop (x the ear's tip, y the intruder) parts one in two, the
// copy of x heading the part after x. Returns the copy of x.
std::uint32_t Clipper::cutAcross(std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t xn = m_nodes[x].next;
    const std::uint32_t yp = m_nodes[y].previous;
    const std::uint32_t y2 = copyNode(y);
    const std::uint32_t x2 = copyNode(x);
    m_nodes[x].next = y;
    m_nodes[y].previous = x;
    m_nodes[yp].next = y2;
    m_nodes[y2].previous = yp;
    m_nodes[y2].next = x2;
    m_nodes[x2].previous = y2;
    m_nodes[x2].next = xn;
    m_nodes[xn].previous = x2;
    return x2;
}

// Returns the heads of the loops to clip, each at its rightmost link.
std::vector<std::uint32_t> Clipper::bridgeHoles()
{
    struct Record {
        double x;
        std::uint32_t node;
    };
    std::vector<Record> records;
    for (std::uint32_t head : m_ringHeads) {
        const std::uint32_t r = rightmostNode(head);
        records.push_back({m_nodes[r].x, r});
    }
    std::stable_sort(records.begin(), records.end(), [](const Record &a, const Record &b) { return a.x < b.x; });
    std::vector<std::uint32_t> heads;
    while (!records.empty()) {
        const std::uint32_t outer = records.back().node;
        records.pop_back();
        for (std::size_t k = records.size(); k-- > 0;) {
            const std::uint32_t hole = records[k].node;
            if (!loopContains(outer, m_nodes[hole]))
                continue;
            const std::uint32_t v = visibleBridgeEnd(outer, hole);
            if (v == NoNode)
                continue;
            cutAcross(v, hole);
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(k));
        }
        heads.push_back(outer);
    }
    return heads;
}

// A following point closer than the limit leaves the loop; the walk ends back at start.
// The boundary step over a dropped point passes to the point before it.
void Clipper::dropNearDuplicates(std::uint32_t start)
{
    std::uint32_t current = start;
    do {
        Node &c = m_nodes[current];
        const std::uint32_t n = c.next;
        Node &following = m_nodes[n];
        if (n != start && squaredDistance2D(Point2D(c.x, c.y), Point2D(following.x, following.y))
                              < NearDuplicateDistance * NearDuplicateDistance) {
            if (following.ring == c.ring && following.index == c.nextIndex)
                c.nextIndex = following.nextIndex;
            c.next = following.next;
            m_nodes[following.next].previous = current;
            following.alive = false;
        } else {
            current = n;
        }
    } while (current != start);
}

void Clipper::unlist(std::uint32_t n)
{
    Node &node = m_nodes[n];
    if (node.listed)
        m_ears.erase(m_earEntries[n]);
    node.listed = false;
}

// A key is never there twice: labels are unique within a loop, and a split gives the
// half with the copies a loop number of its own.
void Clipper::list(std::uint32_t n)
{
    Node &node = m_nodes[n];
    if (node.alive && !node.leftTurn) {
        if (n >= m_earEntries.size())
            m_earEntries.resize(m_nodes.capacity());
        const auto [entry, added] = m_ears.insert({node.loop, node.corner, node.label, n});
        m_earEntries[n] = entry;
        node.listed = added;
    }
}

// corner = -(in . out); the loop turns left where in x out > 0. Clockwise loops are
// convex where they do not.
void Clipper::computeCorner(std::uint32_t n)
{
    unlist(n);
    Node &p = m_nodes[n];
    const Node &before = m_nodes[p.previous];
    const Node &after = m_nodes[p.next];
    const Point2D in = unit(p.x - before.x, p.y - before.y);
    const Point2D out = unit(after.x - p.x, after.y - p.y);
    p.corner = -(in.x * out.x + in.y * out.y);
    p.leftTurn = in.x * out.y - in.y * out.x > 0;
    list(n);
}

void Clipper::numberLoops(const std::vector<std::uint32_t> &heads)
{
    for (std::uint32_t head : heads) {
        std::uint32_t label = 0;
        std::uint32_t n = head;
        do {
            m_nodes[n].label = label++;
            m_nodes[n].loop = m_loopCount;
            n = m_nodes[n].next;
        } while (n != head);
        ++m_loopCount;
    }
    for (std::uint32_t head : heads) {
        std::uint32_t n = head;
        do {
            computeCorner(n);
            n = m_nodes[n].next;
        } while (n != head);
    }
}

std::uint32_t Clipper::chooseEar(std::uint32_t start) const
{
    const Node &s = m_nodes[start];
    const auto first = m_ears.lower_bound({s.loop, std::numeric_limits<double>::infinity(), 0, 0});
    if (first == m_ears.end() || first->loop != s.loop)
        return start;
    const auto from = m_ears.lower_bound({s.loop, first->corner, s.label, 0});
    if (from != m_ears.end() && from->loop == s.loop && from->corner == first->corner)
        return from->node;
    return first->node;
}

std::uint32_t Clipper::cellOf(double v, double origin) const
{
    const double c = std::floor((v - origin) / m_cell);
    if (!(c > 0))
        return 0;
    return c >= MaxCellsPerAxis ? static_cast<std::uint32_t>(MaxCellsPerAxis) : static_cast<std::uint32_t>(c);
}

std::uint64_t Clipper::cellKey(double x, double y) const
{
    return (std::uint64_t(cellOf(x, m_originX)) << 32) | cellOf(y, m_originY);
}

// Cells about as wide as the mean side, so that a typical ear reads a few of them.
void Clipper::buildGrid()
{
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    double sideSum = 0;
    std::size_t live = 0;
    for (const Node &n : m_nodes) {
        if (!n.alive)
            continue;
        minX = std::min(minX, n.x);
        minY = std::min(minY, n.y);
        maxX = std::max(maxX, n.x);
        maxY = std::max(maxY, n.y);
        sideSum += std::sqrt(squaredDistance2D(Point2D(n.x, n.y), Point2D(m_nodes[n.next].x, m_nodes[n.next].y)));
        ++live;
    }
    if (live == 0)
        return;
    m_originX = minX;
    m_originY = minY;
    const double span = std::max(maxX - minX, maxY - minY);
    m_cell = std::max(sideSum / static_cast<double>(live), span / MaxCellsPerAxis);
    if (!(m_cell > 0) || !std::isfinite(m_cell))
        m_cell = 1;
    m_grid.reserve(live);
    for (std::uint32_t k = 0; k < m_nodes.size(); ++k)
        if (m_nodes[k].alive)
            m_grid.emplace_back(cellKey(m_nodes[k].x, m_nodes[k].y), k);
    std::sort(m_grid.begin(), m_grid.end());
    m_gridSkip.assign(m_grid.size(), 0);
    // Empty columns of a wide ear then cost one comparison each.
    const std::uint32_t columns = cellOf(maxX, m_originX) + 2;
    m_columnStart.assign(columns + 1, 0);
    for (const auto &entry : m_grid)
        ++m_columnStart[(entry.first >> 32) + 1];
    for (std::uint32_t c = 1; c <= columns; ++c)
        m_columnStart[c] += m_columnStart[c - 1];
}

// The first entry from i on whose node is still in a loop; clipped runs are skipped
// once and then jumped over (the jumps are shortened as they are followed).
std::uint32_t Clipper::liveEntryFrom(std::uint32_t i)
{
    const auto size = static_cast<std::uint32_t>(m_grid.size());
    const auto step = [&](std::uint32_t k) { return m_gridSkip[k] > k ? m_gridSkip[k] : k + 1; };
    std::uint32_t live = i;
    while (live < size && !m_nodes[m_grid[live].second].alive)
        live = step(live);
    for (std::uint32_t k = i; k < live && k < size;) {
        const std::uint32_t next = step(k);
        m_gridSkip[k] = live;
        k = next;
    }
    return live;
}

// How far outside the ear's box a point can lie and still pass the tolerant triangle
// test: near an edge's line it counts within 1e-5 / the edge's length (and 1e-6 past
// its ends); otherwise each edge's half-plane reaches 1e-6 / its length further, which
// moves a corner of angle t by that over sin(t / 2).
double Clipper::searchMargin(const Point2D &e, const Point2D &a, const Point2D &b) const
{
    const Point2D corners[3] = {e, a, b};
    double shortest = std::numeric_limits<double>::infinity();
    double sinHalfAngle = 1;
    for (int i = 0; i < 3; ++i) {
        const Point2D &p = corners[i];
        const Point2D &q = corners[(i + 1) % 3];
        const Point2D &r = corners[(i + 2) % 3];
        shortest = std::min(shortest, std::sqrt(squaredDistance2D(p, q)));
        const Point2D u = unit(q.x - p.x, q.y - p.y), v = unit(r.x - p.x, r.y - p.y);
        const double cosine = std::max(-1.0, std::min(1.0, u.x * v.x + u.y * v.y));
        sinHalfAngle = std::min(sinHalfAngle, std::sqrt((1 - cosine) / 2));
    }
    const double nearLine = 1e-5 / shortest + 1e-6;
    const double halfPlanes = 1e-6 / shortest / sinHalfAngle;
    return std::max(nearLine, halfPlanes);
}

void Clipper::addToGrid(std::uint32_t n)
{
    m_gridAdded.emplace(cellKey(m_nodes[n].x, m_nodes[n].y), n);
}

// The point of the loop inside the clockwise ear (E, A, B) and within its reach that
// lies farthest from A-B, the first along the loop from A on equal distance; NoNode
// when none.
std::uint32_t Clipper::findIntruder(std::uint32_t e, std::uint32_t a, std::uint32_t b)
{
    const Node &E = m_nodes[e];
    const Node &A = m_nodes[a];
    const Node &B = m_nodes[b];
    const Point2D ep(E.x, E.y), ap(A.x, A.y), bp(B.x, B.y);
    const double r2 = IntruderReach * std::max(squaredDistance2D(ap, ep), squaredDistance2D(bp, ep));
    const double r = std::sqrt(r2);
    std::uint32_t best = NoNode;
    double bestDistance = -1e-6;
    std::uint32_t bestRank = 0;
    const auto consider = [&](std::uint32_t w) {
        const Node &W = m_nodes[w];
        if (!W.alive || W.loop != E.loop || w == e || w == a || w == b)
            return;
        if (W.point == E.point || W.point == A.point || W.point == B.point)
            return;
        const Point2D wp(W.x, W.y);
        if (!(squaredDistance2D(wp, ep) < r2) || !pointInTriangle2D(wp, ep, ap, bp, -1))
            return;
        const double d = pointSegmentSquaredDistance2D(wp, ap, bp);
        const std::uint32_t rank = W.label - A.label;
        if (d > bestDistance || (d == bestDistance && best != NoNode && rank < bestRank)) {
            best = w;
            bestDistance = d;
            bestRank = rank;
        }
    };
    // Candidates lie within the reach of E and near the ear: read the cells of the
    // ear's box, grown by the test's tolerance, within E's reach.
    const double margin = searchMargin(ep, ap, bp);
    const double lowX = std::max(E.x - r, std::min({E.x, A.x, B.x}) - margin);
    const double highX = std::min(E.x + r, std::max({E.x, A.x, B.x}) + margin);
    const double lowY = std::max(E.y - r, std::min({E.y, A.y, B.y}) - margin);
    const double highY = std::min(E.y + r, std::max({E.y, A.y, B.y}) + margin);
    const std::uint32_t x0 = cellOf(lowX, m_originX), x1 = cellOf(highX, m_originX);
    const std::uint32_t y0 = cellOf(lowY, m_originY), y1 = cellOf(highY, m_originY);
    const auto entries = static_cast<std::uint32_t>(m_grid.size());
    const auto lastColumn = static_cast<std::uint32_t>(m_columnStart.size() - 2);
    for (std::uint64_t cx = x0; cx <= std::min(x1, lastColumn); ++cx) {
        const std::uint64_t lo = (cx << 32) | y0;
        const std::uint64_t hi = (cx << 32) | y1;
        const auto c = static_cast<std::uint32_t>(cx);
        const auto columnBegin = m_grid.begin() + m_columnStart[c];
        const auto columnEnd = m_grid.begin() + m_columnStart[c + 1];
        if (columnBegin != columnEnd) {
            const auto first = std::lower_bound(columnBegin, columnEnd, std::make_pair(lo, std::uint32_t(0)));
            for (auto i = liveEntryFrom(static_cast<std::uint32_t>(first - m_grid.begin()));
                 i < entries && m_grid[i].first <= hi; i = liveEntryFrom(i + 1))
                consider(m_grid[i].second);
        }
        if (m_gridAdded.empty())
            continue;
        for (auto at = m_gridAdded.lower_bound(lo); at != m_gridAdded.end() && at->first <= hi; ++at)
            consider(at->second);
    }
    return best;
}

bool Clipper::isOutlineSide(std::uint32_t from, std::uint32_t to) const
{
    const Node &f = m_nodes[from];
    const Node &t = m_nodes[to];
    return f.ring == t.ring && t.index == f.nextIndex;
}

void Clipper::emitTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    std::uint8_t outline = 0;
    if (isOutlineSide(a, b))
        outline |= 1;
    if (isOutlineSide(b, c))
        outline |= 2;
    if (isOutlineSide(c, a))
        outline |= 4;
    m_triangles.push_back({{m_nodes[a].point, m_nodes[b].point, m_nodes[c].point}, outline});
}

void Clipper::retire(std::uint32_t n)
{
    unlist(n);
    m_nodes[n].alive = false;
}

// Gives the loop through start a new loop number.
void Clipper::moveToNewLoop(std::uint32_t start)
{
    const std::uint32_t loop = m_loopCount++;
    std::uint32_t n = start;
    do {
        const bool wasListed = m_nodes[n].listed;
        unlist(n);
        m_nodes[n].loop = loop;
        if (wasListed)
            list(n);
        n = m_nodes[n].next;
    } while (n != start);
}

// Splits along E-W into the loop through E (then W) and the one through E's copy (then
// A, and W's copy last).
void Clipper::split(std::uint32_t e, std::uint32_t w, std::vector<std::uint32_t> &stack)
{
    const std::uint32_t e2 = cutAcross(e, w);
    const std::uint32_t w2 = m_nodes[e2].previous;
    addToGrid(e2);
    addToGrid(w2);
    // Walk both halves side by side and renumber the one that ends first.
    std::uint32_t p = m_nodes[e].next, q = m_nodes[e2].next;
    while (p != e && q != e2) {
        p = m_nodes[p].next;
        q = m_nodes[q].next;
    }
    moveToNewLoop(p == e ? e : e2);
    for (std::uint32_t n : {e, e2, w, w2})
        computeCorner(n);
    stack.push_back(e);
    stack.push_back(e2);
}

void Clipper::clipOne(std::uint32_t start, std::vector<std::uint32_t> &stack)
{
    const std::uint32_t next = m_nodes[start].next;
    const std::uint32_t previous = m_nodes[start].previous;
    if (next == start || m_nodes[next].next == start) {
        // One or two points: no triangle.
        retire(start);
        retire(next);
        return;
    }
    if (previous == m_nodes[next].next) {
        emitTriangle(start, next, previous);
        for (std::uint32_t n : {start, next, previous})
            retire(n);
        return;
    }
    const std::uint32_t e = chooseEar(start);
    const std::uint32_t a = m_nodes[e].next;
    const std::uint32_t b = m_nodes[e].previous;
    const std::uint32_t w = findIntruder(e, a, b);
    if (w != NoNode) {
        split(e, w, stack);
        return;
    }
    m_nodes[b].next = a;
    m_nodes[a].previous = b;
    retire(e);
    computeCorner(b);
    computeCorner(a);
    emitTriangle(e, a, b);
    stack.push_back(a);
}

std::vector<ClippedTriangle> Clipper::run()
{
    std::vector<std::uint32_t> stack = bridgeHoles();
    if (stack.empty())
        return {};
    dropNearDuplicates(stack.back());
    numberLoops(stack);
    buildGrid();
    m_triangles.reserve(m_nodes.size());
    while (!stack.empty()) {
        const std::uint32_t start = stack.back();
        stack.pop_back();
        clipOne(start, stack);
    }
    return std::move(m_triangles);
}

} // namespace

std::vector<ClippedTriangle> clipLoops(const std::vector<SkePointLink *> &rings)
{
    return Clipper(rings).run();
}

} // namespace SupportGen

/*
 * Turns the owner triangle and its cut segments into loops that the fill can clip into triangles.
 * prepareLoops starts from one loop through the three corners, then splitOutline uses up the
 * segment list chain by chain, those starting on the boundary before those left inside. Each chain
 * cuts the loop that holds it at that moment, so contours wait until the open chains have made
 * their cuts. Vertex flags are scratch state shared by these steps: they stop a growing chain and
 * mark a loop's vertices during a cut, and are cleared after it.
 */
#include "IntersectionRecord.h"

#include "GeometryTests3d.h"
#include "HoleLoop.h"
#include "HoleNode.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <numeric>

// The division of a crossed triangle's outline: the segments are joined into chains,
// open chains split the piece that holds them, closed ones (contours) are added to the
// piece around them as inner boundaries.

namespace {

// Set on boundary ends and on the vertices of the loop being cut. It ends a chain taken from the
// boundary, while chains from takeChain run through it.
constexpr int CutMark = 2;
// The one flag value that also ends a chain from takeChain.
constexpr int StopMark = 1;

Point3d ownerNormal(const StlTriangle &t)
{
    Point3d n;
    t.getNormal(n);
    return n;
}

StlObject *objectOf(const StlTriangle &t) { return t.shell() ? t.shell()->object() : nullptr; }

// Compares vertex pointers, not positions.
bool ringHolds(const HoleNode *start, const StlVertex *v)
{
    const HoleNode *n = start;
    do {
        if (n->point() == v)
            return true;
        n = n->next();
    } while (n && n != start);
    return false;
}

std::size_t ringSize(const HoleNode *start)
{
    std::size_t count = 0;
    const HoleNode *n = start;
    do {
        ++count;
        n = n->next();
    } while (n && n != start);
    return count;
}

// A node for v between f and its successor.
HoleNode *insertAfter(HoleNode *f, StlVertex *v)
{
    auto *node = new HoleNode(v);
    HoleNode *e = f->next();
    f->linkTo(node);
    node->linkTo(e);
    return node;
}

bool strictlyInside(const HoleNode *f, const HoleNode *e, const StlVertex *v)
{
    return locatePointOnSegmentLoose(f->position(), e->position(), v->position()) == InsideSegment;
}

Point3d midpointOfFirstTwo(const IntersectionRecord::Chain &chain)
{
    return (chain[0]->position() + chain[1]->position()) * 0.5;
}

double coordinate(const Point3d &p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

} // namespace

// Puts the ends of kind-5 segments into the ring as extra nodes. New nodes go in after an existing
// one, so v0 stays a valid entry to the ring.
void IntersectionRecord::insertKindFiveEnds(HoleNode *v0)
{
    for (int i = 0; i < m_segmentCount;) {
        IntersectionSegment &s = *m_segments[i];
        if (s.kind != 5) {
            ++i;
            continue;
        }
        bool startIn = ringHolds(v0, s.start), endIn = ringHolds(v0, s.end);
        HoleNode *f = v0;
        // The edge count is taken before the walk, and f moves on to the old successor e, so
        // inserted nodes are stepped over. When both ends fall on one edge, the second is tested
        // against the two halves: on edge A-B in the order A, end, start, B, start goes in first
        // and end is then found between A and start.
        for (std::size_t walked = 0, edges = ringSize(v0); walked < edges && !(startIn && endIn); ++walked) {
            HoleNode *e = f->next();
            if (!startIn && strictlyInside(f, e, s.start)) {
                HoleNode *start = insertAfter(f, s.start);
                startIn = true;
                if (!endIn && strictlyInside(f, start, s.end)) {
                    insertAfter(f, s.end);
                    endIn = true;
                } else if (!endIn && strictlyInside(start, e, s.end)) {
                    insertAfter(start, s.end);
                    endIn = true;
                }
            } else if (!endIn && strictlyInside(f, e, s.end)) {
                insertAfter(f, s.end);
                endIn = true;
            }
            f = e;
        }
        // Kind-5 segments only divide the outline.
        deleteSegmentAt(i);
    }
}

void IntersectionRecord::buildOutline()
{
    auto *loop = new HoleLoop(objectOf(*m_owner));
    loop->buildFromPoints(std::vector<StlVertex *>{m_owner->vertex(0), m_owner->vertex(1), m_owner->vertex(2)});
    HoleNode *v0 = loop->firstNode();
    insertKindFiveEnds(v0);
    // The new nodes were linked directly to their neighbours, without going through the loop, so
    // it is rebuilt from its first node.
    loop->rebuildFrom(v0);
    loop->setNormal(ownerNormal(*m_owner));
    appendLoop(loop);
}

// Grows the chain at one end, using up one segment per round, until no segment meets the tip or a
// mark stops it. The chain must already hold two vertices. choice is only ever set to true, so the
// caller initialises it.
void IntersectionRecord::extendChain(Chain &chain, bool atBack, bool stopAtAnyMark, bool markBoundary, bool &choice)
{
    const Point3d n = ownerNormal(*m_owner);
    while (m_segmentCount > 0) {
        StlVertex *t = atBack ? chain.back() : chain.front();
        StlVertex *u = atBack ? chain[chain.size() - 2] : chain[1];
        // e points from the tip back along the chain, so a cosine of -1 means straight on and one
        // near 1 means doubling back. With the normal along +z and e = (-1, 0), a candidate (0, 1)
        // has turn 1 and cosine 0; it beats the diagonal between it and straight on, whose cosine
        // is about -0.71.
        Point3d e = u->position() - t->position();
        e.normalize();
        int best = -1, seen = 0;
        double bestTurn = 0, bestCosine = 0;
        StlVertex *next = nullptr;
        bool nextOnBoundary = false;
        for (int i = m_segmentCount - 1; i >= 0; --i) {
            const IntersectionSegment &s = *m_segments[i];
            if (s.start != t && s.end != t)
                continue;
            StlVertex *h = s.start == t ? s.end : s.start;
            Point3d p = h->position() - t->position();
            p.normalize();
            // At the back the tightest left turn wins, else the straightest right turn;
            // at the front the sides swap.
            const double turn = (atBack ? 1 : -1) * p.cross(e).dot(n);
            const double c = e.dot(p);
            ++seen;
            const bool better = best < 0 || (turn > 0 && bestTurn <= 0) ||
                                (turn > 0 && bestTurn > 0 && c > bestCosine) ||
                                (turn <= 0 && bestTurn <= 0 && c < bestCosine);
            if (better) {
                best = i;
                bestTurn = turn;
                bestCosine = c;
                next = h;
                nextOnBoundary = s.start == t ? s.endOnBoundary : s.startOnBoundary;
            }
        }
        if (best < 0)
            return;
        if (seen > 1)
            choice = true;
        // The scan has already copied the far vertex and its boundary flag, as the segment record
        // goes here.
        deleteSegmentAt(best);
        if (markBoundary && nextOnBoundary)
            next->setFlags(CutMark);
        if (atBack)
            chain.push_back(next);
        else
            chain.push_front(next);
        const int marks = next->flags();
        if (stopAtAnyMark ? marks != 0 : marks == StopMark)
            return;
    }
}

// Returns a copy because the record is deleted. The marks on boundary ends let a boundary chain
// stop when it comes back to them.
IntersectionSegment IntersectionRecord::takeFirstSegment(int i)
{
    const IntersectionSegment s = *m_segments[i];
    deleteSegmentAt(i);
    if (s.startOnBoundary)
        s.start->setFlags(CutMark);
    if (s.endOnBoundary)
        s.end->setFlags(CutMark);
    return s;
}

// Returns 0 when no segment touches the boundary, 2 when some step had several segments to choose
// from, else 1. A segment found by its end is turned round, so the chain begins on the boundary
// and needs to grow only at the back.
int IntersectionRecord::takeBoundaryChain(Chain &chain)
{
    int first = -1;
    bool fromStart = true;
    for (int i = 0; i < m_segmentCount && first < 0; ++i)
        if (m_segments[i]->start->flags() != 0 || m_segments[i]->startOnBoundary)
            first = i;
    for (int i = 0; i < m_segmentCount && first < 0; ++i)
        if (m_segments[i]->end->flags() != 0 || m_segments[i]->endOnBoundary) {
            first = i;
            fromStart = false;
        }
    if (first < 0)
        return 0;
    const IntersectionSegment s = takeFirstSegment(first);
    chain.push_back(fromStart ? s.start : s.end);
    chain.push_back(fromStart ? s.end : s.start);
    bool choice = false;
    // With both ends marked, the single segment already spans from boundary to boundary.
    if (!(s.start->flags() == CutMark && s.end->flags() == CutMark))
        extendChain(chain, true, true, true, choice);
    return choice ? 2 : 1;
}

// Starts from the first segment of kind 3, unless a higher kind comes before it; without a kind 3,
// from the first of the highest kind. Kinds 0, 2, 1 give the second segment. Neither end need lie
// on the boundary, so the chain grows both ways. The result is coded as in takeBoundaryChain.
int IntersectionRecord::takeChain(Chain &chain)
{
    if (m_segmentCount == 0)
        return 0;
    int first = 0;
    for (int i = 1; i < m_segmentCount && m_segments[first]->kind != 3; ++i)
        if (m_segments[i]->kind > m_segments[first]->kind)
            first = i;
    const IntersectionSegment s = takeFirstSegment(first);
    chain.push_back(s.start);
    chain.push_back(s.end);
    bool choice = false;
    extendChain(chain, true, false, false, choice);
    extendChain(chain, false, false, false, choice);
    return choice ? 2 : 1;
}

HoleLoop *IntersectionRecord::loopContaining(const Point3d &p) const
{
    for (std::uint16_t i = 0; i < m_loopCount; ++i)
        if (m_loops[i]->containsPoint(p))
            return m_loops[i];
    return nullptr;
}

// False only when no loop holds the chain; a cut that yields no new piece still counts as done.
bool IntersectionRecord::cutLoopsByChain(const Chain &chain, bool closed)
{
    // The chain's ends may lie on outlines shared by several pieces, so the midpoint of its first
    // stretch picks the loop.
    HoleLoop *loop = loopContaining(midpointOfFirstTwo(chain));
    if (!loop)
        return false;
    loop->setVerticesFlag(CutMark);
    HoleLoop *piece = closed ? loop->addClosedChain(chain) : loop->splitByChain(chain);
    loop->setVerticesFlag(0);
    for (StlVertex *v : chain)
        v->setFlags(0);
    if (piece) {
        piece->setVerticesFlag(0);
        appendLoop(piece);
    }
    return true;
}

// Sorts by ascending extreme, with ties settled on the remaining axis; splitOutline walks the
// result backwards, so the contour reaching farthest is added first. The axis numbers add up to 3:
// minor 0 and dominant 2 leave 1.
void IntersectionRecord::orderContours(std::vector<Chain> &contours) const
{
    const Point3d n = ownerNormal(*m_owner);
    const int minor = n.minorAxis();
    const int dominant = n.dominantAxis();
    // The axis that is neither (a zero normal names one axis for both).
    const int remaining = minor != dominant ? 3 - minor - dominant : (minor + 1) % 3;
    // Each contour's extreme vertex: the greatest coordinate on the minor axis.
    std::vector<Point3d> extremes;
    for (const Chain &c : contours) {
        Point3d best = c.front()->position();
        for (const StlVertex *v : c)
            if (coordinate(v->position(), minor) > coordinate(best, minor))
                best = v->position();
        extremes.push_back(best);
    }
    // Indices are sorted instead of the chains, which keeps extremes matched to its contours
    // during the comparisons.
    std::vector<std::size_t> order(contours.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const double ca = coordinate(extremes[a], minor), cb = coordinate(extremes[b], minor);
        if (ca != cb)
            return ca < cb;
        return coordinate(extremes[a], remaining) < coordinate(extremes[b], remaining);
    });
    std::vector<Chain> sorted;
    for (std::size_t i : order)
        sorted.push_back(std::move(contours[i]));
    contours.swap(sorted);
}

bool IntersectionRecord::splitOutline()
{
    // Segments whose ends coincide have no direction to steer a chain by, so they go first.
    for (int i = 0; i < m_segmentCount;) {
        if (StlVertex::isAt(m_segments[i]->start->position(), m_segments[i]->end->position()))
            deleteSegmentAt(i);
        else
            ++i;
    }
    std::vector<Chain> contours;
    bool divided = true;
    while (m_segmentCount > 0 && divided) {
        Chain chain;
        if (takeBoundaryChain(chain) == 0 && takeChain(chain) == 0)
            break;
        // A closed chain repeats its first vertex, so a triangle A, B, C, A has four entries.
        // Anything shorter encloses no area and is dropped.
        if (chain.front() == chain.back()) {
            if (chain.size() >= 4)
                contours.push_back(std::move(chain));
            continue;
        }
        // Ends less than 1e-5 apart count as one: the last vertex is replaced by the first, so the
        // chain closes exactly. A lone short segment has two entries and is not caught here.
        if (chain.size() >= 3 && chain.front()->position().squaredDistance(chain.back()->position()) < 1e-10) {
            chain.back() = chain.front();
            if (chain.size() >= 4)
                contours.push_back(std::move(chain));
            continue;
        }
        divided = cutLoopsByChain(chain, false);
    }
    if (divided && contours.size() > 1)
        orderContours(contours);
    for (auto c = contours.rbegin(); divided && c != contours.rend(); ++c)
        divided = cutLoopsByChain(*c, true);
    for (const Chain &c : contours)
        for (StlVertex *v : c)
            v->setFlags(0);
    // Flags are cleared while the loops and leftover segments still lead to the vertices; after
    // the deletion they could not be reached from here.
    if (!divided) {
        for (std::uint16_t i = 0; i < m_loopCount; ++i)
            m_loops[i]->setVerticesFlag(0);
        for (std::uint16_t i = 0; i < m_segmentCount; ++i) {
            m_segments[i]->start->setFlags(0);
            m_segments[i]->end->setFlags(0);
        }
        deleteAllSegmentsAndLoops();
    }
    return divided;
}

// False when a chain lay in no loop; the record's loops and segments are then already deleted. The
// outline must be built before the split, since that step uses up the kind-5 segments, which would
// otherwise be chained as cuts.
bool IntersectionRecord::prepareLoops()
{
    buildOutline();
    const bool divided = splitOutline();
    const Point3d n = ownerNormal(*m_owner);
    for (std::uint16_t i = 0; i < m_loopCount; ++i) {
        m_loops[i]->updateNodesWithNormal(n);
        m_loops[i]->setVerticesFlag(0);
    }
    return divided;
}

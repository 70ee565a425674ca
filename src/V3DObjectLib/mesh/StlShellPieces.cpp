#include "StlShell.h"

#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "TriangleHeight.h"

#include <algorithm>
#include <cmath>
#include <deque>

// Pieces of a shell for the cuts and the union. A piece grows from a seed across Regular
// and Crease edges only, so it stops where an intersection line made the edges
// NonManifold; triangles lying on another shell (shellOverlap) belong to no piece. The
// piece lists its triangles in its main list without taking them over: they keep this
// shell as owner until replaceBySubShells promotes the pieces. The growth is depth
// first (each neighbour found goes to the front of the queue), so a piece's triangles
// come in the order a walk along the surface meets them.

namespace {

// Pass state of a triangle taken by a growing piece; the caller clears it.
constexpr int GrownState = 1;
// Vertex scratch value of the toothed cut: the vertex lies on the removed side.
constexpr int RemovedSideVertex = 1;
// A piece is tiny next to its parent below this share of the parent's area and volume.
constexpr double TinyShare = 0.001;
// The piece's box must lie inside the other shell's box grown by this much.
constexpr double BoxMargin = 0.001;
// A crossing lies above the point when higher than this.
constexpr double AboveTolerance = 1e-6;
// Two crossings within this height are one height.
constexpr double SameHeight = 0.00001;

bool isFlooded(const StlEdge *e) { return e->kind() == EdgeKind::Regular || e->kind() == EdgeKind::Crease; }

// Per axis: below the minimum becomes the minimum, otherwise above the maximum the maximum.
void extendBox(StlShell &piece, const Point3d &p)
{
    Point3d lo = piece.boxMin(), hi = piece.boxMax();
    for (double Point3d::*axis : {&Point3d::x, &Point3d::y, &Point3d::z}) {
        if (p.*axis < lo.*axis)
            lo.*axis = p.*axis;
        else if (p.*axis > hi.*axis)
            hi.*axis = p.*axis;
    }
    piece.setBoxMin(lo);
    piece.setBoxMax(hi);
}

// What the toothed cut's growth watches for while a piece grows.
struct DiscardWatch
{
    bool touchesRemovedSide = false;
    bool outwardEdgeSeen = false;

    void onNeighbourAdded(const StlTriangle &t)
    {
        for (int k = 0; k < 3; ++k)
            if (t.vertex(k)->flags() == RemovedSideVertex)
                touchesRemovedSide = true;
    }

    // Edge slot k of t is NonManifold: the other shell's triangle there faces away from
    // t's opposite corner when the edge is an outward one.
    void onNonManifoldEdge(const StlTriangle &t, int k, const StlEdge &e)
    {
        if (outwardEdgeSeen)
            return;
        const StlTriangle *other = e.neighbourInOtherShell(&t);
        const Point3d *n = other ? other->normal() : nullptr;
        if (!n)
            return;
        const Point3d towardOpposite = t.vertex((k + 2) % 3)->position() - t.vertex(k)->position();
        if (towardOpposite.dot(*n) < 0)
            outwardEdgeSeen = true;
    }

    bool discards() const { return touchesRemovedSide || !outwardEdgeSeen; }
};

// Grows piece from seed among the triangles of seed's shell; watch may be null.
void growPiece(StlShell &piece, StlTriangle *seed, DiscardWatch *watch)
{
    piece.triangles().push_back(seed);
    seed->setPassState(GrownState);
    const Point3d start = seed->vertex(0)->position();
    piece.setBoxMin(start);
    piece.setBoxMax(start);
    std::deque<StlTriangle *> queue{seed};
    while (!queue.empty()) {
        StlTriangle *t = queue.front();
        queue.pop_front();
        for (int k = 0; k < 3; ++k) {
            extendBox(piece, t->vertex(k)->position());
            const StlEdge *e = t->edge(k);
            // An edge slot may be empty in a mesh under repair: nothing to cross there.
            if (!e)
                continue;
            if (watch && e->kind() == EdgeKind::NonManifold)
                watch->onNonManifoldEdge(*t, k, *e);
            if (!isFlooded(e))
                continue;
            StlTriangle *l = e->neighbourInShell(t);
            if (!l || l->passState() != 0 || l->isDeleted() || l->isShellOverlap())
                continue;
            l->setPassState(GrownState);
            piece.triangles().push_back(l);
            queue.push_front(l);
            if (watch)
                watch->onNeighbourAdded(*t);
        }
    }
}

// The crossings above a point, sorted by height, counted as distinct surfaces: one at the
// same height as the last counted one is the same surface when their triangles share a
// vertex (the ray passed through their common edge or corner).
int countDistinctCrossings(std::vector<TriangleHeight> &crossings)
{
    std::sort(crossings.begin(), crossings.end(),
              [](const TriangleHeight &a, const TriangleHeight &b) { return a.height < b.height; });
    int count = 1;
    const TriangleHeight *last = &crossings.front();
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        const TriangleHeight &c = crossings[i];
        const bool higher = c.height > last->height + SameHeight;
        if (higher || c.triangle->sharedVertexCode(*last->triangle) == 0) {
            ++count;
            last = &c;
        }
    }
    return count;
}

bool boxContains(const StlShell &outer, const Point3d &p)
{
    const Point3d &lo = outer.boxMin(), &hi = outer.boxMax();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool boxNestsIn(const StlShell &inner, const StlShell &outer)
{
    const Point3d lo = outer.boxMin() - Point3d(BoxMargin, BoxMargin, BoxMargin);
    const Point3d hi = outer.boxMax() + Point3d(BoxMargin, BoxMargin, BoxMargin);
    const Point3d &a = inner.boxMin(), &b = inner.boxMax();
    return a.x > lo.x && a.y > lo.y && a.z > lo.z && b.x < hi.x && b.y < hi.y && b.z < hi.z;
}

} // namespace

StlShell *StlShell::addSubShellFrom(StlTriangle *seed)
{
    auto *piece = new StlShell(m_owner);
    growPiece(*piece, seed, nullptr);
    piece->setTriangleCount(static_cast<std::uint32_t>(piece->m_triangles.size()));
    m_subShells.push_back(piece);
    return piece;
}

StlShell *StlShell::addSubShellOrDiscard(StlTriangle *seed)
{
    auto *piece = new StlShell(m_owner);
    DiscardWatch watch;
    growPiece(*piece, seed, &watch);
    if (watch.discards()) {
        for (StlTriangle *t : piece->m_triangles)
            if (!t->isDeleted() && m_owner)
                m_owner->removeTriangle(t, true);
        delete piece;
        return nullptr;
    }
    piece->setTriangleCount(static_cast<std::uint32_t>(piece->m_triangles.size()));
    m_subShells.push_back(piece);
    return piece;
}

int StlShell::splitConnectedPieces(bool onlyIfMarked)
{
    if (onlyIfMarked) {
        if (!m_triangles.empty() && !m_triangles.front()->isMarked())
            return 0;
        if (!m_invertedTriangles.empty() && !m_invertedTriangles.front()->isMarked())
            return 0;
    }
    for (const TriangleList *list : {&m_triangles, &m_invertedTriangles})
        for (StlTriangle *t : *list) {
            if (t->passState() == 0 && !t->isDeleted() && !t->isShellOverlap())
                addSubShellFrom(t);
            t->setPassState(0);
        }
    return 0;
}

bool StlShell::isTinyPiece(StlShell &piece) const
{
    piece.computeExactAreaVolume();
    return std::fabs(piece.m_area) < TinyShare * std::fabs(m_area) &&
           std::fabs(piece.m_volume) < TinyShare * std::fabs(m_volume);
}

bool StlShell::isPieceInside(const StlShell &piece, const Point3d &r, const StlShell &other) const
{
    if (!m_owner || !boxContains(other, r) || !boxNestsIn(piece, other))
        return false;
    std::vector<TriangleHeight> crossings;
    m_owner->collectTrianglesAbove(&other, r, crossings);
    if (crossings.empty())
        return false;
    if (crossings.size() == 1)
        return crossings.front().height > r.z + AboveTolerance;
    return countDistinctCrossings(crossings) % 2 == 1;
}

void StlShell::markInnerSubShells()
{
    for (StlShell *piece : m_subShells) {
        if (piece->m_triangles.size() < 3 && isTinyPiece(*piece)) {
            piece->setReversed(true);
            continue;
        }
        Point3d r;
        piece->representativePoint(r, nullptr);
        for (StlShell *other : m_intersectingShells) {
            if (other == this || other->isOpen())
                continue;
            if (isPieceInside(*piece, r, *other)) {
                piece->setReversed(true);
                break;
            }
        }
    }
}

void StlShell::removeSubShells()
{
    for (StlShell *piece : m_subShells) {
        if (piece->isReversed())
            piece->removeTriangles(true);
        delete piece;
    }
    m_subShells.clear();
}

void StlShell::countMarkedTriangles()
{
    m_markedCount = 0;
    for (const TriangleList *list : {&m_triangles, &m_invertedTriangles})
        m_markedCount += static_cast<std::int32_t>(
            std::count_if(list->begin(), list->end(), [](const StlTriangle *t) { return !t->isDeleted() && t->isMarked(); }));
}

bool StlShell::replaceBySubShells()
{
    if (m_subShells.empty())
        return false;
    if (m_owner)
        m_owner->removeShell(this);
    for (StlShell *piece : m_subShells) {
        // The triangles go over to their piece, so that none points at this shell, which
        // the caller may destroy now.
        piece->reclaimTriangles(false);
        piece->regroupByOrientation();
        piece->countMarkedTriangles();
        if (m_owner)
            m_owner->addShellBack(piece, false);
    }
    m_subShells.clear();
    return true;
}

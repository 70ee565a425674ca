#include "StlTriangle.h"

#include "IntersectionPreparation.h"
#include "IntersectionRecord.h"
#include "NearPairRecord.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <cmath>
#include <deque>
#include <vector>

// The triangle side of self-intersection repair and of the cuts: every pair of crossing
// triangles records the segment along which they cross in both cut records, and each
// crossed triangle is later replaced by the fill of the pieces its segments cut.

namespace {

constexpr double PlaneTolerance = 1e-6;
constexpr double NearPlane = 0.00005;
constexpr double MergeDistance = 2.5e-9;

StlObject *objectOf(const StlTriangle &t) { return t.shell() ? t.shell()->object() : nullptr; }

Point3d unitNormal(const StlTriangle &t)
{
    Point3d n;
    t.getNormal(n);
    return n;
}

double planeDistance(const Point3d &p, const StlTriangle &plane, const Point3d &n)
{
    return (p - plane.vertex(0)->position()).dot(n);
}

// A point where two triangles cross, with its location code in each.
struct CrossingPoint
{
    Point3d position;
    int codeHere = 0;  // in the triangle whose record is being filled first
    int codeThere = 0; // in the other one
};

// The crossing search of recordIntersectionWith: collects points and records the first
// pair that makes a segment.
class CrossingSearch
{
public:
    CrossingSearch(StlTriangle &self, StlTriangle &other, std::vector<VertexPairRecord> &lonePoints)
        : m_self(self), m_other(other), m_lonePoints(lonePoints)
    {
    }

    bool recorded() const { return m_recorded; }
    std::size_t count() const { return m_count; }
    int firstCodeThere() const { return m_points[0].codeThere; }

    // Offers a point; once two are held they are recorded, or the second is dropped.
    void offer(const CrossingPoint &p)
    {
        if (m_recorded)
            return;
        m_points[m_count++] = p;
        if (m_count == 2 && !record())
            m_count = 1;
    }

private:
    bool record()
    {
        // A cutter outside any mesh puts the points into the mesh it cuts.
        StlObject *object = objectOf(m_self) ? objectOf(m_self) : objectOf(m_other);
        if (!object)
            return false;
        StlVertex *a = object->findOrAddVertex(m_points[0].position);
        StlVertex *b = object->findOrAddVertex(m_points[1].position);
        if (a == b || a->position().squaredDistance(b->position()) < 1e-12) {
            VertexPairRecord touch;
            touch.first = a;
            touch.second = b;
            m_lonePoints.push_back(touch);
            return false;
        }
        const int g0 = m_points[0].codeHere, g1 = m_points[1].codeHere;
        const int h0 = m_points[0].codeThere, h1 = m_points[1].codeThere;
        auto *here = new IntersectionSegment{a, b, std::uint8_t(g0 > 0), std::uint8_t(g1 > 0), 0};
        auto *there = new IntersectionSegment{a, b, std::uint8_t(h0 > 0), std::uint8_t(h1 > 0), 0};
        m_self.addIntersectionSegment(here, g0, g1);
        m_other.addIntersectionSegment(there, h0, h1);
        m_recorded = true;
        return true;
    }

    StlTriangle &m_self;
    StlTriangle &m_other;
    std::vector<VertexPairRecord> &m_lonePoints;
    CrossingPoint m_points[2];
    std::size_t m_count = 0;
    bool m_recorded = false;
};

// The points of `moving` against the plane of `fixed`: vertices on the plane (moved
// exactly onto it) and crossings of edges whose ends lie on both sides, each located in
// `fixed`. movingIsSelf says which code of the search is the moving triangle's.
// Returns false when all three vertices lie clearly on one side.
bool offerPointsOf(StlTriangle &moving, const StlTriangle &fixed, bool movingIsSelf, CrossingSearch &search)
{
    const Point3d n = unitNormal(fixed);
    double d[3];
    bool onPlane[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = planeDistance(moving.vertex(k)->position(), fixed, n);
        onPlane[k] = std::fabs(d[k]) <= PlaneTolerance;
    }
    const auto offer = [&](const Point3d &p, int codeMoving, int codeFixed) {
        CrossingPoint c;
        c.position = p;
        c.codeHere = movingIsSelf ? codeMoving : codeFixed;
        c.codeThere = movingIsSelf ? codeFixed : codeMoving;
        search.offer(c);
    };
    const auto tryVertex = [&](int k) {
        if (!onPlane[k])
            return false;
        StlVertex *v = moving.vertex(k);
        const Point3d projected = v->position() - n * d[k];
        const int code = fixed.locatePoint(projected);
        if (code < 0) {
            onPlane[k] = false;
            return true;
        }
        // A vertex of the other triangle is taken only when it is not the point found.
        if (!movingIsSelf && search.count() == 1 && search.firstCodeThere() == k + 1)
            return true;
        if (!movingIsSelf && search.count() >= 2)
            return true;
        v->moveIntersectionPoints(projected);
        v->x = projected.x;
        v->y = projected.y;
        v->z = projected.z;
        d[k] = 0;
        offer(projected, k + 1, code);
        return true;
    };
    const auto tryEdge = [&](int k) {
        const int j = (k + 1) % 3;
        if (onPlane[k] || onPlane[j] || std::fabs(d[k]) <= PlaneTolerance || std::fabs(d[j]) <= PlaneTolerance ||
            (d[k] > 0) == (d[j] > 0))
            return;
        const Point3d a = moving.vertex(k)->position(), b = moving.vertex(j)->position();
        const Point3d p = a + (b - a) * (d[k] / (d[k] - d[j]));
        const int code = fixed.locatePoint(p);
        if (code >= 0)
            offer(p, k + 4, code);
    };
    tryVertex(0);
    if (!tryVertex(1) || !onPlane[1])
        tryEdge(0);
    if (!tryVertex(2) || !onPlane[2]) {
        tryEdge(1);
        tryEdge(2);
    }
    const bool allAbove = d[0] > PlaneTolerance && d[1] > PlaneTolerance && d[2] > PlaneTolerance;
    const bool allBelow = d[0] < -PlaneTolerance && d[1] < -PlaneTolerance && d[2] < -PlaneTolerance;
    return !(allAbove || allBelow);
}

// The slot of the one vertex of `lying` clearly off the plane of `other`, the other two
// (an edge) lying in it; -1 when not exactly one is off.
int loneVertexOffPlane(const StlTriangle &lying, const StlTriangle &other)
{
    const Point3d n = unitNormal(other);
    int off = -1, offCount = 0;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(planeDistance(lying.vertex(k)->position(), other, n)) > PlaneTolerance) {
            off = k;
            ++offCount;
        }
    return offCount == 1 ? off : -1;
}

// An edge of `lying` in the plane of `other` (one vertex clearly off it, the other two
// on it), both ends inside or on `other`, becomes a segment of other's record.
bool recordEdgeInPlane(const StlTriangle &lying, StlTriangle &other)
{
    const int off = loneVertexOffPlane(lying, other);
    if (off < 0)
        return false;
    StlVertex *a = lying.vertex((off + 1) % 3), *b = lying.vertex((off + 2) % 3);
    const int ca = other.locatePoint(a->position()), cb = other.locatePoint(b->position());
    if (ca >= 0 && cb >= 0)
        other.addIntersectionSegment(new IntersectionSegment{a, b, std::uint8_t(ca > 0), std::uint8_t(cb > 0), 0}, ca,
                                     cb);
    return true;
}

bool clearlyOnOneSide(const StlTriangle &moving, const StlTriangle &fixed)
{
    const Point3d n = unitNormal(fixed);
    bool below = false, above = false;
    for (int k = 0; k < 3; ++k) {
        const double d = planeDistance(moving.vertex(k)->position(), fixed, n);
        below = below || d < -PlaneTolerance;
        above = above || d > PlaneTolerance;
    }
    return !below || !above;
}

struct EdgePairing
{
    StlVertex *vertex;
    StlEdge *edge;
};

// Vertices of `near` close to the plane of `target` paired with a vertex, an edge or the
// inside of target.
void classifyNearVertices(const StlTriangle &near, StlTriangle &target, std::deque<NearPairRecord> &pairs,
                          std::vector<EdgePairing> &onEdges, std::vector<StlVertex *> &taken)
{
    const Point3d n = unitNormal(target);
    for (int k = 0; k < 3; ++k) {
        StlVertex *v = near.vertex(k);
        if (v->flags() != 0 || std::find(taken.begin(), taken.end(), v) != taken.end() ||
            std::fabs(planeDistance(v->position(), target, n)) > NearPlane)
            continue;
        const Point3d p = v->position();
        bool paired = false;
        for (int j = 0; j < 3 && !paired; ++j)
            if (p.squaredDistance(target.vertex(j)->position()) < MergeDistance) {
                pairs.push_back({v, target.vertex(j), nullptr, 0});
                paired = true;
            }
        for (int j = 0; j < 3 && !paired; ++j) {
            const Point3d a = target.vertex(j)->position(), b = target.vertex((j + 1) % 3)->position();
            if (target.edge(j) && p.squaredDistanceToSegment(a, b) < MergeDistance) {
                onEdges.push_back({v, target.edge(j)});
                paired = true;
            }
        }
        if (!paired && target.containsProjection(p)) {
            pairs.push_back({v, nullptr, &target, 2});
            paired = true;
        }
        if (paired)
            taken.push_back(v);
    }
}

} // namespace

// --- the record's lists ------------------------------------------------------------

bool StlTriangle::isRecordedIntersection(const StlTriangle *t) const
{
    return m_intersections && m_intersections->hasTriangle(t);
}

void StlTriangle::addIntersectionSegment(IntersectionSegment *segment, int a, int b)
{
    segment->kind = IntersectionRecord::segmentKind(a, b);
    makeIntersectionRecord().addEdge(segment);
}

void StlTriangle::forgetIntersectingTriangle(const StlTriangle *t)
{
    if (m_intersections)
        m_intersections->removeTriangle(t);
}

void StlTriangle::withdrawFromIntersections()
{
    if (m_intersections)
        m_intersections->detachAll();
}

// --- recording ---------------------------------------------------------------------

bool StlTriangle::prepareIntersectionWith(StlTriangle *t, std::deque<NearPairRecord> &pairs)
{
    if (!t || !normal() || !t->normal())
        return false;
    // Both triangles record their in-plane edges, whichever finds one first.
    const bool edgeInOtherPlane = recordEdgeInPlane(*this, *t);
    const bool otherEdgeInPlane = recordEdgeInPlane(*t, *this);
    if (edgeInOtherPlane || otherEdgeInPlane)
        return false;
    if (clearlyOnOneSide(*this, *t) || clearlyOnOneSide(*t, *this))
        return false;
    std::deque<NearPairRecord> found;
    std::vector<EdgePairing> onEdges;
    std::vector<StlVertex *> taken;
    classifyNearVertices(*this, *t, found, onEdges, taken);
    classifyNearVertices(*t, *this, found, onEdges, taken);
    if (!intersects(*t))
        return false;
    for (const NearPairRecord &p : found) {
        p.vertex->setFlags(1);
        pairs.push_back(p);
    }
    for (const EdgePairing &p : onEdges) {
        p.edge->addVertex(p.vertex);
        p.vertex->setFlags(1);
    }
    return true;
}

bool mayPrepareIntersection(const StlTriangle &a, const StlTriangle &b)
{
    if (!a.normal() || !b.normal())
        return false;
    if (loneVertexOffPlane(a, b) >= 0 || loneVertexOffPlane(b, a) >= 0)
        return true;
    if (clearlyOnOneSide(a, b) || clearlyOnOneSide(b, a))
        return false;
    return a.intersects(b) != 0;
}

bool StlTriangle::recordIntersectionWith(StlTriangle *t, std::vector<VertexPairRecord> &lonePoints)
{
    if (!t || t == this || !normal() || !t->normal())
        return false;
    CrossingSearch search(*this, *t, lonePoints);
    if (!offerPointsOf(*this, *t, true, search) && !search.recorded())
        return false;
    if (!search.recorded())
        offerPointsOf(*t, *this, false, search);
    return search.recorded();
}

void StlTriangle::resolveIntersections(std::vector<VertexPairRecord> &lonePoints)
{
    if (m_intersections)
        m_intersections->intersectAll(lonePoints);
}

void StlTriangle::assembleIntersectionLoops()
{
    if (m_intersections)
        m_intersections->resolveSegments();
}

int StlTriangle::moveIntersectionPoints(int slot, const Point3d &p)
{
    return m_intersections ? m_intersections->movePoints(slot, p) : 0;
}

bool StlTriangle::sharesEdgeWithPoints(const Point3d &a, const Point3d &b) const
{
    for (int k = 0; k < 3; ++k) {
        const Point3d s = m_vertices[k]->position(), e = m_vertices[(k + 1) % 3]->position();
        const auto strictlyInside = [&](const Point3d &p) {
            return p.squaredDistanceToSegment(s, e) < 1e-12 && !StlVertex::isAt(p, s) && !StlVertex::isAt(p, e);
        };
        if (strictlyInside(a) && strictlyInside(b))
            return true;
    }
    return false;
}

// --- replacing the triangle ----------------------------------------------------------

bool StlTriangle::replaceByPieces(bool soleDriver, bool remap)
{
    StlObject *object = objectOf(*this);
    if (!m_intersections || !object)
        return true;
    if (!isDeleted())
        object->removeTriangle(this, true);
    if (remap)
        m_intersections->remapVertices();
    const bool replaced = soleDriver ? m_intersections->retriangulate() : m_intersections->retriangulateMarkingCuts();
    deleteIntersectionRecord();
    if (!replaced)
        keepUncut(*object);
    return replaced;
}

void StlTriangle::keepUncut(StlObject &object)
{
    // Dropping it would open a hole; its neighbours cut along the same chain meet it in a
    // T-junction instead.
    object.restoreTriangle(this);
    VLOG_AT(VLOG::Warn) << "Cut segments of triangle " << m_index << " divide no piece of it: kept uncut";
}

bool StlTriangle::removeResolved() { return replaceByPieces(true, false); }

bool StlTriangle::splitByIntersections(bool remap)
{
    if (isDeleted())
        return true;
    return replaceByPieces(false, remap);
}

bool StlTriangle::finishIntersections(StlObject &object, std::vector<StlTriangle *> &created)
{
    if (!m_intersections)
        return true;
    const bool replaced = m_intersections->retriangulateIntoShell(object, created);
    deleteIntersectionRecord();
    if (!replaced && isDeleted())
        keepUncut(object);
    return replaced;
}

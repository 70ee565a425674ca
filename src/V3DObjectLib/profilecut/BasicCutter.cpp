/*
 * Holds the cutter's settings, decides whether a cut may run, tells which points belong to the
 * part cut off, and gathers that part's facets. setDirection picks the two axes that the area and
 * inside tests project onto, so it has to come before them. refusal checks the settings and, with
 * a clearance, also has the inner polygons built that isInsideCutRegion later reads. Facets from
 * the collect methods pile up in one list until reset, while the profile and its polygons last
 * until release.
 */
#include "BasicCutter.h"

#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <iterator>
#include <list>

// Settings, profile cleaning, the inside tests and the facet records of the toothed cutter.

namespace {

// Below this size of the cross product of two unit edges the middle point of three lies
// on a straight run or at a spike.
constexpr double StraightRun = 0.001;
// A clearance counts above this.
constexpr double NoClearance = 0.001;
// A profile whose doubled area is below this is a line.
constexpr double FlatProfile = 0.001;


double coordinate(const Point3d &p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The cyclic successor in a list.
std::list<Point3d>::iterator nextOf(std::list<Point3d> &points, std::list<Point3d>::iterator it)
{
    return std::next(it) == points.end() ? points.begin() : std::next(it);
}

void writePoint(float *out, const Point3d &p)
{
    out[0] = static_cast<float>(p.x);
    out[1] = static_cast<float>(p.y);
    out[2] = static_cast<float>(p.z);
}

BasicCutter::FacetRecord facetOf(const StlTriangle &t, bool reversed)
{
    BasicCutter::FacetRecord facet{};
    Point3d normal;
    t.getNormal(normal);
    writePoint(&facet[0], reversed ? normal.negated() : normal);
    // Swapping two corners reverses the winding, which keeps it in step with the negated normal.
    const int corners[3] = {0, reversed ? 2 : 1, reversed ? 1 : 2};
    for (int k = 0; k < 3; ++k)
        writePoint(&facet[3 + 3 * k], t.vertex(corners[k])->position());
    return facet;
}

} // namespace

bool BasicCutter::hasClearance() const { return m_clearance > NoClearance; }

void BasicCutter::setDirection(const Point3d &direction)
{
    m_direction = direction;
    m_dominant = direction.dominantAxis();
    // Dominant axis 0 gives the pair 1 and 2, axis 1 gives 0 and 2, axis 2 gives 0 and 1.
    m_h = m_dominant == 0 ? 1 : 0;
    m_l = m_dominant == 2 ? 1 : 2;
}

BasicCutter::Polygon BasicCutter::cleanedProfile(std::vector<Point3d> points)
{
    // A list, so that dropping a point costs nothing however long the profile is. Position i
    // runs as it would over an array: a drop keeps it, and dropping the first point while
    // the last is looked at ends the walk as the shifted array would.
    std::list<Point3d> list(points.begin(), points.end());
    std::size_t i = 0;
    auto p = list.begin();
    while (i < list.size()) {
        auto q = nextOf(list, p);
        auto r = nextOf(list, q);
        // A lone point is its own successor and goes here as well, so a straight profile ends up
        // empty: of (0,0), (1,0), (2,0) the middle goes as a straight run, then (2,0) as a spike,
        // then the last point.
        if (p->isSame(*q)) {
            p = list.erase(p);
            if (p == list.end())
                p = list.begin();
            continue;
        }
        const Point3d u = (*r - *q).makeUnit(), w = (*q - *p).makeUnit();
        // The length is the sine of the angle between the edges, near 0 both for a straight run
        // and for a full turn back. p stays put after the drop, to be checked against its new
        // neighbours.
        if (u.cross(w).length() < StraightRun) {
            list.erase(q);
            continue;
        }
        ++i;
        p = std::next(p);
    }
    return Polygon(list.begin(), list.end());
}

void BasicCutter::setProfile(std::vector<Point3d> points)
{
    // The flag lets refusal name the length as the reason, since the emptied profile alone would
    // read as enclosing no area.
    m_profileTooLong = points.size() > MaxProfilePoints;
    m_profile = m_profileTooLong ? Polygon() : cleanedProfile(std::move(points));
}

// Needs a non-empty profile and a non-zero direction. Dividing by d.dot(d) makes any length of
// direction work: d = (0,0,2), plane z = 5 and p at z = 1 give a factor of 8 / 4 = 2, which lifts
// p to 5.
Point3d BasicCutter::intoProfilePlane(const Point3d &p) const
{
    const Point3d &d = m_direction;
    return p + d * ((d.dot(m_profile.front()) - d.dot(p)) / d.dot(d));
}

void BasicCutter::flipByCrossings(const Polygon &polygon, double h, double l, bool &inside) const
{
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const double hi = coordinate(polygon[i], m_h), li = coordinate(polygon[i], m_l);
        const double hj = coordinate(polygon[j], m_h), lj = coordinate(polygon[j], m_l);
        // Counts edges crossing the point's ordinate to its right. A corner exactly at l counts as
        // below, so two edges meeting there are not miscounted, and level edges drop out before
        // the division by lj - li.
        if ((li > l) != (lj > l) && hi + (hj - hi) * (l - li) / (lj - li) > h)
            inside = !inside;
    }
}

bool BasicCutter::isOutside(const Point3d &p) const
{
    if (m_profile.empty())
        return true;
    const Point3d q = intoProfilePlane(p);
    bool inside = false;
    flipByCrossings(m_profile, coordinate(q, m_h), coordinate(q, m_l), inside);
    return !inside;
}

bool BasicCutter::isInsideCutRegion(const Point3d &p) const
{
    if (!hasClearance())
        return !isOutside(p);
    if (m_profile.empty())
        return false;
    const Point3d q = intoProfilePlane(p);
    bool inside = false;
    // Each polygon starts with inside false, since a hit returns at once; the result is the union
    // of the polygons, not a parity over all of them.
    for (const Polygon &polygon : m_clearancePolygons) {
        flipByCrossings(polygon, coordinate(q, m_h), coordinate(q, m_l), inside);
        if (inside)
            return true;
    }
    return false;
}

std::string BasicCutter::refusal()
{
    if (!m_object)
        return "no object to cut";
    if (!isFinite(m_direction) || m_direction.dot(m_direction) == 0)
        return "the cut direction is not a finite, non-zero vector";
    if (!std::isfinite(m_clearance))
        return "the clearance is not a finite number";
    if (m_profileTooLong)
        return "the profile has more than 100,000 points";
    // Must precede the area test: a NaN area compares false with the limit and would pass.
    for (const Point3d &p : m_profile)
        if (!isFinite(p))
            return "a profile point is not finite";
    if (m_profile.size() < 3 || std::fabs(doubledArea(m_profile)) < FlatProfile)
        return "the profile encloses no area";
    if (hasClearance() && !buildsPart())
        return "the clearance leaves no part inside the profile";
    return curtainRefusal();
}

bool BasicCutter::buildsPart()
{
    buildClearancePolygons();
    double area = 0;
    // Sizes are summed without sign, so that loops of opposite turn cannot cancel each other.
    for (const Polygon &polygon : m_clearancePolygons)
        area += std::fabs(doubledArea(polygon));
    return area >= FlatProfile;
}

void BasicCutter::collectShellFacets(const std::vector<StlShell *> &shells)
{
    const int total = static_cast<int>(shells.size());
    for (int i = 0; i < total; ++i) {
        for (const StlTriangle *t : shells[static_cast<std::size_t>(i)]->triangles())
            if (!t->isDeleted())
                m_resultFacets.push_back(facetOf(*t, false));
        if (m_object)
            m_object->reportCutProgress(i + 1, total, 7);
    }
}

void BasicCutter::collectReversedShellFacets(const StlShell &shell)
{
    for (const StlTriangle *t : shell.triangles())
        if (!t->isDeleted())
            m_resultFacets.push_back(facetOf(*t, true));
}

// Call it after the last collect call: adding a record can move the whole list and leave earlier
// pointers dangling.
std::vector<float *> BasicCutter::resultFacets()
{
    std::vector<float *> facets;
    facets.reserve(m_resultFacets.size());
    for (FacetRecord &facet : m_resultFacets)
        facets.push_back(facet.data());
    return facets;
}

// Keeps direction, clearance, profile and clearance polygons, so that the next object can be cut
// with the same settings.
void BasicCutter::reset()
{
    m_object = nullptr;
    m_endVertices.clear();
    m_curtainTriangles.clear();
    m_resultFacets.clear();
    // clear alone would keep the memory of a large part reserved.
    m_resultFacets.shrink_to_fit();
}

void BasicCutter::release()
{
    reset();
    m_profile.clear();
    m_profileTooLong = false;
    m_clearancePolygons.clear();
}

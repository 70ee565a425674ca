/*
 * Turns the hole parameters into a closed triangle mesh in three stages that depend on each other.
 * prepareGeometry settles the base point, effective radii and scaled direction; computeFrame
 * derives two cross axes from that direction; one of the three builders then places vertices on
 * both and joins them. The builders append to the ring, edge and triangle lists, so these must be
 * empty beforehand. Neighbouring triangles share vertices and edges, and the patch flood of the
 * drilling later walks across those edges.
 */
#include "Perforator.h"

#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>

// The cutter's geometry from the user's parameters, its frame and its closed mesh. Both
// ends are extended by 1.2 times their radius along the same cone; a cone that closes
// before an extended end ends in the apex of the requested cone instead, so that the hole
// keeps the requested radii at the clicked point and at the requested length.

namespace {

constexpr double Pi = 3.141592653;
constexpr double FullTurn = 6.283185306;
constexpr double EndExtension = 1.2;
constexpr double ApexRadius = 1e-6;
constexpr double CylinderTolerance = 1e-6;

Point3d unitAlongAxis(int k) { return Point3d(k == 0 ? 1 : 0, k == 1 ? 1 : 0, k == 2 ? 1 : 0); }

} // namespace

// Needs a non-zero direction and a length above 0, since it divides by the length. The requested
// radii and length stay untouched, so a repeated call gives the same cutter although m_direction
// is overwritten.
void Perforator::prepareGeometry()
{
    m_unitAxis = m_direction;
    m_unitAxis.normalize();
    m_basePoint = m_position;
    m_effectiveLength = m_length;
    const double rb = m_baseRadius, rt = m_topRadius, length = m_length;
    const double a = rb - rt;
    const bool cylinder = std::fabs(a) < CylinderTolerance;
    if (cylinder) {
        m_cosine = 1;
        m_sine = 0;
    } else {
        const double d = std::sqrt(a * a + length * length);
        // Sine and cosine of the angle between wall and axis: radii 4 and 1 over length 4 give 0.6
        // and 0.8. The sine drops the sign; only the slope tells narrowing (positive) from
        // widening.
        m_sine = std::fabs(a) / d;
        m_cosine = length / d;
    }
    m_slope = a / length;
    m_effectiveBaseRadius = rb + EndExtension * m_slope * rb;
    m_effectiveTopRadius = rt - EndExtension * m_slope * rt;
    const double larger = std::max(m_effectiveBaseRadius, m_effectiveTopRadius);
    // Largest gap between a polygon side and its circle, about 0.0055 of the larger radius at 30
    // sides.
    m_bandWidth = larger - std::cos(Pi / m_segmentCount) * larger;

    if (m_effectiveBaseRadius <= ApexRadius) {
        // Widening so fast that the extended base would pass the apex: start at the apex.
        m_effectiveBaseRadius = 0;
        const double behind = rb / std::fabs(m_slope);
        m_basePoint = m_position - m_unitAxis * behind;
        // Radii 1 and 11 over length 10 have slope -1: the apex lies 1 behind the position, and
        // the length becomes 10 + 13.2 + 1 = 24.2.
        m_effectiveLength = length + EndExtension * rt + behind;
        m_apex = m_basePoint;
    } else if (m_effectiveTopRadius <= ApexRadius) {
        m_basePoint = m_position - m_unitAxis * (EndExtension * rb);
        m_effectiveTopRadius = 0;
        m_effectiveLength = length + EndExtension * rb + rt / m_slope;
        m_apex = m_basePoint + m_unitAxis * m_effectiveLength;
    } else {
        m_basePoint = m_position - m_unitAxis * (EndExtension * rb);
        // Radii 2 and 1 over length 10 extend to 2.24 and 0.88 over length 13.6, still at slope
        // 0.1.
        m_effectiveLength = length + EndExtension * (rb + rt);
        m_apex = cylinder ? m_basePoint : m_basePoint + m_unitAxis * (m_effectiveBaseRadius / m_slope);
    }
    m_direction = m_unitAxis * m_effectiveLength;
}

void Perforator::computeFrame()
{
    Point3d w = m_direction;
    w.normalize();
    const Point3d e = unitAlongAxis(m_direction.minorAxis());
    // The double cross product leaves the part of e perpendicular to w, so e must not be parallel
    // to the axis. u, v and w form a right-handed frame, on which the outward winding of the mesh
    // relies.
    m_u = w.cross(e.cross(w));
    m_v = w.cross(m_u);
    m_u.normalize();
    m_v.normalize();
}

// --- the cutter mesh ------------------------------------------------------------------

StlShell *Perforator::startCutterShell()
{
    // Triangles take this shell when they are made, so it must exist before the first one.
    m_cutterShell = new StlShell(m_object);
    return m_cutterShell;
}

void Perforator::addRing(std::vector<StlVertex *> &ring, const Point3d &centre, double radius)
{
    // The last vertex stops one step short of the first, so callers close the ring themselves.
    // Equal k means equal angle on both rings, which keeps the side quads flat.
    const double step = FullTurn / m_segmentCount;
    for (int k = 0; k < m_segmentCount; ++k) {
        const double theta = k * step;
        ring.push_back(new StlVertex(centre + m_u * (radius * std::cos(theta)) + m_v * (radius * std::sin(theta))));
    }
}

void Perforator::addCutterTriangle(StlVertex *a, StlVertex *b, StlVertex *c)
{
    if (a->isAt(*b) || b->isAt(*c) || c->isAt(*a))
        return;
    StlVertex *corners[3] = {a, b, c};
    StlEdge *edges[3];
    for (int i = 0; i < 3; ++i)
        edges[i] = corners[i]->edgeTo(corners[(i + 1) % 3]);
    auto *t = new StlTriangle(m_cutterShell, a, b, c);
    for (int i = 0; i < 3; ++i) {
        // The second triangle on a side joins the existing edge; a duplicate edge would leave a
        // seam that groupPatches cannot cross.
        if (edges[i]) {
            edges[i]->addTriangle(t);
        } else {
            edges[i] = new StlEdge(corners[i], corners[(i + 1) % 3]);
            edges[i]->setFirstTriangle(t);
            m_cutterEdges.push_back(edges[i]);
        }
        t->setEdge(i, edges[i]);
    }
    m_cutterTriangles.push_back(t);
}

// Both caps are zig-zag fans from the two ends of the ring, the far cap facing along the
// axis and the base cap against it.
void Perforator::addFarCap(const std::vector<StlVertex *> &r)
{
    // With 30 vertices the first pass makes (0, 1, 29) and (1, 28, 29), the last (13, 14, 16) and
    // (14, 15, 16), 28 triangles in all. An odd count leaves one middle triangle.
    int c = 1, d = static_cast<int>(r.size()) - 2;
    for (; c < d; ++c, --d) {
        addCutterTriangle(r[c - 1], r[c], r[d + 1]);
        addCutterTriangle(r[c], r[d], r[d + 1]);
    }
    if (c == d)
        addCutterTriangle(r[c - 1], r[c], r[c + 1]);
}

void Perforator::addBaseCap(const std::vector<StlVertex *> &r)
{
    int c = 1, d = static_cast<int>(r.size()) - 2;
    for (; c < d; ++c, --d) {
        addCutterTriangle(r[c - 1], r[d + 1], r[c]);
        addCutterTriangle(r[c], r[d + 1], r[d]);
    }
    if (c == d)
        addCutterTriangle(r[c - 1], r[c + 1], r[c]);
}

void Perforator::buildFrustum()
{
    startCutterShell();
    addRing(m_baseRing, m_basePoint, m_effectiveBaseRadius);
    addRing(m_farRing, m_basePoint + m_direction, m_effectiveTopRadius);
    const std::vector<StlVertex *> &b = m_baseRing, &t = m_farRing;
    const std::size_t n = b.size();
    for (std::size_t k = 1; k < n; ++k) {
        addCutterTriangle(b[k - 1], b[k], t[k]);
        addCutterTriangle(b[k - 1], t[k], t[k - 1]);
    }
    addCutterTriangle(t[n - 1], b[n - 1], b[0]);
    addCutterTriangle(t[n - 1], b[0], t[0]);
    addFarCap(t);
    addBaseCap(b);
    measureCutterBox();
}

void Perforator::buildConeToTop()
{
    startCutterShell();
    addRing(m_baseRing, m_basePoint, m_effectiveBaseRadius);
    // The apex is stored as a one-vertex ring, so lending, freeing and the box treat it like other
    // ring vertices.
    m_farRing.push_back(new StlVertex(m_basePoint + m_direction));
    StlVertex *apex = m_farRing.front();
    const std::vector<StlVertex *> &b = m_baseRing;
    for (std::size_t k = 1; k < b.size(); ++k)
        addCutterTriangle(apex, b[k - 1], b[k]);
    addCutterTriangle(apex, b.back(), b.front());
    addBaseCap(b);
    measureCutterBox();
}

void Perforator::buildConeFromBase()
{
    startCutterShell();
    m_baseRing.push_back(new StlVertex(m_basePoint));
    addRing(m_farRing, m_basePoint + m_direction, m_effectiveTopRadius);
    StlVertex *apex = m_baseRing.front();
    const std::vector<StlVertex *> &t = m_farRing;
    for (std::size_t k = 1; k < t.size(); ++k)
        addCutterTriangle(t[k - 1], apex, t[k]);
    addCutterTriangle(t.back(), apex, t.front());
    addFarCap(t);
    measureCutterBox();
}

void Perforator::measureCutterBox()
{
    // The base point lies in the base polygon or is the apex, so starting there does not enlarge
    // the box.
    m_cutterMin = m_cutterMax = m_basePoint;
    for (const std::vector<StlVertex *> *ring : {&m_baseRing, &m_farRing})
        for (const StlVertex *v : *ring)
            v->position().extendBox(m_cutterMin, m_cutterMax);
}

// The section walks of the support structures: from a point on an edge, follow the
// vertical plane through it across the mesh, triangle by triangle, and record where
// the plane crosses edges or passes through vertices. The surface walk runs over the
// supported surface (away from its outline), the downward walk over the object below a
// wall's top edge.
//
// A walk alternates two steps. The triangle step enters a triangle through an edge and
// leaves it through its vertex on the plane or through the edge the plane crosses. The
// vertex step stands on a vertex in the plane and looks for the next triangle around
// it that the plane runs into forward. Both are iterative, so a long section cannot
// exhaust the stack, and each triangle may be walked at most three times: a section
// that closes on itself ends back at its start point, and a tangled mesh cannot hold a
// walk forever.

#include "GeometryTests3d.h"
#include "Point3d.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// A vertex this close to the plane lies in it.
constexpr double PlaneTolerance = 0.00001;
constexpr int StepsPerTriangle = 3;

class SectionWalk
{
public:
    // downward: through plain triangles, forward straight down, recording no rise.
    SectionWalk(const Point3d &v, const Point3d &d, bool downward, std::vector<Point3d> &points)
        : m_start(v), m_normal(d), m_downward(downward), m_points(points)
    {
        m_normal.normalize();
        m_forward = downward ? Point3d(0, 0, -1) : Point3d(m_normal.y, -m_normal.x, 0);
        m_points.push_back(v);
    }

    // Walks on from vertex w, with no triangle behind it.
    void fromVertex(const StlVertex *w)
    {
        m_vertex = w;
        m_triangle = nullptr;
        run(false);
    }

    // Walks on into t, entered through edge x; nothing when t is null.
    void intoTriangle(const StlTriangle *t, const StlEdge *x)
    {
        if (!t)
            return;
        m_triangle = t;
        m_entry = x;
        run(true);
    }

private:
    void run(bool inTriangle)
    {
        bool walking = true;
        while (walking) {
            walking = inTriangle ? triangleStep(inTriangle) : vertexStep(inTriangle);
        }
    }

    // In m_triangle, entered through m_entry. On return inTriangle tells which step is next.
    bool triangleStep(bool &inTriangle)
    {
        if (!countStep(m_triangle))
            return false;
        const StlVertex *a = m_entry->vertex(0);
        const StlVertex *b = m_entry->vertex(1);
        const StlVertex *opposite = m_triangle->otherVertex(a, b);
        if (!opposite)
            return false;
        if (onPlane(*opposite)) {
            if (!append(opposite->position()))
                return false;
            m_vertex = opposite;
            inTriangle = false;
            return true;
        }
        for (int slot = 0; slot < 3; ++slot) {
            const StlEdge *exit = m_triangle->edge(slot);
            if (exit && exit != m_entry && crosses(*exit))
                return leaveThrough(*exit, inTriangle);
        }
        return false;
    }

    // On m_vertex, having come through m_triangle (null at the start).
    bool vertexStep(bool &inTriangle)
    {
        const StlVertex &w = *m_vertex;
        const std::uint32_t count = w.triangleCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            const StlTriangle *t = w.triangleAt(i);
            if (!t || t == m_triangle || !walks(*t))
                continue;
            if (const StlVertex *next = forwardVertexInPlane(*t, w)) {
                if (!countStep(t))
                    return false;
                m_triangle = t;
                m_vertex = next;
                return append(next->position());
            }
            const StlEdge *across = t->edgeOpposite(&w);
            if (across && crosses(*across)) {
                if (!countStep(t))
                    return false;
                m_triangle = t;
                return leaveThrough(*across, inTriangle);
            }
        }
        return false;
    }

    // Records where the plane crosses `exit` and enters the next walked triangle beyond it.
    bool leaveThrough(const StlEdge &exit, bool &inTriangle)
    {
        const Point3d a = exit.vertex(0)->position();
        Point3d crossing;
        intersectLinePlane(a, exit.vertex(1)->position() - a, m_start, m_normal, crossing);
        if (!append(crossing))
            return false;
        const StlTriangle *next = m_downward ? exit.firstPlainTriangleExcept(m_triangle)
                                             : exit.firstSurfaceTriangleExcept(m_triangle);
        if (!next)
            return false;
        m_triangle = next;
        m_entry = &exit;
        inTriangle = true;
        return true;
    }

    // A vertex of t other than w that lies in the plane ahead of w.
    const StlVertex *forwardVertexInPlane(const StlTriangle &t, const StlVertex &w) const
    {
        for (int slot = 0; slot < 3; ++slot) {
            const StlVertex *q = t.vertex(slot);
            if (q != &w && onPlane(*q) && (q->position() - w.position()).dot(m_forward) > 0)
                return q;
        }
        return nullptr;
    }

    bool walks(const StlTriangle &t) const
    {
        return !t.isDeleted() && ((t.surfaceNumber() == 0) == m_downward);
    }

    double side(const Point3d &p) const { return (p - m_start).dot(m_normal); }
    bool onPlane(const StlVertex &q) const { return std::fabs(side(q.position())) < PlaneTolerance; }
    bool crosses(const StlEdge &e) const
    {
        const double a = side(e.vertex(0)->position());
        const double b = side(e.vertex(1)->position());
        return (a < 0 && b > 0) || (a > 0 && b < 0);
    }

    bool countStep(const StlTriangle *t) { return ++m_steps[t] <= StepsPerTriangle; }

    // Appends p; false when the walk ends with it.
    bool append(const Point3d &p)
    {
        m_points.push_back(p);
        if (p.isSame(m_start))
            return false; // back at the start: the section closed
        if (!m_downward)
            return true;
        const std::size_t n = m_points.size();
        if (m_points[n - 2].z < p.z) {
            m_points.pop_back(); // a downward walk records no rise
            return true;
        }
        return !m_points[n - 2].isSame(p);
    }

    const Point3d m_start;
    Point3d m_normal;
    Point3d m_forward;
    const bool m_downward;
    std::vector<Point3d> &m_points;
    const StlTriangle *m_triangle = nullptr;
    const StlEdge *m_entry = nullptr;
    const StlVertex *m_vertex = nullptr;
    std::unordered_map<const StlTriangle *, int> m_steps;
};

} // namespace

void StlEdge::traceSurfaceSection(const Point3d &v, const Point3d &d, std::vector<Point3d> &points) const
{
    SectionWalk walk(v, d, false, points);
    const StlVertex *a = vertex(0);
    const StlVertex *b = vertex(1);
    if (!a || !b)
        return;
    if (a->position().isSame(v))
        walk.fromVertex(a);
    else if (b->position().isSame(v))
        walk.fromVertex(b);
    else
        walk.intoTriangle(firstSurfaceTriangleExcept(nullptr), this);
}

void StlEdge::traceDownwardSection(const Point3d &v, const Point3d &d, std::vector<Point3d> &points) const
{
    SectionWalk walk(v, d, true, points);
    if (vertex(0) && vertex(1))
        walk.intoTriangle(firstPlainTriangleExcept(nullptr), this);
}

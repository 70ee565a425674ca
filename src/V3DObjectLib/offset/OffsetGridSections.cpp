#include "OffsetGrid.h"

#include "GridAxes.h"
#include "ParallelLoop.h"

#include <cmath>

// The section walk of one plane: from an interval end of an in-plane ray it moves along
// the inside grid nodes next to the boundary of the cross-section, probing the rays through
// them, and records in boundary order (counter-clockwise in (u, v)) the interval ends where
// the boundary cuts the grid lines. V rays of the plane run along v through u_a, H rays
// along u through v_b. The point variant records points (section contours for the offset
// pass), the link variant joins the ends into loops (for the faces); in z-planes the link
// variant takes a wider look where a probe finds nothing.
//
// The walks of one plane touch only the rays of that plane (each ray lies in one plane of a
// family), so the planes are walked on the cores; loops are listed in plane order.
//
// Every probe is bounds-checked: a ray index outside the plane finds nothing, so a walk
// that reaches the grid's edge ends there. A walk also ends on its fifth step in a row
// that records nothing, so that inconsistent intervals cannot make it circle.

using GridAxes::after;
using GridAxes::component;
using GridAxes::next;

namespace {

constexpr int IdleStepLimit = 5;
// How far ahead (in cells) the z-plane link walk accepts an end found by its wider look.
constexpr double WideLookCells = 3;
// A start moved by the contour walk of x- and y-planes sits this far above its row.
constexpr double MovedStartLift = 1e-6;

enum class Mode { V, H };

// The plane normal to `axis` at line `plane`: its two ray families and coordinates.
struct Plane
{
    const OffsetGrid &grid;
    int axis;
    std::uint32_t plane;
    int uAxis = next(axis);
    int vAxis = after(axis);
    double c = grid.cellSize();

    std::int64_t uLines() const { return grid.lineCount(uAxis); }
    std::int64_t vLines() const { return grid.lineCount(vAxis); }
    double u(std::int64_t a) const { return grid.line(uAxis, a); }
    double v(std::int64_t b) const { return grid.line(vAxis, b); }
    double minU() const { return component(grid.min(), uAxis); }
    double minV() const { return component(grid.min(), vAxis); }
    // V ray a: along v, row `plane`, column a. H ray b: along u, row b, column `plane`.
    OffsetRay *vRay(std::int64_t a) const { return grid.rayOrNull(vAxis, plane, a); }
    OffsetRay *hRay(std::int64_t b) const { return grid.rayOrNull(uAxis, b, plane); }
    RayInterval *probeV(std::int64_t a, double t) const
    {
        OffsetRay *ray = vRay(a);
        return ray ? ray->intervalAt(t) : nullptr;
    }
    RayInterval *probeH(std::int64_t b, double t) const
    {
        OffsetRay *ray = hRay(b);
        return ray ? ray->intervalAt(t) : nullptr;
    }
    std::int64_t cellOf(double t, double min) const { return std::int64_t(std::floor((t - min) / c)); }
};

// What a walk records: points of a contour, or links of a loop.
class ContourRecorder
{
public:
    explicit ContourRecorder(OffsetGrid::PlaneContours &contours) : m_contours(contours) {}
    void begin() { m_points.clear(); }
    void add(IntervalEnd *, const Point2D &point) { m_points.push_back(point); }
    void finish()
    {
        if (m_points.size() < 3)
            return;
        m_points.push_back(m_points.front());
        m_contours.push_back(m_points);
    }

private:
    OffsetGrid::PlaneContours &m_contours;
    OffsetGrid::Contour m_points;
};

class LoopRecorder
{
public:
    LoopRecorder(int direction, OffsetGrid::PlaneLoops &loops) : m_forward(direction), m_loops(loops) {}
    void begin() { m_head = m_current = nullptr; }
    void add(IntervalEnd *end, const Point2D &)
    {
        if (m_current) {
            m_current->setLink(m_forward, end);
            end->setLink(m_forward + 3, m_current);
        } else {
            m_head = end;
        }
        m_current = end;
    }
    void finish()
    {
        if (m_head->link(m_forward) == m_current) {
            // A chain of two ends is no loop.
            m_head->setLink(m_forward, nullptr);
            m_current->setLink(m_forward + 3, nullptr);
            return;
        }
        m_current->setLink(m_forward, m_head);
        m_head->setLink(m_forward + 3, m_current);
        m_loops.push_back(m_head);
    }

private:
    int m_forward;
    OffsetGrid::PlaneLoops &m_loops;
    IntervalEnd *m_head = nullptr;
    IntervalEnd *m_current = nullptr;
};

// One walk from an interval of V ray a.
template <typename Recorder>
class SectionWalk
{
public:
    // wideLook: the z-plane link form of the steps that find nothing. moveStarts: the
    // contour form of x- and y-planes, which lifts a start found after a step down.
    SectionWalk(const Plane &plane, Recorder &recorder, bool wideLook, bool moveStarts)
        : m_p(plane), m_recorder(recorder), m_wideLook(wideLook), m_moveStarts(moveStarts)
    {
    }

    // False when the interval's open end lies beyond the plane's last H line: the caller
    // leaves the ray.
    bool walkFrom(std::int64_t a, RayInterval *interval)
    {
        m_a = a;
        m_U = m_p.u(a);
        IntervalEnd *first;
        if (!interval->start.isVisited()) {
            m_b = m_p.cellOf(interval->from(), m_p.minV()) + 1;
            m_forward = true;
            first = &interval->start;
        } else {
            m_b = m_p.cellOf(interval->to(), m_p.minV());
            m_forward = false;
            first = &interval->end;
        }
        if (m_b < 0 || m_b >= m_p.vLines())
            return false;
        m_W = m_p.v(m_b);
        m_mode = Mode::H;
        m_recorder.begin();
        record(first, {m_U, first->position()});
        int idle = 0;
        while (!m_ended) {
            if (step())
                idle = 0;
            else if (++idle >= IdleStepLimit)
                break;
        }
        m_recorder.finish();
        return true;
    }

private:
    // True when the step recorded an end.
    bool step()
    {
        m_recorded = false;
        if (m_mode == Mode::V)
            m_forward ? stepVUp() : stepVDown();
        else
            m_forward ? stepHUp() : stepHDown();
        return m_recorded;
    }

    void record(IntervalEnd *end, const Point2D &point)
    {
        if (end->isVisited()) {
            m_ended = true;
            return;
        }
        end->setVisited(true);
        m_recorder.add(end, point);
        m_recorded = true;
    }

    void go(Mode mode, bool forward)
    {
        m_mode = mode;
        m_forward = forward;
    }

    void stepVUp()
    {
        const double c = m_p.c;
        if (RayInterval *found = m_p.probeV(m_a, m_W)) {
            if (found->from() > m_p.v(m_b - 1)) {
                record(&found->start, {m_U, found->from()});
                m_W = m_p.v(m_b);
                go(Mode::H, true);
            } else {
                --m_b;
                m_W -= c;
                go(Mode::H, false);
            }
            return;
        }
        if (m_wideLook) {
            RayInterval *found = probeEither(m_p.hRay(m_b), m_U - c, m_U);
            if (!found)
                return end();
            if (found->to() - (m_U - c) <= WideLookCells * c) {
                record(&found->end, {found->to(), m_W});
                m_a = m_p.cellOf(found->to(), m_p.minU());
                m_U = m_p.u(m_a);
                go(Mode::V, false);
            } else {
                --m_b;
                m_W -= c;
                go(Mode::H, false);
            }
            return;
        }
        m_U -= c;
        --m_a;
        RayInterval *found = m_p.probeH(m_b, m_U);
        if (!found)
            return end();
        record(&found->end, {found->to(), m_W});
        m_U = m_p.u(m_a);
        go(Mode::V, false);
    }

    void stepVDown()
    {
        const double c = m_p.c;
        if (RayInterval *found = m_p.probeV(m_a, m_W)) {
            if (found->to() < m_p.v(m_b + 1)) {
                record(&found->end, {m_U, found->to()});
                m_W = m_p.v(m_b);
                go(Mode::H, false);
            } else {
                ++m_b;
                m_W += c;
                go(Mode::H, true);
            }
            return;
        }
        if (m_wideLook) {
            RayInterval *found = probeEither(m_p.hRay(m_b), m_U + c, m_U);
            if (!found)
                return end();
            if ((m_U + c) - found->from() <= WideLookCells * c) {
                record(&found->start, {found->from(), m_W});
                m_a = m_p.cellOf(found->from(), m_p.minU()) + 1;
                m_U = m_p.u(m_a);
                go(Mode::V, true);
            } else {
                ++m_b;
                m_W += c;
                go(Mode::H, true);
            }
            return;
        }
        m_U += c;
        ++m_a;
        RayInterval *found = m_p.probeH(m_b, m_U);
        if (!found)
            return end();
        record(&found->start, {found->from(), m_W});
        m_U = m_p.u(m_a);
        go(Mode::V, true);
    }

    void stepHUp()
    {
        const double c = m_p.c;
        if (RayInterval *found = m_p.probeH(m_b, m_U)) {
            if (found->to() < m_p.u(m_a + 1)) {
                record(&found->end, {found->to(), m_W});
                m_U = m_p.u(m_a);
                go(Mode::V, false);
            } else {
                ++m_a;
                m_U += c;
                go(Mode::V, true);
            }
            return;
        }
        if (m_wideLook) {
            RayInterval *found = probeEither(m_p.vRay(m_a), m_W - c, m_W);
            if (!found)
                return end();
            if (found->to() - (m_W - c) <= WideLookCells * c) {
                record(&found->end, {m_U, found->to()});
                m_b = m_p.cellOf(found->to(), m_p.minV());
                m_W = m_p.v(m_b);
                go(Mode::H, false);
            } else {
                ++m_a;
                m_U += c;
                go(Mode::V, true);
            }
            return;
        }
        m_W -= c;
        --m_b;
        RayInterval *found = m_p.probeV(m_a, m_W);
        if (!found)
            return end();
        record(&found->end, {m_U, found->to()});
        m_W = m_p.v(m_b);
        go(Mode::H, false);
    }

    void stepHDown()
    {
        const double c = m_p.c;
        if (RayInterval *found = m_p.probeH(m_b, m_U)) {
            if (found->from() > m_p.u(m_a - 1)) {
                record(&found->start, {found->from(), m_W});
                m_U = m_p.u(m_a);
                go(Mode::V, true);
            } else {
                --m_a;
                m_U -= c;
                go(Mode::V, false);
            }
            return;
        }
        if (m_wideLook) {
            RayInterval *found = probeEither(m_p.vRay(m_a), m_W + c, m_W);
            if (!found)
                return end();
            if ((m_W + c) - found->from() <= WideLookCells * c) {
                record(&found->start, {m_U, found->from()});
                m_b = m_p.cellOf(found->from(), m_p.minV()) + 1;
                m_W = m_p.v(m_b);
                go(Mode::H, true);
            } else {
                --m_a;
                m_U -= c;
                go(Mode::V, false);
            }
            return;
        }
        m_W += c;
        ++m_b;
        RayInterval *found = m_p.probeV(m_a, m_W);
        if (!found)
            return end();
        record(&found->start, {m_U, found->from()});
        if (m_moveStarts && m_recorded)
            found->start.setPosition(m_p.v(m_b - 1) + MovedStartLift);
        m_W = m_p.v(m_b);
        go(Mode::H, true);
    }

    static RayInterval *probeEither(OffsetRay *ray, double first, double second)
    {
        if (!ray)
            return nullptr;
        RayInterval *found = ray->intervalAt(first);
        return found ? found : ray->intervalAt(second);
    }

    void end() { m_ended = true; }

    const Plane &m_p;
    Recorder &m_recorder;
    const bool m_wideLook;
    const bool m_moveStarts;
    std::int64_t m_a = 0;
    std::int64_t m_b = 0;
    double m_U = 0;
    double m_W = 0;
    Mode m_mode = Mode::H;
    bool m_forward = true;
    bool m_recorded = false;
    bool m_ended = false;
};

// Every walk of one plane: each V ray in order, examined again after each walk until it
// has no interval with an unvisited end.
template <typename Recorder>
void walkPlane(const Plane &plane, Recorder &recorder, bool wideLook, bool moveStarts)
{
    for (std::int64_t a = 0; a < plane.uLines(); ++a) {
        OffsetRay *ray = plane.vRay(a);
        while (RayInterval *open = ray->firstOpenInterval()) {
            SectionWalk<Recorder> walk(plane, recorder, wideLook, moveStarts);
            if (!walk.walkFrom(a, open))
                break;
        }
    }
}

} // namespace

void OffsetGrid::traceContours(int planeAxis)
{
    if (!isPrepared())
        return;
    std::vector<PlaneContours> &family = m_contours[planeAxis];
    family.assign(m_lines[planeAxis], PlaneContours());
    Parallel::forEach(
        m_lines[planeAxis],
        [&](std::size_t p) {
            ContourRecorder recorder(family[p]);
            walkPlane(Plane{*this, planeAxis, std::uint32_t(p)}, recorder, false, planeAxis != 2);
        },
        planeWeight(planeAxis));
}

void OffsetGrid::linkSections(int planeAxis)
{
    if (!isPrepared())
        return;
    const int forward = next(planeAxis); // 0 in z-planes, 1 in x-planes, 2 in y-planes
    std::vector<PlaneLoops> planes(m_lines[planeAxis]);
    Parallel::forEach(
        planes.size(),
        [&](std::size_t p) {
            LoopRecorder recorder(forward, planes[p]);
            walkPlane(Plane{*this, planeAxis, std::uint32_t(p)}, recorder, planeAxis == 2, false);
        },
        planeWeight(planeAxis));
    std::vector<PlaneLoops> &family = m_loops[planeAxis];
    family.clear();
    for (PlaneLoops &loops : planes)
        if (!loops.empty())
            family.push_back(std::move(loops));
}

std::size_t OffsetGrid::planeWeight(int planeAxis) const
{
    // A plane's work grows with its V rays.
    return std::size_t(m_lines[next(planeAxis)]) * 4 + 1;
}

void OffsetGrid::clearMarks(int axis)
{
    if (!m_rays[axis])
        return;
    for (std::uint64_t i = 0; i < rayCount(axis); ++i)
        m_rays[axis][i].setMarks(false);
}

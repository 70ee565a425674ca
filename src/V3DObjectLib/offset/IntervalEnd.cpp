/*
 * Orients interval ends and picks the path of a face walk through their links. computeNormal has
 * to run on an end before nextOnFace visits it, because the walk reads the stored normal to tell a
 * proper turn from one against it. Axis, end kind and marks share one flag word, so each setter
 * changes its own bits alone.
 */
#include "IntervalEnd.h"

#include "GridAxes.h"

#include <cmath>

using GridAxes::component;

namespace {

// Below this a normal component or a turn counts as zero.
constexpr double FlatNormal = 1e-6;
constexpr double TinyNormalSquared = 1e-10;
// Face-walk scores start below any cosine.
constexpr double NoScore = -1.1;

Point3d unit(Point3d v)
{
    v.makeUnit();
    return v;
}

} // namespace

IntervalEnd::IntervalEnd(RayInterval *interval, double position, bool isEnd, int axis)
    : m_flags(std::uint16_t((isEnd ? EndBit : 0) | (axis << AxisShift))), m_interval(interval), m_position(position)
{
}

void IntervalEnd::setAxis(int axis)
{
    m_flags = std::uint16_t((m_flags & ~AxisMask) | (axis << AxisShift));
}

void IntervalEnd::setVisited(bool on)
{
    m_flags = std::uint16_t(on ? (m_flags | VisitedBit) : (m_flags & ~VisitedBit));
}

void IntervalEnd::setAxisNormal()
{
    m_normal = Point3d();
    component(m_normal, axis()) = isEnd() ? 1 : -1;
}

void IntervalEnd::computeNormal()
{
    m_normal = Point3d();
    // Only directions 0 and 1 are tested: an end linked solely through the others gets the plain
    // axis normal too.
    if (!m_links[0] && !m_links[1]) {
        // Also covers an end without any link.
        setAxisNormal();
        return;
    }
    const Point3d p = point();
    const int first = m_links[0] ? 0 : 1;
    const Point3d f = m_links[first]->point() - p;
    Point3d current = f;
    for (int d = first + 1; d < LinkCount; ++d) {
        if (!m_links[d])
            continue;
        const Point3d v = m_links[d]->point() - p;
        m_normal += current.cross(v);
        current = v;
    }
    // Closes the fan. With a single link this is f × f = 0, and the fallback below supplies the
    // axis.
    m_normal += current.cross(f);

    // For a normal nearly perpendicular to the ray the first link decides: loops run
    // counter-clockwise, so it must lie left of the normal. Link (1, 0) with normal (0, 1) gives
    // 0·0 − 1·1 = −1, hence a flip.
    const double along = component(m_normal, axis());
    bool flip;
    if (std::fabs(along) >= FlatNormal)
        flip = (along < 0 && isEnd()) || (along > 0 && !isEnd());
    else
        flip = component(m_normal, first) * component(f, first + 1) - component(m_normal, first + 1) * component(f, first)
               < 0;
    if (flip)
        m_normal = m_normal.negated();
    if (m_normal.squaredLength() < TinyNormalSquared)
        component(m_normal, axis()) = isEnd() ? 1 : -1;
}

IntervalEnd *IntervalEnd::nextOnFace(const IntervalEnd *prev, int &dir)
{
    const int back = (dir + 3) % LinkCount;
    const Point3d here = point();
    const Point3d b = unit(prev->point() - here);
    int best = -1;
    double bestScore = NoScore;
    for (int step = 1; step <= 5; ++step) {
        if (step == 3)
            continue; // the arrival direction itself
        // With dir 0, back is 3 and the candidates are 4, 5, 1 and 2: the links of the other two
        // section planes.
        const int candidate = (back + step) % LinkCount;
        IntervalEnd *target = m_links[candidate];
        if (!target || isUsed(candidate) || target == prev)
            continue;
        const Point3d v = unit(target->point() - here);
        const Point3d c = v.cross(b);
        if (c.dot(m_normal) > -FlatNormal) {
            // The cosine to the way back, so the link folding back most sharply wins: 0.6 beats 0.
            const double score = v.dot(b);
            if (score > bestScore) {
                bestScore = score;
                best = candidate;
            }
        } else if (best < 0
                   && (target == m_links[dir] || m_links[(candidate + 3) % LinkCount] == prev)) {
            // A turn against the normal is a last resort, kept only while nothing better
            // has been seen.
            best = candidate;
            // Any later candidate with a proper turn and a score above −1 still replaces this one.
            bestScore = -1;
        }
    }
    if (best < 0)
        return nullptr;
    dir = best;
    setUsed(best);
    return m_links[best];
}

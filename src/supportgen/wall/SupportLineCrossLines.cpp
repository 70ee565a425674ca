#include "SupportLine.h"

#include "BaseLineNodes.h"
#include "BaseLinePoint.h"
#include "VLOG.h"
#include "WallGround.h"

#include <cmath>

// Cross lines brace the thin wall: every cross-line interval along a long base line a
// straight panel runs across it to the outline on both sides, centred on the wall when one
// side is much shorter, kept off the outline by the XY offset and cut to the longest cross
// line. Each place sought is recorded with the group it left (a panel or a null entry), so
// that picking finds the group built there.

namespace SupportGen {

namespace {

// One side longer than this times the other (in squared length) is cut to the other's.
constexpr double Lopsided = 1.44;
// A line needing more cross lines than this is refused: its interval is too small to be
// meant.
constexpr double MostCrossLinesPerLine = 1e6;

bool positiveFinite(double v)
{
    return std::isfinite(v) && v > 0;
}

double squaredLength(const Point2D &v)
{
    return v.x * v.x + v.y * v.y;
}

} // namespace

bool SupportLine::crossLineValuesAreUsable() const
{
    bool usable = positiveFinite(m_crossLineInterval) && positiveFinite(m_minCrossLineWidth)
                  && positiveFinite(m_maxCrossLineWidth) && std::isfinite(m_xyOffset);
    for (std::size_t line = 0; usable && line < m_baseLines.size(); ++line)
        usable = m_lineLengths[line] / m_crossLineInterval <= MostCrossLinesPerLine;
    if (!usable) {
        VLOG_AT(VLOG::Warn) << "Wall support: cross-line interval " << m_crossLineInterval << ", widths "
                            << m_minCrossLineWidth << " to " << m_maxCrossLineWidth << " or XY offset " << m_xyOffset
                            << " is not a usable length; no cross lines built";
    }
    return usable;
}

int SupportLine::buildCrossLines()
{
    if (!m_crossLinesEnabled || !m_surface || m_baseLines.empty() || !crossLineValuesAreUsable())
        return 0;
    for (std::size_t line = 0; line < m_baseLines.size(); ++line)
        if (isLongLine(line))
            buildCrossLinesAlong(m_baseLines[line]);
    return 0;
}

void SupportLine::buildCrossLinesAlong(Node *first)
{
    double a = 0;
    for (Node *q = first; q->next(); q = q->next()) {
        const double d = BaseLineNodes::distanceXY(q, q->next());
        const Point2D v = BaseLineNodes::directionXY(q, q->next());
        const Point2D &from = *q->item()->position();
        a += d;
        while (a > m_crossLineInterval) {
            const Point2D x = from + v * (d - (a - m_crossLineInterval));
            a -= m_crossLineInterval;
            buildCrossLineAt(x, v, q->item());
        }
    }
}

void SupportLine::buildCrossLineAt(const Point2D &x, const Point2D &v, BaseLinePoint *point)
{
    const std::size_t groups = m_crossLineGroups.size();
    const Point2D o = v.perpendicular();
    double hit[4];
    if (!m_surface->outlineSegmentHit(x, o, hit)) {
        m_crossLineGroups.push_back(nullptr);
    } else {
        Point2D ahead{hit[0], hit[1]}, behind{hit[2], hit[3]};
        const double least = m_minCrossLineWidth + m_xyOffset, most = m_maxCrossLineWidth + m_xyOffset;
        if (!(squaredLength(ahead - behind) > least * least))
            return;
        const double toBehind = squaredLength(x - behind), toAhead = squaredLength(x - ahead);
        if (Lopsided * toBehind < toAhead)
            ahead = x + o * std::sqrt(toBehind);
        else if (toBehind > Lopsided * toAhead)
            behind = x - o * std::sqrt(toAhead);
        const double width = squaredLength(ahead - behind);
        ahead = ahead - o * m_xyOffset;
        behind = behind + o * m_xyOffset;
        if (width > most * most) {
            ahead = x + o * (m_maxCrossLineWidth / 2);
            behind = x - o * (m_maxCrossLineWidth / 2);
        }
        const Point2D span = ahead - behind;
        if (span.x * o.x + span.y * o.y > 0)
            buildStraightPanel(o, ahead, behind, point);
    }
    if (m_crossLineGroups.size() > groups)
        m_crossLinePlaces.push_back({x, v, groups});
}

} // namespace SupportGen

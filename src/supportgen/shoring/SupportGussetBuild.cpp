#include "SupportGusset.h"

#include "OutlineNode.h"
#include "OwnedRecords.h"
#include "PolylineWalker.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <algorithm>
#include <cmath>

// Gussets stand at even steps along each wall chain, the chain's two ends kept free by
// the XY offset; the step is the interval stretched or shrunk so that the row fills the
// room. Each place hands its point, the chain's direction there and the outline edge
// under it to the mesher, which finds out from the mesh whether a gusset fits.

namespace SupportGen {

namespace {

// Less room than this along a chain holds no gusset.
constexpr double LeastRoom = 0.000001;
// The last gusset stands this far short of the chain's far offset, so that it lies on
// the chain's last segment rather than past its end.
constexpr double EndSlack = 0.00001;
// The first gusset never stands on the chain's first point.
constexpr double LeastStart = 0.001;
// A row of more teeth, or a chain of more gussets, is not a support but a typing slip;
// it would also overflow the counts.
constexpr double MostTeethPerRow = 100000;
constexpr double MostGussetsPerChain = 1000000;
constexpr double Pi = 3.141592653;

bool positiveAndFinite(double value)
{
    return std::isfinite(value) && value > 0;
}

bool refuse(const char *what, double value, const char *rule)
{
    VLOG_AT(VLOG::Warn) << "Shoring support: " << what << " " << value << " " << rule << "; no gusset built";
    return false;
}

std::vector<Point3d> chainPoints(const OutlineNode *chain, std::vector<const OutlineNode *> &nodes)
{
    std::vector<Point3d> points;
    for (const OutlineNode *node = chain; node; node = node->next) {
        points.push_back(node->vertex->position());
        nodes.push_back(node);
    }
    return points;
}

} // namespace

bool SupportGusset::parametersBuildable() const
{
    const struct
    {
        const char *name;
        double value;
    } positive[] = {{"gusset interval", m_interval},
                    {"teeth interval", m_teethInterval},
                    {"teeth base width", m_teethBaseWidth}},
      finite[] = {{"thickness", m_thickness},
                  {"XY offset", m_xyOffset},
                  {"teeth tip inside", m_teethTipInside},
                  {"teeth height", m_teethHeight},
                  {"teeth tip width", m_teethTipWidth},
                  {"min length", m_minLength},
                  {"notch", m_notch},
                  {"angle", m_angle}};
    for (const auto &p : positive)
        if (!positiveAndFinite(p.value))
            return refuse(p.name, p.value, "must be positive and finite");
    for (const auto &p : finite)
        if (!std::isfinite(p.value))
            return refuse(p.name, p.value, "must be finite");
    if (!std::isfinite(m_maxLength) || !(m_maxLength > m_teethBaseWidth))
        return refuse("max length", m_maxLength, "must be finite and above the teeth base width");
    // The wall row spans the top leg times the slope, the steeper of the two rows.
    const double longestRow = m_maxLength * std::max(1.0, wallSlope());
    if (longestRow / m_teethInterval > MostTeethPerRow)
        return refuse("teeth interval", m_teethInterval, "leaves too many teeth in a row");
    return true;
}

double SupportGusset::wallSlope() const
{
    return std::tan(m_angle * Pi / 180);
}

int SupportGusset::clearGeometry()
{
    for (Gusset &gusset : m_gussets)
        deleteRecords(gusset.triangles);
    m_gussets.clear();
    deleteRecords(m_vertices);
    return 0;
}

int SupportGusset::build()
{
    if (!m_chains || !parametersBuildable())
        return 0;
    for (const OutlineNode *chain : *m_chains)
        for (const Place &place : placesAlong(chain))
            buildGusset(place.point, place.direction, place.edge);
    return 0;
}

std::vector<SupportGusset::Place> SupportGusset::placesAlong(const OutlineNode *chain) const
{
    std::vector<const OutlineNode *> nodes;
    const std::vector<Point3d> points = chainPoints(chain, nodes);
    std::vector<Place> places;
    if (points.size() < 2)
        return places;
    const double room = PolylineWalker::lengthOf(points) - 2 * m_xyOffset;
    if (!(room >= LeastRoom))
        return places;
    const double intervals = room / m_interval;
    if (intervals > MostGussetsPerChain) {
        refuse("gusset interval", m_interval, "leaves too many gussets on a chain");
        return places;
    }
    int n = int(intervals);
    if (room - n * m_interval > m_interval / 2)
        ++n;
    if (n == 0)
        return places;
    const double step = (room - EndSlack) / n;
    const double first = std::max(m_xyOffset, LeastStart);
    PolylineWalker walker(points);
    for (int k = 0; k <= n; ++k) {
        const Point3d point = walker.pointAt(first + k * step);
        places.push_back({point, walker.direction(), nodes[walker.segment()]->edge});
    }
    return places;
}

} // namespace SupportGen

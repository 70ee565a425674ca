#include "SupportGusset.h"

#include "PolylineWalker.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "StlEdge.h"

#include <algorithm>
#include <cmath>

// One gusset at a point of the outline. The vertical plane across the outline there meets
// the overhang's underside in the surface section, which runs from the point away from
// the outline, and the wall below in the wall section, which runs from the point down.
// The top row of teeth stands along the surface section from the notch on, reaching the
// top leg's length; the wall row stands along the wall section, pushed down by the slope
// of the free edge so that the plate keeps its angle. Each tooth's base sits below its
// section by the tooth's height less its tip's reach, its tip that reach beyond it. A
// fan around the middle of the free edge joins the two rows' base lines into one plate.
//
// Vertices come in the order centre, top bases, wall bases, top tips, wall tips;
// triangles in the order top teeth, wall teeth, the notch triangle, the top fan, the
// wall fan, their flags marking the plate's outline for the export and the view.

namespace SupportGen {

// Two base points and two tip points per tooth, each pair in the order along its
// section.
struct SupportGusset::ToothRow
{
    std::vector<Point3d> bases;
    std::vector<Point3d> tips;
};

namespace {

// Edge flags of a plate triangle: its outline edges and the line drawing.
enum EdgeFlag : unsigned { Edge0 = 1, Edge1 = 2, Edge2 = 4, DrawOutline = 8 };

struct ToothShape
{
    double halfBase;
    double halfTip;
    double baseDepth; // of the base line behind the section
    double tipReach;  // of the tip beyond the section
};

// One tooth centred at the point, its width along `along`, its tip towards `outward`.
void addTooth(SupportGusset::ToothRow &row, const Point3d &centre, const Point3d &along, const Point3d &outward,
              const ToothShape &shape)
{
    const Point3d base = centre - outward * shape.baseDepth, tip = centre + outward * shape.tipReach;
    row.bases.push_back(base - along * shape.halfBase);
    row.bases.push_back(base + along * shape.halfBase);
    row.tips.push_back(tip - along * shape.halfTip);
    row.tips.push_back(tip + along * shape.halfTip);
}

SlaTriangle *flagged(SlaTriangle *triangle, unsigned flags)
{
    triangle->setFlag0(flags & Edge0);
    triangle->setFlag1(flags & Edge1);
    triangle->setFlag2(flags & Edge2);
    triangle->setFlag5(flags & DrawOutline);
    return triangle;
}

// The fan edge along a base line: none under a tooth (pairs 0, 2, 4 ...), an outline
// edge across a gap between two teeth.
unsigned baseLineFlag(std::size_t pair, unsigned gapEdge)
{
    return pair % 2 == 1 ? gapEdge : 0;
}

} // namespace

void SupportGusset::buildGusset(const Point3d &point, const Point3d &direction, const StlEdge *edge)
{
    Point3d across{direction.x, direction.y, 0};
    across.normalize();
    if (!edge || across.squaredLength() == 0)
        return;
    m_surfaceSection.clear();
    m_wallSection.clear();
    edge->traceSurfaceSection(point, across, m_surfaceSection);
    edge->traceDownwardSection(point, across, m_wallSection);
    if (m_surfaceSection.size() < 2 || m_wallSection.size() < 2)
        return;
    const double surfaceLength = PolylineWalker::lengthOf(m_surfaceSection);
    const double wallLength = PolylineWalker::lengthOf(m_wallSection);
    const double least = m_minLength + m_notch + m_xyOffset;
    // Sections of one point repeated are folded mesh, not room; NaN fails here too.
    if (!(surfaceLength >= least && wallLength >= least && surfaceLength > 0 && wallLength > 0))
        return;
    const double reach = std::min(surfaceLength - m_notch - m_xyOffset, m_maxLength);
    const ToothShape shape{m_teethBaseWidth / 2, m_teethTipWidth / 2, m_teethHeight - m_teethTipInside,
                           m_teethTipInside};
    ToothRow top, wall;

    // Top row: teeth from the notch to the top leg's end, the tips up into the overhang.
    const int topGaps = int(std::max(1.0, std::floor(reach / m_teethInterval)));
    const double topSpacing = (reach - m_teethBaseWidth) / topGaps;
    PolylineWalker surfaceWalk(m_surfaceSection);
    for (int k = 0; k <= topGaps; ++k) {
        const Point3d centre = surfaceWalk.pointAt(m_notch + shape.halfBase + k * topSpacing);
        const Point3d &along = surfaceWalk.direction();
        Point3d up = across.cross(along);
        if (up.z < 0)
            up = up.negated();
        addTooth(top, centre, along, up, shape);
    }

    // Wall row: the top row's span times the slope, from the notch's depth down; a wall
    // shorter than the row ends it at the last centre on the wall.
    const double slope = wallSlope();
    const double wallStart = slope * (m_notch + shape.halfBase);
    const int wallGaps = int(std::max(0.0, std::floor(slope * reach / m_teethInterval)));
    const double wallSpacing = wallGaps > 0 ? (slope * reach - m_teethBaseWidth) / wallGaps : 0;
    PolylineWalker wallWalk(m_wallSection);
    for (int k = 0; k <= wallGaps; ++k) {
        const double at = wallStart + shape.halfBase + k * wallSpacing;
        if (!(at <= wallLength))
            break;
        const Point3d centre = wallWalk.pointAt(at);
        const Point3d &along = wallWalk.direction();
        addTooth(wall, centre, along, across.cross(along), shape);
    }
    if (wall.bases.empty())
        return;
    addGusset({point, direction, edge}, top, wall);
}

void SupportGusset::addGusset(const Place &place, const ToothRow &top, const ToothRow &wall)
{
    const std::size_t topBases = top.bases.size(), wallBases = wall.bases.size();
    const std::size_t first = m_vertices.size();
    m_vertices.reserve(first + 1 + 2 * (topBases + wallBases));
    m_vertices.push_back(new SlaVertex((top.bases.back() + wall.bases.back()) * 0.5));
    for (const std::vector<Point3d> *points : {&top.bases, &wall.bases, &top.tips, &wall.tips})
        for (const Point3d &p : *points)
            m_vertices.push_back(new SlaVertex(p));
    SlaVertex *const centre = m_vertices[first];
    SlaVertex *const *topBase = &m_vertices[first + 1];
    SlaVertex *const *wallBase = topBase + topBases;
    SlaVertex *const *topTip = wallBase + wallBases;
    SlaVertex *const *wallTip = topTip + topBases;

    m_gussets.push_back({place.point, place.direction, {}});
    TriangleGroup &triangles = m_gussets.back().triangles;
    triangles.reserve(2 * topBases + 2 * wallBases - 1);
    const auto add = [&triangles](SlaVertex *a, SlaVertex *b, SlaVertex *c, unsigned flags) {
        triangles.push_back(flagged(new SlaTriangle(a, b, c), flags));
    };
    for (std::size_t i = 0; i < topBases; i += 2) {
        add(topBase[i], topBase[i + 1], topTip[i + 1], Edge1);
        add(topBase[i], topTip[i + 1], topTip[i], Edge1 | Edge2);
    }
    for (std::size_t i = 0; i < wallBases; i += 2) {
        add(wallBase[i], wallTip[i], wallTip[i + 1], Edge0 | Edge1);
        add(wallBase[i], wallTip[i + 1], wallBase[i + 1], Edge1);
    }
    add(centre, topBase[0], wallBase[0], Edge1);
    // The last triangle of each fan carries half of the free edge.
    for (std::size_t i = 0; i + 1 < topBases; ++i)
        add(centre, topBase[i + 1], topBase[i],
            baseLineFlag(i, Edge1) | (i + 2 == topBases ? Edge0 | DrawOutline : 0));
    for (std::size_t i = 0; i + 1 < wallBases; ++i)
        add(centre, wallBase[i], wallBase[i + 1],
            baseLineFlag(i, Edge1) | (i + 2 == wallBases ? Edge2 | DrawOutline : 0));
}

} // namespace SupportGen

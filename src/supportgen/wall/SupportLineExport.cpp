#include "SupportLine.h"

#include "BaseLinePoint.h"
#include "SheetThickener.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportFacet.h"

#include <cmath>

// The export thickens the sheet by the wall's thickness: a vertex on its column's XY moves
// along the column's side direction (the turn bisector, so panels meeting at a point stay
// joined), a vertex off it along its triangle's normal in XY. A cross-line group is one
// flat panel welded into a point of the base line it crosses: all its vertices move along
// the panel's normal, also one that happens to lie on that point's XY, whose side
// direction runs along the panel (for a short line's panel the two agree). The sheet thickener closes the
// rim wherever the sheet ends, also where the outline flags leave a gap (tooth bases that
// split a beam's top edge, a panel left empty beside a foot change). The body and each
// cross-line group are sheets of their own: they cross without sharing an edge. The step
// plates are drawn only; the octagonal post of each step record prints in their place.
//
// The export only reads: a second export without a rebuild writes the same facets.

namespace SupportGen {

namespace {

constexpr double Pi = 3.141592653;
constexpr int PostSides = 8;

// The vertex's offset direction, or false when it has none.
bool sideOf(const SlaVertex &vertex, const SlaTriangle &triangle, bool alongNormal, Point3d &side)
{
    if (!vertex.flag() && !alongNormal) {
        const Point2D *direction = vertex.column() ? vertex.column()->offsetPosition() : nullptr;
        if (!direction)
            return false;
        side = {direction->x, direction->y, 0};
        return true;
    }
    side = {triangle.normal().x, triangle.normal().y, 0};
    return side.normalize() > 0;
}

void addSheet(SheetThickener &sheet, const std::vector<SlaTriangle *> &triangles, double half, bool alongNormals)
{
    for (const SlaTriangle *t : triangles) {
        if (t->isDeleted())
            continue;
        Point3d corners[3], offsets[3];
        bool placed = true;
        for (int i = 0; i < 3 && placed; ++i) {
            corners[i] = *t->vertexPosition(i);
            placed = sideOf(*t->vertex(i), *t, alongNormals, offsets[i]);
            offsets[i] *= half;
        }
        if (placed)
            sheet.addTriangle(corners, offsets, t->normal());
    }
}

void appendPost(std::vector<SupportFacet *> &out, const SupportLine::StepRecord &step, double radius)
{
    Point3d low[PostSides], high[PostSides];
    for (int k = 0; k < PostSides; ++k) {
        const double angle = k * Pi / 4;
        const float x = float(step.x + radius * std::cos(angle)), y = float(step.y + radius * std::sin(angle));
        low[k] = {x, y, step.z0};
        high[k] = {x, y, step.z1};
    }
    for (int k = 0; k < PostSides; ++k) {
        const int next = (k + 1) % PostSides;
        const double facing = Pi / 8 + k * Pi / 4;
        const Point3d normal{std::cos(facing), std::sin(facing), 0};
        appendFacet(out, normal, low[k], low[next], high[k]);
        appendFacet(out, normal, low[next], high[next], high[k]);
    }
    for (int k = 1; k + 1 < PostSides; ++k)
        appendFacet(out, {0, 0, -1}, low[0], low[k + 1], low[k]);
    for (int k = 1; k + 1 < PostSides; ++k)
        appendFacet(out, {0, 0, 1}, high[0], high[k], high[k + 1]);
}

} // namespace

int SupportLine::exportGeometry(std::vector<SupportFacet *> &out)
{
    // One sheet kept per thread spares its lists' memory for every wall of an export.
    static thread_local SheetThickener sheet;
    const double half = m_thickness / 2;
    if (bodyIsLive()) {
        addSheet(sheet, m_triangles, half, false);
        sheet.exportFacets(out);
    }
    for (const auto &group : m_crossLineGroups)
        if (group && !group->empty() && !group->front()->isDeleted()) {
            addSheet(sheet, *group, half, true);
            sheet.exportFacets(out);
        }
    for (const auto &step : m_stepRecords)
        appendPost(out, *step, half);
    return 0;
}

} // namespace SupportGen

#include "SupportPoint.h"

#include "SheetThickener.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportFacet.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The export writes the column as closed solids. The Cylinder is closed as built. The
// Star's branches and ring are flat, so both go through the sheet thickener: a branch
// moves each side by half the thickness along its normal, in x and y only (the branches
// are upright); the ring's corners move along their radius by the corner offset that
// moves each ring side by half the thickness, so the ring becomes one polygonal tube.

namespace SupportGen {

namespace {

constexpr double QuarterTurn = 1.5707963265;
constexpr double HalfTurn = 3.141592653;

void addCorners(SheetThickener &sheet, const SlaTriangle &t, const Point3d (&offsets)[3])
{
    const Point3d corners[3] = {*t.vertexPosition(0), *t.vertexPosition(1), *t.vertexPosition(2)};
    sheet.addTriangle(corners, offsets, t.normal());
}

// A ring corner moves along its radius from the axis, by the corner offset.
Point3d ringCornerOffset(const Point3d &corner, const Point3d &axis, double cornerOffset)
{
    Point3d radial{corner.x - axis.x, corner.y - axis.y, 0};
    radial.normalize();
    return radial * cornerOffset;
}

} // namespace

int SupportPoint::exportGeometry(std::vector<SupportFacet *> &out)
{
    if (m_pointType == 1)
        exportCylinder(out);
    else
        exportStar(out);
    return 0;
}

void SupportPoint::exportStar(std::vector<SupportFacet *> &out) const
{
    // The branches and the ring are apart in the sheet: their corners meet with offsets
    // of different directions. The ring's corners also move farther (a side's corner
    // offset), and when the two lengths differ beyond the thickener's reach no corner of
    // one can be a corner of the other or lie on its edges: each is then thickened as a
    // sheet of its own, the same facets for fewer corners to compare. The sheets are kept
    // per thread, which spares their lists' memory and keeps what each found for the next
    // column of the same shape.
    static thread_local SheetThickener branchSheet, ringSheet;
    const double longestBranchOffset = addBranches(branchSheet);
    if (exportsRing() && shortestRingOffset() - longestBranchOffset > 2 * SheetThickener::Reach) {
        branchSheet.exportFacets(out);
        addBoundary(ringSheet);
        ringSheet.exportFacets(out);
        return;
    }
    addBoundary(branchSheet);
    branchSheet.exportFacets(out);
}

double SupportPoint::addBranches(SheetThickener &sheet) const
{
    const double half = m_thickness * 0.5;
    const std::size_t branches = branchTriangleCount();
    double longestSquared = 0;
    for (std::size_t i = 0; i < branches; ++i) {
        const SlaTriangle &t = *m_triangles[i];
        if (t.isDeleted())
            continue;
        const Point3d offset{t.normal().x * half, t.normal().y * half, 0};
        longestSquared = std::max(longestSquared, offset.squaredLength());
        addCorners(sheet, t, {offset, offset, offset});
    }
    return std::sqrt(longestSquared);
}

double SupportPoint::ringCornerOffsetLength() const
{
    return m_thickness * 0.5 / std::sin(QuarterTurn - HalfTurn / m_branchCount);
}

bool SupportPoint::exportsRing() const
{
    // A ring the user deleted stays out of the export, as it is out of the view.
    return m_boundaryBuilt && !m_triangles.back()->isDeleted();
}

double SupportPoint::shortestRingOffset() const
{
    // The ring's vertices end the vertex list: its two at angle 0, then two per side.
    const double cornerOffset = ringCornerOffsetLength();
    double shortestSquared = std::numeric_limits<double>::infinity();
    for (std::size_t v = m_vertices.size() - (2 * std::size_t(m_branchCount) + 2); v < m_vertices.size(); ++v)
        shortestSquared = std::min(shortestSquared,
                                   ringCornerOffset(*m_vertices[v]->position(), m_position, cornerOffset).squaredLength());
    return std::sqrt(shortestSquared);
}

void SupportPoint::exportBoundary(std::vector<SupportFacet *> &out) const
{
    SheetThickener sheet;
    addBoundary(sheet);
    sheet.exportFacets(out);
}

void SupportPoint::addBoundary(SheetThickener &sheet) const
{
    if (!exportsRing())
        return;
    const double cornerOffset = ringCornerOffsetLength();
    for (std::size_t i = branchTriangleCount(); i < m_triangles.size(); ++i) {
        const SlaTriangle &t = *m_triangles[i];
        Point3d offsets[3];
        for (int c = 0; c < 3; ++c)
            offsets[c] = ringCornerOffset(*t.vertexPosition(c), m_position, cornerOffset);
        addCorners(sheet, t, offsets);
    }
}

void SupportPoint::exportCylinder(std::vector<SupportFacet *> &out) const
{
    if (m_triangles.empty() || m_triangles.front()->isDeleted())
        return;
    appendFacets(out, m_triangles);
}

} // namespace SupportGen

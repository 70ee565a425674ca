#include "SupportPoint.h"

#include "SheetThickener.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportFacet.h"

#include <cmath>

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
    // of different directions. One sheet kept per thread spares its lists' memory for
    // every column of an export.
    static thread_local SheetThickener sheet;
    addBranches(sheet);
    addBoundary(sheet);
    sheet.exportFacets(out);
}

void SupportPoint::addBranches(SheetThickener &sheet) const
{
    const double half = m_thickness * 0.5;
    const std::size_t branches = branchTriangleCount();
    for (std::size_t i = 0; i < branches; ++i) {
        const SlaTriangle &t = *m_triangles[i];
        if (t.isDeleted())
            continue;
        const Point3d offset{t.normal().x * half, t.normal().y * half, 0};
        addCorners(sheet, t, {offset, offset, offset});
    }
}

void SupportPoint::exportBoundary(std::vector<SupportFacet *> &out) const
{
    SheetThickener sheet;
    addBoundary(sheet);
    sheet.exportFacets(out);
}

void SupportPoint::addBoundary(SheetThickener &sheet) const
{
    // A ring the user deleted stays out of the export, as it is out of the view.
    if (!m_boundaryBuilt || m_triangles.back()->isDeleted())
        return;
    const double cornerOffset = m_thickness * 0.5 / std::sin(QuarterTurn - HalfTurn / m_branchCount);
    for (std::size_t i = branchTriangleCount(); i < m_triangles.size(); ++i) {
        const SlaTriangle &t = *m_triangles[i];
        Point3d offsets[3];
        for (int c = 0; c < 3; ++c) {
            Point3d radial{t.vertexPosition(c)->x - m_position.x, t.vertexPosition(c)->y - m_position.y, 0};
            radial.normalize();
            offsets[c] = radial * cornerOffset;
        }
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

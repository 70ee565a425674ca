#include "SupportGusset.h"

#include "SheetThickener.h"
#include "SlaTriangle.h"

// The plates are vertical, so each side moves by half the thickness in x and y only; the
// sheet thickener closes the rim along the plate's outline. Each gusset is a sheet of its
// own: gussets never share a plane with a neighbour, and a small sheet keeps the
// thickener's sorting small.
//
// Every triangle of a plate moves along the plate's own normal, the horizontal direction
// of the outline at the gusset, forward or back as the triangle faces. On a truly flat
// plate the triangles' own normals would give the same, but the sections take mesh
// vertices up to 1e-5 off the plane as lying in it, so a plate's triangles may lean by a
// few millionths against each other. A corner two of them share would then move to two
// points a hair apart, which the thickener and a read-back in single precision no longer
// weld, and the solid would open between them.

namespace SupportGen {

namespace {

// +1 or -1 as the triangle faces along the plate's normal or against it; 0 for a
// degenerate triangle, which has no side to move.
double facing(const SlaTriangle &t, const Point3d &plateNormal)
{
    const double along = t.normal().dot(plateNormal);
    return along > 0 ? 1 : along < 0 ? -1 : 0;
}

} // namespace

int SupportGusset::exportGeometry(std::vector<SupportFacet *> &out)
{
    // One sheet kept per thread spares its lists' memory for every gusset of an export.
    static thread_local SheetThickener sheet;
    for (const Gusset &gusset : m_gussets) {
        // A gusset the user deleted stays out of the export, as it is out of the view.
        if (!gusset.isLive())
            continue;
        addGussetTriangles(sheet, gusset);
        sheet.exportFacets(out);
    }
    return 0;
}

void SupportGusset::addGussetTriangles(SheetThickener &sheet, const Gusset &gusset) const
{
    Point3d plateNormal{gusset.direction.x, gusset.direction.y, 0};
    plateNormal.normalize();
    const double half = m_thickness * 0.5;
    for (const SlaTriangle *t : gusset.triangles) {
        const Point3d offset = plateNormal * (half * facing(*t, plateNormal));
        const Point3d corners[3] = {*t->vertexPosition(0), *t->vertexPosition(1), *t->vertexPosition(2)};
        sheet.addTriangle(corners, {offset, offset, offset}, t->normal());
    }
}

} // namespace SupportGen

#include "SupportGusset.h"

#include "SheetThickener.h"
#include "SlaTriangle.h"

// The plates are vertical, so each side moves by half the thickness along its
// triangles' normal in x and y only; the sheet thickener closes the rim along the
// plate's outline. Each gusset is a sheet of its own: gussets never share a plane
// with a neighbour, and a small sheet keeps the thickener's sorting small.

namespace SupportGen {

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
    const double half = m_thickness * 0.5;
    for (const SlaTriangle *t : gusset.triangles) {
        const Point3d offset{t->normal().x * half, t->normal().y * half, 0};
        const Point3d corners[3] = {*t->vertexPosition(0), *t->vertexPosition(1), *t->vertexPosition(2)};
        sheet.addTriangle(corners, {offset, offset, offset}, t->normal());
    }
}

} // namespace SupportGen

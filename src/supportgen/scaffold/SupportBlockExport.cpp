#include "SupportBlock.h"

#include "PlatformNode.h"
#include "SheetThickener.h"
#include "SlaTriangle.h"
#include "SupportFacet.h"

// Each panel lies in one vertical plane and meets the other panels of its column only
// along the axis, where their normals differ, so every panel is thickened as a sheet of
// its own: the thickener's welding and sorting then stay within one panel's triangles.
// The pillars are closed already and go out as they are, after all panels.

namespace SupportGen {

namespace {

void addPanel(SheetThickener &sheet, const PlatformNode &node, int panel, double halfThickness)
{
    for (std::uint32_t i = 0; i < node.panelSize(panel); ++i) {
        const SlaTriangle &t = *node.panelTriangle(panel, i);
        const Point3d corners[3] = {*t.vertexPosition(0), *t.vertexPosition(1), *t.vertexPosition(2)};
        const Point3d offset = t.normal() * halfThickness;
        sheet.addTriangle(corners, {offset, offset, offset}, t.normal());
    }
}

} // namespace

int SupportBlock::exportGeometry(std::vector<SupportFacet *> &out)
{
    // Half the thickness in single precision, as the facets are written.
    const double halfThickness = double(float(m_thickness) / 2);
    SheetThickener sheet;
    for (const PlatformNode *node : m_platformGrid)
        for (int panel = 0; node && panel < 3; ++panel)
            if (node->panelVisible(panel)) {
                addPanel(sheet, *node, panel, halfThickness);
                sheet.exportFacets(out);
            }
    // Pillar by pillar: a list of all their triangles first would be megabytes of fresh
    // pages for a large scaffold.
    for (HoneycombColumn *column : columns())
        for (const StandingNode *node : column->pillarGroup())
            if (node->hasVisiblePillar())
                appendFacets(out, node->pillar()->triangles());
    return 0;
}

} // namespace SupportGen

#include "SupportBlock.h"

#include "GeometryTests2d.h"
#include "PlatformNode.h"
#include "Point2D.h"
#include "SlaTriangle.h"

#include <algorithm>
#include <cmath>

// Picking finds the piece under a point in two steps: pillars first, by their distance
// from the point, over every column; then the panels of the one platform node whose cell
// holds the point, by the point's distance from the node's three edge lines. Every
// marking operation acts on whole panels and whole pillars.

namespace SupportGen {

namespace {

// A point this close to a node, on both axes, is on it.
constexpr double OnNode = 0.0001;
// The least pick tolerance near a lattice edge, squared.
constexpr double LeastEdgeToleranceSquared = 0.0025;

Point2D planOf(const Point3d &p)
{
    return {p.x, p.y};
}

double planSquaredDistance(const Point3d &a, const Point3d &b)
{
    return squaredDistance2D(planOf(a), planOf(b));
}

// Toggles the first pillar of the group within the radius (squared) of the point.
bool togglePillarNear(HoneycombColumn &column, const Point3d &picked, double radiusSquared)
{
    for (StandingNode *node : column.pillarGroup())
        if (node->pillar() && planSquaredDistance(node->position(), picked) < radiusSquared)
            return node->togglePillarMarks();
    return false;
}

// The panel of the node that the point's offset from it picks; -1 for none.
int panelAtOffset(double dx, double dy, double width)
{
    const double tolerance = width / 10;
    if (dy < 0)
        return std::fabs(dx) < tolerance ? 2 : -1;
    const double across = 0.866 * dy, along = 0.5 * dx;
    if (std::fabs(across - along) < tolerance)
        return 0;
    if (std::fabs(across + along) < tolerance)
        return 1;
    return -1;
}

} // namespace

bool SupportBlock::containsPoint(const Point3d &picked)
{
    const PlatformNode *node = platformNodeAt(picked);
    if (!node)
        return false;
    const double w = m_baseDiamondWidth;
    const double toleranceSquared = std::max((w / 50) * (w / 50), LeastEdgeToleranceSquared);
    for (int d = 0; d < 3; ++d) {
        const DiamondNode *neighbour = node->link(d);
        if (neighbour
            && pointSegmentSquaredDistance2D(planOf(picked), planOf(node->position()), planOf(neighbour->position()))
                   < toleranceSquared)
            return true;
    }
    return false;
}

int SupportBlock::markAtPoint(const Point3d &picked)
{
    const double radius = m_thickness + 0.001;
    for (HoneycombColumn *column : columns())
        if (togglePillarNear(*column, picked, radius * radius))
            return 1;
    PlatformNode *node = platformNodeAt(picked);
    if (!node)
        return 0;
    const double dx = picked.x - node->position().x, dy = picked.y - node->position().y;
    // On the node itself the first panel is taken; that is a hit like any other, so the
    // caller stops looking.
    const int panel = std::fabs(dx) < OnNode && std::fabs(dy) < OnNode ? 0 : panelAtOffset(dx, dy, m_baseDiamondWidth);
    if (panel < 0)
        return 0;
    node->togglePanelMarks(panel);
    return 1;
}

int SupportBlock::toggleMarks()
{
    for (PlatformNode *node : m_platformGrid)
        if (node)
            node->togglePanelMarks(-1);
    for (HoneycombColumn *column : columns())
        for (StandingNode *holder : column->pillarGroup())
            holder->togglePillarMarks();
    return 0;
}

int SupportBlock::markAll()
{
    setAllMarks(true);
    return 0;
}

int SupportBlock::unmarkAll()
{
    setAllMarks(false);
    return 0;
}

void SupportBlock::setAllMarks(bool marked)
{
    for (PlatformNode *node : m_platformGrid)
        if (node)
            node->setPanelMarks(marked);
    for (HoneycombColumn *column : columns())
        for (StandingNode *holder : column->pillarGroup())
            holder->setPillarMarks(marked);
}

int SupportBlock::deleteMarked()
{
    for (PlatformNode *node : m_platformGrid)
        if (node)
            node->deleteMarkedPanels();
    for (HoneycombColumn *column : columns())
        for (StandingNode *holder : column->pillarGroup())
            holder->hidePillarIfMarked();
    return 0;
}

bool SupportBlock::hasVisibleTriangles() const
{
    return std::any_of(m_platformGrid.begin(), m_platformGrid.end(),
                       [](const PlatformNode *node) { return node && node->hasVisiblePanel(); });
}

bool SupportBlock::touchesPlatform() const
{
    return std::any_of(m_platformGrid.begin(), m_platformGrid.end(),
                       [](const PlatformNode *node) { return node && node->touchesPlatform(); });
}

int SupportBlock::collectVisibleTriangles(std::vector<SlaTriangle *> &out)
{
    for (HoneycombColumn *column : columns()) {
        if (column->kind() == DiamondNode::PlatformKind)
            static_cast<PlatformNode *>(column)->collectPanelTriangles(out);
        column->collectPillarTriangles(out);
    }
    return 0;
}

} // namespace SupportGen

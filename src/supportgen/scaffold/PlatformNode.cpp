#include "PlatformNode.h"

#include "AuxiliaryNode.h"
#include "BoundaryNode.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"

namespace SupportGen {

namespace {

// A vertex this low stands on the platform.
constexpr double PlatformLevel = 1e-6;

} // namespace

PlatformNode::~PlatformNode()
{
    for (PanelList &panel : m_panels)
        panel.deleteItems();
    m_vertices.deleteItems();
}

void PlatformNode::addVertex(std::unique_ptr<SlaVertex> vertex)
{
    m_vertices.append(vertex.get());
    vertex.release();
}

SlaVertex *PlatformNode::findVertex(const Point3d &point) const
{
    // From the newest: a panel is made as a strip, whose next triangle reuses the last
    // few vertices. Only a point within 1e-6 of two pooled vertices (themselves farther
    // apart) can tell the direction: it takes the newer.
    for (std::uint32_t i = m_vertices.size(); i-- > 0;)
        if (m_vertices[i]->position()->isSame(point))
            return m_vertices[i];
    return nullptr;
}

void PlatformNode::setCurrentPanel(int direction)
{
    if (DirectionSlots::isDirection(direction))
        m_currentPanel = direction;
}

void PlatformNode::addPanelTriangle(std::unique_ptr<SlaTriangle> triangle)
{
    if (!triangle)
        return;
    m_panels[m_currentPanel].append(triangle.get());
    triangle.release();
}

void PlatformNode::togglePanelMarks(int direction)
{
    for (int d = 0; d < 3; ++d)
        if (direction == -1 || direction == d)
            for (SlaTriangle *t : m_panels[d])
                t->toggleMarked();
}

void PlatformNode::setPanelMarks(bool marked)
{
    for (const PanelList &panel : m_panels)
        for (SlaTriangle *t : panel)
            t->setMarked(marked);
}

bool PlatformNode::panelVisible(int direction) const
{
    const PanelList &panel = m_panels[direction];
    return !panel.empty() && !panel[0]->isDeleted();
}

bool PlatformNode::hasVisiblePanel() const
{
    for (const PanelList &panel : m_panels)
        for (const SlaTriangle *t : panel)
            if (!t->isDeleted())
                return true;
    return false;
}

void PlatformNode::deleteMarkedPanels()
{
    for (int d = 0; d < 3; ++d) {
        const PanelList &panel = m_panels[d];
        if (panel.empty() || !panel[0]->isMarked() || panel[0]->isDeleted())
            continue;
        deletePanel(d);
        tellNeighbourOfDeletedPanel(d);
    }
    if (pillar() && !panelVisible(0) && !panelVisible(1) && !panelVisible(2))
        hidePillar();
}

void PlatformNode::deletePanel(int direction)
{
    for (SlaTriangle *t : m_panels[direction]) {
        t->setMarked(false);
        t->setDeleted();
    }
}

void PlatformNode::tellNeighbourOfDeletedPanel(int direction) const
{
    DiamondNode *neighbour = link(direction);
    if (!neighbour)
        return;
    if (neighbour->kind() == BoundaryKind)
        static_cast<BoundaryNode *>(neighbour)->hidePillar();
    else if (neighbour->kind() == AuxiliaryKind)
        static_cast<AuxiliaryNode *>(neighbour)->panelDeleted();
}

bool PlatformNode::touchesPlatform() const
{
    for (const SlaVertex *vertex : m_vertices)
        if (vertex->position()->z < PlatformLevel)
            return true;
    return false;
}

void PlatformNode::collectPanelTriangles(std::vector<SlaTriangle *> &out) const
{
    for (int d = 0; d < 3; ++d)
        if (panelVisible(d))
            out.insert(out.end(), m_panels[d].begin(), m_panels[d].end());
}

} // namespace SupportGen

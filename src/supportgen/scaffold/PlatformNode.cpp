#include "PlatformNode.h"

#include "AuxiliaryNode.h"
#include "BoundaryNode.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"

#include <algorithm>
#include <cmath>

namespace SupportGen {

namespace {

// A vertex this low stands on the platform.
constexpr double PlatformLevel = 1e-6;

// A pooled vertex at a point lies within 1e-6 of it on every axis. Every pooled vertex
// sets the bit of its cell (cubes of 2^-12 mm, hashed into a set of CellBits), so a point
// whose cells within 2e-6 hold no bit is new without a scan. Most new points of a strip
// are, and the scan would read the whole pool for each. A cell is wider than twice the
// reach, so on each axis the point's reach meets the same band or two neighbours; the
// scale is a power of two, so a band's number keeps the order of the coordinates.
constexpr std::uint32_t CellBits = 1024;
constexpr std::uint32_t CellWords = CellBits / 64;
constexpr double BandsPerLength = 4096;
constexpr double CellReach = 2e-6;
// Coordinates whose band numbers fit: beyond, a point may lie at every vertex.
constexpr double MostBandedCoordinate = 1e9;

bool hasBands(const Point3d &p)
{
    return std::fabs(p.x) < MostBandedCoordinate && std::fabs(p.y) < MostBandedCoordinate
           && std::fabs(p.z) < MostBandedCoordinate;
}

std::int64_t band(double coordinate) { return std::int64_t(coordinate * BandsPerLength); }

std::uint32_t cellBit(std::int64_t x, std::int64_t y, std::int64_t z)
{
    const std::uint64_t mixed = std::uint64_t(x) * 0x9E3779B97F4A7C15u ^ std::uint64_t(y) * 0xC2B2AE3D27D4EB4Fu
                                ^ std::uint64_t(z) * 0x165667B19E3779F9u;
    return std::uint32_t(mixed >> 54);
}

} // namespace

PlatformNode::~PlatformNode()
{
    for (PanelList &panel : m_panels)
        panel.deleteItems();
    m_vertices.deleteItems();
}

void PlatformNode::addVertex(std::unique_ptr<SlaVertex> vertex)
{
    if (!m_vertexCells)
        m_vertexCells = std::make_unique<std::uint64_t[]>(CellWords);
    m_vertices.append(vertex.get());
    markCell(*vertex.release()->position());
}

void PlatformNode::markCell(const Point3d &p)
{
    if (!hasBands(p)) {
        std::fill_n(m_vertexCells.get(), CellWords, ~std::uint64_t(0));
        return;
    }
    const std::uint32_t bit = cellBit(band(p.x), band(p.y), band(p.z));
    m_vertexCells[bit / 64] |= std::uint64_t(1) << (bit % 64);
}

bool PlatformNode::mayPoolVertexAt(const Point3d &p) const
{
    if (!m_vertexCells)
        return false;
    if (!hasBands(p))
        return true;
    const std::int64_t low[3] = {band(p.x - CellReach), band(p.y - CellReach), band(p.z - CellReach)};
    const std::int64_t high[3] = {band(p.x + CellReach), band(p.y + CellReach), band(p.z + CellReach)};
    for (std::int64_t x = low[0]; x <= high[0]; ++x)
        for (std::int64_t y = low[1]; y <= high[1]; ++y)
            for (std::int64_t z = low[2]; z <= high[2]; ++z) {
                const std::uint32_t bit = cellBit(x, y, z);
                if ((m_vertexCells[bit / 64] >> (bit % 64)) & 1u)
                    return true;
            }
    return false;
}

SlaVertex *PlatformNode::findVertex(const Point3d &point) const
{
    if (!mayPoolVertexAt(point))
        return nullptr;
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

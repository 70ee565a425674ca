#pragma once

#include "HoneycombColumn.h"

#include <cstdint>
#include <memory>
#include <vector>

class SlaVertex;

namespace SupportGen {

class SlaTriangle;

// A column of the platform grid (kind 1), and the holder of the scaffold's panels: one
// panel list per direction, each the triangles of the wall panel toward the neighbour in
// that direction (0 up-right, 1 up-left, 2 down), and one pool of the vertices those
// triangles share. Its first chain nodes start the strut chains of its three edges. It
// owns its joints, its pooled vertices, its panel triangles and its pillar. Top and
// bottom heights start at -1.
//
// All triangles of a panel carry one marked and one deleted state: the first triangle's
// state is the panel's.
class PlatformNode : public HoneycombColumn
{
public:
    // A panel list holds ten triangles before it first grows.
    static constexpr std::uint32_t FirstPanelCapacity = 10;

    explicit PlatformNode(const Point3d &position = Point3d()) : HoneycombColumn(position, -1.0) {}
    ~PlatformNode() override;

    int kind() const override { return PlatformKind; }

    // Null for a direction outside 0 to 2; the setter then does nothing.
    DiamondNode *firstChainNode(int direction) const { return m_firstChainNodes.at(direction); }
    void setFirstChainNode(int direction, DiamondNode *node) { m_firstChainNodes.set(direction, node); }

    // Takes the vertex over.
    void addVertex(std::unique_ptr<SlaVertex> vertex);
    // The newest pooled vertex at the point (within 1e-6, as StlVertex::isAt), or null.
    // Vertices are found at the positions they were pooled with.
    SlaVertex *findVertex(const Point3d &point) const;
    std::uint32_t vertexCount() const { return m_vertices.size(); }

    // The panel list that receives new triangles; a direction outside 0 to 2 is ignored.
    void setCurrentPanel(int direction);
    // Appends to the current panel list and takes the triangle over; null is ignored.
    void addPanelTriangle(std::unique_ptr<SlaTriangle> triangle);
    // Panel d, for d 0 to 2.
    std::uint32_t panelSize(int direction) const { return m_panels[direction].size(); }
    std::uint32_t panelCapacity(int direction) const { return m_panels[direction].capacity(); }
    SlaTriangle *panelTriangle(int direction, std::uint32_t i) const { return m_panels[direction][i]; }

    // Toggles the marks of panel d, or of all three panels for -1.
    void togglePanelMarks(int direction);
    void setPanelMarks(bool marked);
    // Panel d has triangles and its first one is not deleted.
    bool panelVisible(int direction) const;
    // Some panel triangle is not deleted.
    bool hasVisiblePanel() const;
    // Each panel whose first triangle is marked and not deleted is unmarked and deleted
    // whole, and its neighbour is told: a boundary neighbour hides its pillar, an
    // auxiliary one is asked whether its pillar still meets a panel. Then this node's
    // pillar is hidden when no panel of it is visible.
    void deleteMarkedPanels();
    // A pooled vertex lies below z 1e-6.
    bool touchesPlatform() const;
    // Appends the triangles of every visible panel, panels 0, 1, 2 in order.
    void collectPanelTriangles(std::vector<SlaTriangle *> &out) const;

private:
    using PanelList = NodeList<SlaTriangle, FirstPanelCapacity, 4>;

    void deletePanel(int direction);
    void tellNeighbourOfDeletedPanel(int direction) const;
    // Some pooled vertex may lie within 1e-6 of the point (PlatformNode.cpp: the cells).
    bool mayPoolVertexAt(const Point3d &p) const;
    void markCell(const Point3d &p);

    DirectionSlots m_firstChainNodes;
    NodeList<SlaVertex, 3, 3> m_vertices;
    // A bit for each cell that holds a pooled vertex; made with the first vertex.
    std::unique_ptr<std::uint64_t[]> m_vertexCells;
    PanelList m_panels[3];
    int m_currentPanel = 0;
};

} // namespace SupportGen

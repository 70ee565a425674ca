#pragma once

#include "Point3d.h"
#include "ScaffoldGround.h"
#include "ScaffoldLattice.h"
#include "Support.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class SupportSurface;

namespace SupportGen {

class AuxiliaryNode;
class BoundaryNode;
class PanelBuilder;
class DiamondNode;
class HoneycombColumn;
class PlatformNode;
class SurfaceOutline;

// The Scaffold support (kind 3): under the whole footprint of a surface, a honeycomb of
// vertical columns on the platform or the object below, each pair of neighbours joined by
// a vertical wall panel perforated into a zigzag of struts, with teeth on the column tops
// and octagonal pillars where a column ends open.
//
// The columns stand on two grids of equal size: platform nodes on a triangular grid of
// width w (rows a row pitch h = w x 1.5 / 1.7320508 apart, odd rows shifted by w/2) and
// auxiliary nodes at the centroids of its upward triangles; a cell without a column is
// null. The block owns both grids, every node reachable from them (the platform and
// auxiliary nodes own their joints, the platform nodes the panels and their vertices,
// each column its pillar) and the boundary and contact nodes it adopts.
//
// Panels have no thickness while built; the export thickens each panel by the thickness
// along its triangles' normals and closes its rim, and writes the pillars unchanged.
// Marking and deleting act on whole panels and whole pillars; deleting only flags them
// until the next clearGeometry.
//
// Lengths are millimetres, angles degrees. A width w, diamond height, link or beam width
// or thickness that is not positive and finite, or a slope angle outside (0, 90), is
// refused by its setter with a log line and -1, and the field keeps its value; every
// other setter stores its value and returns 0. The parameters the owning surface always
// sets start at the default record's Scaffold values.
//
// Member functions by file: SupportBlock.cpp holds the parameters, the box and the grids,
// addTriangle and clearGeometry (the cell lookup, platformNodeAt, is inline below the
// class); SupportBlockLattice.cpp the lattice's nodes and links; SupportBlockChains.cpp
// its strut chains; SupportBlockPanels.cpp the build: panels, pillars and teeth (made by
// PanelBuilder); SupportBlockMarking.cpp picking, marking, deletion and the collection of
// visible triangles; SupportBlockExport.cpp the export.
class SupportBlock : public Support
{
public:
    // --- life cycle and parameters (SupportBlock.cpp) ------------------------------------

    // Grids larger than this are refused: a long, narrow surface under a small w would
    // otherwise ask for more cells than memory holds.
    static constexpr std::uint64_t MostGridCells = 4194304;

    SupportBlock();
    // Releases everything, as clearGeometry.
    ~SupportBlock() override;

    int kind() const override { return 3; }
    bool isEdited() const override { return m_edited; }
    void setEdited(bool edited) override { m_edited = edited; }

    // Sheet thickness of the exported panels; a pillar's radius is half of it.
    int setThickness(const double &value) override;
    double thickness() const override { return m_thickness; }
    int setTeethTipInside(const double &value) override;
    double teethTipInside() const override { return m_teethTipInside; }
    int setTeethTipWidth(const double &value) override;
    double teethTipWidth() const override { return m_teethTipWidth; }
    // Also sets the teeth half width, min(rowPitch / 3, value).
    int setTeethBaseWidth(const double &value) override;
    double teethBaseWidth() const override { return m_teethBaseWidth; }
    int setTeethHeight(const double &value) override;
    double teethHeight() const override { return m_teethHeight; }
    // The spacing follows from the grid: the value is ignored.
    int setTeethInterval(const double &value) override;
    // 2 x teethHalfWidth.
    double teethInterval() const override { return 2 * m_teethHalfWidth; }

    // Stores w and derives the row pitch and the teeth half width from it.
    int setBaseDiamondWidth(const double &value) override;
    // Vertical step of a strut chain on a column.
    int setDiamondHeight(const double &value) override;
    // Slope of the struts from the horizontal.
    int setSlopeAngle(const double &value) override;
    // Width of a strut band.
    int setLinkWidth(const double &value) override;
    // Height of the bottom and top beams; the lowest column that takes part in a chain.
    int setBeamWidth(const double &value) override;
    double baseDiamondWidth() const override { return m_baseDiamondWidth; }
    double diamondHeight() const override { return m_diamondHeight; }
    double slopeAngle() const override { return m_slopeAngle; }
    double linkWidth() const override { return m_linkWidth; }
    double beamWidth() const override { return m_beamWidth; }
    double rowPitch() const { return m_rowPitch; }
    double teethHalfWidth() const { return m_teethHalfWidth; }

    // The owning surface and its outline (not owned). Return 0. The surface also becomes
    // the source of the lattice's heights.
    int setSurface(SupportSurface *surface);
    // Another source of the heights (not owned), in place of the surface's.
    void setGround(const ScaffoldGround *ground) { m_ground = ground; }
    int setOutline(SurfaceOutline *outline);
    // The x and y of the two corners: the box the grids cover. Returns 0.
    int setBounds(const Point3d &min, const Point3d &max);

    // Clamps what the lattice cannot build from, in this order: a teeth height below
    // 0.011 becomes 0.1; the tip depth is at most a quarter of the teeth height, the tip
    // width a quarter of the row pitch, the link width 2 x rowPitch / 3.1 (a strut band
    // stays a little narrower than the gap between neighbouring columns). Returns 0.
    int validateParameters();
    // teethHeight + beamWidth - teethTipInside, stored and returned: the level below the
    // supported surface that the lattice's heights are measured from.
    double computeBaseHeight();
    // -1 until computeBaseHeight.
    double baseHeight() const { return m_baseHeight; }
    // The lattice's quantities from the current parameters and base height.
    ScaffoldLattice lattice() const;

    // --- lattice (SupportBlockLattice.cpp, SupportBlockChains.cpp) -------------------------

    // Replaces the lattice: columns wherever the outline holds a grid point under the
    // surface, their links to each other and to the outline, and the strut chains up
    // every edge whose columns reach the beam width. Without heights or outline, for a
    // box that is empty, inverted, not finite or too large, or with no column inside, it
    // leaves no lattice, with a log line. Returns 0.
    int rebuildLattice();

    // --- grids (SupportBlock.cpp) --------------------------------------------------------

    // Replaces the lattice by two empty grids sized from the box: rows
    // trunc((maxY - minY) / h) + 2, columns trunc((maxX - minX) / w) + 2. False, with a
    // log line and no grid, for a box that is not finite, inverted or needs more than
    // MostGridCells cells.
    bool allocateGrids();
    std::uint32_t gridRows() const { return m_rows; }
    std::uint32_t gridColumns() const { return m_columns; }
    // Where the nodes of cell (row, column) stand: platform x = minX + column x w (+ w/2
    // in odd rows), y = minY + row x h; auxiliary x = minX + column x w (+ w/2 in even
    // rows), y = minY + h/3 + row x h; z = 0.
    Point3d platformNodePosition(std::uint32_t row, std::uint32_t column) const;
    Point3d auxiliaryNodePosition(std::uint32_t row, std::uint32_t column) const;
    // The node of a cell; null for an empty cell or one outside the grids.
    PlatformNode *platformNode(std::uint32_t row, std::uint32_t column) const
    {
        return row < m_rows && column < m_columns ? m_platformGrid[std::size_t(row) * m_columns + column] : nullptr;
    }
    AuxiliaryNode *auxiliaryNode(std::uint32_t row, std::uint32_t column) const;
    // Puts the node into a cell, replacing (deleting) the one there; a cell outside the
    // grids is an out-of-range error.
    void setPlatformNode(std::uint32_t row, std::uint32_t column, std::unique_ptr<PlatformNode> node);
    void setAuxiliaryNode(std::uint32_t row, std::uint32_t column, std::unique_ptr<AuxiliaryNode> node);
    // Takes over a node that no grid cell holds (a boundary or contact node), freed with
    // the lattice; returns it.
    std::size_t adoptedNodeCount() const { return m_adoptedNodes.size(); }
    template <typename Node>
    Node *adoptNode(std::unique_ptr<Node> node)
    {
        Node *adopted = node.get();
        m_adoptedNodes.push_back(std::move(node));
        return adopted;
    }

    // The platform cell that holds an XY point: row 0 below minY + h/3, else
    // trunc((y - minY - h/3) / h) + 1; in an even row column 0 left of minX + w/2, else
    // trunc((x - minX - w/2) / w) + 1; in an odd row trunc((x - minX) / w). A point
    // within rounding of a band's edge may fall into either cell, one within rounding
    // beyond the box's far sides may count as inside. Null for an empty cell, and for a
    // point outside the box or the grids (a pick may pass any point).
    PlatformNode *platformNodeAt(const Point3d &point) const;

    // The one way panel triangles are made: null, making nothing, when two of the points
    // are equal (within 1e-6). Each point is found in the node's vertex pool or added to
    // it, so vertices are shared only within a platform node; the triangle over them, in
    // the order given, goes to the node's current panel list.
    SlaTriangle *addTriangle(const Point3d &a, const Point3d &b, const Point3d &c, PlatformNode *node);

    // Deletes every node with all it owns and empties the grids. Returns 0.
    int clearGeometry() override;
    // The lattice's panels with their pillars and teeth; nothing without a lattice.
    // Returns 0.
    int build() override;
    // The scaffold keeps no flat list: null.
    std::vector<SlaTriangle *> *triangles() override { return nullptr; }

    // --- picking, marking and collection (SupportBlockMarking.cpp) -----------------------

    // The XY point lies within max(w / 50, 0.05) of a lattice edge of the platform node
    // of its cell.
    bool containsPoint(const Point3d &picked) override;
    // Toggles one piece and answers 1, or answers 0 when the point hits none: a pillar
    // within thickness + 0.001 of the point (platform nodes and their boundary
    // neighbours, then auxiliary nodes and theirs); else, in the point's cell, panel 0
    // for a point on the node (within 0.0001), panel 2 below it within w / 10 of its
    // vertical line, or panel 0 or 1 within w / 10 of their edge line above it.
    int markAtPoint(const Point3d &picked) override;
    // Toggle, set or clear the marks of every panel and every pillar. Return 0.
    int toggleMarks() override;
    int markAll() override;
    int unmarkAll() override;
    // Deletes the marked panels and hides the marked pillars, and the pillars left with
    // no panel meeting them. Returns 0.
    int deleteMarked() override;
    // Some panel triangle is not deleted (pillars do not count).
    bool hasVisibleTriangles() const override;
    // Some pooled panel vertex lies below z 1e-6.
    bool touchesPlatform() const override;
    // For each platform node in grid order: its visible panels (0, 1, 2), its pillar and
    // its boundary neighbours' pillars unless hidden; then each auxiliary node's pillar
    // and its boundary neighbours'. Returns 0.
    int collectVisibleTriangles(std::vector<SlaTriangle *> &out) override;

    // --- export (SupportBlockExport.cpp) ---------------------------------------------------

    // The visible panels, platform node by platform node and panel by panel, as closed
    // sheets of the thickness: each triangle's front moved half the thickness along its
    // normal, its back the other way, sides along the panel's rim. Then every visible
    // pillar as it is. Facet blocks for the container's owner; returns 0.
    int exportGeometry(std::vector<SupportFacet *> &out) override;

private:
    // The lattice's steps, in order (SupportBlockLattice.cpp). placeNodes answers whether
    // it placed any column.
    bool placeNodes(double baseHeight);
    void linkPlatformNodes(const ScaffoldLattice &lattice);
    void linkAuxiliaryNodes(const ScaffoldLattice &lattice);
    // A boundary node where the plan segment from a column toward a neighbour position
    // crosses the outline, farther than the link reach from the column; null otherwise.
    BoundaryNode *boundaryNodeToward(DiamondNode &from, const Point3d &toward, const ScaffoldLattice &lattice);
    // SupportBlockChains.cpp
    void buildPlatformChains(const ScaffoldLattice &lattice);
    void buildAuxiliaryBoundaryChains(const ScaffoldLattice &lattice);

    // SupportBlockPanels.cpp
    void meshPlatformPanels(PanelBuilder &panels);
    void meshAuxiliaryPanels(PanelBuilder &panels);
    // The platform node that holds the auxiliary node's panel in direction k (made in an
    // empty cell when asked); null for a cell outside the grid.
    PlatformNode *holderOf(std::uint32_t row, std::uint32_t column, int k, bool make);

    // Sets the grid's size and fits the cell lookup to it.
    void setGridSize(std::uint32_t rows, std::uint32_t columns);
    // The cell lookup's frame from the box, the width and the grid: the box cut to what
    // the grid covers, none without a grid or for a box not finite or inverted.
    void fitLookupFrame();
    // The exclusive limit on the bits of an offset along one axis: offsets from 0 to the
    // box's extent pass, the extent cut to what the grid's cells cover; nothing passes
    // without cells or for an extent that is negative or NaN.
    static std::uint64_t lookupLimit(double extent, std::uint32_t cells, double pitch);
    // The bits of a double, read as unsigned: a non-negative value's bits order as the
    // value does, and a negative value's or NaN's lie above every finite one's.
    static std::uint64_t offsetBits(double offset)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &offset, sizeof bits);
        return bits;
    }
    // Stores a width, height or thickness that is positive and finite.
    int storePositive(double &field, const char *name, double value);
    void deriveFromWidth();
    void setAllMarks(bool marked);
    // Every platform node, then every auxiliary node, in grid order.
    std::vector<HoneycombColumn *> columns() const;

    bool m_edited = false;
    std::uint32_t m_rows = 0;
    std::uint32_t m_columns = 0;
    std::vector<PlatformNode *> m_platformGrid; // row by row; owned
    std::vector<AuxiliaryNode *> m_auxiliaryGrid;
    std::vector<std::unique_ptr<DiamondNode>> m_adoptedNodes;
    SupportSurface *m_surface = nullptr;
    SurfaceScaffoldGround m_surfaceGround;
    const ScaffoldGround *m_ground = nullptr;
    SurfaceOutline *m_outline = nullptr;
    double m_thickness;
    double m_diamondHeight;
    double m_slopeAngle;
    double m_linkWidth;
    double m_beamWidth;
    double m_baseDiamondWidth = 1.0;
    double m_rowPitch = 1.0;
    // The cell lookup's frame (fitLookupFrame): the box's corner, the scales, and the
    // box's extents within the grid as exclusive limits on the bits of an offset.
    double m_lookupOriginX = 0;
    double m_lookupOriginY = 0;
    double m_rowsPerLength = 1.0;
    double m_columnsPerLength = 1.0;
    std::uint64_t m_lookupLimitX = 0;
    std::uint64_t m_lookupLimitY = 0;
    double m_teethTipInside;
    double m_teethHeight;
    double m_teethTipWidth;
    double m_teethHalfWidth = 0.3;
    double m_teethBaseWidth;
    double m_baseHeight = -1.0;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
};

// Inline: the lattice and the picks look cells up in loops, where the block's fields can
// then stay in registers.
inline PlatformNode *SupportBlock::platformNodeAt(const Point3d &point) const
{
    // Measured in rows and columns, a row's band reaches 2/3 of a row below its nodes and
    // an even row's column band half a column left of its nodes (an odd row's starts at
    // its shifted origin).
    constexpr double RowBandBelow = 2.0 / 3;
    static constexpr double ColumnBandLeft[2] = {0.5, 0.0};
    // The whole box test is one unsigned comparison per axis on the bits of the offset
    // from the box's corner: a point left of or below the box, and NaN, give bits above
    // every limit. The limits lie inside the grid, so whatever passes is a cell of it.
    const double dx = point.x - m_lookupOriginX, dy = point.y - m_lookupOriginY;
    if (offsetBits(dx) >= m_lookupLimitX || offsetBits(dy) >= m_lookupLimitY)
        return nullptr;
    // Each index is a product with a reciprocal plus a constant, truncated: no division,
    // and no branch on the row's parity, which a pick could not let the processor guess.
    // Signed conversions, as the offsets are non-negative here: no widening step.
    const auto row = std::size_t(std::int64_t(dy * m_rowsPerLength + RowBandBelow));
    const auto column = std::size_t(std::int64_t(dx * m_columnsPerLength + ColumnBandLeft[row & 1]));
    return m_platformGrid[row * m_columns + column];
}

} // namespace SupportGen

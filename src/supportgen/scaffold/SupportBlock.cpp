/*
 * Checks and stores the scaffold's parameters, sizes and owns its two node grids, and turns corner
 * points into panel triangles with shared vertices. The width fixes the row pitch, and width,
 * pitch and box fix the grid size and the frame used to find a cell from a point, so a change to
 * one of them refits that frame. Clamping needs the row pitch, the base height needs the clamped
 * teeth, and the lattice quantities need the base height, so the calls go in that order. Clearing
 * the geometry returns the block to an empty grid.
 */
#include "SupportBlock.h"

#include "AuxiliaryNode.h"
#include "PlatformNode.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportParameter.h"
#include "VLOG.h"

#include <algorithm>
#include <cmath>

namespace SupportGen {

namespace {

constexpr double Sqrt3 = 1.7320508;
constexpr double MostSlope = 90;

double recordDefault(Parameter p)
{
    return parameterInfo(p).defaultValue;
}

template <typename Node>
void deleteNodes(std::vector<Node *> &grid)
{
    // Empty cells are null, which delete accepts.
    for (Node *node : grid)
        delete node;
    grid.clear();
}

} // namespace

SupportBlock::SupportBlock()
    : m_thickness(recordDefault(Parameter::VolumeThickness)),
      m_diamondHeight(recordDefault(Parameter::ScaffoldSetDiamondHeight)),
      m_slopeAngle(recordDefault(Parameter::ScaffoldSetSlopeAngle)),
      m_linkWidth(recordDefault(Parameter::ScaffoldSetLinkWidth)),
      m_beamWidth(recordDefault(Parameter::ScaffoldSetBeamWidth)),
      m_teethTipInside(recordDefault(Parameter::ScaffoldSetTeethTipInside)),
      m_teethHeight(recordDefault(Parameter::ScaffoldSetTeethHeight)),
      m_teethTipWidth(recordDefault(Parameter::ScaffoldSetTeethTipWidth)),
      m_teethBaseWidth(recordDefault(Parameter::ScaffoldSetTeethBaseWidth))
{
}

SupportBlock::~SupportBlock()
{
    // The grids hold raw pointers, so destroying the vectors alone would free no node.
    clearGeometry();
}

// --- parameters ----------------------------------------------------------------------

int SupportBlock::storePositive(double &field, const char *name, double value)
{
    // NaN compares false with 0, so the finiteness test is what stops it, along with infinity.
    if (!std::isfinite(value) || value <= 0) {
        VLOG_AT(VLOG::Warn) << "Scaffold support: " << name << " " << value
                            << " refused, it must be positive and finite";
        return -1;
    }
    field = value;
    return 0;
}

int SupportBlock::setThickness(const double &value) { return storePositive(m_thickness, "thickness", value); }

int SupportBlock::setTeethTipInside(const double &value)
{
    m_teethTipInside = value;
    return 0;
}

int SupportBlock::setTeethTipWidth(const double &value)
{
    m_teethTipWidth = value;
    return 0;
}

int SupportBlock::setTeethBaseWidth(const double &value)
{
    m_teethBaseWidth = value;
    // Both the pitch and the base width enter this minimum, so deriveFromWidth repeats it. With a
    // pitch of 3 and a base width of 0.6 it is min(1, 0.6) = 0.6.
    m_teethHalfWidth = std::min(m_rowPitch / 3, m_teethBaseWidth);
    return 0;
}

int SupportBlock::setTeethHeight(const double &value)
{
    m_teethHeight = value;
    return 0;
}

int SupportBlock::setTeethInterval(const double &) { return 0; }

int SupportBlock::setBaseDiamondWidth(const double &value)
{
    if (storePositive(m_baseDiamondWidth, "base diamond width", value) != 0)
        return -1;
    deriveFromWidth();
    return 0;
}

void SupportBlock::deriveFromWidth()
{
    // The height of an equilateral triangle of side w: a width of 2 gives a pitch of about 1.732.
    m_rowPitch = m_baseDiamondWidth / Sqrt3 * 1.5;
    m_teethHalfWidth = std::min(m_rowPitch / 3, m_teethBaseWidth);
    fitLookupFrame();
}

int SupportBlock::setDiamondHeight(const double &value)
{
    return storePositive(m_diamondHeight, "diamond height", value);
}

// The range test is written as a negated acceptance, so NaN is refused too.
int SupportBlock::setSlopeAngle(const double &value)
{
    // A flat or upright strut never reaches the next column.
    if (!(value > 0 && value < MostSlope)) {
        VLOG_AT(VLOG::Warn) << "Scaffold support: slope angle " << value
                            << " refused, it must lie strictly between 0 and 90 degrees";
        return -1;
    }
    m_slopeAngle = value;
    return 0;
}

int SupportBlock::setLinkWidth(const double &value) { return storePositive(m_linkWidth, "link width", value); }

int SupportBlock::setBeamWidth(const double &value) { return storePositive(m_beamWidth, "beam width", value); }

int SupportBlock::setSurface(SupportSurface *surface)
{
    m_surface = surface;
    m_surfaceGround = SurfaceScaffoldGround(surface);
    // This replaces a ground given earlier through setGround, so a substitute ground has to be set
    // after the surface. A null surface still leaves a ground that answers.
    m_ground = &m_surfaceGround;
    return 0;
}

int SupportBlock::setOutline(SurfaceOutline *outline)
{
    m_outline = outline;
    return 0;
}

int SupportBlock::setBounds(const Point3d &min, const Point3d &max)
{
    m_minX = min.x;
    m_minY = min.y;
    m_maxX = max.x;
    m_maxY = max.y;
    fitLookupFrame();
    return 0;
}

int SupportBlock::validateParameters()
{
    // The height is settled first because the tip depth is limited by it: a height of 0.005
    // becomes 0.1, and a depth of 0.3 then becomes 0.025. The clamped values overwrite the stored
    // ones, so a larger pitch set later does not bring the old values back.
    if (m_teethHeight < 0.011)
        m_teethHeight = 0.1;
    m_teethTipInside = std::min(m_teethTipInside, m_teethHeight * 0.25);
    m_teethTipWidth = std::min(m_teethTipWidth, m_rowPitch * 0.25);
    m_linkWidth = std::min(m_linkWidth, 2 * m_rowPitch / 3.1);
    return 0;
}

double SupportBlock::computeBaseHeight()
{
    // With teeth 1 high, a beam of 0.5 and a tip 0.2 deep this is 1.3.
    m_baseHeight = m_teethHeight + m_beamWidth - m_teethTipInside;
    return m_baseHeight;
}

ScaffoldLattice SupportBlock::lattice() const
{
    return {m_baseDiamondWidth, m_rowPitch, m_diamondHeight, m_slopeAngle, m_linkWidth, m_beamWidth, m_baseHeight};
}

// --- grids -----------------------------------------------------------------------------

bool SupportBlock::allocateGrids()
{
    // The old lattice goes before the size is checked, so a refused box leaves no grid.
    clearGeometry();
    // Counted in doubles, as converting NaN or a huge quotient to an integer would be undefined. A
    // box 10 wide with a width of 3 gives trunc(3.33) + 2 = 5 columns, whose unshifted nodes stand
    // at 0, 3, 6, 9 and 12, past the far side.
    const double rows = std::trunc((m_maxY - m_minY) / m_rowPitch) + 2;
    const double columns = std::trunc((m_maxX - m_minX) / m_baseDiamondWidth) + 2;
    // Written so that NaN fails too.
    if (!(rows >= 2 && columns >= 2 && rows * columns <= double(MostGridCells))) {
        VLOG_AT(VLOG::Warn) << "Scaffold support: a grid of " << rows << " x " << columns
                            << " cells refused, at most " << MostGridCells << " cells; no lattice";
        return false;
    }
    setGridSize(std::uint32_t(rows), std::uint32_t(columns));
    m_platformGrid.assign(std::size_t(m_rows) * m_columns, nullptr);
    m_auxiliaryGrid.assign(m_platformGrid.size(), nullptr);
    return true;
}

void SupportBlock::setGridSize(std::uint32_t rows, std::uint32_t columns)
{
    m_rows = rows;
    m_columns = columns;
    fitLookupFrame();
}

void SupportBlock::fitLookupFrame()
{
    // platformNodeAt multiplies by these reciprocals instead of dividing, so they must follow each
    // change of pitch or width.
    m_rowsPerLength = 1 / m_rowPitch;
    m_columnsPerLength = 1 / m_baseDiamondWidth;
    // Subtracting -0 rather than +0 keeps a point at x = -0 from an offset of -0, whose
    // sign bit would read as outside.
    m_lookupOriginX = m_minX == 0 ? -0.0 : m_minX;
    m_lookupOriginY = m_minY == 0 ? -0.0 : m_minY;
    m_lookupLimitX = lookupLimit(m_maxX - m_minX, m_columns, m_baseDiamondWidth);
    m_lookupLimitY = lookupLimit(m_maxY - m_minY, m_rows, m_rowPitch);
}

std::uint64_t SupportBlock::lookupLimit(double extent, std::uint32_t cells, double pitch)
{
    // Without this test, cells - 1 would wrap round for an empty grid. The negated comparison also
    // catches NaN.
    if (cells == 0 || !(extent >= 0))
        return 0;
    // cells - 1 pitches: every row parity's bands cover that much with room for rounding.
    return offsetBits(std::min(extent, (cells - 1) * pitch)) + 1;
}

Point3d SupportBlock::platformNodePosition(std::uint32_t row, std::uint32_t column) const
{
    const double shift = row % 2 == 1 ? m_baseDiamondWidth / 2 : 0;
    return {m_minX + column * m_baseDiamondWidth + shift, m_minY + row * m_rowPitch, 0};
}

Point3d SupportBlock::auxiliaryNodePosition(std::uint32_t row, std::uint32_t column) const
{
    // The shift is the opposite of the platform grid's. In row 0 a triangle has its base corners
    // at 0 and w and its apex at w/2, one pitch up, so its centroid is at (w/2, h/3).
    const double shift = row % 2 == 0 ? m_baseDiamondWidth / 2 : 0;
    return {m_minX + column * m_baseDiamondWidth + shift, m_minY + m_rowPitch / 3 + row * m_rowPitch, 0};
}

AuxiliaryNode *SupportBlock::auxiliaryNode(std::uint32_t row, std::uint32_t column) const
{
    return row < m_rows && column < m_columns ? m_auxiliaryGrid[std::size_t(row) * m_columns + column] : nullptr;
}

void SupportBlock::setPlatformNode(std::uint32_t row, std::uint32_t column, std::unique_ptr<PlatformNode> node)
{
    // The cell is found before the node is released, so if at() throws, the unique_ptr still frees
    // the node.
    PlatformNode *&cell = m_platformGrid.at(std::size_t(row) * m_columns + column);
    delete cell;
    cell = node.release();
}

void SupportBlock::setAuxiliaryNode(std::uint32_t row, std::uint32_t column, std::unique_ptr<AuxiliaryNode> node)
{
    AuxiliaryNode *&cell = m_auxiliaryGrid.at(std::size_t(row) * m_columns + column);
    delete cell;
    cell = node.release();
}

std::vector<HoneycombColumn *> SupportBlock::columns() const
{
    // The pointers are borrowed from the grids and dangle once clearGeometry has run.
    std::vector<HoneycombColumn *> all;
    for (PlatformNode *node : m_platformGrid)
        if (node)
            all.push_back(node);
    for (AuxiliaryNode *node : m_auxiliaryGrid)
        if (node)
            all.push_back(node);
    return all;
}

SlaTriangle *SupportBlock::addTriangle(const Point3d &a, const Point3d &b, const Point3d &c, PlatformNode *node)
{
    // Tested before the pool is touched, so a degenerate triangle leaves no stray vertices behind.
    if (a.isSame(b) || b.isSame(c) || c.isSame(a))
        return nullptr;
    SlaVertex *corners[3];
    const Point3d *points[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        // A second triangle over an existing edge finds two of its corners here and adds one new
        // vertex.
        corners[i] = node->findVertex(*points[i]);
        if (!corners[i]) {
            auto vertex = std::make_unique<SlaVertex>(*points[i]);
            // The raw pointer is taken before the move, which leaves the unique_ptr empty.
            corners[i] = vertex.get();
            node->addVertex(std::move(vertex));
        }
    }
    auto triangle = std::make_unique<SlaTriangle>(corners[0], corners[1], corners[2]);
    SlaTriangle *made = triangle.get();
    node->addPanelTriangle(std::move(triangle));
    return made;
}

int SupportBlock::clearGeometry()
{
    deleteNodes(m_platformGrid);
    deleteNodes(m_auxiliaryGrid);
    m_adoptedNodes.clear();
    // A size of zero also sets both lookup limits to 0, so platformNodeAt returns null before it
    // indexes the emptied grid.
    setGridSize(0, 0);
    return 0;
}


} // namespace SupportGen

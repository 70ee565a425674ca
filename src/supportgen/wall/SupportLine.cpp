/*
 * Stores a wall's parameters, brings them into workable bounds, runs the build passes in order and
 * frees what they made. Setters only store values, so the derived base height and working cell
 * length go stale until validateParameters recomputes them. The passes share the base-line chains,
 * and clearGeometry has to empty these before a rebuild, because building appends.
 */
#include "SupportLine.h"

#include "BaseLineNodes.h"
#include "BaseLinePoint.h"
#include "OwnedRecords.h"
#include "SlaTriangle.h"
#include "WallGround.h"

#include <algorithm>

namespace SupportGen {

namespace {

// The lattice setters ignore values at or below this.
constexpr double SmallestLatticeValue = 1e-6;
// Teeth lower than this are raised to DefaultTeethHeight by the validation.
constexpr double LowestTeethHeight = 0.011;
constexpr double DefaultTeethHeight = 0.1;
// Below this, slopes steeper than the lattice can mesh.
constexpr double FlattestSlope = 20;
// Given to slopes below 20 degrees: 15 becomes 30, while 25 is left alone.
constexpr double RaisedSlope = 30;

void storeLatticeValue(double &field, double value)
{
    // A NaN fails this comparison too, so the field keeps its last usable value.
    if (value > SmallestLatticeValue)
        field = value;
}

void raiseIfTiny(double &field, double replacement)
{
    if (field < SmallestLatticeValue)
        field = replacement;
}

} // namespace

SupportLine::SupportLine() = default;

SupportLine::~SupportLine()
{
    clearGeometry();
}

int SupportLine::setThickness(const double &value)
{
    m_thickness = value;
    return 0;
}

int SupportLine::setTeethTipInside(const double &value)
{
    m_teethTipInside = value;
    return 0;
}

int SupportLine::setTeethTipWidth(const double &value)
{
    m_teethTipWidth = value;
    return 0;
}

int SupportLine::setTeethBaseWidth(const double &value)
{
    m_teethBaseWidth = value;
    return 0;
}

int SupportLine::setTeethHeight(const double &value)
{
    m_teethHeight = value;
    return 0;
}

int SupportLine::setTeethInterval(const double &value)
{
    m_teethInterval = value;
    return 0;
}

int SupportLine::setBaseDiamondWidth(const double &value)
{
    // The full width comes in but half is stored: 6 becomes 3. The working cell length does not
    // change here.
    if (value > SmallestLatticeValue)
        m_halfBaseDiamondWidth = value / 2;
    return 0;
}

int SupportLine::setDiamondHeight(const double &value)
{
    storeLatticeValue(m_diamondHeight, value);
    return 0;
}

int SupportLine::setSlopeAngle(const double &value)
{
    storeLatticeValue(m_slopeAngle, value);
    return 0;
}

int SupportLine::setLinkWidth(const double &value)
{
    storeLatticeValue(m_linkWidth, value);
    return 0;
}

int SupportLine::setBeamWidth(const double &value)
{
    storeLatticeValue(m_beamWidth, value);
    return 0;
}

double SupportLine::computeBaseHeight()
{
    // With the default values, 2.0 + 1.0 - 0.05 = 2.95.
    m_baseHeight = m_teethHeight + m_beamWidth - m_teethTipInside;
    return m_baseHeight;
}

// The order matters: tooth height is settled before the tip depth is capped by it, base width
// before tip width and interval, and cell length before link width.
void SupportLine::validateParameters()
{
    if (m_teethHeight < LowestTeethHeight)
        m_teethHeight = DefaultTeethHeight;
    m_teethTipInside = std::min(m_teethTipInside, m_teethHeight * 0.25);
    if (m_teethTipWidth < SmallestLatticeValue)
        m_teethTipWidth = 0.001;
    if (m_teethBaseWidth < SmallestLatticeValue)
        m_teethBaseWidth = 0.1;
    // A tip is at most half as wide as its base, and the interval exceeds the base width so that
    // neighbouring teeth do not touch. A base of 0.8 allows a tip up to 0.4 and an interval from
    // 0.801.
    m_teethTipWidth = std::min(m_teethTipWidth, m_teethBaseWidth * 0.5);
    m_teethInterval = std::max(m_teethInterval, m_teethBaseWidth + 0.001);
    m_teethTipInside = std::min(m_teethTipInside, m_teethHeight * 0.2);
    raiseIfTiny(m_linkWidth, 0.1);
    raiseIfTiny(m_beamWidth, 0.1);
    raiseIfTiny(m_diamondHeight, 0.1);
    // Starts again from the nominal half width, dropping the value adjusted to the last line
    // built.
    m_cellLength = m_halfBaseDiamondWidth;
    if (m_cellLength < SmallestLatticeValue)
        m_cellLength = m_halfBaseDiamondWidth = 0.3;
    if (m_slopeAngle < FlattestSlope)
        m_slopeAngle = RaisedSlope;
    // Keeps the link narrower than a cell: a cell length of 3 caps it at 2.7.
    m_linkWidth = std::min(m_linkWidth, 0.9 * m_cellLength);
    // Runs after the teeth and beam width are final, so the surface receives a height that matches
    // them.
    computeBaseHeight();
    if (m_surface)
        m_surface->setBaseHeight(m_baseHeight);
}

bool SupportLine::touchesPlatform() const
{
    for (const Node *first : m_baseLines)
        for (const Node *node = first; node; node = node->next())
            if (node->item()->touchesPlatform())
                return true;
    return false;
}

int SupportLine::clearGeometry()
{
    // Triangles go before the base lines, whose points own the vertices they use.
    deleteRecords(m_triangles);
    deleteRecords(m_stepPlates);
    // The groups own only their lists, so the triangles have to be deleted before the lists are
    // cleared; null entries are skipped.
    for (auto &group : m_crossLineGroups)
        if (group)
            deleteRecords(*group);
    m_crossLineGroups.clear();
    m_crossLinePlaces.clear();
    m_stepRecords.clear();
    for (Node *first : m_baseLines)
        BaseLineNodes::deleteLine(first);
    m_baseLines.clear();
    m_lineLengths.clear();
    return 0;
}

int SupportLine::build()
{
    // Resampling comes first because it creates the points that the next two passes give
    // directions and heights.
    resampleBaseLines();
    computeSideDirections();
    computePointHeights();
    // The lattice marks the beam spans its panels already cover, which the beam pass then leaves
    // out; teeth follow because they sit on the beams.
    buildLattice();
    buildBeams();
    buildTopTeeth();
    buildBottomTeeth();
    buildCrossLines();
    buildStepPlates();
    return 0;
}

} // namespace SupportGen

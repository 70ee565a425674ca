// The lattice's plan: columns on the two grids wherever the outline holds the grid point
// and the supported surface lies above it, each column linked to its neighbours of the
// other grid, and a boundary node where a link would cross the outline. The strut chains
// up the links follow in SupportBlockChains.cpp.

#include "SupportBlock.h"

#include "AuxiliaryNode.h"
#include "BoundaryNode.h"
#include "GeometryTests2d.h"
#include "LatticeCells.h"
#include "PlatformNode.h"
#include "SurfaceOutline.h"
#include "VLOG.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace SupportGen {

namespace {

// A point this far above -H0 still has the surface above it.
constexpr double AboveBaseTolerance = 1e-6;
// The limit offset that asks the object for its highest face below the column's top.
constexpr double BelowTop = -1.0;
// A platform node's link d meets the auxiliary node's link BackLink[d].
constexpr int BackLink[3] = {1, 2, 0};

double planSquaredDistance(const Point3d &a, const Point3d &b)
{
    return squaredDistance2D(Point2D{a.x, a.y}, Point2D{b.x, b.y});
}

} // namespace

int SupportBlock::rebuildLattice()
{
    clearGeometry();
    // Written so that NaN fails too; allocateGrids refuses what is not finite or too large.
    if (!m_ground || !m_outline || !(m_maxX > m_minX && m_maxY > m_minY)) {
        VLOG_AT(VLOG::Warn) << "Scaffold support: no lattice without heights, outline and a box of some area";
        return 0;
    }
    if (!allocateGrids())
        return 0;
    const ScaffoldLattice plan = lattice();
    if (!placeNodes(plan.baseHeight)) {
        VLOG_AT(VLOG::Warn) << "Scaffold support: no column inside the outline under the surface; no lattice";
        clearGeometry();
        return 0;
    }
    linkPlatformNodes(plan);
    linkAuxiliaryNodes(plan);
    buildPlatformChains(plan);
    buildAuxiliaryBoundaryChains(plan);
    return 0;
}

bool SupportBlock::placeNodes(double baseHeight)
{
    bool placed = false;
    // Heights of a column at p, or false where none stands.
    auto standsAt = [&](const Point3d &p, double &top, double &bottom) {
        if (!m_outline->containsPoint(p))
            return false;
        top = m_ground->surfaceHeightAt(p);
        // Written so that NaN fails too; no column is built up to an infinite height.
        if (!(top > -(baseHeight - AboveBaseTolerance)) || !std::isfinite(top))
            return false;
        bottom = m_ground->objectHeightBelow(p, top, BelowTop);
        placed = true;
        return true;
    };
    double top = 0, bottom = 0;
    for (std::uint32_t i = 0; i < m_rows; ++i)
        for (std::uint32_t j = 0; j < m_columns; ++j) {
            const Point3d p = platformNodePosition(i, j);
            if (!standsAt(p, top, bottom))
                continue;
            auto node = std::make_unique<PlatformNode>(p);
            node->setTopHeight(top);
            node->setBottomHeight(bottom);
            setPlatformNode(i, j, std::move(node));
        }
    for (std::uint32_t i = 0; i < m_rows; ++i)
        for (std::uint32_t j = 0; j < m_columns; ++j) {
            const Point3d p = auxiliaryNodePosition(i, j);
            if (!standsAt(p, top, bottom))
                continue;
            auto node = std::make_unique<AuxiliaryNode>(p);
            node->setTopHeight(top);
            node->setBottomHeight(bottom);
            setAuxiliaryNode(i, j, std::move(node));
        }
    return placed;
}

BoundaryNode *SupportBlock::boundaryNodeToward(DiamondNode &from, const Point3d &toward, const ScaffoldLattice &lattice)
{
    Point3d crossing;
    if (!m_outline->segmentHit(from.position(), toward, crossing))
        return nullptr;
    crossing.z = 0;
    // A crossing within a strut band's width of the column leaves no room for a panel.
    const double reach = std::min(lattice.edge * lattice.edge, 4 * lattice.halfLink * lattice.halfLink);
    if (!(planSquaredDistance(crossing, from.position()) > reach))
        return nullptr;
    double top = m_ground->surfaceHeightAt(crossing);
    if (top < -lattice.baseHeight)
        top = from.topHeight();
    auto *boundary = adoptNode(std::make_unique<BoundaryNode>(crossing));
    boundary->setTopHeight(top);
    boundary->setBottomHeight(m_ground->objectHeightBelow(crossing, top, BelowTop));
    boundary->setOwner(&from);
    return boundary;
}

void SupportBlock::linkPlatformNodes(const ScaffoldLattice &lattice)
{
    for (std::uint32_t i = 0; i < m_rows; ++i)
        for (std::uint32_t j = 0; j < m_columns; ++j) {
            PlatformNode *p = platformNode(i, j);
            for (int d = 0; p && d < 3; ++d) {
                std::uint32_t row = 0, column = 0;
                if (!auxiliaryCellOf(i, j, d, row, column))
                    continue;
                if (AuxiliaryNode *a = auxiliaryNode(row, column)) {
                    p->setLink(d, a);
                    a->setLink(BackLink[d], p);
                } else if (BoundaryNode *b =
                               boundaryNodeToward(*p, platformNeighbourPosition(p->position(), d, lattice), lattice)) {
                    p->setLink(d, b);
                }
            }
        }
}

void SupportBlock::linkAuxiliaryNodes(const ScaffoldLattice &lattice)
{
    for (std::uint32_t i = 0; i < m_rows; ++i)
        for (std::uint32_t j = 0; j < m_columns; ++j) {
            AuxiliaryNode *a = auxiliaryNode(i, j);
            for (int k = 0; a && k < 3; ++k) {
                if (a->link(k))
                    continue;
                const Point3d toward = auxiliaryNeighbourPosition(a->position(), k, lattice);
                BoundaryNode *b = boundaryNodeToward(*a, toward, lattice);
                if (!b)
                    continue;
                a->setLink(k, b);
                // The boundary panel needs a platform node to hold it.
                std::uint32_t row = 0, column = 0;
                if (platformCellOfAuxiliaryLink(i, j, k, row, column) && row < m_rows && column < m_columns
                    && !platformNode(row, column))
                    setPlatformNode(row, column, std::make_unique<PlatformNode>(toward));
            }
        }
}

} // namespace SupportGen

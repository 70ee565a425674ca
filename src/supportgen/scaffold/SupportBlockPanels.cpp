// The scaffold's build: every lattice edge becomes a panel in the panel list of the
// platform node that holds it, with pillars where a column ends open, then the teeth on
// the column tops. An auxiliary node's panels toward platform nodes are those nodes'
// panels; its panels toward boundary nodes are held by the platform node of that
// direction's cell, made there when the cell is empty.

#include "SupportBlock.h"

#include "AuxiliaryNode.h"
#include "BoundaryNode.h"
#include "LatticeCells.h"
#include "PanelBuilder.h"
#include "PlatformNode.h"

#include <memory>

namespace SupportGen {

namespace {

// The platform node's panel that faces the auxiliary node's link k.
int holderPanel(int k) { return (k + 2) % 3; }

} // namespace

int SupportBlock::build()
{
    if (!m_ground || m_platformGrid.empty())
        return 0;
    const ScaffoldLattice plan = lattice();
    const TeethShape teeth{m_teethTipInside, m_teethHeight, m_teethTipWidth, m_teethHalfWidth};
    PanelBuilder panels(*this, *m_ground, plan, teeth, m_thickness / 2);
    meshPlatformPanels(panels);
    meshAuxiliaryPanels(panels);
    return 0;
}

void SupportBlock::meshPlatformPanels(PanelBuilder &panels)
{
    const double h0 = m_baseHeight;
    for (PlatformNode *p : m_platformGrid) {
        if (!p)
            continue;
        bool missedLink = false;
        for (int d = 0; d < 3; ++d) {
            p->setCurrentPanel(d);
            DiamondNode *far = p->link(d);
            if (!far) {
                missedLink = true;
                continue;
            }
            panels.platformPanel(*p, d, *far);
            if (far->kind() == DiamondNode::BoundaryKind && far->topHeight() + h0 > 0)
                panels.placePillar(*static_cast<BoundaryNode *>(far), far->topHeight(), far->bottomHeight());
        }
        if (missedLink)
            panels.placePillar(*p, p->topHeight(), p->bottomHeight());
    }
}

PlatformNode *SupportBlock::holderOf(std::uint32_t row, std::uint32_t column, int k, bool make)
{
    std::uint32_t cellRow = 0, cellColumn = 0;
    if (!platformCellOfAuxiliaryLink(row, column, k, cellRow, cellColumn) || cellRow >= m_rows
        || cellColumn >= m_columns)
        return nullptr;
    PlatformNode *holder = platformNode(cellRow, cellColumn);
    if (!holder && make) {
        // At its own cell's position, so that a pick in the cell measures from there.
        setPlatformNode(cellRow, cellColumn, std::make_unique<PlatformNode>(platformNodePosition(cellRow, cellColumn)));
        holder = platformNode(cellRow, cellColumn);
    }
    return holder;
}

void SupportBlock::meshAuxiliaryPanels(PanelBuilder &panels)
{
    const double h0 = m_baseHeight;
    for (std::uint32_t i = 0; i < m_rows; ++i)
        for (std::uint32_t j = 0; j < m_columns; ++j) {
            AuxiliaryNode *a = auxiliaryNode(i, j);
            if (!a)
                continue;
            int missing = 0;
            for (int k = 0; k < 3; ++k) {
                DiamondNode *link = a->link(k);
                missing += link ? 0 : 1;
                if (link && link->kind() != DiamondNode::BoundaryKind)
                    continue;
                PlatformNode *holder = holderOf(i, j, k, true);
                if (!holder)
                    continue;
                holder->setCurrentPanel(holderPanel(k));
                holder->setLink(holderPanel(k), a);
                if (!link)
                    continue;
                auto &boundary = *static_cast<BoundaryNode *>(link);
                panels.auxiliaryPanel(*a, k, boundary, *holder);
                if (a->topHeight() + h0 > 0)
                    panels.placePillar(boundary, a->topHeight(), a->bottomHeight());
            }
            if (missing == 1 || missing == 2)
                panels.placePillar(*a, a->topHeight(), a->bottomHeight());
        }
}

} // namespace SupportGen

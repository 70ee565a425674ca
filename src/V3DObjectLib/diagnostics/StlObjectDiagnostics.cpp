#include "StlObject.h"

#include "StlEdge.h"

// The border-edge list and the run of the checks the diagnostics panel asks for. Each
// check keeps its own results and done-flag; this file only orders them.

int StlObject::collectBorderEdges()
{
    m_borderEdges.clear();
    for (std::uint32_t i = 0; i < m_edgeCount; ++i)
        if (m_edges[i] && m_edges[i]->kind() == EdgeKind::Border)
            m_borderEdges.push_back(m_edges[i]);
    if (!m_shells.empty())
        flagShellsWithBadEdges();
    m_badEdgesChecked = true;
    return static_cast<int>(m_borderEdges.size());
}

void StlObject::updateDiagnostics(int flags)
{
    if (flags & DiagnoseHoles)
        checkBadContours();
    else if (flags & DiagnoseBorderEdges)
        collectBorderEdges();
    if (flags & DiagnoseIntersections)
        checkIntersections(false);
    if (flags & DiagnoseNearBadEdges)
        checkNearBadEdges(-1.0);
}

#include "StlShell.h"

#include "HoleLoop.h"
#include "VLOG.h"

// The flat fill of a shell's traced holes for hollowing and shrink wrap.

void StlShell::processHoleLoops(std::vector<StlTriangle *> &output)
{
    // Every step removes a node or splits a loop: this bounds the whole fill.
    std::size_t budget = 16;
    for (const HoleLoop *loop : m_holeLoops)
        budget += 4 * std::size_t(loop->nodeCount()) + 16;
    while (!m_holeLoops.empty() && budget-- > 0) {
        HoleLoop *loop = m_holeLoops.back();
        HoleLoop *piece = loop->triangulate(output);
        if (loop->isEmpty()) {
            m_holeLoops.pop_back();
            delete loop;
        }
        if (piece)
            m_holeLoops.push_back(piece);
    }
    if (m_holeLoops.empty())
        return;
    VLOG_AT(VLOG::Warn) << "Shell hole fill stopped at its round limit with" << int(m_holeLoops.size())
                        << "loops open";
    for (HoleLoop *loop : m_holeLoops)
        delete loop;
    m_holeLoops.clear();
}

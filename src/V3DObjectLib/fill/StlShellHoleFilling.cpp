#include "StlShell.h"

#include "HoleLoop.h"
#include "HoleLoopQueue.h"

// The flat fill of a shell's traced holes for hollowing and shrink wrap.

void StlShell::processHoleLoops(std::vector<StlTriangle *> &output)
{
    std::deque<HoleLoop *> loops(m_holeLoops.begin(), m_holeLoops.end());
    m_holeLoops.clear();
    std::size_t nodes = 0;
    for (const HoleLoop *loop : loops)
        nodes += std::size_t(loop->nodeCount());
    runLoopQueue(
        loops, flatRoundLimit(nodes), [&output](HoleLoop &l) { return l.triangulate(output); }, [](HoleLoop &) {},
        "Shell hole fill", LoopOrder::LastFirst);
}

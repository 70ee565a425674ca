#include "StlShell.h"

#include "HoleLoop.h"
#include "VLOG.h"

// The flat fill of a shell's traced holes for hollowing and shrink wrap.

void StlShell::processHoleLoops(std::vector<StlTriangle *> &output)
{
    const int loops = int(m_holeLoops.size());
    if (!HoleLoop::triangulateStack(m_holeLoops, output))
        VLOG_AT(VLOG::Warn) << "Shell hole fill of" << loops << "loops stopped at its round limit";
}

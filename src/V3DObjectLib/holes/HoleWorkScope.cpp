/*
 * Deletes the hole loops each shell still lists, then empties the lists naming them.
 */
#include "HoleWorkScope.h"

#include "HoleLoop.h"
#include "StlShell.h"

HoleWorkScope::~HoleWorkScope()
{
    for (StlShell *shell : m_shells)
        discard(*shell);
}

void HoleWorkScope::discard(StlShell &shell)
{
    for (HoleLoop *loop : shell.holeLoops())
        delete loop;
    shell.clearHoleWork();
}

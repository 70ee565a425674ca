#include "StlObject.h"

#include "StlShell.h"
#include "StlTriangle.h"

// Noise shells are judged against the whole object, and removing one can open a shell
// that shared its edges and so make it noise too: the pass repeats until a round removes
// nothing, each round after fresh border edges.

namespace {

void removeListed(StlObject &object, const StlShell::TriangleList &list)
{
    for (StlTriangle *t : list)
        if (!t->isDeleted())
            object.removeTriangle(t, true);
}

} // namespace

int StlObject::removeNoiseShells(std::vector<StlShell *> *removed)
{
    m_holesChecked = false;
    m_intersectionsChecked = false;
    for (bool removedAny = true; removedAny;) {
        removedAny = false;
        for (std::size_t i = m_shells.size(); i-- > 0;) {
            StlShell *shell = m_shells[i];
            if (!shell->isNoise())
                continue;
            removeListed(*this, shell->triangles());
            removeListed(*this, shell->invertedTriangles());
            // Out of the list before its record may go.
            removeShell(shell);
            if (removed)
                removed->push_back(shell);
            else
                shell->assignTrianglesTo(nullptr);
            releaseShellLists(shell, removed != nullptr);
            removedAny = true;
        }
        if (removedAny)
            collectBorderEdges();
    }
    refreshBorderEdges();
    return 0;
}

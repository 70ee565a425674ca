#include "StlObject.h"

#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"

int StlObject::removeTriangle(StlTriangle *t, bool detach)
{
    if (!t || t->isDeleted())
        return 1;
    StlShell *shell = t->shell();
    // The mark bit stays, so that an undo restores the triangle as it was.
    if (t->isMarked() && shell)
        shell->addToMarkedCount(-1);
    if (detach) {
        t->detachFromEdges();
        for (int i = 0; i < 3; ++i) {
            StlEdge *e = t->edge(i);
            if (e && e->kind() == EdgeKind::Border) {
                m_borderEdges.push_back(e);
                break;
            }
        }
    }
    t->setDeleted(true);
    if (m_liveTriangles)
        --m_liveTriangles;
    if (shell) {
        shell->decreaseTriangleCount(1);
        shell->setDirty();
    }
    m_modified = true;
    m_shellsChanged = true;
    return 0;
}

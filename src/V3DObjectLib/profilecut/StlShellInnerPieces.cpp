#include "StlShell.h"

#include "StlTriangle.h"

// The caps of a toothed cut: a curtain shell, once split along its crossings with the
// object, falls into pieces bounded by the crossing lines (NonManifold edges). Only the
// pieces inside the object are kept: a piece reaching the curtain's end layers lies
// outside it, and so does one whose crossing edges all lead outward
// (addSubShellOrDiscard drops both).

void StlShell::splitKeepingInnerPieces()
{
    // A dropped piece soft-deletes its triangles and leaves the lists as they are.
    for (const TriangleList *list : {&m_triangles, &m_invertedTriangles})
        for (StlTriangle *t : *list)
            if (!t->isDeleted() && t->passState() == 0 && !t->isShellOverlap())
                addSubShellOrDiscard(t);
    setPassStates(0);
}

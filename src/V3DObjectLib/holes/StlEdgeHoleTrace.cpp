/*
 * Offers this edge as a hole start to the shell of each triangle on it.
 */
#include "StlEdge.h"

#include "StlShell.h"
#include "StlTriangle.h"

void StlEdge::traceHolesOfShells()
{
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        StlTriangle *t = triangleAt(int(i));
        if (t && t->shell())
            t->shell()->traceHoleLoop(this);
    }
}

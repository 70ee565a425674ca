#include "StlObject.h"

#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

// The orientation passes: each shell decides which of its two orientation lists faces the
// wrong way (its statistics), and these passes flip triangles accordingly.

namespace {

constexpr double CreaseAngle = 20.0;
// Triangles smaller than this keep the normal they have: recomputed, it would be noise.
constexpr double LeastNormalArea = 1e-6;

bool hasZeroNormal(const StlTriangle &t)
{
    Point3d n;
    t.getNormal(n);
    return n.x == 0 && n.y == 0 && n.z == 0;
}

} // namespace

int StlObject::fixNormals(std::deque<StlShell *> *flippedShells, std::deque<StlTriangle *> *flippedTriangles)
{
    for (StlShell *shell : m_shells) {
        if (shell->isWhollyMisoriented()) {
            // Flipped whole: the undo flips the shell again, no triangle list needed.
            shell->fixOrientation(nullptr);
            if (flippedShells)
                flippedShells->push_back(shell);
        } else {
            shell->fixOrientation(flippedTriangles);
        }
    }
    collectSharpEdges(CreaseAngle);
    m_normalsChecked = true;
    return 0;
}

int StlObject::invertAll()
{
    m_modified = true;
    m_shellsChanged = true;
    for (StlShell *shell : m_shells)
        shell->invertNormals();
    return 0;
}

int StlObject::invertMarkedShells(std::deque<StlShell *> *markedShells, std::deque<StlTriangle *> *flippedTriangles)
{
    for (StlShell *shell : m_shells) {
        if (!shell->hasMarked())
            continue;
        if (shell->allMarked()) {
            shell->invertMarked(nullptr);
            if (markedShells)
                markedShells->push_back(shell);
        } else {
            shell->invertMarked(flippedTriangles);
        }
    }
    return 0;
}

int StlObject::recomputeNormals()
{
    if (hasSliceStack())
        return 0;
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        StlTriangle *t = m_triangles[i];
        if (t->isDeleted() || !isValidVertex(t->vertex(0)) || !isValidVertex(t->vertex(1))
            || !isValidVertex(t->vertex(2)) || t->area() < LeastNormalArea || hasZeroNormal(*t))
            continue;
        t->computeNormal();
    }
    return 1;
}

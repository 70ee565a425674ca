/*
 * Answers questions about the state of the mesh without changing it. Some answers are stored
 * fields or list sizes, returned as they stand; the others walk the shells, vertices or edges anew
 * on each call, so their cost grows with the mesh.
 */
#include "StlObject.h"

#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

// The diagnostic counts and done-flags as a bare mesh reports them; the scene object
// overrides them.

int StlObject::overlapCount() const { return m_overlapCount; }

int StlObject::intersectionCount() const { return m_intersectionCount; }

bool StlObject::isNormalsChecked() const { return m_normalsChecked; }

bool StlObject::isBadEdgesChecked() const { return m_badEdgesChecked; }

bool StlObject::isHolesChecked() const { return m_holesChecked; }

bool StlObject::isShellsChecked() const { return m_shellsChecked; }

bool StlObject::isIntersectionsChecked() const { return m_intersectionsChecked; }

// Reads the five fields directly, unlike hasProblems, so an override of a single flag accessor
// does not alter this answer.
bool StlObject::isDiagnosticsComplete() const
{
    return m_normalsChecked && m_badEdgesChecked && m_holesChecked && m_shellsChecked && m_intersectionsChecked;
}

bool StlObject::hasProblems() const
{
    // Through the virtual counts, so that an overriding scene object answers with its own.
    return invertedTriangleCount() > 0 || badEdgeCount() > 0 || nearBadEdgeCount() > 0 || validHoleCount() > 0
           || noiseShellCount() > 0;
}

// The list is taken as it stands: collectSharpEdges refills it and removeTriangle appends to it.
int StlObject::badEdgeCount() const { return static_cast<int>(m_borderEdges.size()); }

int StlObject::nearBadEdgeCount() const { return m_nearBadEdges; }

std::uint32_t StlObject::edgeCount() const { return m_edgeCount; }

int StlObject::validEdgeCount() const
{
    int valid = 0;
    for (std::uint32_t i = 0; i < m_edgeCount; ++i)
        if (isValidEdge(m_edges[i]))
            ++valid;
    return valid;
}

int StlObject::validVertexCount() const
{
    int valid = 0;
    for (const StlVertex *v : m_vertices)
        if (isValidVertex(v))
            ++valid;
    return valid;
}

// A vertex counts once, at its first live triangle: one that lists two deleted triangles and a
// live one adds 1, one that lists only deleted triangles adds 0.
int StlObject::usedVertexCount() const
{
    int used = 0;
    for (const StlVertex *v : m_vertices) {
        if (!v)
            continue;
        for (std::uint32_t i = 0; i < v->triangleCount(); ++i) {
            const StlTriangle *t = v->triangleAt(i);
            if (t && !t->isDeleted()) {
                ++used;
                break;
            }
        }
    }
    return used;
}

int StlObject::holeCount() const { return static_cast<int>(m_holes.size()); }

int StlObject::noiseShellCount() const
{
    int noise = 0;
    for (const StlShell *shell : m_shells)
        if (shell && shell->isNoise())
            ++noise;
    return noise;
}

int StlObject::invertedTriangleCount() const
{
    // Summed in the wide type and narrowed once at the end.
    std::size_t inverted = 0;
    for (const StlShell *shell : m_shells)
        if (shell)
            inverted += shell->invertedCount();
    return static_cast<int>(inverted);
}

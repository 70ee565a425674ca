#include "StlObject.h"

#include "HoleLoop.h"
#include "MeshOctree.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "UnionEdgeFlags.h"
#include "VLOG.h"

#include <exception>
#include <malloc.h>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

// Shells that cut through each other become one surface: the crossing pairs are found
// through the mesh octree, the crossed triangles are split along the intersection lines
// (whose edges become NonManifold), each shell is cut into pieces at those lines, the
// pieces that lie inside another closed shell are removed, the faces where two shells
// lie on each other are removed, and the gaps left are stitched and filled. With the
// marked-only flag only marked shells take part: a pair is tested only when both
// triangles are marked, and only shells whose lists start with a marked triangle are cut.

namespace {

constexpr double StitchTolerance = 0.001;
constexpr double MergeCreaseAngle = 20.0;

void logMergeFailure(const char *kind, const char *what)
{
    VLOG_AT(VLOG::Error) << (std::string(kind) + ": " + what).c_str();
    VLOG_AT(VLOG::Error) << (std::string("Source file: ") + __FILE__).c_str();
    VLOG_AT(VLOG::Error) << "Calling func: int StlObject::mergeShells()";
    VLOG_AT(VLOG::Error) << "MERGE SHELLS-KO";
}

} // namespace

int StlObject::findIntersections(bool markedOnly)
{
    if (!m_octree)
        return 0;
    clearIntersectionMarks();
    m_nearBadEdgeRecords.clear();
    int count = 0;
    m_octree->findIntersectingPairs(m_octreeOrigin, m_octreeSize, count, *this, markedOnly, m_nearBadEdgeRecords);
    clearVertexScratch();
    m_intersectionsChecked = true;
    return 0;
}

int StlObject::repairTopology(bool markedOnly)
{
    findIntersections(markedOnly);
    splitFoundIntersections(markedOnly);
    return 0;
}

void StlObject::splitFoundIntersections(bool markedOnly)
{
    connectAdjacentPairs();
    const int resolvedEdges = resolveEdgeVertices();
    resetEdgeStates();
    if (resolvedEdges > 0)
        findIntersections(markedOnly);
    std::vector<VertexPairRecord> lonePoints;
    resolveIntersections(lonePoints);
    removeResolvedTriangles();
    for (const VertexPairRecord &pair : lonePoints)
        m_nearBadEdgeRecords.push_back({pair.first, pair.second, nullptr, 0});
    connectAdjacentPairs();
}

std::size_t StlObject::openCrossingShell() const
{
    // A crossing is recorded in both shells, so an open one is met as itself.
    std::unordered_set<const StlShell *> crossing;
    for (const StlShell *s : m_shells)
        if (!s->intersectingShells().empty())
            crossing.insert(s);
    if (crossing.empty())
        return m_shells.size();
    // One pass over the edges, in the order they were made, rather than over each
    // shell's triangles and their edges scattered about memory.
    std::unordered_set<const StlShell *> open;
    for (std::uint32_t i = 0; i < m_edgeCount; ++i) {
        const StlEdge *e = m_edges[i];
        if (!e || (e->kind() != EdgeKind::Border && e->kind() != EdgeKind::NonManifold))
            continue;
        const int count = static_cast<int>(e->triangleCount());
        for (int k = 0; k < count; ++k) {
            const StlTriangle *t = e->triangleAt(k);
            const StlShell *s = t && !t->isDeleted() ? t->shell() : nullptr;
            if (s && crossing.count(s) && !open.count(s) && e->trianglesInShell(s) == 1)
                open.insert(s);
        }
    }
    for (std::size_t i = 0; i < m_shells.size(); ++i)
        if (open.count(m_shells[i]))
            return i;
    return m_shells.size();
}

int StlObject::uniteCrossingShells(bool markedOnly)
{
    findIntersections(markedOnly);
    const std::size_t open = openCrossingShell();
    if (open < m_shells.size()) {
        VLOG_AT(VLOG::Warn) << "Shell union: not done: shell" << open + 1 << "of" << m_shells.size()
                            << "crosses another shell and is open";
        clearIntersectionMarks();
        m_nearBadEdgeRecords.clear();
        m_shellsOverlap = false;
        return UnionRefusedOpenShell;
    }
    splitFoundIntersections(markedOnly);
    removeInnerParts(markedOnly);
    return 0;
}

int StlObject::removeInnerParts(bool markedOnly)
{
    for (StlShell *shell : m_shells) {
        shell->splitConnectedPieces(markedOnly);
        shell->markInnerSubShells();
    }
    for (StlShell *shell : m_shells)
        shell->removeSubShells();
    // The pieces' lists of every shell, megabytes on a large mesh, were alive together
    // and are scattered through the heap now: the large blocks of the shell rebuild that
    // follows cannot reuse them, so their pages go back.
    malloc_trim(0);
    return removeShellOverlaps(markedOnly);
}

int StlObject::removeShellOverlaps(bool markedOnly)
{
    if (!m_shellsOverlap)
        return 0;
    resetEdgeStates();
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        StlTriangle *t = m_triangles[i];
        if (t->isDeleted() || !t->isShellOverlap() || (markedOnly && !t->isMarked()))
            continue;
        t->setMarked(false);
        removeTriangle(t, true);
        for (int k = 0; k < 3; ++k)
            if (StlEdge *e = t->edge(k))
                e->setFlag(UnionEdgeFlags::OverlapRemoved, true);
    }
    checkNearBadEdges(-1);
    stitchBadEdges(StitchTolerance, nullptr);
    std::vector<HoleLoop *> loops;
    collectCutHoleLoops(loops);
    if (!loops.empty())
        fillHoleLoops(loops);
    return 0;
}

int StlObject::mergeShells()
{
    if (hasSliceStack())
        return 0;
    try {
        // Without the octree no crossing would be found and nothing merged.
        if (!m_octree)
            rebuildOctree();
        if (uniteCrossingShells(true) == UnionRefusedOpenShell)
            return UnionRefusedOpenShell;
        collectSharpEdges(MergeCreaseAngle);
        buildShells(false);
        markShellsChanged();
        checkShells();
        unmarkAllShells();
    } catch (const std::bad_alloc &e) {
        logMergeFailure("ALLOCATION ERROR", e.what());
        return 1;
    } catch (const std::runtime_error &e) {
        logMergeFailure("RUN-TIME ERROR", e.what());
        return 1;
    } catch (const std::exception &e) {
        logMergeFailure("EXCEPTION ERROR", e.what());
        return 1;
    } catch (...) {
        logMergeFailure("EXCEPTION ERROR", "unknown exception");
        return 1;
    }
    return 0;
}

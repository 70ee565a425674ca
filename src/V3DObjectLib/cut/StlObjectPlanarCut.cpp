// The source side of a planar cut. runPlanarCut frames one object's cut with its progress;
// planarCut splits this mesh and the cutting surface (held by the cutter's new object)
// along their intersection, lets the cutter sort the pieces, and moves them: the caps come
// in inverted, the shells on the normal's side leave for the new object. Triangles the
// cut deletes stay in the array, soft-deleted, for an undo to restore.

#include "StlObject.h"

#include "MeshOctree.h"
#include "PlanarCutter.h"
#include "Progress.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr double NeedleTolerance = 0.001;
constexpr double CreaseAngle = 20;

// The live source triangles crossed by the cutter's surface, each with its cut record.
std::vector<StlTriangle *> collectCutTriangles(StlObject &source, StlObject &surface)
{
    std::vector<VertexPairRecord> lonePoints;
    std::vector<StlTriangle *> hits;
    if (const MeshOctree *root = source.octreeRoot())
        root->collectCutPairs(source.octreeOrigin(), source.octreeSize(), surface, lonePoints, hits);
    return hits;
}

} // namespace

bool StlObject::runPlanarCut(PlanarCutter &cutter, StlObject *newObject, std::deque<StlTriangle *> &removed,
                             std::deque<StlTriangle *> &added)
{
    callProgressSink(0, PlanarCutter::ProgressTask, nameW());
    // Without an octree the section would be empty and a crossing plane would miss.
    if (!m_octree)
        rebuildOctree();
    cutter.newObject = newObject;
    cutter.source = this;
    const bool cut = cutter.cut(removed, added) != nullptr;
    callProgressSink(-1, 0);
    return cut;
}

bool StlObject::planarCut(PlanarCutter &cutter, std::deque<StlTriangle *> &removed, std::deque<StlTriangle *> &added)
{
    const std::uint32_t before = m_triangleCount;
    std::vector<StlShell *> sourceShells(m_shells.begin(), m_shells.end());
    const std::vector<StlTriangle *> hits = collectCutTriangles(*this, *cutter.newObject);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        StlTriangle *t = hits[i];
        if (!t->isDeleted()) {
            t->splitByIntersections(false);
            if (t->isDeleted())
                removed.push_back(t);
        }
        callProgressSink(static_cast<int>(10 + (65 * i) / hits.size()), PlanarCutter::ProgressTask);
    }
    std::vector<StlShell *> pieces;
    for (StlShell *shell : sourceShells) {
        shell->splitConnectedPieces(false);
        pieces.insert(pieces.end(), shell->subShells().begin(), shell->subShells().end());
        if (shell->replaceBySubShells())
            releaseShellLists(shell, false);
        else
            pieces.push_back(shell);
    }
    callProgressSink(77, PlanarCutter::ProgressTask);
    cutter.splitSurfaceTriangles();
    callProgressSink(80, PlanarCutter::ProgressTask);

    std::vector<StlShell *> newShells(cutter.newObject->shells().begin(), cutter.newObject->shells().end());
    std::vector<StlShell *> caps, moved;
    cutter.separateParts(pieces, newShells, caps, moved);
    callProgressSink(85, PlanarCutter::ProgressTask);
    for (std::size_t i = 0; i < caps.size(); ++i) {
        PlanarCutter::copyShellsInto(*this, *cutter.newObject, {caps[i]}, true);
        callProgressSink(static_cast<int>(85 + (10 * i) / caps.size()), PlanarCutter::ProgressTask);
    }
    for (std::uint32_t i = before; i < m_triangleCount; ++i)
        added.push_back(m_triangles[i]);
    for (StlShell *shell : moved)
        removeMovedShell(shell, before, removed);
    // A cut line with both sides kept is no cut any more: its edges, marked NonManifold
    // by the split, would part the shells at it.
    collectSharpEdges(CreaseAngle);
    buildShells(false);
    collapseNeedleTriangles(&NeedleTolerance);
    return true;
}

void StlObject::rebuildOctreeAround(const StlObject &source, double reach)
{
    Point3d low, high;
    source.getBoundingBox(low, high);
    deleteOctree();
    setBoundingBox(low.plusScalar(-reach), high.plusScalar(reach));
    // Made here, the tree keeps the source's leaf size rather than one for the few
    // triangles this object holds yet.
    m_octree = new MeshOctree();
    m_octreeCellSize = source.m_octreeCellSize;
    buildOctree(false);
    buildTriangleOctree();
}

void StlObject::reserveArraysFor(std::uint32_t triangles, std::uint32_t edges)
{
    const auto after = [](std::uint32_t count, std::uint32_t more) {
        return static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t(count) + more, std::numeric_limits<std::uint32_t>::max()));
    };
    reserveTriangles(after(m_triangleCount, triangles));
    reserveEdges(after(m_edgeCount, edges));
}

void StlObject::insertTriangleRangeOnCores(const std::vector<StlTriangle *> &triangles)
{
    if (m_octree)
        m_octree->insertTrianglesOnCores(m_octreeCellSize, m_octreeOrigin, m_octreeSize, triangles);
}

void StlObject::removeMovedShell(StlShell *shell, std::uint32_t before, std::deque<StlTriangle *> &removed)
{
    std::vector<StlTriangle *> triangles;
    shell->gatherTriangles(false, triangles);
    for (StlTriangle *t : triangles)
        if (!t->isDeleted()) {
            removeTriangle(t, true);
            if (static_cast<std::uint32_t>(t->index()) < before)
                removed.push_back(t);
        }
    removeShell(shell);
    releaseShellLists(shell, false);
}

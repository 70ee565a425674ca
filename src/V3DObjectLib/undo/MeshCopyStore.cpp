#include "MeshCopyStore.h"

#include "StlObject.h"
#include "StlShell.h"

#include <atomic>
#include <unordered_map>

// The registries of the running recording live per thread: two commands that record on
// two threads never see each other's snapshots. Each names the store it serves, so a
// recording that ended without clear() (an exception) cannot hand its snapshots to the
// next store either.
//
// The sets of records already exchanged in a restore pass are kept as a pass number in
// each snapshot: exchanged in this pass means stamped with the thread's current pass.
// clear() starts a new pass by taking a fresh number, which empties the "set" at once and
// keeps a restore pass free of lookups. The numbers come from one counter for the whole
// process, so a store restored on one thread and then on another never meets its own
// stale stamp.

namespace {

struct Registries
{
    const MeshCopyStore *store = nullptr;
    std::unordered_map<const StlEdge *, EdgeSnapshot *> edges;
    std::unordered_map<const StlVertex *, VertexSnapshot *> vertices;

    // Entries of another store, left by a recording that did not end, are dropped.
    void serve(const MeshCopyStore *s)
    {
        if (store == s)
            return;
        empty();
        store = s;
    }

    void empty()
    {
        // Swapped out rather than cleared, so that a large recording's buckets go too.
        std::unordered_map<const StlEdge *, EdgeSnapshot *>().swap(edges);
        std::unordered_map<const StlVertex *, VertexSnapshot *>().swap(vertices);
        store = nullptr;
    }
};

thread_local Registries registries;

std::atomic<std::uint64_t> nextRestorePass{1};

std::uint64_t freshRestorePass() { return nextRestorePass.fetch_add(1, std::memory_order_relaxed); }

thread_local std::uint64_t currentRestorePass = freshRestorePass();

template <typename Snapshot>
void exchangeOnce(Snapshot *snapshot)
{
    if (!snapshot || snapshot->restoredInPass == currentRestorePass)
        return;
    snapshot->live->swapContents(snapshot->saved);
    snapshot->restoredInPass = currentRestorePass;
}

} // namespace

void TriangleSnapshot::restore(bool withVertices)
{
    live->swapContents(saved);
    for (EdgeSnapshot *e : edges)
        exchangeOnce(e);
    if (withVertices)
        for (VertexSnapshot *v : vertices)
            exchangeOnce(v);
}

MeshCopyStore::~MeshCopyStore()
{
    if (registries.store == this)
        registries.empty();
}

TriangleSnapshot &MeshCopyStore::recordTriangle(StlTriangle *t)
{
    triangleSnapshots.emplace_back(t);
    return triangleSnapshots.back();
}

EdgeSnapshot *MeshCopyStore::recordEdge(StlEdge *e)
{
    if (!e)
        return nullptr;
    registries.serve(this);
    EdgeSnapshot *&entry = registries.edges[e];
    if (!entry) {
        edgeSnapshots.emplace_back(e);
        entry = &edgeSnapshots.back();
    }
    return entry;
}

VertexSnapshot *MeshCopyStore::recordVertex(StlVertex *v)
{
    if (!v)
        return nullptr;
    registries.serve(this);
    VertexSnapshot *&entry = registries.vertices[v];
    if (!entry) {
        vertexSnapshots.emplace_back(v);
        entry = &vertexSnapshots.back();
    }
    return entry;
}

void MeshCopyStore::clearSavedMarks()
{
    for (TriangleSnapshot &s : triangleSnapshots) {
        s.live->setPassState(0);
        s.saved.setPassState(0);
    }
}

void MeshCopyStore::clear()
{
    registries.empty();
    currentRestorePass = freshRestorePass();
}

// --- a pass recorded with snapshots ------------------------------------------------------

void MeshCopyStore::markShellsStale()
{
    object->invalidateShells();
    object->setBadEdgesChecked(false);
}

void MeshCopyStore::undoRecordedPass()
{
    PassScope scope;
    markShellsStale();
    // The walks first: a new triangle of an absorbed shell then counts against that
    // shell again, not against the one that took it in.
    undoRepairWalks();
    // Not detached: the edges' lists come back with the edge snapshots.
    for (StlTriangle *t : newTriangles)
        object->removeTriangle(t, false);
    if (!newEdges.empty())
        object->dropLastEdges(static_cast<std::uint32_t>(newEdges.size()));
    for (TriangleSnapshot &s : triangleSnapshots) {
        s.restore(true);
        if (!s.liveBefore || !s.saved.isDeleted())
            continue;
        // The pass deleted it. The exchange brought back its record, but the counts of
        // its shell and object still leave it out: taking it back as a deleted triangle
        // counts it in again.
        s.live->setDeleted(true);
        object->restoreTriangle(s.live);
    }
}

void MeshCopyStore::redoRecordedPass()
{
    PassScope scope;
    markShellsStale();
    for (TriangleSnapshot &s : triangleSnapshots) {
        if (s.liveBefore && s.saved.isDeleted()) {
            s.live->setDeleted(false);
            object->removeTriangle(s.live, false);
        }
        s.restore(true);
    }
    for (StlEdge *e : newEdges)
        object->addEdge(e);
    for (StlTriangle *t : newTriangles)
        object->restoreTriangle(t);
    redoRepairWalks();
}

void MeshCopyStore::undoRepairWalks()
{
    for (auto walk = repairWalks.rbegin(); walk != repairWalks.rend(); ++walk) {
        walk->absorbed->assignTrianglesTo(walk->absorbed);
        walk->absorbing->dropForeignTriangles();
        object->addShell(walk->absorbed, true);
    }
}

void MeshCopyStore::redoRepairWalks()
{
    for (const RepairWalk &walk : repairWalks) {
        walk.absorbing->absorbRecorded(walk.absorbed);
        object->removeShell(walk.absorbed);
    }
}

// --- a fill ---------------------------------------------------------------------------------

void MeshCopyStore::refreshBadContours()
{
    // The border edges and holes of the whole object: a fill changes both.
    object->checkBadContours();
}

void MeshCopyStore::undoFill()
{
    PassScope scope;
    for (StlTriangle *t : removedTriangles)
        object->restoreTriangle(t);
    for (StlTriangle *t : newTriangles) {
        object->removeTriangle(t, true);
        if (StlShell *shell = t->shell())
            shell->setDirty();
    }
    for (StlShell *shell : newShells) {
        shell->removeTriangles(true);
        object->removeShell(shell);
    }
    for (StlShell *shell : removedShells) {
        object->addShell(shell, true);
        shell->reclaimTriangles(false);
        shell->setDirty();
    }
    refreshBadContours();
}

void MeshCopyStore::redoFill()
{
    PassScope scope;
    for (StlTriangle *t : removedTriangles) {
        object->removeTriangle(t, true);
        if (StlShell *shell = t->shell())
            shell->setDirty();
    }
    for (StlShell *shell : newShells) {
        object->addShell(shell, true);
        shell->reattachTriangles(true, false);
        shell->setDirty();
    }
    for (StlTriangle *t : newTriangles)
        object->restoreTriangle(t);
    for (StlShell *shell : removedShells)
        object->removeShell(shell);
    refreshBadContours();
    object->invalidateShells();
}

// --- shell removals ------------------------------------------------------------------------

void MeshCopyStore::undoShellRemovals()
{
    PassScope scope;
    for (StlShell *shell : removedShells) {
        object->addShell(shell, true);
        shell->reattachTriangles(true, true);
        shell->setDirty();
    }
}

void MeshCopyStore::redoShellRemovals()
{
    PassScope scope;
    for (StlShell *shell : removedShells) {
        shell->removeTriangles(true);
        object->removeShell(shell);
    }
}

#include "MeshCopyStore.h"

#include "ParallelLoop.h"
#include "StlObject.h"
#include "StlShell.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The registries of the running recording live per thread: two commands that record on
// two threads never see each other's snapshots. Each names the store it serves, so a
// recording that ended without clear() (an exception) cannot hand its snapshots to the
// next store either. A registry is a flat table with open addressing: a recording makes
// hundreds of thousands of entries and looks each up about twice, and a node per entry
// cost more in allocation and pointer chasing than the copying itself.
//
// The sets of records already exchanged in a restore pass are kept as a pass number in
// each snapshot: exchanged in this pass means stamped with the pass's number. clear()
// starts a new pass by taking a fresh number, which empties the "set" at once and keeps
// a restore pass free of lookups. The numbers come from one counter for the whole
// process, so a store restored on one thread and then on another never meets its own
// stale stamp.
//
// A store that one recording filled holds one snapshot per live record: the recording's
// registries and the saved triangles' pass states see to it. Its exchanges then commute,
// and a restore pass runs them on the cores, the stamps claiming each shared edge and
// vertex for one thread. Several recordings may have saved one record twice, and then
// the order of the exchanges decides what comes back: such a store restores in order on
// one thread. The counting in and out of deleted triangles runs on the calling thread
// either way, in the order of the snapshots.

namespace {

// The work of exchanging one triangle with its edges and corners, in light items.
constexpr std::size_t ExchangeWeight = 32;

// Snapshots by the record they copy: linear probing in a power-of-two table at most
// half full.
template <typename Record, typename Snapshot>
class SnapshotTable
{
public:
    // The entry of the record, made (null) when there is none. Throws std::bad_alloc.
    Snapshot *&entryFor(const Record *record)
    {
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        Slot &slot = slotOf(record);
        if (!slot.record) {
            slot.record = record;
            ++m_count;
        }
        return slot.snapshot;
    }

    // Empties the table and frees its memory, so that a large recording's table goes too.
    void release()
    {
        std::vector<Slot>().swap(m_slots);
        m_count = 0;
    }

private:
    static constexpr std::size_t FirstSlots = 1024;

    struct Slot
    {
        const Record *record = nullptr;
        Snapshot *snapshot = nullptr;
    };

    // The record's slot, or the free one where it would go.
    Slot &slotOf(const Record *record)
    {
        const std::size_t mask = m_slots.size() - 1;
        // Fibonacci hashing of the address; its low bits are the same for all records.
        std::size_t i = std::size_t((reinterpret_cast<std::uintptr_t>(record) >> 3) * 0x9E3779B97F4A7C15ull >> 20) & mask;
        while (m_slots[i].record && m_slots[i].record != record)
            i = (i + 1) & mask;
        return m_slots[i];
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.empty() ? FirstSlots : 2 * m_slots.size());
        old.swap(m_slots);
        for (const Slot &slot : old)
            if (slot.record)
                slotOf(slot.record) = slot;
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

struct Registries
{
    const MeshCopyStore *store = nullptr;
    SnapshotTable<StlEdge, EdgeSnapshot> edges;
    SnapshotTable<StlVertex, VertexSnapshot> vertices;

    // Entries of another store, left by a recording that did not end, are dropped. True
    // when a new recording into s begins.
    bool serve(const MeshCopyStore *s)
    {
        if (store == s)
            return false;
        empty();
        store = s;
        return true;
    }

    void empty()
    {
        edges.release();
        vertices.release();
        store = nullptr;
    }
};

thread_local Registries registries;

std::atomic<std::uint64_t> nextRestorePass{1};

std::uint64_t freshRestorePass() { return nextRestorePass.fetch_add(1, std::memory_order_relaxed); }

thread_local std::uint64_t currentRestorePass = freshRestorePass();

// A first look without the exchange keeps the second triangle at a shared record from
// writing to the stamp's cache line.
template <typename Snapshot>
void exchangeOnce(Snapshot *snapshot, std::uint64_t pass)
{
    if (!snapshot || snapshot->restoredInPass.load(std::memory_order_relaxed) == pass)
        return;
    if (snapshot->restoredInPass.exchange(pass, std::memory_order_relaxed) == pass)
        return;
    snapshot->live->swapContents(snapshot->saved);
}

// The snapshots for which pick(s) holds, in deque order, found on the cores. It reads
// only, so that running out of memory here leaves the mesh as it was.
template <typename Pick>
std::vector<TriangleSnapshot *> snapshotsWhere(std::deque<TriangleSnapshot> &snapshots, Pick pick)
{
    const Parallel::Blocks blocks = Parallel::blocksFor(snapshots.size(), ExchangeWeight);
    const std::vector<std::vector<TriangleSnapshot *>> picked = Parallel::eachBlockGives<std::vector<TriangleSnapshot *>>(
        blocks, [&](std::size_t begin, std::size_t end) {
            std::vector<TriangleSnapshot *> mine;
            auto s = snapshots.begin() + static_cast<std::ptrdiff_t>(begin);
            for (std::size_t i = begin; i < end; ++i, ++s)
                if (pick(*s))
                    mine.push_back(&*s);
            return mine;
        });
    std::vector<TriangleSnapshot *> all;
    for (const std::vector<TriangleSnapshot *> &mine : picked)
        all.insert(all.end(), mine.begin(), mine.end());
    return all;
}

// Every snapshot exchanged in the numbered pass, in blocks of the deque on the cores.
void restoreAllOnCores(std::deque<TriangleSnapshot> &snapshots, std::uint64_t pass)
{
    Parallel::forEachBlock(Parallel::blocksFor(snapshots.size(), ExchangeWeight),
                           [&](std::size_t, std::size_t begin, std::size_t end) {
                               auto s = snapshots.begin() + static_cast<std::ptrdiff_t>(begin);
                               for (std::size_t i = begin; i < end; ++i, ++s)
                                   s->restoreInPass(true, pass);
                           });
}

// Recorded alive and deleted by the pass: the snapshot holds the state the pass left
// (after an undo's exchange, the saved copy; before it, the live record).
bool passDeleted(const TriangleSnapshot &s) { return s.liveBefore && s.saved.isDeleted(); }
bool passDeletedBeforeUndo(const TriangleSnapshot &s) { return s.liveBefore && s.live->isDeleted(); }

} // namespace

void TriangleSnapshot::restore(bool withVertices) { restoreInPass(withVertices, currentRestorePass); }

void TriangleSnapshot::restoreInPass(bool withVertices, std::uint64_t pass)
{
    live->swapContents(saved);
    for (EdgeSnapshot *e : edges)
        exchangeOnce(e, pass);
    if (withVertices)
        for (VertexSnapshot *v : vertices)
            exchangeOnce(v, pass);
}

MeshCopyStore::~MeshCopyStore()
{
    if (registries.store == this)
        registries.empty();
}

void MeshCopyStore::serveThisRecording()
{
    if (registries.serve(this))
        ++m_recordings;
}

TriangleSnapshot &MeshCopyStore::recordTriangle(StlTriangle *t)
{
    serveThisRecording();
    triangleSnapshots.emplace_back(t);
    return triangleSnapshots.back();
}

EdgeSnapshot *MeshCopyStore::recordEdge(StlEdge *e)
{
    if (!e)
        return nullptr;
    serveThisRecording();
    EdgeSnapshot *&entry = registries.edges.entryFor(e);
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
    serveThisRecording();
    VertexSnapshot *&entry = registries.vertices.entryFor(v);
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
    restoreSnapshotsBack();
}

void MeshCopyStore::restoreSnapshotsBack()
{
    if (!restoresOnCores()) {
        for (TriangleSnapshot &s : triangleSnapshots) {
            s.restore(true);
            if (passDeleted(s))
                countBackIn(s);
        }
        return;
    }
    const std::vector<TriangleSnapshot *> deleted = snapshotsWhere(triangleSnapshots, passDeletedBeforeUndo);
    restoreAllOnCores(triangleSnapshots, currentRestorePass);
    for (TriangleSnapshot *s : deleted)
        countBackIn(*s);
}

void MeshCopyStore::countBackIn(TriangleSnapshot &s)
{
    // The pass deleted it. The exchange brought back its record, but the counts of its
    // shell and object still leave it out: taking it back as a deleted triangle counts
    // it in again.
    s.live->setDeleted(true);
    object->restoreTriangle(s.live);
}

void MeshCopyStore::redoRecordedPass()
{
    PassScope scope;
    markShellsStale();
    restoreSnapshotsAgain();
    for (StlEdge *e : newEdges)
        object->addEdge(e);
    for (StlTriangle *t : newTriangles)
        object->restoreTriangle(t);
    redoRepairWalks();
}

void MeshCopyStore::restoreSnapshotsAgain()
{
    if (!restoresOnCores()) {
        for (TriangleSnapshot &s : triangleSnapshots) {
            if (passDeleted(s))
                countOutAgain(s);
            s.restore(true);
        }
        return;
    }
    for (TriangleSnapshot *s : snapshotsWhere(triangleSnapshots, passDeleted))
        countOutAgain(*s);
    restoreAllOnCores(triangleSnapshots, currentRestorePass);
}

void MeshCopyStore::countOutAgain(TriangleSnapshot &s)
{
    s.live->setDeleted(false);
    object->removeTriangle(s.live, false);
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

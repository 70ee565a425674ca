#pragma once

#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <atomic>
#include <cstdint>
#include <deque>

class StlObject;
class StlShell;

// The saved state of one edge: the live record and a copy with lists of its own. A restore
// exchanges the two, so after one pass the copy holds the state the pass had left.
struct EdgeSnapshot
{
    explicit EdgeSnapshot(StlEdge *e) : live(e) { saved.copyFrom(*e); }
    EdgeSnapshot(const EdgeSnapshot &) = delete;
    EdgeSnapshot &operator=(const EdgeSnapshot &) = delete;

    StlEdge *live;
    StlEdge saved;
    // The restore pass that last exchanged it (see MeshCopyStore::clear); atomic, since a
    // pass on the cores may reach one edge from two triangles at once.
    std::atomic<std::uint64_t> restoredInPass{0};
};

struct VertexSnapshot
{
    explicit VertexSnapshot(StlVertex *v) : live(v) { saved.copyFrom(*v); }
    VertexSnapshot(const VertexSnapshot &) = delete;
    VertexSnapshot &operator=(const VertexSnapshot &) = delete;

    StlVertex *live;
    StlVertex saved;
    std::atomic<std::uint64_t> restoredInPass{0};
};

// A saved triangle with the snapshots of its three edges (by slot) and three corners. An
// edge or corner the triangle lacks has none.
struct TriangleSnapshot
{
    explicit TriangleSnapshot(StlTriangle *t) : live(t), liveBefore(!t->isDeleted()) { saved.snapshotFrom(*t); }
    TriangleSnapshot(const TriangleSnapshot &) = delete;
    TriangleSnapshot &operator=(const TriangleSnapshot &) = delete;

    // Exchanges the live triangle with its copy, then each of its edges (and with
    // withVertices its corners) not yet exchanged in this restore pass, so that a record
    // shared by several saved triangles changes once per pass.
    void restore(bool withVertices);
    // restore in the numbered pass, from any thread.
    void restoreInPass(bool withVertices, std::uint64_t pass);

    StlTriangle *live;
    StlTriangle saved;
    EdgeSnapshot *edges[3] = {};
    VertexSnapshot *vertices[3] = {};
    // Not deleted when recorded: only such a triangle is counted back in or out when the
    // pass deleted it.
    bool liveBefore;
};

// What an edit of one object changed, so that undo and redo can exchange it back rather
// than copy the whole mesh: copies of exactly the triangles, edges and vertices the edit
// was about to touch, the elements it created or took out, and the counts before it ran.
// The store owns its snapshots (and their copies' lists); it owns none of the listed
// elements, which stay the mesh's or the command's.
//
// Recording: store the counts, save the triangles the pass may change
// (StlVertex::saveTrianglesTo, or recordTriangle for single ones), clearSavedMarks, run
// the change, then list what is new. The registries that keep a shared edge or vertex
// saved once belong to the calling thread, and one recording at a time: hold a PassScope
// around a recording so that they are empty again however it ends. The restore passes
// below hold one themselves.
//
// Container choice: double-ended queues keep the snapshots at their addresses as they grow.
class MeshCopyStore
{
public:
    // One merge of a stitching repair: the absorbed shell's triangles went into the
    // absorbing shell, which appended its lists and left them with the absorbed one.
    struct RepairWalk
    {
        StlShell *absorbed;
        StlShell *absorbing;
    };

    // Empties the registries and starts a new restore pass when it goes, also when an
    // exception leaves the pass.
    class PassScope
    {
    public:
        PassScope() = default;
        ~PassScope() { MeshCopyStore::clear(); }
        PassScope(const PassScope &) = delete;
        PassScope &operator=(const PassScope &) = delete;
    };

    explicit MeshCopyStore(StlObject *owner) : object(owner) {}
    // Forgets this thread's registries when they still serve this store.
    ~MeshCopyStore();
    MeshCopyStore(const MeshCopyStore &) = delete;
    MeshCopyStore &operator=(const MeshCopyStore &) = delete;

    // A new snapshot of t, its edge and corner snapshots left to the caller; once per
    // triangle in a recording (saveTrianglesTo's pass states see to it).
    TriangleSnapshot &recordTriangle(StlTriangle *t);
    // The snapshot of e made earlier in this recording, else a new one; null for null.
    EdgeSnapshot *recordEdge(StlEdge *e);
    VertexSnapshot *recordVertex(StlVertex *v);
    // passState := 0 on every saved triangle and on its copy, for the pass to use.
    void clearSavedMarks();
    // Empties this thread's registries and starts a new restore pass: the next restore
    // exchanges every record again. The last step of every recording and restore pass.
    static void clear();

    // Undo and redo of a pass recorded with snapshots (repairs): the new triangles and
    // edges leave or come back, every snapshot is exchanged, a triangle the pass had
    // deleted comes back (or goes again) with its shell, mark and live counts, and the
    // repair walks are undone from the last or done again in order.
    void undoRecordedPass();
    void redoRecordedPass();
    // Undo and redo of a hole fill, which lists the triangles and shells it made and
    // replaced but saves no snapshots.
    void undoFill();
    void redoFill();
    // Undo and redo of a repair that only took shells out of the list.
    void undoShellRemovals();
    void redoShellRemovals();

    StlObject *object; // not owned
    std::deque<RepairWalk> repairWalks;
    std::deque<StlTriangle *> newTriangles;
    std::deque<StlEdge *> newEdges;
    std::deque<StlShell *> newShells;
    std::deque<StlShell *> removedShells;
    std::deque<StlShell *> flippedShells;
    std::deque<StlVertex *> newVertices;
    std::deque<StlTriangle *> removedTriangles;
    std::deque<TriangleSnapshot> triangleSnapshots;
    std::deque<EdgeSnapshot> edgeSnapshots;
    std::deque<VertexSnapshot> vertexSnapshots;
    std::int32_t edgeCountBefore = 0;
    std::int32_t vertexCountBefore = 0;
    std::int32_t liveTrianglesBefore = 0;
    std::int32_t triangleCountBefore = 0;
    std::int32_t triangleCapacityBefore = 0;

private:
    // Starts a recording into this store when the thread's registries serve another.
    void serveThisRecording();
    // Step 1 of every undo and redo of a recorded pass.
    void markShellsStale();
    // One snapshot per live record: the exchanges of a pass commute (see the .cpp).
    bool restoresOnCores() const { return m_recordings <= 1; }
    // The exchanges of an undo and a redo, with the deleted triangles counted back in or
    // out again in snapshot order.
    void restoreSnapshotsBack();
    void restoreSnapshotsAgain();
    void countBackIn(TriangleSnapshot &s);
    void countOutAgain(TriangleSnapshot &s);
    void undoRepairWalks();
    void redoRepairWalks();
    // Border edges and holes found again once a fill is undone or redone.
    void refreshBadContours();

    // The recordings that filled the store.
    std::uint32_t m_recordings = 0;
};

#pragma once

#include "GrowingBox.h"
#include "SupportSurface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class StlEdge;
class StlObject;
class StlShell;
class StlTriangle;

namespace Parallel {
class Team;
}

// Finds the support surfaces of shells: connected regions of triangles that face down
// more steeply than the selection angle, with the small gaps between them filled, each
// with the list of edges that bound it. One detector serves every shell of a mesh so
// that its working lists (the region that doubles as the work queue, the boundary, the
// triangles of dropped regions) are allocated once.
//
// A region's triangles carry its surface number (position in the set's list + 1) from
// the moment they join; pass state 2 tells the triangles taken into some region of the
// shell, and stays until the shell is done, so that a dropped region is not grown again.
// Boundary edges carry edge state 2 and the number while a region grows; the surface's
// outline walks them and leaves state 0. The walk measures the region's area and box on
// the way and hands them to the surface, whose preparation then need not visit the
// triangles again. The passes after the walk over a large region's lists run on the cores,
// and so does the walk itself once its queue is long, batch by batch, to the same result.
//
// Surface numbers have 20 bits: at the last one the detector stops adding and logs it.
class SupportSurfaceDetector
{
public:
    static constexpr std::uint32_t LastSurfaceNumber = (1u << 20) - 1;

    // Surfaces made are appended to `surfaces`; nextNumber is the number the next one
    // gets, raised for every surface made.
    SupportSurfaceDetector(double selectionAngle, double minArea, std::vector<std::unique_ptr<SupportSurface>> &surfaces,
                           int &nextNumber);

    // Every region of the shell's live triangles, main list then inverted list.
    void detectIn(const StlShell &shell);
    // The number limit stopped the detection; later shells add nothing.
    bool isFull() const { return m_full; }

    // The walk goes on in batches on the team once its queue holds teamFrom triangles not
    // yet visited, and looks from a batch on the cores when it holds batchFrom or more.
    // Tests lower both, so that a small mesh is walked in many batches; the defaults come
    // back with restoreTeamQueueLengths. Applies to every detector.
    static void setTeamQueueLengthsForTests(std::size_t teamFrom, std::size_t batchFrom);
    static void restoreTeamQueueLengths();

private:
    // Pass state of a triangle taken into a region of the shell being detected.
    static constexpr int TakenPass = 2;
    // Edge state of a boundary edge.
    static constexpr int BoundaryState = 2;

    // What lies across an edge of a region's triangle, as the walk finds it: a rim edge
    // (not Regular), no live neighbour, the region's own triangle, another region's, a
    // steep triangle to take, or a plain one that may fill a gap.
    enum class Across { Rim, Gone, Own, Other, Steep, Plain };

    // One look of a batch walked on the team, in the walk's order by key.
    struct BatchEvent
    {
        enum Kind : std::uint8_t { Nothing, Take, Boundary, Deferred };
        Kind kind;
        std::uint32_t key;
        StlTriangle *triangle; // taken; or the looking one, for a deferred look
        StlEdge *edge;
    };
    // What a chunk of a batch found, its events in order; a chunk without deferred looks
    // also as the triangles it takes and the boundary edges it met, in order.
    struct BatchChunk
    {
        std::vector<BatchEvent> events;
        bool deferred = false;
        std::vector<StlTriangle *> takes;
        std::vector<StlEdge *> edges;
        // The corners met.
        GrowingBox box;
        // Every triangle claimed has its place in the object's array.
        bool fits = true;
    };

    static void clearPassStates(const std::vector<StlTriangle *> &triangles);
    void growRegion(StlTriangle *seed, const StlShell &shell);
    std::size_t walkInOrder(std::size_t next, std::size_t untilPending);
    void visit(std::size_t position);
    void fetchAhead(std::size_t next) const;
    static void fetchTrianglesOf(const StlEdge &e);
    void markTaken(StlTriangle *t) const;
    void takeIntoRegion(StlTriangle *t);
    bool isSteep(const StlTriangle &t) const;
    Across across(StlEdge &e, const StlTriangle *v, StlTriangle *&f) const;
    void lookAcross(StlEdge *e, StlTriangle *v);
    void markBoundaryEdge(StlEdge *e) const;
    void addBoundaryEdge(StlEdge *e);
    bool fillsGap(const StlTriangle &f) const;
    void clearSideEdgesOf(StlTriangle &f);
    void cleanBoundary(const StlShell &shell);
    static bool leavesBoundary(const StlEdge &e, const StlShell &shell);
    void finishRegion();
    bool isDroppable() const;
    void releaseRegion();
    void makeSurface();
    void reserveSurfaceRecords();
    bool reserveNumber();

    // The walk of a long queue in batches, each the triangles queued but not yet visited,
    // looked from on the cores (SupportSurfaceDetectorBatches.cpp).
    static std::size_t teamWalkFrom();
    bool shellMayUseTeam(const StlShell &shell) const;
    void walkOnTeam(std::size_t next);
    bool walkBatch(Parallel::Team &team, std::size_t first);
    void lookFromChunk(BatchChunk &chunk, std::size_t first, std::size_t begin, std::size_t end);
    bool mayBecomeGapBeside(const StlEdge &e, const StlTriangle *v) const;
    void settleTakes(BatchChunk &chunk) const;
    void takeBatchInOrder(std::size_t chunks);
    void markTakenFrom(std::size_t first) const;
    std::size_t claimSlot(const StlTriangle &t) const;
    bool claim(StlTriangle *f, std::uint32_t key);
    std::uint32_t claimKeyOf(std::size_t slot) const;
    bool claimedBefore(const StlTriangle &t, std::uint32_t key) const;

    double m_angle;
    // Normal z below this faces down steeply enough.
    double m_threshold;
    double m_minArea;
    std::vector<std::unique_ptr<SupportSurface>> &m_surfaces;
    int &m_nextNumber;
    std::uint32_t m_number = 0;
    bool m_full = false;
    // The surfaces made up to which records are reserved.
    std::size_t m_reservedUpTo = 0;
    SupportSurface::Measures m_measures;
    // The triangles of the shell's regions that made no surface.
    std::vector<StlTriangle *> m_dropped;
    std::vector<StlTriangle *> m_region;
    std::vector<StlEdge *> m_boundary;
    // Which boundary edges leave the list in the clean-up.
    std::vector<char> m_leaves;

    // The batch walk's state. Each look of the detection has a key, counted on from one
    // batch to the next; a steep triangle is claimed by the first look at it, by key, in
    // its entry of m_claims (KeyLimit - key, 0 while unclaimed), one per triangle of the
    // object's array. While the team walks, the triangles it takes are told so by their
    // claims alone: their records are written once the walk is over.
    const StlObject *m_object = nullptr;
    bool m_teamUsable = false;
    bool m_inTeam = false;
    std::vector<std::uint32_t> m_claims;
    std::uint32_t m_nextKey = 0;
    std::uint32_t m_regionFirstKey = 0;
    // The claims from this key on are the current batch's, not yet settled.
    std::uint32_t m_batchFirstKey = 0;
    // The key of the look being made in order; claims before it count as taken.
    std::uint32_t m_lookKey = 0;
    std::vector<BatchChunk> m_chunks;
    std::vector<double> m_batchAreas;
};

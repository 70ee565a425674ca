#pragma once

#include <cstdint>
#include <deque>
#include <vector>

class HoleLoop;
class StlObject;
class StlTriangle;
class StlVertex;
struct Point3d;
struct VertexPairRecord;

// One cut across a triangle: two vertices of the object (so that equal points are one
// record), whether each end lies on the holding triangle's boundary, and a kind read
// from the two ends' location codes (segmentKind).
struct IntersectionSegment
{
    StlVertex *start = nullptr;
    StlVertex *end = nullptr;
    std::uint8_t startOnBoundary = 0;
    std::uint8_t endOnBoundary = 0;
    // 0 both ends inside, 1 only the start on the boundary, 2 only the end, 3 both with
    // the segment crossing the inside, 5 along one edge of the triangle.
    std::int32_t kind = 0;
};

// The cut record of a triangle that other triangles or a cut cross: the triangles that
// cross it, the segments along which it is cut and the loops into which its outline is
// divided. Created by the first triangle or segment added; owned and deleted by its
// triangle. The drivers (retriangulate…) replace the owner by the fill of its pieces and
// consume the segments and loops.
//
// Vertex marks are the two scratch bits of StlVertex: the record sets 2 on boundary ends
// and on a loop's vertices while it is being cut, clears them afterwards, and treats 1,
// set by the caller, as a stop mark for chains.
//
// Member functions are grouped by topic: mesh/IntersectionRecord.cpp holds the record
// and its lists; split/IntersectionRecordSegments.cpp the clean-up of the segments;
// split/IntersectionRecordOutline.cpp the outline, the chains and its division;
// split/IntersectionRecordFill.cpp the drivers and moving recorded points.
class IntersectionRecord
{
public:
    using Chain = std::deque<StlVertex *>;

    explicit IntersectionRecord(StlTriangle *owner) : m_owner(owner) {}
    // Frees the segments and loops still listed, then the arrays.
    ~IntersectionRecord();
    IntersectionRecord(const IntersectionRecord &) = delete;
    IntersectionRecord &operator=(const IntersectionRecord &) = delete;

    // The kind of a segment from the location codes of its ends in the holding triangle
    // (StlTriangle::locatePoint: 1-3 at a vertex, 4-6 on an edge, 0 or less inside).
    static int segmentKind(int a, int b);

    // --- lists (mesh/IntersectionRecord.cpp) ---------------------------------------------

    // Deletes the listed segments and loops and frees the arrays; the counts become 0.
    void destroyLists();

    StlTriangle *owner() const { return m_owner; }
    // Number of crossing triangles listed.
    std::uint16_t triangleCount() const { return m_triangleCount; }
    // Slots of the crossing-triangle and segment arrays, which always grow together.
    std::uint16_t capacity() const { return m_capacity; }
    // Crossing triangle i; null when i is not below the count.
    StlTriangle *triangleAt(int i) const;
    // Lists t as a crossing triangle: refused (0, nothing changes) once the capacity
    // exceeds 252; a triangle listed already leaves the count as it is. Both arrays grow
    // by 3 slots when full. Returns the count. Throws std::bad_alloc.
    int addTriangle(StlTriangle *t);
    bool hasTriangle(const StlTriangle *t) const;
    // Removes the first entry equal to t, the later ones moving down; returns the count.
    int removeTriangle(const StlTriangle *t);
    // Every crossing triangle's own record forgets this record's owner.
    void detachAll();
    // For the record of a copied triangle: other gets this record's capacity, fresh
    // arrays and as crossing triangles the triangles of the copied object at the same
    // indices (StlObject::triangleAt; an index it lacks is left out). Segments and loops
    // are not copied. Throws std::bad_alloc.
    void copyInto(IntersectionRecord &other, const StlObject &object) const;

    std::uint16_t segmentCount() const { return m_segmentCount; }
    // Segment i; null when i is not below the count.
    const IntersectionSegment *segmentAt(int i) const;
    // Takes the segment: deleted with 0 when its ends lie within a squared distance of
    // 1e-12, else appended (both arrays grow by 3 when full) with 1. Throws std::bad_alloc.
    int addEdge(IntersectionSegment *segment);
    // Both ends of every segment become the owner object's vertex at their position.
    void remapVertices();

    std::uint16_t loopCount() const { return m_loopCount; }
    HoleLoop *loopAt(int i) const { return i >= 0 && i < m_loopCount ? m_loops[i] : nullptr; }

    // --- segments (split/IntersectionRecordSegments.cpp) -----------------------------------

    // The owner records its segment with every crossing triangle in turn, which then
    // forgets the owner; then resolveSegments, and the crossing count becomes 0. Point
    // touches go to lonePoints.
    void intersectAll(std::vector<VertexPairRecord> &lonePoints);
    // Removes duplicate segments, shortens collinear overlaps and splits crossing
    // segments at one shared vertex. Comparisons restart after each split, bounded by
    // 4 · n² of them for n segments: false when the bound was reached (the segments are
    // then left as they stand), else true.
    bool resolveSegments();

    // --- outline and pieces (split/IntersectionRecordOutline.cpp) -----------------------

    // The owner's outline as the first loop: its three vertices, with the ends of every
    // kind-5 segment inserted on the edges that hold them; those segments are consumed.
    void buildOutline();
    // Move one chain of segments into chain (empty on entry), deleting the segments used:
    // 0 when there is none, 2 when a choice between several continuations was made, else 1.
    int takeBoundaryChain(Chain &chain);
    int takeChain(Chain &chain);
    // Cuts the loops by every chain: open chains split the loop that holds them, closed
    // ones are added as inner contours. False when a chain or contour lies in no loop:
    // every segment and loop is then deleted.
    bool splitOutline();
    // buildOutline, splitOutline, then every loop's nodes against the owner's normal;
    // the result of splitOutline.
    bool prepareLoops();

    // --- drivers and moving points (split/IntersectionRecordFill.cpp) -----------------------
    //
    // Each fills the pieces of the owner (prepareLoops, then the loops worked as a stack)
    // and consumes the segments and loops. False when the outline could not be divided:
    // nothing was made, and the caller keeps the owner as it was.

    // Triangles like the owner (its state bits).
    bool retriangulate();
    // resolveSegments first; afterwards every mesh edge between the two ends of a segment
    // becomes NonManifold, so that flood fills stop at the cut.
    bool retriangulateMarkingCuts();
    // Mesh triangles in the owner's shell with its normal, appended to triangles; the
    // owner's vertices are marked 1.
    bool retriangulateIntoShell(StlObject &object, std::vector<StlTriangle *> &triangles);

    // The owner's vertex at slot is about to move to p: the segment ends on the owner's
    // boundary along the two edges at that vertex move with it (0). When either edge is
    // too short along its dominant axis (1e-6) the owner is taken out instead: it leaves
    // the intersection lists of the others, its edges and vertices, and gets its deleted
    // bit (-1).
    int movePoints(int slot, const Point3d &p);

private:
    // Both arrays to newCapacity slots, the entries kept.
    void growArrays(std::uint16_t newCapacity);
    void appendLoop(HoleLoop *loop);
    void deleteSegmentAt(int i);
    void deleteAllSegmentsAndLoops();
    // Steps of resolveSegments.
    enum class PairResult { Unchanged, SecondDeleted, FirstSplit, Stop };
    PairResult resolvePair(int x, int y);
    PairResult resolveSharedEnd(int x, int y);
    PairResult resolveCrossing(int x, int y);
    bool splitSegmentAt(int i, StlVertex *b);
    void markShortenedAlongEdge(IntersectionSegment &s) const;
    // Steps of the chains. The first segment of a chain leaves the list, its boundary
    // ends marked 2.
    IntersectionSegment takeFirstSegment(int i);
    void extendChain(Chain &chain, bool atBack, bool stopAtAnyMark, bool markBoundary, bool &choice);
    HoleLoop *loopContaining(const Point3d &p) const;
    bool cutLoopsByChain(const Chain &chain, bool closed);
    void orderContours(std::vector<Chain> &contours) const;
    void insertKindFiveEnds(class HoleNode *v0);
    template <typename Step>
    bool fillPieces(Step step);

    std::uint16_t m_loopCapacity = 0;
    std::uint16_t m_loopCount = 0;
    std::uint16_t m_capacity = 0; // shared by the crossing-triangle and segment lists
    std::uint16_t m_triangleCount = 0;
    std::uint16_t m_segmentCount = 0;
    StlTriangle *m_owner;
    StlTriangle **m_triangles = nullptr;
    IntersectionSegment **m_segments = nullptr;
    HoleLoop **m_loops = nullptr;
    // The segments could not be resolved: the drivers make nothing.
    bool m_failed = false;
};

// The name the cut code uses for the same record.
using HoleSet = IntersectionRecord;

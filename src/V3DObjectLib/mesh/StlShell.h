#pragma once

#include "Point3d.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <vector>

class HoleLoop;
class StlEdge;
class StlObject;
class StlTriangle;
class StlVertex;
class SupportSurface;

// One connected component of a mesh. Its triangles sit in two lists by orientation
// class: the main list holds those wound like the first triangle of the flood fill,
// the inverted list the others; mainMisoriented says which of the two faces the wrong
// way. The shell lists triangles and edges of its object without owning them; it
// owns its sub-shells (pieces split off for cuts and unions).
//
// Member functions are grouped by topic: StlShell.cpp holds the record, its tests,
// marks and accessors, StlShellStatistics.cpp the statistics and box,
// StlShellOrientation.cpp the orientation classes, StlShellMembership.cpp the
// triangles moving in and out, StlShellJoins.cpp the joins of two shells,
// StlShellSplitting.cpp the split into connected parts (its flood fill, splitOffFrom,
// sits with StlObject's in StlObjectShells.cpp), StlShellBookkeeping.cpp the overlap
// and intersection lists and the representative point, holes/StlShellHoleTrace.cpp
// the tracing of hole loops, fill/StlShellHoleFilling.cpp their flat fill and
// reduce/StlShellReduction.cpp what the triangle reduction asks, StlShellPieces.cpp the
// pieces cut from a shell for cuts and unions; drawing arrays go in a file of their own.
//
// Walks that take triangles out of a list keep the others in order and run in one pass.
//
// StlShellAbsorb.cpp holds the wall patches of a hole and the shells they join.
// profilecut/StlShellInnerPieces.cpp holds the caps a toothed cut keeps of its curtains.
// support/StlShellSupportSurfaces.cpp holds the detection of the shell's support surfaces.
class StlShell
{
public:
    // Vectors rather than deques: a deque allocates a block even while empty, and a
    // broken mesh can hold hundreds of thousands of one-triangle shells.
    using TriangleList = std::vector<StlTriangle *>;

    // --- lifetime ---------------------------------------------------------

    StlShell();
    explicit StlShell(StlObject *owner);
    // Copies the orientation flags, index, marked count, area, volume and box, and sets
    // dirty; no owner, no lists, no ids (the copier adds the triangles).
    StlShell(const StlShell &other);
    StlShell &operator=(const StlShell &) = delete;
    // Deletes the sub-shells; never touches triangles, edges or hole loops, and forgets
    // the drawing arrays without freeing them (they point into a shared buffer).
    ~StlShell();

    // --- tests --------------------------------------------------------------

    bool isEmpty() const { return m_triangleCount == 0; }
    bool isSmall() const { return m_triangleCount < 100; }
    bool allMarked() const { return static_cast<std::int64_t>(m_markedCount) == m_triangleCount; }
    bool hasMarked() const { return m_markedCount != 0; }
    // Too few or too small triangles, against the owner's area, volume and live count.
    bool isNoise() const;
    // Number of wrongly oriented triangles: the size of the misoriented list.
    std::size_t invertedCount() const
    {
        return m_mainMisoriented ? m_triangles.size() : m_invertedTriangles.size();
    }

    // --- statistics (StlShellStatistics.cpp) ------------------------------------

    // Recounts the live triangles, sums area and volume figure, and decides which of
    // the two lists faces the wrong way. Nothing changes while both lists are empty.
    void updateStatistics();
    // updateStatistics, and the box of the listed triangles (+inf, -inf without any) from
    // the same read of their corners: a fill's closing step, the lists scattered in memory.
    void updateStatisticsAndBox();
    // Area and enclosed volume of all listed triangles (deleted ones included) by the
    // divergence formula; for pieces split off a shell. Throws std::out_of_range on a
    // shell without triangles.
    void computeExactAreaVolume();
    // Box of the live triangles; it stays inverted (+inf, -inf) without triangles.
    void updateBoundingBox();
    void translateBox(const Point3d &offset);
    // Component-wise.
    void scaleBox(const Point3d &factors);
    // Reflected about a / 2 on the axis (0-2): the corners exchange roles there.
    void mirrorBox(int axis, double a);

    // --- marks and redraw ---------------------------------------------------

    // The drawing data must be rebuilt; tells the owner too.
    void setDirty();
    // Marks or unmarks every live triangle unless all already are; always redraws.
    void setMarked(bool on);
    // Every listed triangle of the list, deleted ones included.
    void setMarkedTriangles(const TriangleList &list, bool on);
    void toggleMarks();
    // Appends every live marked triangle, main list then inverted list.
    void collectMarkedTriangles(std::deque<StlTriangle *> &out) const;
    // Soft-deletes (with detach) every marked triangle of both lists; marked count 0.
    void deleteMarkedTriangles();
    // Unmarks every shell of the owner, then marks exactly the given triangles.
    void markOnly(const std::vector<StlTriangle *> &triangles);
    // A cavity's outward orientation points into the cavity, so changing the flag
    // swaps which list is wrong.
    void setReversed(bool reversed);

    // --- orientation (StlShellOrientation.cpp) -----------------------------------
    //
    // flipped, where given, receives the flipped triangles for undo. Flipping a triangle
    // is StlTriangle::flipOrientation. The class bit of a list is the inverted bit of its
    // first triangle.

    // The main list is not empty and t's inverted bit is its class bit.
    bool isMainClass(const StlTriangle *t) const;
    // The wrong list holds every live triangle (and the right one none).
    bool isWhollyMisoriented() const;
    // Flips every listed triangle (deleted ones too); the lists stay, mainMisoriented flips.
    void invertNormals();
    // Moves t to the other list and flips it; a triangle of neither list stays (the
    // shell is redrawn all the same).
    void flipTriangle(StlTriangle *t);
    // Each triangle into the list its inverted bit calls for, nothing flipped; then
    // updateStatistics.
    void regroupByOrientation();
    // Flips and unmarks the marked triangles, each moving to the other list.
    void invertMarked(std::deque<StlTriangle *> *flipped);
    // Flips and unmarks the marked triangles of list: runs of marked ones go to
    // flippedOut, runs of unmarked ones to keptOut, both in list order.
    static void splitByMark(const TriangleList &list, TriangleList &flippedOut, TriangleList &keptOut);
    // Flips the whole class of t so that one list holds every triangle.
    void flipClassOf(StlTriangle *t, std::deque<StlTriangle *> *flipped);
    // Flips the wrongly oriented list and joins the two; invertedCount() is 0 afterwards.
    void fixOrientation(std::deque<StlTriangle *> *flipped);

    // --- membership (StlShellMembership.cpp) ------------------------------------------

    // With refuseDuplicate 0 when t is listed already (asked of the triangle's own
    // state, not by a search). Otherwise t joins the list of its class; 1.
    int addTriangle(StlTriangle *t, bool refuseDuplicate);
    // Room in both lists for as many triangles as other's hold, before a copy fills them
    // (on huge pages: the lists of a large shell run to megabytes).
    void reserveListsOf(const StlShell &other);
    void assignTrianglesTo(StlShell *shell);
    void setPassStates(int state);
    // Undoes removeTriangles: every listed triangle live again (with reattachEdges back
    // in its edges); with addToLive the owner's live count grows. Returns triangleCount.
    std::uint32_t reattachTriangles(bool reattachEdges, bool addToLive);
    // Deleted triangles leave the lists; live ones are soft-deleted and stay.
    void removeTriangles(bool detach);
    // Drops the triangles that another shell owns.
    void dropForeignTriangles();
    // Drops the triangles in a pass state other than 0, setting it to 0.
    void dropVisitedTriangles();
    // Owner of every listed triangle := this shell; with takeFromPrevious the shell that
    // owned them first gives them up.
    void reclaimTriangles(bool takeFromPrevious);
    // All triangles (or only the marked ones), main list then inverted list.
    void gatherTriangles(bool markedOnly, std::vector<StlTriangle *> &out) const;

    // --- joining shells (StlShellJoins.cpp) --------------------------------------------
    //
    // The other shell is left to the caller, who takes it out of the object's list.

    // A new triangle n joins this shell (neighbour u) and other (neighbour v): n and
    // other's triangles move into this shell's lists by how n's winding meets u's and v's.
    void absorbAcrossTriangle(StlShell *other, StlTriangle *n, const StlTriangle *u, const StlTriangle *v);
    // q of this shell and s of other share e: other's lists are appended (kept by other
    // for undo). 0 when e does not join q and s.
    int mergeAcrossEdge(StlShell *other, const StlEdge *e, const StlTriangle *q, const StlTriangle *s);
    // Repeats a recorded mergeAcrossEdge (redo): 1 when other is empty (nothing done), else 0.
    int absorbRecorded(StlShell *other);
    // Other's main and inverted lists onto the end of this shell's main list; no bits,
    // owners or counts change (splitIntoConnectedParts(…, true) sorts them out).
    void appendShellTriangles(const StlShell *other);
    bool mergedAligned() const { return m_mergedAligned; }

    // --- splitting (StlShellSplitting.cpp, StlObjectShells.cpp) -------------------------

    // The new (unlisted) shell of the seed's connected part among this shell's triangles.
    StlShell *splitOffFrom(StlTriangle *seed);
    // After deletions: keeps the last connected part found and returns the others in
    // newShells. 0 when no listed triangle was deleted (nothing changes), else 1.
    int splitIntoConnectedParts(std::vector<StlShell *> &newShells, bool ownAll);

    // --- overlap and intersection lists, representative point (StlShellBookkeeping.cpp)

    void addOverlapTriangle(StlTriangle *t);
    void clearOverlapTriangles();
    bool isNoiseWithOverlaps() const;
    void addIntersectingShell(StlShell *s) { m_intersectingShells.insert(s); }
    bool intersects(StlShell *s) const { return m_intersectingShells.count(s) != 0; }
    void clearIntersectingShells() { m_intersectingShells.clear(); }
    const std::set<StlShell *> &intersectingShells() const { return m_intersectingShells; }
    // The centroid (and normal) of the first well-shaped live triangle away from borders
    // and shell overlaps, inverted list first: 1. Else the first triangle's, 0. Nothing
    // and 0 for a shell without triangles.
    int representativePoint(Point3d &point, Point3d *normal) const;

    // --- pieces for cuts and unions (StlShellPieces.cpp) ------------------------------
    //
    // A piece grows from a seed across Regular and Crease edges to triangles of this shell
    // that are live, unvisited (passState 0) and free of shellOverlap; each taken triangle
    // gets passState 1, which the caller clears. Pieces list their triangles in the main
    // list without owning them, and are owned by this shell until removeSubShells or
    // replaceBySubShells.

    const std::vector<StlShell *> &subShells() const { return m_subShells; }
    // The new piece grown from seed, appended to subShells.
    StlShell *addSubShellFrom(StlTriangle *seed);
    // As addSubShellFrom for the toothed cut: a piece that reaches a vertex of scratch 1
    // (removed side) or shows no outward NonManifold edge loses its live triangles
    // (removed with detach) and is destroyed: null. Otherwise the piece.
    StlShell *addSubShellOrDiscard(StlTriangle *seed);
    // One piece per connected part of the live triangles without shellOverlap, main list
    // then inverted list; passStates end 0. With onlyIfMarked nothing happens unless the
    // first triangle of each non-empty list is marked. Returns 0.
    int splitConnectedPieces(bool onlyIfMarked);
    // Sets reversed on every piece that is tiny (fewer than 3 triangles, area and volume
    // below 0.001 of this shell's) or lies inside a closed shell that intersects this one,
    // judged by the crossings above the piece's representative point.
    void markInnerSubShells();
    // The reversed pieces lose their triangles (removed with detach); every piece is
    // destroyed and subShells emptied.
    void removeSubShells();
    // False without pieces. Otherwise this shell leaves the owner's shell list and every
    // piece joins its back, in order, owning its triangles (sorted into the two lists,
    // statistics and marked count taken); subShells is emptied. This shell is left to the
    // caller.
    bool replaceBySubShells();

    // --- caps of the toothed cut (profilecut/StlShellInnerPieces.cpp) ---------------------

    // A curtain shell split along the object: a piece grows (addSubShellOrDiscard) from
    // every live triangle of the main list, then of the inverted list, in pass state 0 and
    // free of shellOverlap; the pieces inside the object stay in subShells, the others are
    // deleted. Pass states end 0.
    void splitKeepingInnerPieces();

    // --- triangle reduction (reduce/StlShellReduction.cpp) ----------------------------

    // The soft-deleted triangles leave both lists, the others keep their order; the
    // triangle and marked counts become those of the rest. Returns the triangle count.
    std::uint32_t dropDeletedTriangles();

    // --- hole loops (holes/StlShellHoleTrace.cpp) ------------------------------------
    //
    // Edge flag 1 marks the border edges a trace has taken; Border edges keep it for the
    // caller to clear, non-manifold ones are listed in the loop-edge list instead and
    // flagged only while this shell traces, so that each of their shells traces once.

    // The loop of this shell's border through e, an edge that borders the shell (Border,
    // or non-manifold with one triangle here) and is not flagged: walked against the
    // winding of the shell's triangle on e, so that it runs counter-clockwise about the
    // outward normal, measured, listed in the hole-loop list and returned. Null when no
    // loop of more than two vertices is found.
    HoleLoop *traceHoleLoop(StlEdge *e);
    // Edge flag 1 := on for every edge of the loop-edge list.
    void setLoopEdgesVisited(bool on);
    // Empties the loop-edge and hole-loop lists; the loops are not destroyed (whoever
    // takes them from the list owns them).
    void clearHoleWork();
    const std::vector<HoleLoop *> &holeLoops() const { return m_holeLoops; }
    // Triangulates the hole-loop list, last loop first, into loose triangles appended to
    // output (the caller owns them); the loops are destroyed and the list ends empty.
    void processHoleLoops(std::vector<StlTriangle *> &output);
    const std::vector<StlEdge *> &loopEdges() const { return m_loopEdges; }

    // --- wall patches of a hole (StlShellAbsorb.cpp) ------------------------------------

    // Appends the triangles to the main list (main) or the inverted list, counts them and
    // becomes their owner.
    void appendTriangles(const std::deque<StlTriangle *> &triangles, bool main);
    // Moves both lists into target, main to main when same and crosswise otherwise; target
    // becomes their owner and takes the triangle and marked counts, this shell ends empty.
    void absorbInto(StlShell *target, bool same);
    // The shell that absorbed this one while a wall patch joined; null until then.
    StlShell *mergedInto() const { return m_mergedInto; }
    void setMergedInto(StlShell *shell) { m_mergedInto = shell; }

    // --- support surfaces (support/StlShellSupportSurfaces.cpp) -------------------------

    // The surfaces of the shell's triangles facing down beyond the selection angle
    // (degrees), found by SupportSurfaceDetector and appended to surfaces; the first is
    // numbered nextNumber, which is raised for each. Returns 0.
    int detectSupportSurfaces(double angle, double minArea, std::vector<std::unique_ptr<SupportSurface>> &surfaces,
                              int &nextNumber) const;

    // --- membership -----------------------------------------------------------

    // Triangles of that list that the owner counts as valid.
    std::uint32_t validMainCount() const;
    std::uint32_t validInvertedCount() const;

    // --- accessors ----------------------------------------------------------

    StlObject *object() const { return m_owner; }
    void setObject(StlObject *owner) { m_owner = owner; }

    bool isRemoved() const { return m_removed != 0; }
    void setRemoved(bool on) { m_removed = on ? 1 : 0; }
    // The removed byte itself: the hollow command tells its kinds of removal apart by value.
    int removedByte() const { return m_removed; }
    void setRemovedByte(int value) { m_removed = static_cast<std::uint8_t>(value); }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    bool isOpen() const { return m_open; }
    void setOpen(bool on) { m_open = on; }
    bool isReversed() const { return m_reversed; }
    bool mainMisoriented() const { return m_mainMisoriented; }
    void setMainMisoriented(bool on) { m_mainMisoriented = on; }
    bool isDirty() const { return m_dirty; }

    std::uint32_t index() const { return m_index; }
    void setIndex(std::uint32_t index) { m_index = index; }

    int markedCount() const { return m_markedCount; }
    void setMarkedCount(int n) { m_markedCount = n; }
    // n may be negative.
    void addToMarkedCount(int n) { m_markedCount += n; }

    std::uint32_t triangleCount() const { return m_triangleCount; }
    void setTriangleCount(std::uint32_t n) { m_triangleCount = n; }
    void decreaseTriangleCount(std::uint32_t n) { m_triangleCount -= n <= m_triangleCount ? n : m_triangleCount; }

    // Absolute value.
    double area() const { return std::fabs(m_area); }
    void setArea(double a) { m_area = a; }
    // Signed volume figure: three times the enclosed volume of a closed shell.
    double volume() const { return m_volume; }
    void setVolume(double v) { m_volume = v; }

    const Point3d &boxMin() const { return m_boxMin; }
    const Point3d &boxMax() const { return m_boxMax; }
    void setBoxMin(const Point3d &p) { m_boxMin = p; }
    void setBoxMax(const Point3d &p) { m_boxMax = p; }

    TriangleList &triangles() { return m_triangles; }
    const TriangleList &triangles() const { return m_triangles; }
    TriangleList &invertedTriangles() { return m_invertedTriangles; }
    const TriangleList &invertedTriangles() const { return m_invertedTriangles; }

    // Display-list or buffer ids of the drawing code, slot 0-5; the shell only stores them.
    // listId1 … listId6 name slots 0 to 5.
    std::uint32_t listId(int i) const { return m_listIds[i]; }
    void setListId(int i, std::uint32_t id) { m_listIds[i] = id; }
    std::uint32_t listId1() const { return m_listIds[0]; }
    std::uint32_t listId2() const { return m_listIds[1]; }
    std::uint32_t listId3() const { return m_listIds[2]; }
    std::uint32_t listId4() const { return m_listIds[3]; }
    std::uint32_t listId5() const { return m_listIds[4]; }
    std::uint32_t listId6() const { return m_listIds[5]; }
    void setListId1(std::uint32_t id) { m_listIds[0] = id; }
    void setListId2(std::uint32_t id) { m_listIds[1] = id; }
    void setListId3(std::uint32_t id) { m_listIds[2] = id; }
    void setListId4(std::uint32_t id) { m_listIds[3] = id; }
    void setListId5(std::uint32_t id) { m_listIds[4] = id; }
    void setListId6(std::uint32_t id) { m_listIds[5] = id; }

    int edgeLineCount() const { return m_edgeLineCount; }
    int creaseLineCount() const { return m_creaseLineCount; }
    int borderLineCount() const { return m_borderLineCount; }

    // The drawing arrays point into the shared drawing buffer; null while none are prepared.
    float *vertexArray() const { return m_vertexArray; }
    float *normalArray() const { return m_normalArray; }
    std::uint32_t *unmarkedIndexArray() const { return m_unmarkedIndexArray; }
    std::uint32_t *markedIndexArray() const { return m_markedIndexArray; }
    std::uint32_t *edgeLineArray() const { return m_edgeLineArray; }
    std::uint32_t *creaseLineArray() const { return m_creaseLineArray; }
    std::uint32_t *borderLineArray() const { return m_borderLineArray; }

    // The overlap list, or null when it is empty.
    std::vector<StlTriangle *> *overlapTriangles() { return m_overlapTriangles.empty() ? nullptr : &m_overlapTriangles; }

private:
    // updateStatistics; with withBox, the box as updateStatisticsAndBox sets it.
    void sumLists(bool withBox);
    // The main class bit: the main list's, else the opposite of the inverted list's.
    bool mainClassBit() const;
    // Other's main list onto this shell's main list (aligned) or inverted list, its
    // inverted list onto the other one, bits and owners rewritten; counts added.
    void appendRecorded(const StlShell *other, bool aligned);
    // Step of splitIntoConnectedParts: this shell becomes the last part found.
    void takeOverLastPart(std::vector<StlShell *> &newShells);
    // The first triangle of the main list, else of the inverted list; null when both are empty.
    const StlTriangle *firstListedTriangle() const;
    // Steps of the pieces (StlShellPieces.cpp).
    bool isTinyPiece(StlShell &piece) const;
    bool isPieceInside(const StlShell &piece, const Point3d &r, const StlShell &other) const;
    void countMarkedTriangles();
    // Step of traceHoleLoop (holes/StlShellHoleTrace.cpp).
    StlTriangle *holeStartTriangle(StlEdge *e, StlVertex *&a, StlVertex *&b) const;

    std::uint8_t m_removed = 0;
    StlShell *m_mergedInto = nullptr;
    bool m_mainMisoriented = false;
    bool m_visible = true;
    bool m_open = false;
    bool m_reversed = false;
    bool m_dirty = true;
    std::uint32_t m_index = 0;
    std::int32_t m_markedCount = 0;
    bool m_mergedAligned = false;
    std::uint32_t m_listIds[6] = {};
    float *m_vertexArray = nullptr;
    float *m_normalArray = nullptr;
    std::uint32_t *m_unmarkedIndexArray = nullptr;
    std::uint32_t *m_markedIndexArray = nullptr;
    std::uint32_t *m_edgeLineArray = nullptr;
    std::uint32_t *m_creaseLineArray = nullptr;
    std::uint32_t *m_borderLineArray = nullptr;
    std::uint32_t m_triangleCount = 0;
    std::int32_t m_edgeLineCount = 0;
    std::int32_t m_creaseLineCount = 0;
    std::int32_t m_borderLineCount = 0;
    StlObject *m_owner = nullptr;
    double m_area = 0;
    double m_volume = 0;
    Point3d m_boxMin;
    Point3d m_boxMax;
    TriangleList m_triangles;
    TriangleList m_invertedTriangles;
    std::set<StlShell *> m_intersectingShells;
    std::vector<StlShell *> m_subShells; // owned
    std::vector<StlTriangle *> m_overlapTriangles;
    std::vector<HoleLoop *> m_holeLoops;
    std::vector<StlEdge *> m_loopEdges;
};

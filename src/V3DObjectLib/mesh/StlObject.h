#pragma once

#include "HugePages.h"
#include "NearPairRecord.h"
#include "Point3d.h"
#include "TriangleHeight.h"
#include "VertexKey.h"
#include "VertexRemovalWork.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

class BasicCutter;
class CandidateQueue;
class HoleLoop;
class MeshCopyStore;
class MeshOctree;
struct OverlapQuery;
struct Matrix4d;
class PercentProgress;
class Perforator;
class PlanarCutter;
class RemovalSchedule;
struct ReductionCandidate;
class SlaSupport;
class SliceLayer;
class SliceStack;
class StlEdge;
class StlShell;
class StlTriangle;
class StlVertex;
class VBaseStream;
struct FacetBox;
struct TriangleIndices;
struct BasicCutNotes;
enum class BasicCutResult;

// Two vertices that a segment joins, for the close-vertex searches: first, second, a
// zero word and a spare word.
struct VertexPairRecord
{
    StlVertex *first = nullptr;
    StlVertex *second = nullptr;
    std::uint32_t zero = 0;
    std::uint32_t spare = 0;
};

// The shells of one shell that a deletion split: the split shell first, then the shells
// split off it. Undo joins them again (rejoinShellGroups).
using ShellGroup = std::vector<StlShell *>;
using ShellGroupList = std::vector<ShellGroup>;

// A quick triangle count of an STL file from its size, for memory estimates: size / 50
// for a binary file (one of its first 100 bytes is 128 or more), size / 200 for a text
// file; 0 when the file cannot be read or holds fewer than 100 bytes.
int estimateStlTriangleCount(const std::wstring &path);

// One triangle mesh: it owns its vertices, triangles, edges and shells, and keeps the
// box, area and volume, the results and done-flags of the diagnoses, the border-edge
// and hole lists and the mesh octree behind every spatial query. The scene object
// derives from it and overrides most of its virtual operations; a bare object answers
// as a slice object or a bare mesh does.
//
// The object takes no lock: whoever changes or examines a mesh holds its scene
// object's mutex, and passes keep their working state in the records' scratch fields.
//
// Member functions are grouped by topic, each group in its own source file:
// StlObject.cpp (lifetime, accessors, arrays, element passes), StlObjectMeasures.cpp
// (area, volume, validity), StlObjectCounts.cpp (the virtual counts),
// StlObjectReduction.cpp (the scratch stacks of the triangle reduction),
// octree/StlObjectOctree.cpp (queries answered by the mesh octree), StlObjectProgress.cpp,
// StlObjectHoles.cpp, StlObjectSupport.cpp and StlObjectSliceStack.cpp (what the
// object holds of those subsystems), StlObjectShellOperations.cpp (shell copies,
// search state, appended edges and vertices), StlObjectCreation.cpp (single triangles
// made and restored), StlObjectMarking.cpp (flat and smooth regions marked),
// StlObjectDeletion.cpp (marked triangles and duplicates deleted, shells regrouped),
// StlObjectShellList.cpp (the shell and border-edge lists) and StlObjectBookkeeping.cpp
// (arrays set from ready parts, refresh after a load), holes/StlObjectHoleTrace.cpp
// (the hole loops of every shell traced), diagnostics/StlObjectDiagnostics.cpp
// (border edges, the diagnostics run), diagnostics/StlObjectBadContours.cpp (hole loops
// traced from the border edges), diagnostics/StlObjectNearBadEdges.cpp
// (near bad edges, the default stitch tolerance), diagnostics/StlObjectIntersections.cpp
// (overlaps and self-intersections), diagnostics/StlObjectShellNesting.cpp (cavity
// shells), octree/StlObjectWindowMarking.cpp (marking through a screen window, overlaps
// with another object), fill/StlObjectHoleFilling.cpp (hole filling) and
// fill/StlObjectRecycledTriangle.cpp (triangles from the reduction's stacks),
// reduce/StlObjectTriangleReduction.cpp (the reduction loops and their candidates),
// reduce/StlObjectVertexRemoval.cpp (one vertex removed, its hole refilled),
// reduce/StlObjectLiveRebuild.cpp (the mesh rebuilt from its live triangles),
// repair/StlObjectOrientation.cpp (normals fixed and flipped), repair/StlObjectStitching.cpp
// (border edges stitched, close vertices merged), repair/StlObjectNoiseShells.cpp,
// repair/StlObjectNeedles.cpp (needles and spikes), repair/StlObjectSmallTriangles.cpp and
// split/StlObjectIntersectionRepair.cpp (the steps of the intersection repair),
// union/StlObjectShellUnion.cpp (intersection repair and shell union) and
// union/StlObjectCutHoleLoops.cpp (the holes the union leaves traced). Further
// operations (building, transforms and copies, snapshots, repairs …) go in files of their
// own.
// Hollowing through the offset grid: hollow/StlObjectHollow.cpp.
// The marked regions of a support surface: support/StlObjectSurfaceRegion.cpp.
// Support surface detection: support/StlObjectSupportDetection.cpp.
// Drilling a hole with a perforator: perforate/StlObjectDrillHole.cpp.
// The planar cut of this object: cut/StlObjectPlanarCut.cpp.
// Shrink wrap through the offset grid: wrap/StlObjectShrinkWrap.cpp (the grid run) and
// wrap/StlObjectShrinkWrapMesh.cpp (the target's mesh built from the grid's triangles).
// The toothed cut along a profile: profilecut/StlObjectBasicCut.cpp.
// Compaction of the triangle array: StlObjectCompaction.cpp; the window query of the
// mesh octree: octree/StlObjectWindowQuery.cpp.
class StlObject
{
public:
    StlObject();
    StlObject(const StlObject &) = delete;
    StlObject &operator=(const StlObject &) = delete;

    // --- virtual interface, in slot order ---------------------------------------

    virtual ~StlObject();
    virtual std::wstring nameW() const;
    virtual void setNameW(const std::wstring &name);
    virtual std::wstring sourcePath() const;
    virtual void setFilePath(const std::wstring &path);
    virtual std::wstring filePath() const;
    // Whether calculation task `task` was asked to start again, so that a long pass
    // stops early; a bare object never restarts.
    virtual bool isCalcTaskRestarting(int task) const;
    virtual double area() const;
    virtual double volume() const;
    virtual void getBoundingBoxMin(Point3d &out) const;
    virtual void getBoundingBoxMax(Point3d &out) const;
    virtual std::uint32_t liveTriangleCount() const;
    virtual std::uint32_t vertexCount() const;
    virtual int overlapCount() const;
    virtual int intersectionCount() const;
    virtual bool isNormalsChecked() const;
    virtual bool isBadEdgesChecked() const;
    virtual bool isHolesChecked() const;
    virtual bool isShellsChecked() const;
    virtual bool isIntersectionsChecked() const;
    virtual bool isDiagnosticsComplete() const;
    // Any inverted triangle, bad edge, near bad edge, valid hole or noise shell, asked
    // through the virtual counts in that order.
    virtual bool hasProblems() const;
    // Runs checkBadContours; returns 0.
    virtual int updateBadContours();
    virtual int badEdgeCount() const;
    virtual int nearBadEdgeCount() const;
    virtual std::uint32_t edgeCount() const;
    virtual int validEdgeCount() const;
    virtual int validVertexCount() const;
    virtual int usedVertexCount() const;
    virtual int holeCount() const;
    // The loops of the hole list whose valid flag is set.
    virtual int validHoleCount() const;
    virtual int noiseShellCount() const;
    virtual int invertedTriangleCount() const;

    // --- plain accessors ---------------------------------------------------------

    // Both return 0.
    int setArea(double a);
    int setVolume(double v);

    const Point3d *boundingBoxMin() const { return &m_boundingBoxMin; }
    const Point3d *boundingBoxMax() const { return &m_boundingBoxMax; }
    void getBoundingBox(Point3d &min, Point3d &max) const;
    // Size of the box along axis 0, 1 or 2 (0 for any other axis).
    double extent(int axis) const;

    void setLiveTriangleCount(std::uint32_t n) { m_liveTriangles = n; }
    void addLiveTriangles(int n) { m_liveTriangles += static_cast<std::uint32_t>(n); }

    // Used entries of the triangle array, soft-deleted ones included.
    std::uint32_t triangleCount() const { return m_triangleCount; }
    // At most the capacity.
    void setTriangleCount(std::uint32_t n);
    std::uint32_t triangleCapacity() const { return m_triangleCapacity; }

    StlTriangle **triangleArray() const { return m_triangles; }
    StlEdge **edgeArray() const { return m_edges; }
    std::deque<StlVertex *> &vertices() { return m_vertices; }
    const std::deque<StlVertex *> &vertices() const { return m_vertices; }
    const std::deque<StlShell *> &shells() const { return m_shells; }

    // Null when i (taken as unsigned) is not below the triangle count or the number of
    // vertices.
    StlTriangle *triangleAt(std::uint32_t i) const { return i < m_triangleCount ? m_triangles[i] : nullptr; }
    StlVertex *vertexAt(std::uint32_t i) const { return i < m_vertices.size() ? m_vertices[i] : nullptr; }

    void setShellsOverlap(bool on) { m_shellsOverlap = on; }
    void setMeshShared(bool on) { m_meshShared = on; }
    // The object's support set, made with the object and owned by it.
    SlaSupport *supportSet() const { return m_supportSet; }
    // The support set is deleted and a new one with the default parameters made
    // (StlObjectSupport.cpp).
    void resetSupportParameters();
    // Set while a generation changes the supports: the drawing leaves them alone.
    void setGeneratingSupport(bool on) { m_generatingSupport = on; }
    bool isGeneratingSupport() const { return m_generatingSupport; }
    void setModified(bool on) { m_modified = on; }
    bool isModified() const { return m_modified; }
    void setShellsChanged() { m_shellsChanged = true; }

    void setNormalsChecked(bool on) { m_normalsChecked = on; }
    void setBadEdgesChecked(bool on) { m_badEdgesChecked = on; }
    void setHolesChecked(bool on) { m_holesChecked = on; }
    void setShellsChecked(bool on) { m_shellsChecked = on; }
    // The normals, bad-edge, hole and intersection flags; the shell flag keeps its value.
    void setDiagnosticFlags(bool on);

    double stitchTolerance() const { return m_stitchTolerance; }
    void setStitchTolerance(double t) { m_stitchTolerance = t; }

    // A slice object holds its layers in a slice stack; only such an object can be written as SLC.
    bool hasSliceStack() const { return m_sliceStack != nullptr; }
    SliceStack *sliceStack() const { return m_sliceStack; }

    // --- array and number keeping -----------------------------------------------------

    // Appends t (index = position); both counts grow by one; into the octree when there is one.
    void appendTriangle(StlTriangle *t);
    void addEdge(StlEdge *e);
    // Forgets the last n edges without freeing them (their undo owns them); returns n.
    std::uint32_t dropLastEdges(std::uint32_t n);
    // Appends n triangles in order, each numbered by its new position; the live count
    // is left to the caller.
    void appendTriangleArray(std::uint32_t n, StlTriangle *const *array);
    // Appends n edges in order.
    void appendEdgeArray(std::uint32_t n, StlEdge *const *array);
    void renumberTriangles();
    void renumberVertices();
    // Appends the vertices, numbered 0, 1, 2 … in order; the vertex count becomes their number.
    void setVertices(const std::vector<StlVertex *> &vertices);
    // passState := 0 on every triangle.
    void clearTriangleStateBits();
    // passState and surface number := 0 on every triangle.
    void clearSurfaceNumbers();
    // Scratch bits := 0 on every edge that is not Retired.
    void resetEdgeStates();
    // Mean length of the edges from position 1 on that are not Retired; 0 with fewer
    // than two edges.
    double averageEdgeLength() const;

    // Every edge of the array goes into the edge slots of the live triangles that join its
    // two ends, and lists them; for a mesh read with edges that name only their vertices.
    // Runs on the cores. A triangle outside the triangle array, or whose slot an edge of the
    // same two ends took already, is listed by the edge but keeps its slot.
    void attachEdgesToTriangles();

    // The first triangle (in a's list order) that a, b and c all list; deleted ones count.
    StlTriangle *findTriangleByVertices(const StlVertex *a, const StlVertex *b, const StlVertex *c) const;

    // Empties the object while keeping it alive: octree, elements, shells, border
    // edges and hole loops go, and the vertex count becomes 0 also when the elements
    // belong to another object; the other counters, box and flags keep their values.
    void clearMesh();

    // --- compaction of the triangle array (StlObjectCompaction.cpp) ----------------------

    // The soft-deleted triangles leave the triangle array; the others close up in order
    // and are numbered by their new places. The records that left are not freed while the
    // mesh lives, as undo lists may hold them: restoreTriangle and undeleteTriangle put
    // such a record back at the array's end.
    void compactTriangles();

    // --- measures and validity (StlObjectMeasures.cpp) ------------------------------

    // The enclosed, signed volume and the area of the live triangles.
    void computeAreaAndVolume();
    bool isValidVertex(const StlVertex *v) const;
    bool isValidTriangle(const StlTriangle *t) const;
    bool isValidEdge(const StlEdge *e) const;

    // --- scratch stacks of the triangle reduction (StlObjectReduction.cpp) -------------

    // Soft-deletes t, pushing it and every edge it leaves Retired on the stacks;
    // 1 when t was already deleted, else 0.
    int retireTriangle(StlTriangle *t);
    // Pops the top edge, then returns the highest Retired edge still on the stack
    // (which stays there), or null.
    StlEdge *popRetiredEdge();
    // Soft-deletes t and takes it out of its edges' and vertices' lists; returns 0.
    int discardTriangle(StlTriangle *t);
    std::vector<StlTriangle *> &retiredTriangles() { return removalWork().retiredTriangles; }
    std::vector<StlEdge *> &retiredEdges() { return removalWork().retiredEdges; }
    bool markReducedTriangles() const { return m_markReducedTriangles; }
    void setMarkReducedTriangles(bool on) { m_markReducedTriangles = on; }

    // --- triangle reduction (reduce/StlObjectTriangleReduction.cpp, reduce/StlObjectVertexRemoval.cpp,
    //     reduce/StlObjectLiveRebuild.cpp) --------------------------------------------------
    //
    // Vertices leave one at a time, cheapest first, and each hole is refilled from the
    // records of the fan it leaves. A reduction ends with every removed vertex gone from
    // `vertices` and vertexCount equal to its size.

    // Removes percent % of the live triangles (of the marked ones with
    // markReducedTriangles, which stays set), then deletes the octree. 1, also for a
    // percentage of 0 or below (nothing removed); 0 with nothing changed for one that is
    // not finite or not below 100.
    int reduceTriangles(float percent);
    // The loop of reduceTriangles. Returns 0.
    int reduceByPercentage(float percent);
    // Removes every interior and crease vertex whose cost stays below bound (a squared
    // distance); with progress, advances it within range on task 48.
    void reduceBelowError(double bound, int *progress, int range);
    // The clean-up of the shrink wrap: reduceBelowError at 1e-10 of the squared box
    // diagonal, shells of fewer than 4 live triangles dropped, the mesh rebuilt from its
    // live triangles with edges. Clears markReducedTriangles.
    void reduceForShrinkWrap(int *progress, int range);
    // Classifies every vertex and queues the interior and crease ones that have a cost.
    void collectVertexCandidates(CandidateQueue &queue);
    // Queues the vertices all of whose live triangles are marked, border ones included.
    void collectMarkedVertexCandidates(CandidateQueue &queue);
    // Retires the vertex's fan and refills the hole; the vertex stays in `vertices`
    // without triangles.
    void removeVertex(const ReductionCandidate &candidate);
    // Fills the loops to the end with the reduction's recycled triangles; the queue is
    // empty afterwards.
    void fillLoopQueue(std::deque<HoleLoop *> &loops);
    // Rebuilds vertices, triangles and edges from the live triangles, the corners passing
    // through single precision; shells, border edges and hole loops go with the old records.
    void rebuildFromLiveTriangles();

    // --- deleting triangles (StlObjectDeletion.cpp) ---------------------------------------
    //
    // Shells that leave the shell list go to the caller's removed list when one is given
    // (an undo keeps them); without one they are destroyed.

    // Soft-deletes t: its shell loses it from the counts and is redrawn; with detach it
    // also leaves its edges' lists, and the first edge that becomes Border joins the
    // border-edge list. 1 when t was already deleted, else 0.
    int removeTriangle(StlTriangle *t, bool detach);
    // Deletes the marked triangles; a wholly marked shell leaves the shell list whole.
    // Then regroupShells. 1 when a triangle or shell was removed, else 0.
    int deleteMarked(ShellGroupList &groups, std::vector<StlShell *> *removed = nullptr);
    // Empty shells leave the list; a shell with deleted triangles is split into its
    // connected parts, each split recorded as a group. Returns 0.
    int regroupShells(ShellGroupList &groups, std::vector<StlShell *> *removed);
    // Of two overlapping triangles on the same three vertices one is deleted; noise
    // shells with overlaps go whole. 1 when a shell left the shell list, else 0.
    int removeDuplicateTriangles(std::vector<StlShell *> *removed);

    // --- marking (StlObjectMarking.cpp) -------------------------------------------------
    //
    // From the seed across Regular edges, the seed's mark toggled and given to what is
    // reached; changed receives every triangle whose mark changed, the seed first. A null
    // or deleted seed marks nothing. Both return 0.

    // Only triangles within one degree of the seed's normal.
    int markPlane(StlTriangle *seed, std::vector<StlTriangle *> &changed);
    int markSurface(StlTriangle *seed, std::vector<StlTriangle *> &changed);

    // --- creating single triangles (StlObjectCreation.cpp) --------------------------------
    //
    // a, b and c must be vertices of this object: a null vertex, one of another object, a
    // repeated vertex or two corners at one place give null and change nothing.

    // Report slots of buildTopology: the shell made for a free triangle, the shells merged away.
    using TopologyReport = StlShell *[3];
    // The triangle with edges found or made, its orientation taken from its neighbours,
    // joined to their shells (merging them) or given a new one, in the octree.
    StlTriangle *buildTopology(StlVertex *a, StlVertex *b, StlVertex *c, TopologyReport *report);
    // buildTopology, appending what it made and merged away to the lists given.
    StlTriangle *addTriangleWithResult(StlVertex *a, StlVertex *b, StlVertex *c, std::vector<StlTriangle *> *triangles,
                                       std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells);
    // Appended with its edges (creases at 20 degrees), into the shell when one is given.
    StlTriangle *createTriangleInShell(StlVertex *a, StlVertex *b, StlVertex *c, StlShell *shell);
    // As createTriangleInShell, taking the template's shell, normal, states and marks; in
    // the octree.
    StlTriangle *createTriangleLike(StlVertex *a, StlVertex *b, StlVertex *c, const StlTriangle *templateTriangle);
    // Not appended and no shell: the caller does both. New edges go to edges when given,
    // else to the edge array. Asking for a triangle that exists removes it (null).
    StlTriangle *createTriangle(StlVertex *a, StlVertex *b, StlVertex *c, std::deque<StlEdge *> *edges);
    // Appended without edges or shell.
    StlTriangle *createTriangleFromPoints(StlVertex *a, StlVertex *b, StlVertex *c);
    // Undoes a soft delete: back in its edges and its shell. 1 when restored, 0 for a
    // null or live triangle.
    int restoreTriangle(StlTriangle *t);
    // Back in its edges, its shell left alone. 1, or 0 for a null or live triangle.
    int undeleteTriangle(StlTriangle *t);

    // --- the shell and border-edge lists (StlObjectShellList.cpp) -------------------------
    //
    // Removing shells from the list clears the bad-edge, hole and intersection done-flags.

    void removeShell(StlShell *shell);
    // The shells flagged removed leave the list.
    void removeFlaggedShells();
    // The shells whose removed byte is value, in list order, with the byte reset to 0.
    std::vector<StlShell *> takeFlaggedShells(int value);
    // Shells of fewer than 100 triangles behind the others, in no particular order.
    void moveSmallShellsLast();
    // One shell per connected part of the array's unvisited triangles, appended to
    // shells (to the object's list when none is given).
    void buildShellsFromTriangles(const std::vector<StlTriangle *> &triangles, std::deque<StlShell *> *shells);
    int openShellCount() const;
    // Keeps, in order, the border-edge entries that are still Border.
    void refreshBorderEdges();
    void addBorderEdge(StlEdge *e) { m_borderEdges.push_back(e); }
    const std::vector<StlEdge *> &borderEdges() const { return m_borderEdges; }

    // --- shell operations of the object (StlObjectShellOperations.cpp) ----------------------

    // Every shell of the list gets this object as owner; with reclaim its triangles too.
    void adoptShells(bool reclaim);
    // New triangles of this object on the shell's corners (flipped with inverted),
    // vertices shared through the octree. False without an octree or for an empty shell.
    bool copyShellInto(StlShell *shell, bool inverted);
    // Octree node states and vertex scratch bits to 0; nothing without an octree.
    void resetSearchState();
    void clearVertexScratch();
    void appendEdges(const std::deque<StlEdge *> &edges);
    void addVertex(StlVertex *v) { appendVertex(v); }
    // The vertices at the two points (found or added); null when they are one vertex.
    std::unique_ptr<VertexPairRecord> makeVertexPair(const Point3d &start, const Point3d &end);

    // --- bookkeeping (StlObjectBookkeeping.cpp) -------------------------------------------

    // The array becomes the list's triangles in order (room for 10 more); counts and
    // indices follow.
    void setTriangleArray(const std::vector<StlTriangle *> &triangles);
    // Edges for triangles that have none: an existing one is shared, a new one appended
    // to edges. A triangle with a repeated vertex is soft-deleted instead.
    void linkTriangleEdges(const std::vector<StlTriangle *> &triangles, std::vector<StlEdge *> &edges);
    void appendVertices(const std::vector<StlVertex *> &vertices) { setVertices(vertices); }
    // n <= 0 takes the size of the vertex list. Returns the count.
    int setVertexCount(int n);
    // After a load from the binary mesh format: edges attached, triangle array from the
    // shells (kept when it holds them already, as a reader that needed it early leaves it),
    // statistics summed, creases at 20 degrees.
    void refreshAfterLoad();

    // --- progress (StlObjectProgress.cpp) -----------------------------------------------

    // Reports step current of total of a toothed-cut stage within that stage's band.
    void reportCutProgress(int current, int total, int stage) const;

    // --- building the mesh from facets (StlObjectBuild.cpp, StlObjectWeld.cpp) ---------
    //
    // A facet is twelve floats: the normal (ignored: normals are recomputed from the
    // corners), then corners 1, 2 and 3. The operations expect an object without
    // triangles, vertices or edges. A reader builds the mesh in this order:
    //   1. startFacets(facets announced, or a first guess);
    //   2. a corner list of 3 records per announced facet used with grow = false, or an
    //      empty list used with grow = true;
    //   3. per facet: addFacets, with the first corner of the first facet that
    //      hasFiniteCorners (FacetBox.h) as the reference point, and FacetBox::include;
    //   4. shrinkTriangleArray, then finishFacets with the box, which welds the corners
    //      into vertices.

    // Reads one binary STL body (80-byte header, facet count, 50-byte records) into the
    // object: 1 when every announced facet was read, 2 when the stream ended before
    // them (the whole facets read are built), 0 on failure (no facet, no memory for the
    // arrays, or an installed memory check refusing 330 bytes per facet to read).
    int readBinaryStl(VBaseStream &stream);
    // A triangle array of `capacity` entries, no triangles, live count, area and volume
    // sums 0. Throws std::bad_alloc.
    void startFacets(std::uint32_t capacity);
    // For a reader that knows how many facets follow: the memory of that many triangle
    // records and array entries is taken now, on the cores, rather than page by page as
    // the facets arrive. Call after startFacets. Throws std::bad_alloc.
    void reserveFacetMemory(std::uint32_t count);
    // One facet becomes the triangle at position triangleCount() and its corners the
    // records cornerNumber to cornerNumber + 2, which then advances by 3. Skipped: a
    // facet with a non-finite or two coincident corners, one repeating its predecessor,
    // and one for which the corner list has no room (grow = false). A triangle whose cross
    // product is exactly zero is kept with its deleted bit; a sliver, however thin, lives. A full triangle array grows. Returns 0.
    int addFacets(std::int32_t &cornerNumber, const Point3d &reference, const float *facet,
                  std::vector<VertexKey> &corners, bool grow);
    // addFacets (the list grows as needed) for count facets, facet i being twelve floats
    // at records + i · stride, and FacetBox::include for each; large blocks are judged
    // and built on the cores, with the same result. Returns the number of facets with a
    // non-finite corner. Throws std::bad_alloc.
    std::uint32_t addFacetBlock(std::int32_t &cornerNumber, const Point3d &reference, const unsigned char *records,
                                std::size_t stride, std::uint32_t count, std::vector<VertexKey> &corners,
                                FacetBox &box);
    // Reallocates a triangle array that holds less than half of its capacity to its
    // triangles. Throws std::bad_alloc.
    void shrinkTriangleArray();
    // Cuts the list to the records written, welds, and finishes the measures
    // (finishMeasures); the list is released.
    void finishFacets(std::vector<VertexKey> &corners, std::int32_t cornersWritten, const FacetBox *box);
    // Takes the box (null: the object's box stays), turns the area and volume sums into
    // area and volume, and sets centre and octree cube.
    void finishMeasures(const FacetBox *box);
    // Sorts the corner records (numbered 0 to size - 1, as addFacets writes them) by
    // position and gives coincident ones one vertex each. Returns 0.
    int weldCorners(std::vector<VertexKey> &corners);
    // Builds the mesh from facets made in memory; with computeBox the box is taken from
    // them, otherwise the object's box is kept. 0 for an empty list, else 1.
    int loadTriangles(const std::vector<float *> &facets, bool computeBox);

    // --- building the mesh from indexed faces (StlObjectIndexedBuild.cpp) ----------------
    //
    // For files that list the vertices and then the faces by vertex number: setVertices,
    // startFacets (a first guess), addIndexedTriangles with every face's corners,
    // shrinkTriangleArray, then finishMeasures.

    // The triangles (corners[3k], corners[3k + 1], corners[3k + 2]), numbers into the
    // object's vertex list, appended in order, each with its unit normal and its share of
    // the live count and the area and volume sums (the volume taken about reference).
    // Without area, or with a corner that is not finite, a triangle is kept with its
    // deleted bit and adds nothing. Each vertex lists its triangles in triangle order.
    // Throws std::bad_alloc.
    void addIndexedTriangles(const std::vector<std::uint32_t> &corners, const Point3d &reference);
    // Vertex cornerVertex[c] lists triangle firstTriangle + c / 3, every vertex its
    // triangles in triangle order; NoCorner entries list nothing. Ranges of vertices are
    // listed on the cores.
    void listTrianglesAtCorners(const std::uint32_t *cornerVertex, std::size_t cornerCount, std::uint32_t firstTriangle);

    // --- bounding box (StlObjectBoundingBox.cpp) ----------------------------------------

    // The box of the shells' live triangles and its centre; with setOctreeBox also the
    // octree cube. Then a slice stack's bounds, when it holds points, become the box (the
    // centre is left). With neither nothing changes. Returns 0.
    int updateBoundingBox(bool setOctreeBox);

    // --- whole-mesh transforms (StlObjectTransform.cpp) ---------------------------------
    //
    // Each acts on the vertices, the stored normals, the shells' boxes and the object's box
    // fields; none touches the octree, which the caller rebuilds. Each returns 0, or -1
    // with nothing changed for a non-finite offset, angle, centre or factor, a factor not
    // above 0, or an axis outside 0-2.

    // Moves box, centre, octree cube, every vertex and every shell's box; sets modified.
    int translate(const Point3d &offset);
    // Turns every vertex about centre (the object's centre when null) and every stored
    // normal, soft-deleted triangles included, by Rx(ax) · Ry(ay) · Rz(az) of the angles
    // in degrees (pi taken as 3.141592653); with inverse by its transpose. The boxes are
    // left to the caller (updateBoundingBox). Sets modified.
    int rotate(const Point3d &degrees, const Point3d *centre = nullptr, bool inverse = false);
    // Scales every vertex, every shell's box and the object's box fields component-wise,
    // and sums area and volume again over the live triangles. Equal factors keep the
    // stored normals; unequal ones recompute every normal from its corners first. Leaves
    // modified to the caller.
    int scale(const Point3d &factors);
    // scale, then a move that keeps the box's minimum corner (keepMinimum) or its
    // centre where it was. Sets modified.
    int rescale(const Point3d &factors, bool keepMinimum);
    // Reflects about the plane where coordinate `axis` is `coordinate`: vertices, normals
    // and boxes follow, and every triangle's winding is reversed so that it still faces
    // out; area and volume stay. Leaves modified to the caller.
    int mirror(int axis, double coordinate);
    // Every vertex through pointMatrix (Matrix4d::map) and every stored normal, soft-deleted
    // triangles' included, through the linear part of normalMatrix (mapVector), made unit
    // when normaliseNormals. The boxes are left to the caller.
    void mapThroughMatrix(const Matrix4d &pointMatrix, const Matrix4d &normalMatrix, bool normaliseNormals);
    // The corners as given; centre and octree cube follow them. Returns 0.
    int setBoundingBox(const Point3d &min, const Point3d &max);
    // dMin added to every coordinate of the minimum, dMax to every coordinate of the
    // maximum; the octree cube follows, the centre stays.
    void growBoundingBox(double dMin, double dMax);

    // --- whole-mesh copies (StlObjectTransformCopy.cpp) ---------------------------------
    //
    // The target is a fresh object; a mesh it already held is cleared first. Edges, the
    // done-flags and the border-edge and hole lists are not copied: the caller builds the
    // edges and shells (buildEdges, buildShells) or the box (updateBoundingBox) it needs.
    // A live triangle whose shell is null or not in the shell list is copied without a
    // shell. Each returns 0, or -1 with nothing changed when the target is this object
    // (and for mirroredCopyTo an axis outside 0-2 or a non-finite coordinate).

    // Vertices, shells and every triangle (soft-deleted ones in their places) with the
    // intersection records of the live ones; progress to 100, closed with closeProgress.
    int copyTo(StlObject &target, bool closeProgress) const;
    // copyTo reflected as mirror does it, box and octree cube included; progress (task 15)
    // ends at 70 and stays open for the caller.
    int mirroredCopyTo(StlObject &target, int axis, double coordinate) const;
    // The live triangles only, renumbered in array order, each naming its copied shell
    // without being listed there, its mark counted in it; the box, area and volume come
    // along. For the triangle reduction, which rebuilds edges and shells.
    int copyGeometryTo(StlObject &target) const;

    // --- edges and the mesh octree (StlObjectEdges.cpp, octree/StlObjectOctreeBuild.cpp) ------

    // One edge per vertex pair of the live triangles, then crease classification at 20
    // degrees. Callers build edges once, on an object without edges; a restart request
    // for calculation task 3 leaves none. Returns 0.
    int buildEdges(bool showProgress);
    // Kinds Crease or Regular from the angle between the two triangles' normals, the
    // border-edge list rebuilt, badEdgesChecked set. Returns 0.
    int collectSharpEdges(double angle);
    // The octree of the vertices over the box; with deleteFirst an existing tree goes
    // first. A box that is a point gives none, and so does a restart request for
    // calculation task 0, 4 or 6. Returns 0.
    int buildOctree(bool deleteFirst);
    // The live triangles into the octree. Returns 0.
    int buildTriangleOctree();
    // A fresh octree of vertices and live triangles. Returns 0.
    int rebuildOctree();
    // The vertex at the point, or a new vertex there appended to the object.
    StlVertex *findOrAddVertex(const Point3d &point);
    // With an octree: appends the vertices and inserts them into it. Returns 0.
    int insertVertices(const std::vector<StlVertex *> &vertices);

    // --- mesh octree (octree/StlObjectOctree.cpp) ----------------------------------------------

    // A live triangle of the mesh octree lies in the prism of the window (four corners)
    // swept both ways along the direction. False without an octree, for a zero direction
    // and for a corner that is not finite (octree/StlObjectWindowQuery.cpp).
    bool octreeWindowQuery(const Point3d window[4], const Point3d &direction) const;

    // While set, the ray queries answer "nothing". Read and written from several threads.
    bool isOctreeBusy() const { return m_octreeBusy.load(); }
    void setOctreeBusy(bool on) { m_octreeBusy.store(on); }

    int insertVertexIntoOctree(StlVertex *v);
    StlVertex *findVertex(const Point3d &p) const;
    StlTriangle *nearestTriangle(const Point3d &p, const Point3d &q, double &distance) const;
    bool segmentHit(const Point3d &a, const Point3d &b, double &distance) const;
    bool collectNear(std::vector<StlVertex *> &found, const Point3d &p) const;
    bool steppedSegmentHit(const Point3d &start, const Point3d &direction, double &step) const;
    int collectTrianglesAbove(const StlShell *shell, const Point3d &p, std::vector<TriangleHeight> &records) const;
    double verticalHitInShell(const Point3d &p, const StlShell *shell) const;
    double downFacingHitAbove(const Point3d &p) const;
    double distanceToSurface(const Point3d &p, double bound) const;
    double hitsWithinRadius(int count, const Point3d &p, double radius, double bound) const;
    bool segmentHitInShell(const StlShell *shell, const Point3d &a, const Point3d &b, double distance,
                           Point3d &hit) const;
    // The surface-id forms of verticalHitInShell and segmentHitInShell, for the support
    // surfaces. lowestSurfaceHeightAt: the lowest height at or above -1e-6 over the
    // point's XY among the live triangles carrying the surface id; -1 when there is none.
    // segmentHitOnSurface: the segment a-b raised by lift crosses a live triangle carrying
    // the id; hit is the point of the unraised segment there. -1 and false without an
    // octree.
    double lowestSurfaceHeightAt(const Point3d &p, std::uint32_t surfaceId) const;
    bool segmentHitOnSurface(std::uint32_t surfaceId, const Point3d &a, const Point3d &b, double lift,
                             Point3d &hit) const;
    bool triangleNearSegment(const StlTriangle *triangle, const Point3d &p, std::vector<StlTriangle *> &found,
                             Point3d &hit, bool &flag) const;
    void closestVertexToLine(const Point3d &a, const Point3d &b, double &distance, StlVertex *&vertex) const;
    int hitsAbove(const Point3d &p, std::set<StlTriangle *> &hits) const;
    double nearestSurfacePoint(Point3d &p, Point3d &direction, double distance) const;
    void purgeOctree();
    // The octree walk of the planar cut: every live triangle the cutter's plane crosses
    // hands its section segment to the cutter, once; then every triangle's pass state and
    // every edge's scratch go to 0. False without an octree, nothing collected or cleared.
    bool resetOctreeForCut(PlanarCutter &cutter);
    void deleteOctree();
    void cloneOctreeInto(StlObject &other) const;

    // --- slice stack (StlObjectSliceStack.cpp) -------------------------------------------

    // The object owns the stack from now on; one it held before is deleted.
    void setSliceStack(SliceStack *stack);
    // Hands the stack to the caller; the object then holds none.
    SliceStack *takeSliceStack();
    // The stack and the box, centre, octree box and cell scaled by the factors, volume
    // and area from the layers, modified set. 1 with a stack, else 0.
    int scaleSliceStack(const Point3d &factors);
    // The nearest hit, nearer than distance, of the ray from point along ray with the
    // solid part of a layer (each from the second, at its height): distance and out take
    // it and the answer is true. False without a stack or such a hit.
    bool pickSliceStack(const Point3d &ray, const Point3d &point, double &distance, Point3d &out) const;
    // The layer numbered trunc((z − the stack's lowest z) / first thickness + 0.5); null
    // without a stack, out of range, or when the first thickness is not above 0.
    SliceLayer *layerAt(double z) const;

    // --- arrange footprints (arrange/StlObjectFootprint.cpp) ---------------------------------

    bool hasOctree() const { return m_octree != nullptr; }
    // Whether the square of side `size` whose corner is (x, y) from the box's lower corner
    // meets a leaf of the mesh octree (seen from above); true for a slice object, false
    // without an octree.
    bool footprintTouches(double size, float x, float y) const;
    bool squareOccupied(double side, float x, float y) const { return footprintTouches(side, x, y); }
    // A slice object's footprint: each layer from the second marks the cells (rows x
    // columns, row by row, cell [0][0] at (minX, minY)) around its contour points.
    // Without a slice stack nothing is marked.
    void rasterSliceFootprint(std::uint8_t *cells, std::uint32_t columns, std::uint32_t rows, double minX,
                              double minY, double cellSize, const Matrix4d *transform) const;

    // --- hole loops of the shells (holes/StlObjectHoleTrace.cpp) -------------------------

    // For hollowing and shrink wrap: every unflagged Border edge has the shell of its
    // first triangle trace its loop, every unflagged non-manifold edge has each of its
    // shells trace one; the loops are listed in the shells' hole-loop lists. Edge flag 1
    // is clear on the Border edges before and after.
    void traceShellHoles();

    // --- hole filling (fill/StlObjectHoleFilling.cpp, fill/StlObjectRecycledTriangle.cpp) ---
    //
    // Every fill consumes (destroys) the loops it is given. Each result list may be null:
    // new triangles, shells made for them and shells merged away by them (an undo takes
    // them back); points receives the boundary vertices of every filled loop.

    // Fills every valid loop of the hole list, flat, a null entry in points before each
    // loop's vertices; invalid loops stay. Then the border-edge list is refreshed and the
    // shells with border edges flagged open. Returns 0.
    int fillFlaggedHoles(std::vector<StlVertex *> *points, std::vector<StlTriangle *> *newTriangles,
                         std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells);
    // A flat fill of one loop, joined first with the holes facing it across a thin wall.
    // Returns 0.
    int fillHoleLoop(HoleLoop *loop, std::vector<StlVertex *> *points, std::vector<StlTriangle *> *newTriangles,
                     std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells);
    // A smooth fill with new interior vertices about as far apart as the loop's edges,
    // guided by its flat fill; long border edges are split first (the triangles beside
    // them go to removedTriangles). points is emptied first. Returns 0.
    int fillHole(HoleLoop *loop, std::vector<StlVertex *> *points, std::vector<StlTriangle *> *newTriangles,
                 std::vector<StlTriangle *> *removedTriangles, std::vector<StlShell *> *newShells,
                 std::vector<StlShell *> *removedShells);
    // Bridges into loop the holes of the hole list that face it from the other side of a
    // wall (opposite normals, planes within their radii + 0.2001, inside its outline);
    // a hole that cannot be bridged stays in the hole list. Returns 0.
    int joinOppositeHoles(HoleLoop *loop);
    // Fills the loops left by the removal of crossing triangles, coplanar loops inside
    // another one bridged into it as islands. No result lists. Returns 0.
    int fillHoleLoops(std::vector<HoleLoop *> &loops);
    // The reduction's triangle on a, b, c: the top record of the retired-triangle stack
    // (a new record when it is empty) with retired edges reused. Null for a degenerate
    // corner set, and when a-b and b-c already close the corner with one triangle, which
    // is retired instead.
    StlTriangle *addRecycledTriangle(StlVertex *a, StlVertex *b, StlVertex *c);

    // --- repair passes (repair/StlObject*.cpp) ----------------------------------------------
    //
    // Each pass leaves the scratch bits it uses at 0 and soft-deletes what it removes. A
    // pass given a snapshot records into it what an undo needs; without one it only
    // changes the mesh. A NaN or infinite tolerance, distance or angle is refused: the
    // pass changes nothing, logs a line and returns 0.

    // Orientation (repair/StlObjectOrientation.cpp). Every shell is made consistent: a
    // shell wholly facing the wrong way flips whole and goes to flippedShells, any other
    // flips its wrong triangles into flippedTriangles; then creases at 20 degrees and
    // normalsChecked set. Either list may be null. Returns 0.
    int fixNormals(std::deque<StlShell *> *flippedShells, std::deque<StlTriangle *> *flippedTriangles);
    // Every shell flipped whole; modified and shellsChanged set. Returns 0.
    int invertAll();
    // The marked triangles flipped (and unmarked): a wholly marked shell goes to
    // markedShells, the triangles of the others to flippedTriangles. Returns 0.
    int invertMarkedShells(std::deque<StlShell *> *markedShells, std::deque<StlTriangle *> *flippedTriangles);
    // Fresh normals for the live triangles on valid vertices with an area of at least
    // 1e-6 and a stored normal that is not zero. 1, or 0 for a slice object.
    int recomputeNormals();

    // Stitching (repair/StlObjectStitching.cpp). Joins border edges closer than the
    // tolerance (negative: stitchTolerance as it stands): close border vertices merged,
    // slivers along the border removed, then up to six near-bad-edge checks each followed
    // by joining the near pairs and absorbing the vertices snapped onto edges. Shells
    // flagged open and their statistics recomputed; badEdgesChecked and holesChecked
    // cleared. Nothing happens on a closed mesh. Returns 0.
    int stitchBadEdges(double tolerance, MeshCopyStore *snapshot);
    // Border vertices closer than *distance to each other (found through a sphere octree
    // of the border edges' ends) become one: the later hands its triangles to the earlier.
    void mergeCloseVertices(const double *distance);
    // Steps of the stitching, in the order it runs them.
    // The counts before the pass and a copy of every live triangle at a border vertex.
    void recordBorderState(MeshCopyStore &snapshot);
    // The first border triangle (in border-edge order) with two border edges and a
    // height below 0.02 is removed. At most one per call; true when one was.
    bool removeTinyBorderTriangle();
    // Along each Border edge of the list: a triangle whose third vertex lies within
    // tolerance / 50 of the edge's line is removed; else an edge shorter than the
    // tolerance beside two edges more than twice as long collapses onto its first vertex.
    void removeBorderSlivers(double tolerance, const std::vector<StlEdge *> &edges);
    // Each near-pair record joins its vertex to its target: kind 0 merges it into the
    // target vertex, kind 2 projects it onto the target triangle (merging it into a
    // corner it lands on). A record made stale by an earlier one is passed over; a target
    // vertex merged away is followed to the vertex it went into. The list ends empty.
    void connectAdjacentPairs();
    // Every Border edge of the list carrying snapped vertices absorbs them
    // (StlEdge::resolveExtraVerticesWithin): merged into a near end, or the edge's
    // triangles split at the first farther one. Shells that a split joins to another go
    // to removedShells, or are destroyed when it is null; with a snapshot the stitch
    // records them as repair walks for the undo.
    void absorbSnappedVertices(double tolerance, std::vector<StlShell *> *removedShells);
    // The triangles and edges made since recordBorderState, for the undo.
    void recordNewElements(MeshCopyStore &snapshot) const;

    // Noise shells (repair/StlObjectNoiseShells.cpp). Every shell that passes
    // StlShell::isNoise loses its triangles and leaves the shell list, round after round
    // until a round finds none: removed receives the shells (their display lists queued),
    // or they are destroyed when it is null. Returns 0.
    int removeNoiseShells(std::vector<StlShell *> *removed);

    // Needles and spikes (repair/StlObjectNeedles.cpp).
    // Every live triangle whose smallest height is below *tolerance and under a quarter of
    // its largest collapses its short edge, or swaps the diagonal with its neighbour
    // across its long side. Returns 1.
    int collapseNeedleTriangles(const double *tolerance);
    // Degenerate triangles are removed; spikes (no neighbour in the shell within the angle
    // of the triangle's plane, height below the distance) are treated as needles at their
    // lowest vertex. A negative angle means 5 degrees. 1 when anything changed, else 0.
    int removeSharpTriangles(double angle, double distance, MeshCopyStore *snapshot);
    // Steps of the needle treatment. The triangle and its shell neighbour across edge
    // slot k are removed; vertex k hands its triangles to vertex m, which moves to their
    // midpoint. Nothing changes when the hand-over would flatten another triangle of
    // vertex k, which would open the surface.
    void collapseTriangleEdge(int k, int m, StlTriangle *t);
    // The triangle and its shell neighbour across the side opposite vertex slot a are
    // replaced by a fill of their quadrilateral. Nothing without such a neighbour.
    void swapNeedleDiagonal(int a, StlTriangle *t);

    // Small triangles (repair/StlObjectSmallTriangles.cpp). Every live triangle with an
    // area below the threshold collapses onto its third vertex, and so do the small
    // triangles that this leaves around it. Returns 1.
    int collapseSmallTriangles(double area);

    // --- hollowing (hollow/StlObjectHollow.cpp) ------------------------------------------
    //
    // A wall of the thickness: inside, a reversed surface at that distance within the
    // object; outside, a surface at that distance around it, the object's own shells
    // inverted and reversed as the inner wall. The surface comes from an offset grid cast
    // through the shells that are neither noise nor reversed (open ones closed for the
    // cast), one run at a time.

    // Quality 0 to 100 (clamped), inside 1 or 0. Returns 0; the new surface's shells are
    // listed in the object and appended to newShells, which gets none when nothing was made:
    // a thickness that is not positive and finite, an object without a mean edge length or
    // box, an inside wall in an object whose shortest side is below 2.1 × thickness, a grid
    // or a surface (330 bytes a triangle) that memory refuses. Each refusal logs a line
    // and changes nothing. Throws std::bad_alloc, the object unchanged when the throw
    // comes before the new surface is built.
    int createHollow(const double *thickness, int quality, const std::uint8_t *inside,
                     std::vector<StlShell *> &newShells);
    // The grid's output as mesh elements: a vertex per grid vertex point (numbered on from
    // the vertex list), a triangle per index triple with any area (unit normal), edges,
    // shells (noise shells deleted at once, the others at the front of the shell list and
    // in newShells, reversed when inside), and the border loops left by dropped triangles
    // filled. Inside, new vertices and triangles also go into the octree.
    void buildOffsetShell(const std::vector<Point3d> &gridPoints, const std::vector<TriangleIndices> &gridTriangles,
                          bool inside, std::vector<StlShell *> &newShells);
    // Fills one border loop of the new surface flat, consuming it: three nodes take one
    // triangle, fewer none.
    void fillOffsetHole(HoleLoop *loop, std::vector<StlShell *> &newShells);

    // --- drilling a hole (perforate/StlObjectDrillHole.cpp) --------------------------------
    //
    // The perforator's cutter is subtracted from the object: both are split along their
    // intersection, the object's surface inside the cutter is soft-deleted into removed
    // (an undo restores it) and the cutter's patches inside the object join it as the
    // hole's wall. The caller then rebuilds the shells, refills the bad-edge list and
    // classifies the creases again.

    // 0 drilled; 1 nothing done: no octree, or a perforator without a cutter for this
    // object; 2 the cutter touches no triangle (the object is unchanged). mergedShells
    // receives the shells the wall joined, absorbedShells those absorbed into them (they
    // left the shell list; the caller frees them).
    int drillHole(Perforator &perforator, std::vector<StlTriangle *> &removed, std::vector<StlShell *> &mergedShells,
                  std::vector<StlShell *> &absorbedShells);
    // An edge of the bad-edge list crosses the cutter; edges whose box misses the cutter's
    // are passed over.
    bool borderCrossesCutter(const Perforator &perforator) const;
    // The patch joins the object flipped, as hole wall, in the largest shell it touches
    // across the intersection curve; the other shells it touches are absorbed into that
    // one and leave the shell list. shells receives every shell touched. Null, the patch
    // in no shell, when it touches none.
    StlShell *appendWallPatch(const std::deque<StlTriangle *> &patch, std::vector<StlShell *> &shells);
    // The pieces of crossed object triangles: those inside the cutter go to its removed
    // list and out of the mesh, the others stay and go into the octree.
    void sortHitPieces(const std::vector<StlTriangle *> &pieces, Perforator &perforator);
    // Every vertex moves toward the line through axisPoint along axis by offset / radius
    // of its distance, then box and normals are recomputed: 0. An offset that is not finite
    // or not below the radius (the part would turn inside out), a radius not above 0 or a
    // zero axis is refused with a log line and nothing moves: -1.
    int shrinkTowardAxis(double offset, double radius, const Point3d &axisPoint, const Point3d &axis);
    // --- the planar cut (cut/StlObjectPlanarCut.cpp) ---------------------------------------
    //
    // removed receives the triangles of this object that the cut deleted (an undo restores
    // them), added those it created.

    // This object cut by the cutter into newObject (empty, made and owned by the caller),
    // with progress on the cut's task; the octree the section needs is built first when
    // missing. True when the cut produced a new part.
    bool runPlanarCut(PlanarCutter &cutter, StlObject *newObject, std::deque<StlTriangle *> &removed,
                      std::deque<StlTriangle *> &added);
    // The split and sorting of a cut whose surface the cutter's new object holds: both
    // meshes split along their intersection, the shells on the normal's side copied into
    // the new object and deleted here, the cap pieces copied here inverted; then shells
    // rebuilt and needles collapsed. True.
    bool planarCut(PlanarCutter &cutter, std::deque<StlTriangle *> &removed, std::deque<StlTriangle *> &added);
    // Step of planarCut: the live triangles of a shell that left for the new object are
    // deleted (those made before the cut, below index `before`, into removed), and the
    // shell leaves the list and is destroyed.
    void removeMovedShell(StlShell *shell, std::uint32_t before, std::deque<StlTriangle *> &removed);
    // Room for this many more triangles and edges in this object's arrays, taken at once
    // before the cut copies a large part in.
    void reserveArraysFor(std::uint32_t triangles, std::uint32_t edges);
    // insertTriangleRangeIntoOctree, large lists filled on the cores with the same result.
    void insertTriangleRangeOnCores(const std::vector<StlTriangle *> &triangles);
    // For the new object of a cut: a fresh octree of its vertices and live triangles over
    // the source's box grown by reach on every side, with the source's leaf size, so that
    // the shells of the source copied in later share their vertices through it as fast as
    // in the source.
    void rebuildOctreeAround(const StlObject &source, double reach);

    // --- shrink wrap (wrap/StlObjectShrinkWrap.cpp, wrap/StlObjectShrinkWrapMesh.cpp) -------
    //
    // A new closed mesh around this object, built into an empty target: the shells that
    // are neither reversed nor noise are cast into an offset grid of the cell
    // shrinkWrapCellSize (ShrinkWrapCellSize.h) gives for the box and speed, the ray gaps
    // no grid node sees are closed (ShrinkWrapGaps.h), and the grid's surface becomes the
    // target's mesh, which is then repaired,
    // hole-filled and reduced. Progress goes to the sink on task 48. This object only has
    // its shells' hole work cleared. One grid run at a time (OffsetGridRun).

    // Speed 1 to 100 (clamped). 1 when the target holds the wrap; 0 with the target
    // untouched, and a log line, when the target is this object or not empty, the box
    // gives no cell, no shell can be cast, the grid gives no surface, or the memory check
    // (a missing one counting as a refusal) refuses the grid's 1,188,000,000 bytes (asked
    // before anything is allocated) or 330 bytes per triangle of the surface. The grid is
    // gone when the call returns. Throws std::bad_alloc.
    int shrinkWrap(StlObject &target, int speed);
    // On the target, which holds the grid's vertices (vertex i is index i): one triangle per
    // triple (i0, i2, i1) whose doubled area is above 1e-6 (the grid's triples face in),
    // area and volume summed; edges, shells, noise and inside-out shells removed, needles
    // collapsed, border edges stitched, holes filled flat, then the shrink-wrap reduction
    // and shells again. The triples are freed. progress advances from its value to 100
    // over range on task 48. Nothing happens without vertices.
    void buildShrinkWrapMesh(std::vector<TriangleIndices> &triples, int *progress, int range);
    // Deletes every shell whose volume figure is below -0.001 (an inside-out shell, such
    // as the wrap of a cavity): its triangles removed, the shell out of the list and
    // destroyed. Returns the number deleted. The figures are the shells' statistics as
    // they stand: buildShells computes them, and removing other shells leaves them true.
    int removeNegativeShells();

    // --- toothed cut (profilecut/StlObjectBasicCut.cpp) -------------------------------------
    //
    // The cutter's curtains are built into the object, split along it, and the object's
    // pieces sorted by the profile: the material inside it goes to the cutter's result
    // facets (with the curtain's caps reversed) and leaves the object, which keeps the rest
    // closed by the caps. Progress goes to the sink on task 49.

    // Refused, with one log line and nothing changed, when the cutter refuses (its refusal)
    // or no octree can be built; the octree is built first when missing. Otherwise the
    // removed triangles that an undo restores go to removedTriangles and the live ones
    // made by the cut to newTriangles; the shells listed before the cut have left the shell
    // list for the caller (an undo keeps them) and the shells are rebuilt. Nothing: the
    // profile classifies no shell or every shell, and the triangles and edges are those
    // from before, both lists empty.
    BasicCutResult basicCut(BasicCutter &cutter, std::vector<StlTriangle *> &newTriangles,
                            std::vector<StlTriangle *> &removedTriangles);

    // --- intersection repair steps (split/StlObjectIntersectionRepair.cpp) ------------------

    // Every edge neither Retired nor Border with vertices waiting beyond its ends resolves
    // them (StlEdge::resolveExtraVertices); returns the number of such edges.
    int resolveEdgeVertices();
    // Every live triangle with a cut record: its segments with the listed triangles
    // (StlTriangle::resolveIntersections) or, with none listed, resolved alone. Point
    // touches go to lonePoints. Returns 0.
    int resolveIntersections(std::vector<VertexPairRecord> &lonePoints);
    // Every live triangle with a cut record is replaced by its pieces
    // (StlTriangle::removeResolved); each clears intersectionsChecked. Returns 0.
    int removeResolvedTriangles();
    // The live triangles of this object that triangle crosses, each tested once through
    // the octree and recorded in both cut records, appended to list; pass states are
    // cleared before and after. Returns the list's size; 0 without an octree.
    int collectIntersectingTriangles(StlTriangle *triangle, std::vector<VertexPairRecord> &lonePoints,
                                     std::vector<StlTriangle *> &list);

    // --- intersection repair and shell union (union/StlObject*.cpp) -------------------------
    //
    // With markedOnly set only marked triangles and shells take part. Each returns 0 unless
    // said otherwise. A restart of calculation task 0 or 3 ends the hole tracing with
    // nothing traced.

    // Clears the marks of the last search (clearIntersectionMarks) and the near-pair list;
    // then the octree's pair walk records crossings (a pair only when both triangles are
    // marked, with markedOnly) and coplanar contacts of two shells (shellOverlap,
    // shellsOverlap). Vertex scratch cleared, intersectionsChecked set. Nothing without an
    // octree.
    int findIntersections(bool markedOnly);
    // The crossings found, near pairs joined, waiting edge vertices resolved (and the
    // crossings found again when there were any), every crossed triangle split along its
    // intersection lines, and the ends of too short segments merged.
    int repairTopology(bool markedOnly);
    // What uniteCrossingShells and mergeShells answer when they refuse.
    static constexpr int UnionRefusedOpenShell = 2;
    // The union of the crossing shells: repairTopology, then removeInnerParts. Only closed
    // shells have an inside, so where a shell that crosses another is open (one of its
    // triangles lies on a Border edge, or on a NonManifold edge that holds no other
    // triangle of the shell), nothing is split or removed: the crossings found are
    // cleared again, a warning names the shell, and the answer is UnionRefusedOpenShell.
    // Otherwise 0.
    int uniteCrossingShells(bool markedOnly);
    // Every shell cut into pieces at its intersection lines; the pieces that are tiny or
    // lie inside another closed shell that crosses it are removed; then
    // removeShellOverlaps.
    int removeInnerParts(bool markedOnly);
    // Only while shellsOverlap is set: the live triangles with shellOverlap (marked ones
    // with markedOnly) are unmarked and removed with detach, their edges given flag 2; the
    // border is stitched at 0.001 after a near-bad-edge check, and the holes along the
    // removed faces are filled.
    int removeShellOverlaps(bool markedOnly);
    // The hole loops through the Border edges of flag 2, appended to loops (owned by the
    // caller). A restart destroys those collected and leaves loops empty.
    int collectCutHoleLoops(std::vector<HoleLoop *> &loops);
    // The walk along the border from edge, forward and, from a dead end, backward from the
    // start; a new loop of this object with its shells, centre and normal when the walk
    // collected more than four vertex entries (a closed walk counts its start twice),
    // else null, and null on a restart.
    HoleLoop *traceHoleLoop(StlEdge *edge);
    // The marked shells united: octree built when missing, uniteCrossingShells(true),
    // creases at 20 degrees, shells rebuilt and checked, all shells unmarked. 0 on success
    // (also for a slice object, which is left alone); UnionRefusedOpenShell, the mesh and
    // its marks as they were, when a marked crossing shell is open; 1 when a failure was
    // thrown and logged, the mesh then half repaired for the caller to drop.
    int mergeShells();

    // --- shells (StlObjectShells.cpp) ---------------------------------------------------

    // The shell of the seed's component, by flood fill across Regular and Crease
    // edges. The visited triangles keep passState 1 (main class) or 2 (inverted
    // class); the caller clears them. With addToList the shell joins the shell list:
    // a noise shell at the back, any other at the front.
    StlShell *buildShellFrom(StlTriangle *seed, bool addToList);
    // Replaces every shell by the shells of the live triangles; returns 0.
    int buildShells(bool withProgress);
    // With refuseDuplicate a listed shell is refused (false, nothing changes).
    // Otherwise a noise shell goes to the back, any other to the front, and the
    // bad-edge, hole and intersection done-flags are cleared; true.
    bool addShell(StlShell *shell, bool refuseDuplicate);
    // As addShell, always at the back.
    bool addShellBack(StlShell *shell, bool refuseDuplicate);
    // Every shell must be redrawn, and so must the slice display.
    void markShellsChanged();
    void invalidateShells();
    void markAllShells();
    void unmarkAllShells();
    void toggleAllMarks();
    // Points every listed triangle at the shell that lists it.
    void reassignShellTriangles();
    // open := whether a border edge of the border-edge list belongs to the shell.
    void flagShellsWithBadEdges();
    // The valid triangles of all shells; the file writers size their output with it.
    std::uint32_t countShellTriangles() const;
    // Area := sum of the shells' areas; volume := sum of their volume figures.
    void sumShellStatistics();
    // After shells were read from a file: the triangle array becomes the shells'
    // triangles, shell by shell, main list then inverted list, numbered in order.
    void rebuildTriangleArrayFromShells();
    // Whether the triangle array is what rebuildTriangleArrayFromShells would make of the
    // shells, numbers included.
    bool triangleArrayFollowsShells() const;
    // Queues the shell's display-list ids for deletion; with keep their ids become 0,
    // otherwise the shell is destroyed.
    void releaseShellLists(StlShell *shell, bool keep);

    // --- diagnostics (diagnostics/StlObject*.cpp) ----------------------------------------------
    //
    // Each check keeps its result in the object, its shells and the elements' flag bits,
    // and sets its done-flag; the counts read them back.

    // Bits of updateDiagnostics; they combine, and hole loops take the place of border edges.
    static constexpr int DiagnoseBorderEdges = 1;
    static constexpr int DiagnoseHoles = 2;
    static constexpr int DiagnoseIntersections = 4;
    static constexpr int DiagnoseNearBadEdges = 8;
    // DiagnoseHoles runs checkBadContours, else DiagnoseBorderEdges collectBorderEdges; then
    // DiagnoseIntersections checkIntersections(false), then DiagnoseNearBadEdges
    // checkNearBadEdges(-1).
    void updateDiagnostics(int flags);
    // The Border edges of the edge array in array order; shells with one become open;
    // badEdgesChecked set. Returns their number.
    int collectBorderEdges();
    // Border edges, then one HoleLoop per closed loop of them in the hole list (loops of
    // an earlier run destroyed); holesChecked set. Border edges left over by the loops
    // through traceBorderLoop are traced again in their shell's winding, across the
    // NonManifold edges that hold one triangle of that shell (a loop of that shell alone);
    // those still on no loop are counted (untraceableEdgeCount) and logged. A restart of
    // calculation task 0 or 3 empties the list and leaves holesChecked clear. Returns the
    // number of loops.
    int checkBadContours();
    // The closed loop of unwalked border edges through e, walked against the winding of
    // e's triangle (the first with a shell); the edges taken keep flag 1. A new loop of
    // this object with its shells, centre and normal (no nodes for fewer than three
    // vertices); null when e has no triangle naming both its ends, when the walk does not
    // close, or on a restart of task 0 or 3.
    HoleLoop *traceBorderLoop(StlEdge *e);
    // The loops of the last hole check, owned by the object.
    const std::vector<HoleLoop *> &holes() const { return m_holes; }
    // The border edges that the last hole check could put on no closed loop (0 after a
    // stopped check): the end of an open chain, or a rim too tangled to follow.
    std::size_t untraceableEdgeCount() const { return m_untraceableEdges; }
    // The vertices snapped onto border edges by the last near-bad-edge check leave them
    // again. Returns 0.
    int clearSnappedVertices();
    // stitchTolerance from the box and the average edge length: 0.01 · √(largest extent)
    // above 10, then at most 0.05 · extent, at least 0.02, at most half the average edge.
    // Returns 0.
    int updateDefaultTolerance();
    // Border vertices closer than the tolerance to each other become near-pair records;
    // one within it of the inside of another border edge joins that edge's vertex list.
    // nearBadEdges := records + edges so joined. A negative or non-finite tolerance takes
    // the default (updateDefaultTolerance). Returns 0.
    int checkNearBadEdges(double tolerance);
    const std::deque<NearPairRecord> &nearBadEdgeRecords() const { return m_nearBadEdgeRecords; }
    // Pair distance of the overlap and intersection checks: 0.2001, or
    // 0.00816734693877551 when every extent of the box is below 10.
    double proximityDistance() const;
    // Overlapping and self-intersecting triangles through the mesh octree: bits 3 and 5,
    // the shells' overlap and intersecting-shell lists, both counts; with progress the
    // display follows the leaves. intersectionsChecked set. Nothing without an octree.
    // Returns 0.
    int checkIntersections(bool withProgress);
    // Only the overlaps, counted again; flags and the intersection count stay. Returns 0.
    int checkOverlaps();
    // Each shell enclosed by an odd number of the other closed shells bounds a cavity and
    // is reversed; a shell not so enclosed, or noise, is not. Shells listed as
    // intersecting each other are not tested against each other. Nothing without an
    // octree. Returns 0.
    int checkShells();

    // --- window marking and overlaps with another object (octree/StlObjectWindowMarking.cpp)

    // The mesh octree's root (null without one) and its cube, for walks over several objects.
    const MeshOctree *octreeRoot() const { return m_octree; }
    const Point3d &octreeOrigin() const { return m_octreeOrigin; }
    double octreeSize() const { return m_octreeSize; }

    // Toggles the marks of the front-facing triangles seen through the window (four
    // corners in the object's frame; a click when the first or third equals the second)
    // along the view direction (towards the viewer), unless hidden behind the mesh;
    // toggled triangles are appended to out. Cells smaller than threshold / 141.42136 are
    // judged by their vertices only. A window with a non-finite corner or a zero
    // direction marks nothing. Search states and triangle states are cleared. Returns 0.
    int markTrianglesInWindow(const Point3d window[4], std::vector<StlTriangle *> &out,
                              const Point3d &viewDirection, double threshold);
    // The live triangles of this object that come within the query's tolerance of its
    // triangles placed by its placement, appended to the query's found list; the query's
    // triangle list is emptied in every case. Always false: the answer is the found list.
    bool findOverlapsWith(OverlapQuery &query);

    // --- support-surface regions (support/StlObjectSurfaceRegion.cpp) ------------------------

    // The marked regions of a support surface being edited by marking: every marked,
    // live triangle in no surface or in surface `surfaceId` whose normal's z is at most
    // -0.018 grows, across edges within its shell, the connected region of such
    // triangles; each region is stamped with the id and appended to regions, its
    // boundary edges (those to a triangle outside the region, or to none) to boundaries,
    // one pair per region in triangle order. Every live triangle ends unmarked; deleted
    // ones keep their mark. Returns 0.
    int collectSurfaceTriangles(std::vector<std::vector<StlTriangle *>> &regions,
                                std::vector<std::vector<StlEdge *>> &boundaries, std::uint32_t surfaceId);
    // A new surface of the support set from the marked regions: every marked, live
    // triangle in no surface whose normal's z is at most -0.08 grows, as above, a region
    // numbered surfaceCount + 1; a region whose area exceeds the set's surface filter is
    // kept, the others lose the number. With any kept the set makes one surface of them
    // all, at the angle of the least steep triangle kept or dropped, and its position is
    // returned; else -1. Every live triangle ends unmarked.
    int collectMarkedRegions();

    // --- support surface detection (support/StlObjectSupportDetection.cpp) -------------------

    // The support surfaces of every shell at the set's default selection angle, found by
    // SupportSurfaceDetector, replace the set's surfaces. A mesh without shells gets none.
    // Returns 0.
    int detectSupportSurfaces();

    // --- rays through the mesh octree (octree/StlObjectRayQueries.cpp) -----------------------
    // Without an octree, or while it is being built, they find nothing.

    // 1 when the point lies inside the mesh, judged by the ray straight up from it:
    // one distinct hit, the lowest and highest hit facing the same way in z, or an odd
    // number of hits between surfaces facing opposite ways; else 0.
    int isPointInside(const Point3d &p) const;
    // Appends the distinct points ahead of the origin where the ray meets the mesh;
    // returns the vector's size.
    int rayHitPoints(const Point3d &origin, const Point3d &direction, std::vector<Point3d> &points) const;
    // Hand new vertices or triangles to the mesh octree; 1 when there is none (nothing
    // done), else 0.
    int insertVerticesIntoOctree(const std::deque<StlVertex *> &vertices);
    int insertTrianglesIntoOctree(const std::deque<StlTriangle *> &triangles);
    void insertTriangleRangeIntoOctree(const std::vector<StlTriangle *> &triangles);

protected:
    std::int32_t m_id = -1;
    Point3d m_octreeOrigin;
    double m_octreeSize = 0;
    Point3d m_centre;
    Point3d m_boundingBoxMin{1e29, 1e29, 1e29};
    Point3d m_boundingBoxMax{-1e29, -1e29, -1e29};
    std::string m_label;
    std::uint32_t m_liveTriangles = 0;
    std::uint32_t m_triangleCount = 0;
    std::uint32_t m_triangleCapacity = 0;
    std::uint32_t m_edgeCount = 0;
    std::uint32_t m_edgeCapacity = 0;
    std::uint32_t m_vertexCount = 0;
    std::int32_t m_overlapCount = 0;
    std::int32_t m_intersectionCount = 0;
    double m_volume = 0;
    double m_area = 0;
    MeshOctree *m_octree = nullptr; // owned
    double m_octreeCellSize = 3.0;
    bool m_modified = false;
    bool m_shellsOverlap = false;
    bool m_meshShared = false;
    bool m_normalsChecked = true;
    bool m_badEdgesChecked = false;
    bool m_holesChecked = false;
    bool m_shellsChecked = false;
    bool m_intersectionsChecked = false;
    std::atomic<bool> m_octreeBusy{false};
    std::deque<StlVertex *> m_vertices; // owned; index = position
    StlTriangle **m_triangles = nullptr; // owned; index = position
    StlEdge **m_edges = nullptr;         // owned
    std::deque<StlShell *> m_shells;     // owned
    std::vector<StlEdge *> m_borderEdges;
    std::vector<HoleLoop *> m_holes;  // owned
    std::size_t m_untraceableEdges = 0;
    SlaSupport *m_supportSet = nullptr; // owned
    std::deque<NearPairRecord> m_nearBadEdgeRecords;
    bool m_shellsChanged = true;
    std::vector<std::uint32_t> m_displayItems;
    std::int32_t m_nearBadEdges = 0;
    double m_stitchTolerance = 0.005;
    std::vector<float> m_sliceCache;
    // Written by the generation run on a worker, read by the drawing on the GUI thread.
    std::atomic<bool> m_generatingSupport{false};
    bool m_markReducedTriangles = false;
    SliceStack *m_sliceStack = nullptr; // owned
    // Working lists of the triangle reduction, reused by every vertex removal on this
    // object's own thread.
    VertexRemovalWork m_removalWork;
    bool m_sliceDisplayDirty = true;
    // Records compactTriangles took out of the array; owned unless meshShared.
    std::vector<StlTriangle *> m_compactedTriangles;

    // Room for at least `needed` entries; the arrays grow geometrically.
    void reserveTriangles(std::uint32_t needed);
    // A built facet's share of the live count, area and volume sums.
    void countFacet(double doubleArea, double sixVolume);
    void reserveEdges(std::uint32_t needed);

private:
    // Step of scale with equal factors (StlObjectTransform.cpp): area and volume of the
    // live triangles, each volume term taken along its stored normal.
    void sumAreaAndVolumeOnStoredNormals();
    // Steps of the copies (StlObjectTransformCopy.cpp). The target's mesh cleared and its
    // label set; counts; the corners as vertex indices with each vertex's rank, the place
    // of its copy's record in the order of the vertices' first corners (CopyCorners), from
    // the corners each block found lowering a vertex's first corner; the records and the
    // target's vertex list made; vertex v copied into its record, reflected by mirror, and
    // the vertices of rank firstRank on; shells by position (each listed source shell
    // numbered by its position); the target's vertex or shell that stands for a source
    // one, null when there is none; the triangles cloned in their places, block by block
    // copying the vertices first named in the block, reflected by mirror, their corners
    // from the corner list (freed once listed), cloneTriangleAt giving the clone's filing
    // word; the live clones filed in their shells in triangle order, with their
    // intersection records.
    void prepareCopyTarget(StlObject &target) const;
    void copyMeasuresTo(StlObject &target) const;
    void copyProblemCountsTo(StlObject &target) const;
    struct CopyCorners;
    // A copy's reflection: coordinate `axis` of each point p becomes `twice` - p; none
    // while the axis is negative.
    struct CopyMirror
    {
        int axis = -1;
        double twice = 0;
    };
    CopyCorners copyCorners() const;
    void rankVertices(CopyCorners &corners, std::vector<std::vector<std::uint32_t>> &lowered,
                      const std::unique_ptr<std::atomic<std::uint32_t>[]> &firstCorner) const;
    void reserveVertexCopies(StlObject &target, CopyCorners &corners) const;
    StlVertex *copyVertexInto(StlObject &target, std::uint32_t v, const CopyCorners &corners,
                              const CopyMirror &mirror) const;
    void copyVerticesTo(StlObject &target, const CopyCorners &corners, const CopyMirror &mirror,
                        std::size_t firstRank) const;
    void copyShellsTo(StlObject &target) const;
    StlVertex *copiedVertexOf(const StlVertex *v) const;
    StlShell *copiedShellOf(const StlTriangle *t, const StlObject &target) const;
    // Block b of the clone pass; returns the corners whose vertices an earlier block copies.
    std::vector<std::uint32_t> cloneBlockInto(StlObject &target, const CopyMirror &mirror,
                                              const CopyCorners &corners, std::size_t b,
                                              std::uint32_t *filing) const;
    void cloneTrianglesInto(StlObject &target, const CopyMirror &mirror, CopyCorners &corners,
                            PercentProgress &progress) const;
    std::uint32_t cloneTriangleAt(std::uint32_t i, StlObject &target, int mirrorAxis,
                                  StlVertex *const copies[3]) const;
    static constexpr std::uint32_t NoCorner = ~std::uint32_t(0);
    void fileClonesInShells(StlObject &target, const std::uint32_t *filing, PercentProgress &progress) const;
    void addTriangleToOctree(StlTriangle *t);
    // appendTriangle without the octree.
    void appendToTriangleArray(StlTriangle *t);
    // The vertex is a record of this object's vertex list.
    bool ownsVertex(const StlVertex *v) const;
    // Steps of the creators (StlObjectCreation.cpp).
    StlEdge *linkEdge(StlEdge *existing, StlVertex *from, StlVertex *to, StlTriangle *t, std::deque<StlEdge *> *edges);
    void joinNeighbourShells(StlTriangle *t, std::vector<StlShell *> &shells, std::vector<StlTriangle *> &neighbours,
                             TopologyReport *report);
    StlTriangle *appendTriangleOnEdges(StlVertex *a, StlVertex *b, StlVertex *c);
    // A shell that left the shell list: to removed when given, else destroyed.
    void dropShell(StlShell *shell, std::vector<StlShell *> *removed);
    // Steps of the marking (StlObjectMarking.cpp).
    template <typename Admit>
    void spreadMark(StlTriangle *seed, std::vector<StlTriangle *> &changed, Admit admit);
    // Steps of buildEdges (StlObjectEdges.cpp).
    void connectTriangleEdges(StlTriangle *t, std::uint32_t remaining);
    // The result of connectTriangleEdges over every triangle, found on the cores, into an
    // edge array it starts itself once it knows how many edges there are. Fit for meshes
    // whose triangles sit at their index and whose live triangles have three distinct
    // vertices. False, having made no edge, when the edge task was asked to restart.
    // Throws std::bad_alloc.
    bool connectEdgesOnCores();
    bool canConnectEdgesOnCores() const;
    // An empty edge array of the capacity in place of the current one (freed when it holds
    // no edges), its pages backed.
    void startEdgeArray(std::uint32_t capacity);
    void growEdgeArray(std::uint32_t extra);
    void discardEdgesBuiltBefore(std::uint32_t end);
    // Steps of the octree builds (octree/StlObjectOctreeBuild.cpp).
    bool isOctreeTaskRestarting() const;
    bool takeOctreeSizeFromBox();
    void prepareOctree();
    void appendVertex(StlVertex *v);
    void deleteElements();
    // Steps of deleteElements: each kind's records (unless another object owns them) and
    // its array.
    void deleteVertices();
    void deleteTriangles();
    // Frees the edge array, and its edges unless another object owns them.
    void freeEdgeArray(bool deleteEdges);
    // Steps of the compaction (StlObjectCompaction.cpp): a compacted record back into the
    // array (nothing for one in it), and the records aside freed (those back in the array
    // and, for a shared mesh, all of them stay).
    void returnCompactedTriangle(StlTriangle *t);
    void releaseCompactedTriangles();
    // Destroys the loops of the hole list and empties it.
    void releaseHoleLoops();
    // Every shell's intersecting shells and overlap list emptied; every triangle's overlap,
    // shellOverlap and intersecting bits cleared and its cut record deleted
    // (diagnostics/StlObjectIntersections.cpp).
    void clearIntersectionMarks();
    // Calculation task 0 or 3 is to start again (diagnostics/StlObjectBadContours.cpp).
    bool isHoleCheckRestarting() const;
    // Steps of checkBadContours: the border edges that the loops found leave over, traced
    // shell by shell (false on a restart), and one such trace from e, which counts the
    // Border edges its loop takes.
    bool traceShellRims();
    HoleLoop *traceShellRim(StlEdge *e, std::size_t &borderEdgesTaken);
    // Steps of the union (union/StlObjectShellUnion.cpp): repairTopology after its search;
    // the position of the first shell that crosses another and is open, or the shell
    // count when none is.
    void splitFoundIntersections(bool markedOnly);
    std::size_t openCrossingShell() const;
    void createSupportSet();
    void releaseSupportSet();
    void releaseSliceStack();
    // Steps of updateBoundingBox (StlObjectBoundingBox.cpp, StlObjectSliceStack.cpp).
    void takeShellBounds(bool setOctreeBox);
    void takeSliceStackBounds();
    // Steps of the triangle reduction (reduce/*.cpp).
    void classifyVertices();
    bool costCandidate(ReductionCandidate &candidate) const;
    void recostFlaggedCandidates(CandidateQueue &queue);
    void beginReduction();
    void endReduction();
    void dropOrphanVertices();
    void forgetDroppedVertices();
    // The working lists of the vertex removal running on the calling thread: those a
    // RemovalWorkScope set for it, else the object's own.
    VertexRemovalWork &removalWork();
    // Live-count changes of the reduction's own steps; held back in the work of removals
    // on the cores.
    void countLiveChange(VertexRemovalWork &work, int change);
    // Runs the scheduled removals wave by wave, each wave's on the cores, then gives the
    // arrays the records they made in the order the removals were scheduled; empties it.
    void runRemovalSchedule(RemovalSchedule &schedule);
    // Both take the edges they chain off the ring.
    void chainRingIntoLoops(std::vector<StlEdge *> &ring);
    void chainRingOpen(std::vector<StlEdge *> &ring);
    void queueRingLoop(const std::vector<StlVertex *> &chain);
    void splitLoopsAtCrease();
    // Steps of the repair passes (repair/StlObject*.cpp). The cube of the sphere octrees
    // over the border edges: the mesh octree's, or before there is one the cube around the
    // box (diagnostics/StlObjectNearBadEdges.cpp).
    void borderTreeCube(Point3d &corner, double &side) const;
    // Step 2 of the needle collapse for triangle t with lowest vertex slot a.
    void collapseNeedleAt(int a, StlTriangle *t);
    // Steps of the hole filling (fill/StlObjectHoleFilling.cpp).
    struct LoopRecord;
    // The last record's loop with the coplanar loops inside it bridged in as islands;
    // their records and its own leave the list.
    HoleLoop *bridgeCoplanarLoops(std::vector<LoopRecord> &records);
    // A loop about to be filled leaves the hole list, which must not keep it once destroyed.
    void forgetHole(const HoleLoop *loop);
    StlEdge *recycledEdge(StlVertex *from, StlVertex *to);
    StlTriangle *takeTriangleRecord(StlVertex *a, StlVertex *b);
    // A triangle record made in a reduction joins the array and the shell (null: one of
    // its own).
    void placeMadeTriangle(StlTriangle *t, StlShell *shell);
    // buildShellFrom with the caller's work queue, so that building many shells reuses one.
    StlShell *buildShellFrom(StlTriangle *seed, bool addToList, std::deque<StlTriangle *> &queue);
    // Whether buildShells may fill on a side array: every triangle present, numbered by its position.
    bool canFillOnSideArray() const;
    // buildShells' fills, in the same order and with the same lists, over one word per slot;
    // false, with nothing built, when a neighbour across an edge is not in the array.
    bool fillShellsOnSideArray(bool withProgress);
    bool listShell(StlShell *shell, bool refuseDuplicate, bool atBack);
    // Steps of basicCut (profilecut/StlObjectBasicCut.cpp): the object's triangles that
    // the curtains cross split, the split ones to removed; after a cut that cut nothing,
    // the triangles and edges made since the notes undone and the split ones restored.
    void splitAlongCurtains(BasicCutter &cutter, std::uint32_t notedTriangles, std::vector<StlTriangle *> &removed);
    void undoCutElements(const BasicCutNotes &notes, std::vector<StlTriangle *> &removed);
    // Step of collectSurfaceTriangles (support/StlObjectSurfaceRegion.cpp): the region of
    // the seed, breadth first, with its boundary edges.
    void growSurfaceRegion(StlTriangle *seed, std::vector<StlTriangle *> &region, std::vector<StlEdge *> &boundary,
                           std::uint32_t surfaceId);
    // Step of collectMarkedRegions: the same with its own normal limit; returns the
    // region's area and raises zmax to its triangles' largest normal z, the seed's included.
    double growMarkedRegion(StlTriangle *seed, std::vector<StlTriangle *> &region, std::vector<StlEdge *> &boundary,
                            std::uint32_t surfaceId, double &zmax);
    // The common grower of both: triangles whose normal's z lies above limit stay out.
    void growRegionBelow(StlTriangle *seed, std::vector<StlTriangle *> &region, std::vector<StlEdge *> &boundary,
                         std::uint32_t surfaceId, double limit);
};

// Undo of a deletion once its triangles are restored: a group of one shell recomputes
// its statistics; the later shells of a larger group are joined into its first shell,
// which is split again by connection. The caller takes the later shells out of the
// shell list. Returns the parts that stayed apart (new shells for the caller's list).
std::vector<StlShell *> rejoinShellGroups(ShellGroupList &groups);

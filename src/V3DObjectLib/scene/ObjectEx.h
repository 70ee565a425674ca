#pragma once

#include "Matrix4d.h"
#include "Point3d.h"
#include "StlObject.h"

#include <QColor>
#include <QMutex>
#include <QPoint>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ObjectView;
class SegmentContourList;
class SliceLayer;
class SliceStack;
class StlEdge;
class StlShell;
class StlTriangle;
class StlVertex;
struct SlcConversionData;

// A colour as the scene keeps it: red, green and blue from 0 to 1.
using ColorVector = std::array<float, 3>;

// What surfaceInfoAt counts of the marked, live triangles: how many, the length of the
// region's outline and its area (mm and mm²).
struct SurfaceInfo
{
    int count = 0;
    double perimeter = 0;
    double area = 0;
};

// The mesh object as the application holds it: a mesh with an identity (id, name, file
// name and path), display colours and view options, the flags the user interface reads,
// the support display and editing state, and a placement. Every object the object table
// lists is one of these; supports are objects of their own.
//
// An object is actual (it owns its mesh or slice stack) or a virtual copy: it then owns
// neither and shows its source, always an actual object, through its own transform. A copy
// answers as five rules say, and no other way:
//   1. counts and diagnostic flags (the virtual slots from liveTriangleCount to
//      volumeIn but updateBadContours) are the source's, one level deep, unchanged by the
//      transform (area and volume included);
//   2. element access (vertexAt, edgeAt, triangleAt, intersectTriangle, isValidTriangle,
//      resetSearchState) goes to the actual object at the end of the source chain, in its
//      coordinates;
//   3. geometric queries map their inputs into the source's frame with the inverse
//      transform (points with map, directions with mapVector); nearestPointOnMesh maps its
//      outputs back, intersectRay and sliceAtPlane answer as the source does;
//   4. slice-stack values follow the transform's Z scale (element 10);
//   5. drawing and picking push the transform onto the model-view matrix, draw the source
//      and pop it.
// The only way from virtual to actual is convertToActual; nothing turns an actual object
// into a copy. A copy does not own its source: the object table keeps sources alive.
//
// Locking: the object mutex is not recursive. createVirtualCopy, convertToActual and the
// mesh edits hold it, so none of them may call another that takes it. The flags that the
// calculation threads write and the GUI thread reads are atomic.
//
// Member functions are grouped by topic, each group in its own source file:
// scene/ObjectEx.cpp (lifetime, identity, state flags, support display state, the seams
// of the calculation threads and the drawing), scene/ObjectExColors.cpp (the colour of a
// new object, colours and view options), scene/ObjectExCounts.cpp (the virtual counts
// through the source), scene/ObjectExPlacement.cpp (transform, virtual copies and their
// conversion, meshes baked through a matrix), scene/ObjectExQueries.cpp (element access
// through the source chain, geometric queries through the transform, measures and the
// marked-region statistics), scene/ObjectExSliceStack.cpp (the slice-stack queries) and
// scene/ObjectExPicking.cpp (the pick drawing of edges, vertices and holes).
// Slicing and SLC conversion: scene/ObjectExSlicing.cpp, ObjectExSlcConversion.cpp.
// Later groups: the calculation threads (the eight slots, startCalcThread, the override
// of isCalcTaskRestarting and their stop in the destructor); repair, diagnostics and mesh
// edits; copies and transforms; labels, markers and the colour scheme; support parameters
// and support editing; slicing; the main drawing routines (releaseDisplayLists and the
// ASCII preview list).
class ObjectEx : public StlObject
{
public:
    // --- lifetime (ObjectEx.cpp) ---------------------------------------------------------

    // Id -1, identity transform, selected and visible, not virtual, not ready; the shade
    // colour as the colour settings say (ObjectColorSettings.h).
    ObjectEx();
    // A new object beside other: a fresh mesh part without mesh (with a support set of its
    // own), its own mutex, identity transform, not virtual. It takes other's name, visible
    // flag, view mode, transparency, line width, wire, support, box and preview colours, tag
    // flag, the five diagnostic-done flags and source pointer (which counts only once the
    // creator makes it virtual); selected, not locked, fixed. The shade colour is random
    // (in steps of 1/1000) when the settings ask for random colours, else other's. The id,
    // both paths and everything else keep their initial values: the creator sets the id.
    ObjectEx(const ObjectEx &other);
    ObjectEx &operator=(const ObjectEx &) = delete;
    // Stops the calculation slots, releases the display lists and the ASCII preview list,
    // then frees what the object owns; a virtual copy leaves its source alone.
    ~ObjectEx() override;

    // --- virtual slots, in slot order (ObjectEx.cpp, ObjectExCounts.cpp) ----------------
    // Slot 6, isCalcTaskRestarting, is overridden with the calculation slots.

    std::wstring nameW() const override;
    std::wstring sourcePath() const override;
    // The bare file name of the loaded file.
    void setFilePath(const std::wstring &path) override;
    std::wstring filePath() const override;
    std::uint32_t liveTriangleCount() const override;
    std::uint32_t vertexCount() const override;
    int overlapCount() const override;
    int intersectionCount() const override;
    bool isNormalsChecked() const override;
    bool isBadEdgesChecked() const override;
    bool isHolesChecked() const override;
    bool isShellsChecked() const override;
    bool isIntersectionsChecked() const override;
    bool isDiagnosticsComplete() const override;
    bool hasProblems() const override;
    int badEdgeCount() const override;
    int nearBadEdgeCount() const override;
    std::uint32_t edgeCount() const override;
    int validEdgeCount() const override;
    int validVertexCount() const override;
    int usedVertexCount() const override;
    int holeCount() const override;
    int validHoleCount() const override;
    int noiseShellCount() const override;
    int invertedTriangleCount() const override;
    // Area (power 2) and volume (power 3), in the unit shown when inDisplayUnit is set
    // (toDisplayUnit, LengthUnits.h), else in millimetres.
    virtual double areaIn(bool inDisplayUnit) const;
    virtual double volumeIn(bool inDisplayUnit) const;
    // The box corners, each coordinate converted as above. A virtual copy gives the
    // source's corner mapped through its transform: under a turn that is a corner of the
    // turned source box, not of the turned mesh's box (updateVirtualBoundingBox).
    virtual void boundingBoxMinIn(Point3d &out, bool inDisplayUnit) const;
    virtual void boundingBoxMaxIn(Point3d &out, bool inDisplayUnit) const;

    // --- identity (ObjectEx.cpp) -----------------------------------------------------------
    // Ids are the object table's; a copy gets the id its creator passes.

    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    QString name() const { return m_name; }
    QString &nameRef() { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // The absolute path of the loaded file.
    void setSourcePath(const std::wstring &path) { m_sourcePath = path; }
    // This object takes other's id, name, shade colour (displayDirty set), locked flag and
    // tab mode; with swap other takes this object's former ones, so the two exchange them.
    void takeIdentity(ObjectEx &other, bool swap);

    // --- colours and view options (ObjectExColors.cpp) -------------------------------------
    // A QColor or packed colour gives each 8-bit channel / 255; a packed colour uses bits
    // 0-23 only (red 0-7, green 8-15, blue 16-23). Every colour setter sets displayDirty;
    // the shade colour setters also mark the slice display for rebuilding when the object
    // (or the end of its source chain) holds a slice stack, whose contours take the colour.

    // Each channel × 255, rounded; alpha 255.
    QColor color() const;
    int colorRgb() const;
    ColorVector colorVector() const { return m_shadeColor; }
    void setColor(const QColor &color);
    void setColorRgb(int rgb);
    void setColorVector(const ColorVector &color);
    ColorVector supportColor() const { return m_supportColor; }
    ColorVector wireColor() const { return m_wireColor; }
    ColorVector bboxColor() const { return m_bboxColor; }
    ColorVector previewColor() const { return m_previewColor; }
    void setSupportColor(const QColor &color);
    void setWireColor(const QColor &color);
    void setBBoxColor(const QColor &color);
    void setPreviewColor(const QColor &color);
    // 0 shade, 1 wireframe, 2 triangles, 3 shade and wire, 4 bounding box only.
    int viewMode() const { return m_viewMode; }
    void setViewMode(int mode);
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool on) { m_transparent = on; }
    float lineWidth() const { return m_lineWidth; }
    void setLineWidth(float width) { m_lineWidth = width; }
    // A colour or the view mode changed: the display data must be rebuilt.
    bool isDisplayDirty() const { return m_displayDirty; }

    // --- state flags (ObjectEx.cpp) --------------------------------------------------------

    void setSelected(bool on) { m_selected = on; }
    // With excludeBusy also false while a calculation task or an edit runs.
    bool isSelected(bool excludeBusy) const;
    bool isVisible() const { return m_visible; }
    // Locked against moving and arranging (stored in projects as Pointed).
    bool isLocked() const { return m_locked; }
    void setLocked(bool on) { m_locked = on; }
    // No open problems.
    bool isFixed() const { return m_fixed; }
    void setFixed(bool on) { m_fixed = on; }
    void setShowOverlap(bool on) { m_showOverlap = on; }
    // The name tag is drawn at the centre.
    bool isTagVisible() const { return m_tagVisible; }
    void setTagVisible(bool on) { m_tagVisible = on; }
    // The mesh and its display data agree: every edit clears it first and sets it when done.
    bool isMeshReady() const { return m_meshReady; }
    void setMeshReady(bool on) { m_meshReady = on; }
    // A calculation task or an edit is running.
    bool isBusy() const { return m_busy; }
    void setBusy(bool on) { m_busy = on; }
    // The calculating flag of the end of the source chain.
    bool isSourceCalculating() const;

    // The function tab: 0 none, 1 repair tab active, 2 repair tab inactive, 3 support tab
    // active, 4 support tab inactive.
    int tabMode() const { return m_tabMode; }
    void setTabMode(int mode) { m_tabMode = mode; }
    bool isInSupportTab() const { return m_tabMode == 3; }
    // 1 and 2 swap, 3 and 4 swap; other modes stay.
    void toggleTabModeActive();
    // True makes 2 into 1 and 4 into 3; false 1 into 2 and 3 into 4; other modes stay.
    void setTabModeActive(bool active);

    // --- support display and editing state (ObjectEx.cpp) --------------------------------

    // -1 for none.
    int currentSupportSurfaceId() const { return m_currentSupportSurfaceId; }
    void setSupportEditing(bool on) { m_supportEditing = on; }
    bool isSupportEditing() const { return m_supportEditing; }
    void setViewAllSupports(bool on) { m_viewAllSupports = on; }
    void setViewAllSurfaces(bool on) { m_viewAllSurfaces = on; }
    void setViewBaseSupport(bool on) { m_viewBaseSupport = on; }
    void setSupportedSurfaceColorScheme(bool on) { m_supportedSurfaceColorScheme = on; }
    void setSupportTabOpen(bool on) { m_supportTabOpen = on; }
    // The surface whose tree column is being edited; -1 for none.
    void setSelectedSupportId(int id) { m_selectedSupportId = id; }
    // A selected surface is a Tree Column (support type 5); false without selection.
    bool hasSelectedTreeSurface() const;
    // While support editing runs on an object with a support set: a tree edit running on
    // the current surface is cancelled, then the set discards its tree-edit surface.
    void endSupportEditing();
    // Puts back the tree points kept when the edit began (support editing; empty until then).
    void cancelTreeEdit();

    // The vertex under the mouse (not owned).
    void setPickedPoint(StlVertex *vertex) { m_hoverPoint = vertex; }
    // No picked points, no vertex under the mouse.
    void clearPickedPoint();

    // --- locking and calculation tasks (ObjectEx.cpp) ------------------------------------

    // Guards the mesh and support state against the calculation slots; not recursive.
    QMutex &mutex() { return m_objectMutex; }
    // Starts calculation task `task` on its slot, selecting the object when it ends with
    // selectAfter. Returns 0. Nothing runs until the calculation slots exist.
    int startCalcThread(int task, bool selectAfter);

    // --- placement and virtual copies (ObjectExPlacement.cpp) -----------------------------

    bool isVirtual() const { return m_isVirtual; }
    ObjectEx *sourceObject() const { return m_sourceObject; }
    // The source a virtual copy shows: an actual object.
    void setSourceObject(ObjectEx *source) { m_sourceObject = source; }
    // The placement of a virtual copy relative to its source, in millimetres, column order.
    const Matrix4d *transformMatrix() const { return &m_transform; }
    // Copies the 16 entries. Refused (false, the transform unchanged, one log line) when an
    // entry is not finite or the matrix is singular (|determinant| at most 1e-12).
    bool setTransformMatrix(const double matrix[16]);
    // A new virtual copy (the caller owns it) with the id: of this object, or of this
    // object's source with a copy of its transform when this object is a copy itself. It
    // takes this object's box and centre. Under this object's mutex; nothing is copied and
    // no task started.
    ObjectEx *createVirtualCopy(int id);
    // A virtual copy becomes actual, under its mutex: a slice source's stack is copied and
    // transformed; a mesh source's mesh copied (copyTo with copyOption), baked through the
    // transform and given edges, with runChecks the hole and near-bad-edge checks at once
    // and with startOctreeTask task 6 (restoring the selection). The box, centre and octree
    // cube then come from the new geometry, and so do area and volume once a transform was
    // baked. The object is then ready, actual, without source and with the identity
    // transform. An actual object is left unchanged.
    void convertToActual(bool startOctreeTask, bool runChecks, bool copyOption);
    // A virtual copy's box: of its source's slice stack under the transform, or of every
    // source vertex mapped through it; the centre in its middle. Nothing for an actual
    // object, or for a source without vertices or stack.
    void updateVirtualBoundingBox();
    Point3d center() const { return m_centre; }
    // The mesh scaled by 25.4 on every axis.
    void convertInchToMm();
    // Every vertex mapped through the matrix and every stored normal through its linear
    // part, not normalised; then the box (and octree cube) from the shells.
    void applyMatrixToMesh(const Matrix4d &matrix);
    // Every vertex through the matrix, null meaning the object's own transform, and every
    // normal so that it stays perpendicular to its triangle (the inverse transpose, equal to
    // the matrix for turns and equal scales), normalised; false, changing nothing, for the
    // identity within 1e-6. The box is left.
    bool bakeTransform(const Matrix4d *matrix);

    // --- element access through the source chain (ObjectExQueries.cpp) ------------------
    // In the coordinates of the actual object at the end of the chain. These hide the mesh
    // core's forms of the same names, which answer for this object's own mesh.

    // Null when the index is not below the count.
    StlVertex *vertexAt(std::uint32_t i) const;
    StlEdge *edgeAt(std::uint32_t i) const;
    StlTriangle *triangleAt(std::uint32_t i) const;
    // The triangle on the far side of the wall: from point, on triangle, along the
    // triangle's normal line, the nearest other live triangle met and where; false when
    // none (or without an octree).
    bool intersectTriangle(const StlTriangle *triangle, const Point3d &point, StlTriangle *&farTriangle,
                           Point3d &farPoint) const;
    bool isValidTriangle(const StlTriangle *t) const;
    // Whether a triangle is fit for a thickness measure: isValidTriangle.
    bool applyToTriangle(const StlTriangle *t) const { return isValidTriangle(t); }
    void resetSearchState();
    // One level: the source's for a virtual copy, else this object's own.
    const std::deque<StlShell *> &shells() const;
    int sourceNoiseShellCount() const;
    // The live triangles of other, renumbered, copied into this object or a copy's source
    // (copyGeometryTo).
    void applyToSource(const StlObject &other);

    // --- geometric queries through the transform (ObjectExQueries.cpp) -------------------
    // A copy whose transform has no inverse finds nothing.

    // The point and direction come back as the hit point on the nearest triangle and that
    // triangle's normal; the answer is the wall thickness behind it, -1 without a hit or
    // octree (StlObject::nearestSurfacePoint).
    double nearestPointOnMesh(Point3d &point, Point3d &direction, double distance) const;
    // The live triangle nearest to the point within distance, which it takes
    // (StlObject::nearestTriangle); null without one or without an octree.
    StlTriangle *intersectRay(const Point3d &point, const Point3d &direction, double &distance) const;
    // The ray meets a layer of the slice stack; false without a stack.
    bool sliceAtPlane(const Point3d &point, const Point3d &direction) const;

    // --- slice stack (ObjectExSliceStack.cpp) --------------------------------------------

    // The end of the source chain holds a slice stack (hides the mesh core's own form).
    bool hasSliceStack() const;
    // The layers of the own stack, or a copy's source's; 0 without a stack.
    int layerCount() const;
    // The first layer's thickness, 0 without a stack; a copy's follows its Z scale.
    double layerThickness() const;
    // The cell offered for turning the layers into a mesh at a detail of percent: ten times
    // d at 0 %, d at 100 %, d the larger of the first layer's thickness and a share of the
    // contours' extents; 0 when that layer is not thicker than 1e-6. A copy's follows its Z
    // scale.
    double meshingResolution(int percent) const;
    // The contour points of all layers as counted last (no recount); 0 without a stack.
    int contourPointCount() const;
    // A height of a virtual copy in its source's frame: (z − own lowest z) / Z scale + the
    // source's lowest z. z itself without a source, for a Z scale of 0 and for a non-finite z.
    double sourceHeight(double z) const;
    // The layer nearest to height z, number ⌊(z − the stack's lowest z) / first thickness +
    // 0.5⌋; null without a stack or such a layer, and for a non-finite z. A copy asks its
    // source at sourceHeight(z).
    SliceLayer *layerAtZ(double z) const;

    // --- slicing and SLC conversion (ObjectExSlicing.cpp, ObjectExSlcConversion.cpp) ----
    // A virtual copy is sliced through its transform from private moved copies of its
    // source's triangles (MappedTriangles.h): no operation here writes the source. Nothing
    // here takes the object mutex; the caller keeps other work off the object meanwhile.
    // Layers lie at zmin + k · t, zmin and zmax the lowest and highest height of the mesh
    // sliced in single precision; open chains become contours flagged open. Refusals log
    // one line and change nothing.

    // The chains of the cut at height h (plane tolerance single-precision 1e-7), merged and
    // oriented, appended to contours: of the own triangles, or of a copy's source, placed
    // through the transform when transformSource is set and in its own frame otherwise.
    // False, logged, when the cut could not allocate its segments; a height that is not
    // finite cuts nothing and answers true.
    bool calculateSliceContour2(double h, SegmentContourList &contours, bool transformSource);
    // A new layer (the caller's) at z = h: a contour per chain of calculateSliceContour2
    // (h, …, a copy placed), its points the segment starts and the last end. A failed cut
    // gives a layer without contours.
    SliceLayer *sliceLayerAt(double h);
    // Replaces the mesh by a stack of n = ⌈(zmax − zmin) / t⌉ layers at zmin + k · t,
    // thickness t, one sample row {zmin, t, 0, 0}; the box becomes the stack's, the slice
    // display is to be rebuilt and the mesh is freed. A virtual copy becomes an actual
    // slice object (ready, no source, the identity transform). The layers are cut on the
    // cores in joined batches, with progress (task 52) and one "convert SLC takes" line.
    // False, the object unchanged, for a thickness not positive and finite or giving more
    // than MaxSliceLayers layers, a mesh without height or without live triangles, an
    // object that holds a slice stack or shows one, or a failed layer job (logged, 11299).
    bool convert2Slc(double thickness);
    // Writes the object as a binary SLC file at path: a slice stack (a copy's source's,
    // through the copy's transform) resampled to the thickness, otherwise the mesh sliced
    // by writeSlcFromMesh. The file is written beside the path and renamed over it, so a
    // failure leaves an existing file as it was. The writer's answer.
    bool convert2SlcLayers(const QString &path, double thickness);
    // The mesh sliced straight into an SLC file: the header ("2.0", millimetres, a part),
    // 256 zero bytes, the sample table of one row for t, the layers at zmin + k · t while
    // that is at most zmax, and the end mark (zmax, 0xFFFFFFFF); progress task 16. False,
    // no file touched, for the refusals of convert2Slc but the stack's, and when the file
    // cannot be written (an existing one then stays as it was).
    bool writeSlcFromMesh(const QString &path, double thickness);
    // The own slice stack turned into triangles of about the triangle size
    // (SliceStack::toTriangleMesh): 1 done, the stack freed and its contours' index buffers
    // queued for deletion; 0 without a stack, for a size not positive and finite, or when
    // no triangle was made; 2 with fewer than six layers; -1 when memory ran out part way
    // (the triangles made and the stack stay, for collectLayerContours or clearMesh);
    // -2 when the mesher threw (logged, the partial triangles dropped, ready set).
    int convertSlcToMesh(double triangleSize);
    // convertSlcToMesh with its log lines; after success area and volume, edges and
    // shells under the mutex, then tasks 6 and 7. Ends the progress display (task 47) and
    // sets ready. 1 without doing anything for an object without a slice stack.
    int convertSlcToMeshLogged(double triangleSize);
    // After a meshing cut short (-1): the triangles made stay and the slice data is
    // released as after a full meshing, so the object is a mesh object from then on.
    void collectLayerContours();
    // The GL ids that wait for the drawing to delete them in its context.
    const std::vector<std::uint32_t> &queuedGlDeletions() const { return m_displayItems; }

private:
    // The stack made by convert2Slc takes the mesh's place.
    void adoptConvertedStack(SliceStack *stack);
    // The contours' index buffers queued, the stack detached and freed.
    void releaseSliceData();

public:
    // --- measures (ObjectExQueries.cpp) --------------------------------------------------

    // The largest extent of the box of the end of the source chain, untransformed, in mm.
    double maxDimension() const;
    // Every live triangle is inverted.
    bool isAllInverted() const { return invertedTriangleCount() == static_cast<int>(liveTriangleCount()); }
    // The memory a triangle takes, for the memory checks.
    static constexpr int bytesPerTriangle() { return 330; }
    // Of the marked, live triangles of the triangle array: their count and area, and the
    // length of their edges whose other side is missing, unmarked or deleted.
    void surfaceInfoAt(SurfaceInfo &out) const;

    // --- pick drawing (ObjectExPicking.cpp) ----------------------------------------------
    // GUI thread, in a current GL context; a virtual copy draws its source under its
    // transform. Names are numbered from base by position.

    // The Border and Crease edges (every edge when kindFilter is false) as lines named
    // base + their position, depth test and lighting on, the GL attributes restored.
    // Returns the edge count.
    int drawPickNames(bool kindFilter, unsigned base);
    // Every vertex with a live triangle as a point named base + its position. Returns the
    // vertex count.
    int drawPickVertices(unsigned base);
    // The edges of every valid hole loop as lines, named by the loop's position in the hole
    // list and then by the edge's place in the loop's walk.
    void drawHoleEdgesForPick();
    // The hole whose edge passes nearest to the mouse (view coordinates, y down) on the
    // view's screen, among those drawn in a 100 × 100 pixel window around it; -1 when none.
    int pickHoleEdge(ObjectView &view, const QPoint &mouse);

    // --- display data (the drawing routines) -----------------------------------------------

    // Releases the object's GL lists and buffers (the drawing routines; nothing until then).
    void releaseDisplayLists();

protected:
    // The object the counts of a virtual copy come from (rule 1): its source; null for an
    // actual object.
    const ObjectEx *countSource() const { return m_isVirtual ? m_sourceObject : nullptr; }
    // The actual object at the end of the source chain: this object when it is actual.
    const ObjectEx *actualObject() const;
    ObjectEx *actualObject();

    std::atomic<bool> m_diagnosticsRunning{false};
    std::atomic<bool> m_meshReady{false};
    int m_meshBufferId = 0;
    bool m_displayListsDirty = true;
    int m_viewMode = 0;
    bool m_transparent = false;
    float m_lineWidth = 1.0f;
    ColorVector m_shadeColor{};
    ColorVector m_supportColor{0.02f, 0.55f, 0.7f};
    ColorVector m_wireColor{0.0f, 0.0f, 0.0f};
    ColorVector m_bboxColor{1.0f, 1.0f, 0.0f};
    ColorVector m_previewColor{0.5f, 0.5f, 0.5f};
    QString m_name;
    std::wstring m_filePath;   // bare file name
    std::wstring m_sourcePath; // absolute path
    std::atomic<bool> m_selected{true};
    bool m_visible = true;
    bool m_locked = false;
    bool m_fixed = true;
    bool m_showOverlap = false;
    QMutex m_objectMutex;
    bool m_displayDirty = false;
    StlVertex *m_pickedPoints[3] = {nullptr, nullptr, nullptr}; // not owned
    int m_pickedPointCount = 0;
    StlVertex *m_hoverPoint = nullptr; // not owned
    int m_tabMode = 0;
    std::atomic<bool> m_calculating{false};
    bool m_tagVisible = true;
    std::atomic<bool> m_busy{false};
    bool m_isVirtual = false;
    ObjectEx *m_sourceObject = nullptr; // not owned
    Matrix4d m_transform;
    int m_currentSupportSurfaceId = -1;
    bool m_supportEditing = false;
    bool m_viewAllSupports = false;
    bool m_viewBaseSupport = false;
    bool m_supportedSurfaceColorScheme = false;
    bool m_viewAllSurfaces = false;
    bool m_supportTabOpen = false;
    int m_selectedSupportId = -1;
    bool m_supportSelectionLocked = false;
    std::set<int> m_selectedSupportSurfaces;
    int m_treeDragHandle = -4; // -4: no part of the tree under the mouse
    std::vector<Point3d> m_treeEditBackup;
    Point3d m_treeDragPoint;
    int m_slcBufferId = 0;
    bool m_slcDisplayDirty = true;
    std::vector<StlVertex *> m_highlightPoints; // not owned
    struct AsciiStlList
    {
        unsigned listId = 0;
        QString fileName;
    };
    AsciiStlList m_asciiStlList;
    std::unique_ptr<SlcConversionData> m_slcConversionData;

private:
    // The shade colour of a new object, and of a copy of other (ObjectExColors.cpp).
    static ColorVector shadeColorOfNewObject();
    static ColorVector shadeColorOfCopy(const ObjectEx &other);
    // The seams of the destructor: the calculation slots stopped and waited for, the ASCII
    // preview list deleted (both empty until their steps exist).
    void stopCalcThreads();
    void releaseAsciiStlList();
    // The shade colour with displayDirty and, for a slice object, the slice display's
    // rebuild flag.
    void storeShadeColor(const ColorVector &color);
    // Another colour, with displayDirty.
    void storeColor(ColorVector &field, const QColor &color);
    // The inverse of the transform; false when it has none.
    bool inverseTransform(Matrix4d &inverse) const;
    // Step of pickHoleEdge: the segments drawHoleEdgesForPick names, in the world.
    struct HoleEdgeSegment
    {
        Point3d from;
        Point3d to;
    };
    void drawHoleEdgesNamed(std::vector<HoleEdgeSegment> &segments);
    // One selection pass of pickHoleEdge into a buffer of `size` names; false when the
    // buffer overflowed, else the nearest hit's hole in `hole` (-1 when none).
    bool pickHoleEdgeOnce(ObjectView &view, const QPoint &mouse, int size, int &hole);
};

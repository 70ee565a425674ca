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

class BasicCutter;
enum class BasicCutResult;
class HoleLoop;
class MeshCopyStore;
class ObjectCalcThread;
class ObjectView;
class SegmentContourList;
class SliceLayer;
class SliceStack;
class StlEdge;
class StlShell;
class StlTriangle;
class StlVertex;
struct SlcConversionData;
struct SupportFacet;
struct SupportParameterSet;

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
// scene/ObjectEx.cpp (lifetime, identity, state flags, support display state, the seam
// of the drawing), scene/ObjectExColors.cpp (the colour of a
// new object, colours and view options), scene/ObjectExCounts.cpp (the virtual counts
// through the source), scene/ObjectExPlacement.cpp (transform, virtual copies and their
// conversion, meshes baked through a matrix), scene/ObjectExQueries.cpp (element access
// through the source chain, geometric queries through the transform, measures and the
// marked-region statistics), scene/ObjectExSliceStack.cpp (the slice-stack queries) and
// scene/ObjectExPicking.cpp (the pick drawing of edges, vertices and holes).
// Support parameters and the generation run: scene/ObjectExSupportParameters.cpp (the
// forwarders), scene/ObjectExSupportSetters.cpp (the logged setters, the type change, the
// update and the unlock test), scene/ObjectExSupportApply.cpp (a printer definition's
// parameters) and scene/ObjectExSupportGeneration.cpp (the generation run).
// Copies and transforms: scene/ObjectExCopies.cpp (duplicates, mirrored copies, the part a
// profile cuts off, shrink wraps), scene/ObjectExTransforms.cpp (moves, scales, turns,
// mirrors) and scene/ObjectExHollow.cpp (the hollow).
// Calculation threads, repair, diagnostics, mesh edits and mesh utilities:
// scene/ObjectExCalcThreads.cpp (the eight slots of scene/ObjectCalcThread.h, the override
// of isCalcTaskRestarting and their stop in the destructor), scene/ObjectExRepair.cpp (the
// repair wizard and the two repair sequences), scene/ObjectExDiagnostics.cpp (the
// diagnostics update and the fixed state), scene/ObjectExMeshEdits.cpp (reduction,
// smoothing, the passes that convert a virtual copy first, geometry under the mutex, a
// triangle from picked points, window marking) and scene/ObjectExMeshUtilities.cpp (hole
// filling, picked and highlighted points, shells, emptying the mesh, the window query).
// Slicing and SLC conversion: scene/ObjectExSlicing.cpp (contours at a height, one layer,
// the whole mesh into a slice stack) and scene/ObjectExSlcConversion.cpp (SLC files and
// slice objects meshed back).
// Later groups: labels, markers and the colour scheme; support editing; the main drawing
// routines (releaseDisplayLists and the ASCII preview list).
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

    // --- support parameters and the generation run (ObjectExSupportParameters.cpp,
    //     ObjectExSupportSetters.cpp, ObjectExSupportApply.cpp, ObjectExSupportGeneration.cpp)
    // The panels, the main window and the printer definitions reach the support set only
    // through these. A surface index is -1 for the default record or 0 to n-1 for a surface
    // in list order; an index the set does not know is ignored (a setter changes nothing, a
    // getter answers its fallback), a value that is not finite is refused and the field keeps
    // its value.
    // A kind is a surface type with per-kind defaults: 1 Scaffold, 2 Wall, 3 Column,
    // 4 Shoring; another kind is ignored and reads 0. With inDisplayUnit a length (power 1)
    // or area (power 2) passes through fromDisplayUnit on the way in and toDisplayUnit on
    // the way out (LengthUnits.h); angles, counts and switches are never converted. Without
    // a support set getters answer 0 (false) unless a line says otherwise and setters change
    // nothing (the logged ones, but for the Extra ones, still log). None of these takes a
    // lock; only the generation run lets an exception out.

    // Length getters, converted with power 1; surfaceValue2 is the outline's perimeter.
    double xyOffset(int index, bool inDisplayUnit) const;
    double volumeThickness(int index, bool inDisplayUnit) const;
    double noSupportOffset(int index, bool inDisplayUnit) const;
    double baseOffset(int index, bool inDisplayUnit) const;
    double surfaceExtent(int index, bool inDisplayUnit) const;
    double verticalWallOffset(int index, bool inDisplayUnit) const;
    double minimumLowestLine(int index, bool inDisplayUnit) const;
    double teethTipInside(int index, bool inDisplayUnit) const;
    double teethTipWidth(int index, bool inDisplayUnit) const;
    double teethBaseWidth(int index, bool inDisplayUnit) const;
    double teethHeight(int index, bool inDisplayUnit) const;
    double teethInterval(int index, bool inDisplayUnit) const;
    double baseDiamondWidth(int index, bool inDisplayUnit) const;
    double diamondHeight(int index, bool inDisplayUnit) const;
    double linkWidth(int index, bool inDisplayUnit) const;
    double beamWidth(int index, bool inDisplayUnit) const;
    double minCrossLineWidth(int index, bool inDisplayUnit) const;
    double maxCrossLineWidth(int index, bool inDisplayUnit) const;
    double crossLineInterval(int index, bool inDisplayUnit) const;
    double maxPointBranchLength(int index, bool inDisplayUnit) const;
    double minSurfaceHeightPointBorder(int index, bool inDisplayUnit) const;
    double pointTopRadius(int index, bool inDisplayUnit) const;
    double pointTeethRadius(int index, bool inDisplayUnit) const;
    double pointBottomRadius(int index, bool inDisplayUnit) const;
    double columnInsideObject(int index, bool inDisplayUnit) const;
    double columnTeethHeight(int index, bool inDisplayUnit) const;
    double maxGussetLength(int index, bool inDisplayUnit) const;
    double minGussetLength(int index, bool inDisplayUnit) const;
    double gussetNotch(int index, bool inDisplayUnit) const;
    double gussetInterval(int index, bool inDisplayUnit) const;
    double surfaceValue2(int index, bool inDisplayUnit) const;
    // The surface's cached area, converted with power 2.
    double surfaceValue1(int index, bool inDisplayUnit) const;
    // Degrees.
    double selectionAngle(int index) const;
    double slopeAngle(int index) const;
    double gussetAngle(int index) const;
    bool drawLowestLine(int index) const;
    bool createScaffoldBorder(int index) const;
    bool createWallBorder(int index) const;
    bool createPointBoundary(int index) const;
    int pointBranchCount(int index) const;
    // 0 star, 1 cylinder.
    int pointSupportType(int index) const;
    // 0 None, 1 Scaffold, 2 Wall, 3 Column, 4 Shoring, 5 Tree Column.
    int surfaceSupportType(int index) const;
    int surfaceItemCount(int index) const;
    int surfaceCount() const;
    // The surface's box into lower and upper; nothing written for an unknown index.
    int surfaceBounds(int index, Point3d &lower, Point3d &upper) const;
    bool surfaceHasSupport(int index) const;
    bool surfaceStateTest2(int index) const;
    // The extra supports' values, converted with power 1; 0.1 without a support set.
    double baseDiamondWidthExtra(int index, bool inDisplayUnit) const;
    double diamondHeightExtra(int index, bool inDisplayUnit) const;
    double linkWidthExtra(int index, bool inDisplayUnit) const;
    double beamWidthExtra(int index, bool inDisplayUnit) const;
    double teethTipInsideExtraWall(int index, bool inDisplayUnit) const;
    double teethTipWidthExtraWall(int index, bool inDisplayUnit) const;
    double teethBaseWidthExtraWall(int index, bool inDisplayUnit) const;
    double teethHeightExtraWall(int index, bool inDisplayUnit) const;
    double teethIntervalExtraWall(int index, bool inDisplayUnit) const;
    double teethTipInsideExtraColumn(int index, bool inDisplayUnit) const;
    double teethTipWidthExtraColumn(int index, bool inDisplayUnit) const;
    double teethBaseWidthExtraColumn(int index, bool inDisplayUnit) const;
    double teethHeightExtraColumn(int index, bool inDisplayUnit) const;
    // Degrees, never converted (the flag is taken and not used); 0.1 without a support set.
    double slopeAngleExtra(int index, bool inDisplayUnit) const;
    // The tree column's values, converted with power 1; 0 without a support set. The
    // setters write no log line.
    double treeInsideObject(int index, bool inDisplayUnit) const;
    double treeTeethTipRadius(int index, bool inDisplayUnit) const;
    double treeTeethBaseRadius(int index, bool inDisplayUnit) const;
    double treeBranchBaseRadius(int index, bool inDisplayUnit) const;
    double treeColumnTipRadius(int index, bool inDisplayUnit) const;
    double treeColumnBaseRadius(int index, bool inDisplayUnit) const;
    void setTreeInsideObject(int index, double value, bool inDisplayUnit);
    void setTreeTeethTipRadius(int index, double value, bool inDisplayUnit);
    void setTreeTeethBaseRadius(int index, double value, bool inDisplayUnit);
    void setTreeBranchBaseRadius(int index, double value, bool inDisplayUnit);
    void setTreeColumnTipRadius(int index, double value, bool inDisplayUnit);
    void setTreeColumnBaseRadius(int index, double value, bool inDisplayUnit);
    // The per-kind teeth defaults (kinds 1 to 4) and diamond defaults (kinds 1 and 2 only),
    // lengths converted with power 1, the slope angle in degrees; no log line.
    double kindTeethTipInside(int kind, bool inDisplayUnit) const;
    double kindTeethTipWidth(int kind, bool inDisplayUnit) const;
    double kindTeethBaseWidth(int kind, bool inDisplayUnit) const;
    double kindTeethHeight(int kind, bool inDisplayUnit) const;
    double kindTeethInterval(int kind, bool inDisplayUnit) const;
    void setKindTeethTipInside(int kind, double value, bool inDisplayUnit);
    void setKindTeethTipWidth(int kind, double value, bool inDisplayUnit);
    void setKindTeethBaseWidth(int kind, double value, bool inDisplayUnit);
    void setKindTeethHeight(int kind, double value, bool inDisplayUnit);
    void setKindTeethInterval(int kind, double value, bool inDisplayUnit);
    void setDefaultBaseDiamondWidth(int kind, double value, bool inDisplayUnit);
    void setDefaultDiamondHeight(int kind, double value, bool inDisplayUnit);
    void setDefaultLinkWidth(int kind, double value, bool inDisplayUnit);
    void setDefaultBeamWidth(int kind, double value, bool inDisplayUnit);
    void setDefaultSlopeAngle(int kind, double value);
    // The automatic type choice: the kinds it may take, and its thresholds (maximum area,
    // minimum scale factor, maximum average width, maximum distance to a wall, the shoring's
    // minimum surface height, in this order). No log line.
    void setConfigTypeFlags(bool scaffold, bool wall, bool column, bool shoring);
    void setConfigTypeValue1(double value);
    void setConfigTypeValue2(double value);
    void setConfigTypeValue3(double value);
    void setConfigTypeValue4(double value);
    void setConfigTypeValue5(double value);
    // The support set's add-base switch.
    bool hasBaseSupport() const;
    // Every surface's support geometry, appended in surface order.
    void collectVolumeSupport(std::vector<SupportFacet *> &out) const;
    // With the add-base switch on, the base appended: the slab under the surface outlines
    // when the base follows them, else the rectangular plate; nothing otherwise.
    void buildBaseSupport(std::vector<SupportFacet *> &out);

    // Logged setters. Each writes one INFO line, when the logger admits INFO, before it sets:
    // "Support Parameter: <name>: ", the value (in millimetres for lengths, whatever unit
    // came in), "; ID: " and the index, then " ####"; the line is written whether or not the
    // set takes the value. The names are the program's own, odd ones included ("Set Teeth
    // Base Width", "Base Diamond width", "Slop Angle", "Column teeth height").
    // Without the index in the line, and the filter always on the default record:
    void setSelectionAngle(int index, double degrees);
    void setSurfaceFilter(double area);
    void setXYOffset(int index, double value, bool inDisplayUnit);
    void setVolumeThickness(int index, double value, bool inDisplayUnit);
    void setNoSupportOffset(int index, double value, bool inDisplayUnit);
    void setBaseOffset(int index, double value, bool inDisplayUnit);
    void setVerticalWallOffset(int index, double value, bool inDisplayUnit);
    // Logged as 0 or 1.
    void setDrawLowestLine(int index, bool on);
    void setMinimumLowestLine(int index, double value, bool inDisplayUnit);
    void setCreateWallBorder(int index, bool on);
    // Millimetres; for the default record only.
    void setMinHeightToCreateWallBorder(int index, double millimetres);
    void setCreateScaffoldBorder(int index, bool on);
    void setMinHeightToCreateScaffoldBorder(int index, double millimetres);
    void setTeethTipInside(int index, double value, bool inDisplayUnit);
    void setTeethTipWidth(int index, double value, bool inDisplayUnit);
    void setTeethBaseWidth(int index, double value, bool inDisplayUnit);
    void setTeethHeight(int index, double value, bool inDisplayUnit);
    void setTeethInterval(int index, double value, bool inDisplayUnit);
    void setBaseDiamondWidth(int index, double value, bool inDisplayUnit);
    void setDiamondHeight(int index, double value, bool inDisplayUnit);
    void setSlopAngle(int index, double degrees);
    void setLinkWidth(int index, double value, bool inDisplayUnit);
    void setBeamWidth(int index, double value, bool inDisplayUnit);
    // The fifteen Extra setters do nothing, not even log, without a support set.
    void setBaseDiamondWidthExtra(int index, double value, bool inDisplayUnit);
    void setDiamondHeightExtra(int index, double value, bool inDisplayUnit);
    // Degrees; the flag is taken and not used.
    void setSlopAngleExtra(int index, double degrees, bool inDisplayUnit);
    void setLinkWidthExtra(int index, double value, bool inDisplayUnit);
    void setBeamWidthExtra(int index, double value, bool inDisplayUnit);
    void setTipTeethInsideExtraWall(int index, double value, bool inDisplayUnit);
    void setTeethTipWidthExtraWall(int index, double value, bool inDisplayUnit);
    void setTeethBaseWidthExtraWall(int index, double value, bool inDisplayUnit);
    void setTeethHeightExtraWall(int index, double value, bool inDisplayUnit);
    void setTeethIntervalExtraWall(int index, double value, bool inDisplayUnit);
    void setTipTeethInsideExtraColumn(int index, double value, bool inDisplayUnit);
    void setTeethTipWidthExtraColumn(int index, double value, bool inDisplayUnit);
    void setTeethBaseWidthExtraColumn(int index, double value, bool inDisplayUnit);
    void setTeethHeightExtraColumn(int index, double value, bool inDisplayUnit);
    void setTeethIntervalExtraColumn(int index, double value, bool inDisplayUnit);
    void setNumberOfPointBranch(int index, int count);
    void setMaxLengthOfPointBranch(int index, double value, bool inDisplayUnit);
    void setCreateBoundaryOfPointSupport(int index, bool on);
    void setMinSurfaceHeightToCreatePointBorder(int index, double value, bool inDisplayUnit);
    // 0 star, 1 cylinder.
    void setPointSupportType(int index, int type);
    void setMinWidthOfCrossLine(int index, double value, bool inDisplayUnit);
    void setMaxWidthOfCrossLine(int index, double value, bool inDisplayUnit);
    void setIntervalCrossLine(int index, double value, bool inDisplayUnit);
    void setSupportPointTeethRadius(int index, double value, bool inDisplayUnit);
    void setSupportPointTopRadius(int index, double value, bool inDisplayUnit);
    void setSupportPointBottomRadius(int index, double value, bool inDisplayUnit);
    void setColumnInsideObject(int index, double value, bool inDisplayUnit);
    void setColumnTeethHeight(int index, double value, bool inDisplayUnit);
    void setMaxLengthGusset(int index, double value, bool inDisplayUnit);
    void setMinLengthGusset(int index, double value, bool inDisplayUnit);
    void setGussetNotch(int index, double value, bool inDisplayUnit);
    void setGussetInterval(int index, double value, bool inDisplayUnit);
    void setGussetAngle(int index, double degrees);
    // Logged as "Support Type". Setting None on a Tree Column surface, which then leaves
    // the list, clears the current surface; the set then changes the type and rebuilds.
    // Answers the set's result: 0 nothing done, 1 a tree surface left the list, 2 switched
    // and rebuilt (0 without a support set).
    int setSupportType(int index, int type);

    // Copies a printer definition's support parameters into the support set, before each
    // generation: the default record, the per-kind defaults, the switches of the type
    // choice and the base. Values go as the record holds them (millimetres, degrees); only
    // the base thickness, held in the display unit, is converted. The values passed through
    // logged setters leave their lines, with index -1. A rib count that is not finite
    // leaves the branch count as it is; any other is clamped to the int range and
    // truncated. The scaffold's segment filter is not applied.
    void applySupportParameters(const SupportParameterSet &record);
    // Logs "Support Parameter: Update Support <current id> ####" and rebuilds the current
    // surface's support (every surface for -1).
    void updateSupport();
    // False, with the reason in message, while the object's support tab is active (tab
    // mode 3); otherwise true and message left as it is.
    bool canUnlock(QString &message) const;

    // The progress messages of a generation (the progress display's task table).
    static constexpr unsigned CollectSupportSurfacesTask = 34;
    static constexpr unsigned InitSupportSurfacesTask = 35;
    static constexpr unsigned GenerateSupportTask = 36;
    // The support generation of this object, on the worker the caller chose while it holds
    // the object: surface numbers and edge states cleared; unless the support tab is open
    // the surfaces detected at the default selection angle, prepared, typed and built
    // (progress 20, 30 and 50 before each step); at 90 % the rectangular plate when the set
    // asks for a base that does not follow the outlines; then the first surface, when there
    // is one, current and selected. Closes the progress display with closeProgress. The
    // mesh's support-generation flag is set meanwhile and cleared on every way out; an
    // exception (from a pass or the progress sink) goes on to the caller. Returns 0.
    int generateSlaSupport(bool closeProgress);

    // --- locking and calculation tasks (ObjectExCalcThreads.cpp) -------------------------

    // Guards the mesh and support state against the calculation slots; not recursive.
    QMutex &mutex() { return m_objectMutex; }
    // Starts calculation task `task` (0 to 7) on its slot; with selectAfter task 0 selects
    // the object at its end, other tasks always do (ObjectCalcThread::startTask). Never
    // waits for a running task. Returns 0; nothing for another task number.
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

    // --- copies and transforms (ObjectExCopies.cpp, ObjectExTransforms.cpp, ObjectExHollow.cpp)
    // New objects belong to the caller. A virtual copy's transforms change only its transform
    // and box; its copies are actual objects and it stays virtual. Arguments no transform
    // can take (a non-finite offset, target, angle, centre, factor or plane coordinate, a
    // factor not above 0, an axis outside 0-2) change nothing on either path and start no
    // task: -1, or null for a copy. translate, rotate and rescale hide the mesh core's forms,
    // which move this object's own mesh only. Messages go through SceneMessageHook.h, so
    // every operation may run on a worker thread.

    // 330 bytes per triangle-array entry (deleted ones included) of the actual object shown.
    std::uint64_t estimatedBytes() const;
    // Memory for a copy of this object's own live triangles (none for a virtual copy) plus
    // the reserve (Platform::isMemoryEnough); logged at level 1.
    bool isEnoughMemoryToDuplicate() const;
    // A new object beside this one (the copy constructor) with the id, this box, centre
    // and octree cube. With copyMesh the mesh comes too: a virtual copy's source's baked
    // through its transform (convertToActual with startOctreeTask), else this mesh with
    // edges, shells and a clone of the octree, and task 3 started. Under this mutex.
    ObjectEx *duplicate(int id, bool copyMesh, bool startOctreeTask);
    // A new actual object: the mesh or slice stack shown, reflected in the plane where
    // coordinate `axis` is `coordinate` (world coordinates for a virtual copy), facing out,
    // with edges and tasks 3 and 6 started. Null, with a warning naming the object, when the
    // available memory is below 1.2 × estimatedBytes() + 200 MiB. An exception is logged and
    // passed on; the half-made copy is gone by then.
    ObjectEx *mirror(int axis, double coordinate, int id);
    // The shrink wrap at quality 1-100 (clamped) as a new object with this identity
    // (takeIdentity), ready, task 0 started. Null when the mesh core refuses (an information
    // message), after a failure carrying a text (logged; this object is then ready), and for
    // a virtual copy, which holds no mesh to wrap.
    ObjectEx *shrinkWrap(int quality);
    // The toothed cut of this object (StlObject::basicCut, the lists as it fills them); the
    // part cut off becomes a new object "inside_of_<name>" with edges, shells, this view mode
    // and task 6 started, id -1 for the caller to number. This object's octree is rebuilt.
    // Null when the cut leaves no part, and for a virtual copy (refused). result, when given,
    // receives the cut's own answer.
    ObjectEx *createInsideCopy(BasicCutter &cutter, std::vector<StlTriangle *> &newTriangles,
                               std::vector<StlTriangle *> &removedTriangles, BasicCutResult *result = nullptr);
    // This object's mesh, a virtual copy's source's, copied into target (StlObject::copyTo).
    int copyMeshTo(StlObject &target) const;
    // A wall of thickness mm at quality 0-100 (StlObject::createHollow): the new shells go to
    // the object and to newShells. Unless an inside wall went into an existing octree, the
    // octree is dropped and task 6 rebuilds it. Nothing happens, and newShells gets nothing,
    // for a thickness not above 0 or not finite, for a virtual copy, and when the mesh core
    // refuses. Returns 0.
    int createHollow(double thickness, int quality, bool inside, std::vector<StlShell *> &newShells);
    // Moves by the offset; no task.
    int translate(const Point3d &offset);
    // Moves the box minimum to target; offset, when given, receives the move.
    int translateBy(const Point3d &target, Point3d *offset = nullptr);
    int translateBy2(const Point3d &target, Point3d *offset = nullptr);
    // Scales about the box minimum (keepMinimum) or centre. An actual object starts task 4
    // unless the factors are equal, which keep its octree usable as it is.
    int rescale(const Point3d &factors, bool keepMinimum);
    // Reflects the mesh in place (StlObject::mirror), task 4, modified. A virtual copy
    // refuses: a reflecting transform would turn its faces inside out.
    int mirrorInPlace(int axis, double coordinate);
    // Turns by the angles in degrees (x, y, then z as StlObject::rotate) about centre, null
    // meaning the object's centre, or back with inverse. An actual object starts task 4,
    // which finds its box again.
    int rotate(const Point3d &degrees, const Point3d *centre = nullptr, bool inverse = false);
    // Turns about the Z axis through the origin; an actual object finds its box and octree
    // at once, on this thread, without the mutex.
    int rotateAboutZ(double degrees, bool inverse);
    // The matrix baked into an actual object's slice stack or mesh (bakeTransform), under
    // this mutex; the box is left to the caller. False, changing nothing, for a virtual copy,
    // an identity, a matrix with a non-finite entry or without an inverse.
    bool transformGeometry(const Matrix4d &matrix);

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
    // display is to be rebuilt, the mesh is freed and the hole-fill points are forgotten. A
    // virtual copy becomes an actual slice object (ready, no source, the identity
    // transform). The layers are cut on the cores in joined batches, with progress (task
    // 52) and one "convert SLC takes" line.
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

    // === calculation threads, repair, diagnostics, mesh edits and mesh utilities ==========
    // Several of these hide mesh-core operations of the same name: through a StlObject the
    // mesh core's form runs, through an ObjectEx this one with its bookkeeping.

    // --- calculation threads (ObjectExCalcThreads.cpp) -----------------------------------

    // Slot `index` (it runs task `index`); null outside 0-7.
    ObjectCalcThread *calcThread(int index) const;
    // The mesh core's poll: the restart flag of slot [task]; false outside 0-7. Any thread.
    bool isCalcTaskRestarting(int task) const override;
    // Returns once every slot is idle. Not while holding the object mutex, which task 5
    // takes. A subclass that overrides operations the tasks call waits in its destructor.
    void waitForCalcThreads();

    // --- repair (ObjectExRepair.cpp) -------------------------------------------------------
    // Progress through the progress sink with the object's name as first text; the base
    // percentage of the two sequences is currentProgressValue() (Progress.h).

    // The repair wizard: up to four passes of stitching, noise shells, normals, holes and,
    // in the first passes, the full repair, chosen by the open counts; the number of passes
    // and of full repairs falls with the triangle-array entries (above 50,000, 100,000 and
    // 500,000). With a slot its progress goes out as repairCompleted (1 first, 99 last).
    // Ends with updateFixedState. True when anything was changed (the modified flag). A
    // failure is logged and ends the run early: repairFailed() tells it.
    bool wizardRepair(ObjectCalcThread *slot);
    // The last wizard or repair sequence failed; cleared when the next one starts.
    bool repairFailed() const { return m_repairFailed; }
    // Crossings split, inner parts removed, needles collapsed, shells rebuilt and checked,
    // noise shells removed, holes traced, creases at 20 degrees, and with
    // checkIntersections the intersection check. Nothing for a slice object. meshReady stays
    // clear for the caller to set, unless a pass threw a text, which is logged and kept as
    // a failure. Returns 0.
    int repairAll(bool withProgress, bool checkIntersections);
    // The shorter sequence: crossings split, shells, holes and intersections checked; the
    // mesh then ready. A thrown text is logged and kept as a failure. Returns 0.
    int repairStep(bool withProgress);

    // --- diagnostics (ObjectExDiagnostics.cpp) ---------------------------------------------

    // The checks not yet done, in the order shells, holes, near bad edges, intersections,
    // each reported as step k of 6; then the box, and the object ready. On the calling
    // thread, without the object mutex. Returns 0.
    int updateDiagnostics();
    // fixed := no inverted triangle, bad edge, near bad edge, valid hole, overlap,
    // intersection or noise shell (the counts through the source for a virtual copy).
    void updateFixedState();

    // --- mesh edits (ObjectExMeshEdits.cpp) -------------------------------------------------

    // Under the object mutex: the mesh core's reduction of percent % (of the marked
    // triangles with markedOnly), then fresh shells, and with startOctreeTask the octree
    // task; 1. A percentage the reduction refuses: 0, a log line, nothing changed.
    int reduceTriangles(bool markedOnly, float percent, bool startOctreeTask);
    // Entry `operation` of the smoothing table `passes` times, then fresh shells and the
    // transform task. False, changing nothing, outside the table or for negative passes;
    // false also when an entry failed part of the way (the mesh then as it got).
    bool runMeshOperation(int operation, int passes, bool markedOnly);
    // The mesh core's passes, a virtual copy converted first (and then given the octree
    // task). A negative angle means 5 degrees. The passes' results.
    int removeNoiseShells(std::vector<StlShell *> *removed);
    int removeSharpTriangles(double angle, double distance, MeshCopyStore *snapshot);
    // Of overlapping duplicates on the same three vertices one is deleted
    // (removeDuplicateTriangles).
    int deleteTriangles(std::vector<StlShell *> *removedShells);
    // Edges and shells built under the object mutex; the object ready afterwards.
    void updateGeometryLocked(bool withProgress);
    // One triangle on points 0, 1 and 2 with its edges, orientation and shell; the picked
    // points forgotten, the diagnostics to be run again and the border vertices collected.
    // Null, nothing changed, for fewer than three points, a null, repeated or foreign one.
    StlTriangle *createTriangleFromPoints(const std::vector<StlVertex *> &points);
    // The mesh core's marking through a window (StlObject::markTrianglesInWindow); a virtual
    // copy maps the corners and the direction into its source's frame and marks there.
    void markTrianglesInWindow(const Point3d window[4], std::vector<StlTriangle *> &out, const Point3d &direction,
                               double tolerance);

    // --- mesh utilities (ObjectExMeshUtilities.cpp) -----------------------------------------
    // The fill lists receive what an undo takes back: new triangles, triangles split away,
    // shells made and shells merged away; each may be null.

    // Every valid hole filled flat (traced first when the holes were not checked); the
    // boundary points of the fills into the hole-fill result. The mesh core's result.
    int fillFlaggedHoles(std::vector<StlTriangle *> *newTriangles, std::vector<StlShell *> *newShells,
                         std::vector<StlShell *> *removedShells);
    // Boundary points of the last fills, a null entry before each hole's.
    const std::vector<StlVertex *> &holeFillResult() const { return m_holeFillResult; }
    void clearHoleFillResult() { m_holeFillResult.clear(); }
    // The border polylines to draw: points, a null entry before each polyline.
    const std::vector<StlVertex *> &borderPolylines() const { return m_borderPolylines; }
    // The hole under the mouse (pickHoleEdge) filled flat, the triangle array compacted,
    // the holes and bad edges to be checked again, modified set: 1; 0 with nothing
    // changed when no hole is there. Current GL context of the view.
    int fillHoleAtPick(ObjectView &view, const QPoint &mouse, std::vector<StlTriangle *> *newTriangles,
                       std::vector<StlShell *> *newShells, std::vector<StlShell *> *removedShells);
    // The same with the smooth fill (StlObject::fillHole), the holes traced first when the
    // list is empty, and the shells' open flags left.
    int fillHoleAtPick2(ObjectView &view, const QPoint &mouse, std::vector<StlTriangle *> *newTriangles,
                        std::vector<StlTriangle *> *removedTriangles, std::vector<StlShell *> *newShells,
                        std::vector<StlShell *> *removedShells);
    // Takes the vertex under the mouse as the next of three points for a new triangle, when
    // force is set or a point is held already; a point equal to one held is not counted.
    // True when it was taken, or without a vertex under the mouse when points are held. The
    // third point appends all three to points in pick order and starts again.
    bool addPickedPoint(bool force, std::vector<StlVertex *> &points);
    int pickedPointCount() const { return m_pickedPointCount; }
    // The end vertices of the border edges, each once in border-edge order, as the actual
    // object's highlight points.
    void collectBorderVertices();
    const std::vector<StlVertex *> &highlightPoints() const { return m_highlightPoints; }
    void clearHighlightPoints() { m_highlightPoints.clear(); }
    // With alsoShells every shell takes the same visibility.
    void setVisible(bool visible, bool alsoShells);
    // Every hidden shell shown. Returns 0.
    int showAllShells();
    // The shells of the object, or of its source for a virtual copy.
    int shellCount() const;
    // Every shell of the actual object has all its triangles marked; false without shells.
    bool allShellsMarked() const;
    // Of the actual object: true, collecting nothing, when allShellsMarked; false without
    // shells; otherwise the wholly marked shells to shells, the live triangles of the
    // others to triangles, and false.
    bool collectShellsByMark(std::vector<StlShell *> &shells, std::vector<StlTriangle *> &triangles);
    // Frees every element of the mesh (a part-built one has no edges or shells yet): the
    // triangle and vertex lists empty, no live triangle; a slice stack stays.
    void clearMesh();
    // A live triangle of the octree lies in the window's prism (four corners swept along
    // the direction); a virtual copy asks its source in the source's frame. False without
    // an octree.
    bool intersectBox(const Point3d corners[4], const Point3d &direction) const;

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
    // Of the calculation threads, repair and mesh utilities. The task lock outlives the
    // slots, whose threads use it.
    QMutex m_calcTaskLock;
    struct CalcThreadDeleter
    {
        void operator()(ObjectCalcThread *slot) const;
    };
    using CalcThreadSlots = std::array<std::unique_ptr<ObjectCalcThread, CalcThreadDeleter>, 8>;
    static CalcThreadSlots makeCalcThreads(ObjectEx *owner, QMutex *objectMutex);
    CalcThreadSlots m_calcThreads = makeCalcThreads(this, &m_objectMutex);
    std::atomic<bool> m_repairFailed{false};
    std::vector<StlVertex *> m_borderPolylines; // not owned
    std::vector<StlVertex *> m_holeFillResult;  // not owned

private:
    friend class ObjectCalcThread;
    // Steps of the repair wizard and the two sequences (ObjectExRepair.cpp): the passes
    // (rethrowing what they throw after logging it), pass i of p, the full repair without
    // clearing the failure, the sequences' first step, and a progress report with the
    // object's name.
    void runWizardPasses(ObjectCalcThread *slot);
    void runWizardPass(ObjectCalcThread *slot, int pass, int passCount, int fullRepairLimit, bool &clean);
    void runFullRepair(bool withProgress, bool checkIntersections);
    // The first step of both sequences: shells unmarked and crossings split, after the
    // first report with progress; returns the base percentage.
    int splitCrossings(bool withProgress);
    void reportObjectProgress(int value, unsigned task) const;
    // Steps of the picked fills (ObjectExMeshUtilities.cpp): the hole under the mouse, or
    // null; and the bookkeeping after a fill.
    HoleLoop *holeAtPick(ObjectView &view, const QPoint &mouse);
    void finishPickedFill();
    // A mesh pass on the object's own mesh: a virtual copy is converted first and its octree
    // task started after the pass (ObjectExMeshEdits.cpp, the only place that uses it).
    template <typename Pass>
    int runOnActualMesh(Pass pass);

    // The shade colour of a new object, and of a copy of other (ObjectExColors.cpp).
    static ColorVector shadeColorOfNewObject();
    static ColorVector shadeColorOfCopy(const ObjectEx &other);
    // The seams of the destructor: the calculation slots stopped and waited for
    // (ObjectExCalcThreads.cpp), the ASCII preview list deleted (empty until its step exists).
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

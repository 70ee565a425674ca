#pragma once

#include "IndexRule.h"
#include "Point2D.h"
#include "SupportParameters.h"

#include <cstdint>
#include <string>
#include <vector>

struct Point3d;

class SlaVertex;
class StlObject;
class StlEdge;
class StlTriangle;
class SupportSurface;
struct SupportFacet;

namespace SupportGen {
class SlaTriangle;
class Triangle2D;
} // namespace SupportGen

// The support set of one mesh object: its default parameter record and the ordered list
// of its support surfaces (owned; a surface's index is its position). The mesh object
// creates the set with itself as owner and deletes it with itself or when its support
// parameters are reset. One thread at a time works on a set (the owner's lock is held by
// the caller); the set takes no lock.
//
// Parameters: the owning object fills the default record from the printer definition
// (applyDefinitionValue) and the panels change single surfaces. Surface-addressed
// operations name a surface by index, -1 for the default record; each follows the index
// rule of its family (IndexRule.h). Setters return 0; a NaN or an infinite value is
// refused and the field keeps its value. Writing the default record never changes an
// existing surface.
//
// Member functions by file: SlaSupport.cpp holds the life cycle and the surface list;
// SlaSupportParameters.cpp every parameter operation; SlaSupportSurfaceQueries.cpp the
// per-surface queries; SlaSupportBase.cpp the base plate and the support export;
// SlaSupportGeneration.cpp the generation passes, the update of a surface and the change of
// its type.
// SlaSupportEditing.cpp the picking, marking, deletion, hand-made supports, editing by
// marking, merging and display forwards; SlaSupportTreeEdit.cpp the tree-column edit;
// SlaSupportDuplication.cpp the selection centre and the copies of tree surfaces.
class SlaSupport
{
public:
    // --- life cycle and surfaces (SlaSupport.cpp) ---------------------------------

    // Defaults for every parameter; no surfaces.
    explicit SlaSupport(StlObject *owner);
    // Deletes every listed surface and the base plate.
    ~SlaSupport();
    SlaSupport(const SlaSupport &) = delete;
    SlaSupport &operator=(const SlaSupport &) = delete;

    StlObject *owner() const { return m_owner; }
    int surfaceCount() const { return int(m_surfaces.size()); }
    // The list becomes exactly these surfaces, in order, and the set owns them. A surface
    // listed before and not again is deleted without touching the mesh: a new detection
    // has numbered its triangles and edges for the new surfaces.
    void assignSurfaces(const std::vector<SupportSurface *> &surfaces);
    // Every surface in order learns the set as owner and its position as index, then
    // prepares its outline (bounds, area, edge tree, perimeter).
    void prepareSurfaces();
    // One new surface at the end of the list from the marked regions (one triangle and
    // one boundary list each): their triangles and edges, owner, index and outline, and
    // the selection angle, also as the applied one; then its type is chosen (whatever the
    // automatic switches say), the kind's values pushed and its support built. No region
    // still makes an empty surface. Returns 0.
    int newSurfaceFromMarkedTriangles(const std::vector<std::vector<StlTriangle *>> &regions,
                                      const std::vector<std::vector<StlEdge *>> &boundaries, double angle);

    // Surfaces from `from` on learn their position as index again and stamp it into their
    // triangles and outline edges, after a surface before them left the list: the height
    // queries select triangles by that id.
    void renumberSurfaces(int from);

    // --- per-surface queries (SlaSupportSurfaceQueries.cpp) -------------------------------
    // An index outside the list answers the value named last.

    // 1 to 5, any other type 0; 0.
    int surfaceSupportType(int index) const;
    // The box corners into lower and upper (the tree's base point for a tree); nothing
    // written. Returns 0.
    int surfaceBounds(int index, Point3d &lower, Point3d &upper) const;
    // The cached area in mm²; 0.
    double surfaceValue1(int index) const;
    // The outline's perimeter in mm; 0.
    double surfaceValue2(int index) const;
    // The larger of the box's x and y extents; 0.
    double surfaceExtent(int index) const;
    // The number of triangles; 0.
    int surfaceItemCount(int index) const;
    // The base point of the surface's tree column; null without a tree and for a
    // negative index (no tree is placed by hand).
    const Point3d *surfaceCenter(int index) const;
    // An extra support of kind 1 (Column), or of kind 2 (Wall); false.
    bool surfaceHasExtraColumns(int index) const;
    bool surfaceHasExtraWalls(int index) const;
    // Some support of the surface shows triangles; false.
    bool surfaceHasSupport(int index) const;
    // A surface state that no surface keeps: false for every index.
    bool surfaceStateTest2(int index) const;
    // The indices, in order, of every surface, or of those whose type is not None.
    std::vector<int> collectSurfaces(bool allSurfaces) const;
    // The listed surface, null for an index outside the list.
    const SupportSurface *surfaceAt(int index) const;
    SupportSurface *surfaceAt(int index);

    // --- editing, picking and display forwards (SlaSupportEditing.cpp) ------------------
    // Unless a line says otherwise an index that names no surface does nothing and
    // answers 0, null or false. An out-of-range error is std::out_of_range with the text
    // "invalid vector<T> subscript". Every removal renumbers the later surfaces at once.

    // -1: the first surface, in order, whose supports contain the point; a given index
    // itself when its surface contains it. -1 for no hit, no surfaces, an index below -1 or
    // a point that is not finite; an index at or beyond the count is out of range.
    int pickSurface(int index, const Point3d &point, double radius, bool skipTree);
    // Marks the support part at the point. -1: the first surface that marks one, else -1;
    // a given index: marks there and answers the index whatever was marked (a point that
    // is not finite marks nothing). 0 without surfaces or below -1; an index at or beyond
    // the count is out of range.
    int pickSupportAt(int index, const Point3d &point);
    // A surface only.
    void toggleMarkedSupport(int index);
    // -1 every surface, else that one; an index at or beyond the count is out of range.
    void markAllSupport(int index);
    // -1 every surface, else that one.
    void clearMarkedSupport(int index);
    // The marked parts go (-1: every surface, last to first); a tree surface whose tree
    // went whole leaves the list and is freed. Returns 0.
    int deleteMarkedSupport(int index);

    int addColumnSupport(int index, const Point3d &point, double tolerance);
    bool addExtraWallPoint(int index, const Point3d &point, double tolerance);
    const std::vector<Point3d> *extraWallPreview(int index) const;
    int moveExtraWallPoint(int index, const Point3d &point, double tolerance);
    int finishExtraWall(int index);
    void cancelExtraWall(int index);

    // Editing a surface's triangles by marking them on the mesh. Each returns 0.
    // Start: nothing for a Tree Column surface.
    int startEditSurface(int index);
    int restoreEditSurface(int index);
    int cancelEditSurface(int index);
    // The surface takes the marked triangles; with none left it leaves the list. Nothing
    // for a Tree Column surface, whose edit never started.
    int finishEditSurface(int index);

    // Merges the listed surfaces into the first one and answers the merged surface's
    // position after the others left. The whole list is checked first: an index outside
    // the list is out of range before anything changes; repeats and Tree Column surfaces
    // are dropped. 0 when fewer than two surfaces remain to merge.
    int mergeSurfaces(const std::vector<int> &indices);

    int collectSurfaceTriangles(int index, std::vector<SupportGen::SlaTriangle *> &out) const;
    int collectSurfaceOutlineEdges(int index, std::vector<StlEdge *> &out) const;
    void updateSurfaceBuffers(int index);
    // Positions, colours, normals (nine floats per triangle) and indices (three per triangle).
    const float *surfaceBuffer0(int index) const;
    const float *surfaceBuffer1(int index) const;
    const float *surfaceBuffer2(int index) const;
    const int *surfaceBuffer3(int index) const;
    // The names of the graphics buffers of a surface's arrays (vertex) and indices (index).
    void setSurfaceVertexBufferId(int index, std::uint32_t name);
    std::uint32_t surfaceVertexBufferId(int index) const;
    void setSurfaceIndexBufferId(int index, std::uint32_t name);
    std::uint32_t surfaceIndexBufferId(int index) const;
    bool surfaceNeedsUpdate(int index) const;

    // --- tree-column edit (SlaSupportTreeEdit.cpp) --------------------------------------
    // The edit surface is either new (owned through the edit alone until it is released)
    // or a listed Tree Column surface that the edit only names.

    // Creates the edit surface when there is none (its tree stands on the set's owner),
    // then adds the contact. Returns the surface's answer.
    int addTreeContactPoint(const Point3d &point);
    // The rest do nothing without an edit surface with a tree.
    void setTreeObject(const StlObject *object);
    void updateTreeMergePoint();
    // The base follows a moved merge point.
    void updateCurrentTree();
    // Copies of the contacts, knees, merge point and base point, the list emptied first.
    void treeContactPoints(std::vector<Point3d> &out) const;
    // Appends pointers to the same points, in the same order, for dragging in place.
    void collectTreeEditGeometry(std::vector<Point3d *> &out);
    Point3d *currentTreeMergePoint();
    // A listed Tree Column surface becomes the edit surface (a new one it replaces is
    // freed); any other index changes nothing.
    void setCurrentSurface(int index);
    // A new edit surface joins the list, built with the default tree values; a listed one
    // is rebuilt. The edit ends; answers the surface's index, -1 without an edit.
    int releaseTreeEdit();
    // Rebuilds a listed edit surface's tree and ends the edit; a new one is freed.
    void finishTreeEdit();
    // Ends the edit: a new edit surface is freed, a listed one only no longer named.
    void discardTreeEdit();
    const SupportSurface *treeEditSurface() const { return m_treeEditSurface; }

    // --- duplication of tree surfaces (SlaSupportDuplication.cpp) -------------------------
    // Only the listed Tree Column surfaces are copied. Each copy is a new Tree Column
    // surface appended with its own index. A count below 1, a value that is not finite or
    // more than MaxCopies copies in one call copies nothing and logs why.

    static constexpr long long MaxCopies = 10000;
    // The mean of the listed trees' base points; out is zeroed first. Nothing written for
    // an empty list.
    void selectionCenter(const std::vector<int> &indices, Point3d &out) const;
    // One copy of each tree mirrored in the vertical plane |distance| from the selection
    // centre in the direction angle (degrees; turned by 180 for a negative distance).
    void duplicateSurfaceMirror(const std::vector<int> &indices, double angle, double distance);
    // Copies at j column spacings along the angle and i row spacings across it, for every
    // row i and column j but the tree's own place (0, 0).
    void duplicateSurfaceArray(const std::vector<int> &indices, double columnSpacing, double rowSpacing,
                               int columnCount, int rowCount, double angle);
    // count - 1 copies turned about the vertical axis through the centre by k steps (360 /
    // count degrees with equal spacing, else the step angle): the ring holds count trees.
    void duplicateSurfaceCircular(const std::vector<int> &indices, const Point2D &centre, int count,
                                  double stepAngle, bool equalSpacing);

    // --- base fields, written directly by the owning object -------------------------

    bool addBase;
    // The base follows the surface outlines instead of one box.
    bool alignSurfaces;
    double baseThickness;

    // --- generation and type changes (SlaSupportGeneration.cpp) -------------------------

    // The generation's passes over the prepared surfaces: the automatic type choice, the
    // kinds' default parameters (stored without rebuilding), then every surface's build.
    // Returns 0.
    int buildAll();
    // The surface at the index, or every surface for -1: its selection angle applied, then
    // rebuilt. Any other index does nothing. Returns 0.
    int updateSurfaceSupport(int index);
    // 0 nothing done (an index outside the list, a tree surface given a type other than
    // None, a Column that was one or whose object existed already); 1 a tree surface set to
    // None left the list and the later ones were renumbered; 2 the surface switched (the
    // kind's defaults pushed at once when its object was made) and was rebuilt.
    int setSurfaceSupportType(int index, int type);

    // --- base plate and support export (SlaSupportBase.cpp) ----------------------------
    // The base spans z = 0 to z = baseThickness; a thickness that is not finite or is 0
    // makes no base of either shape.

    // The old plate goes; with addBase the box under the object and every surface, grown
    // by the largest support thickness (lower x and y kept above 0): 8 vertices and 12
    // outward triangles (bottom, top, then the sides y = ymin, x = xmax, y = ymax, x = xmin).
    void buildBasePlate();
    void clearBasePlate();
    const std::vector<SupportGen::SlaTriangle *> &baseTriangles() const { return m_baseTriangles; }
    // Nothing without a plate or without surfaces; else the plate built again and one facet
    // per triangle, in order. Returns 0.
    int exportBaseSupport(std::vector<SupportFacet *> &out);
    // With addBase and alignSurfaces, the base triangles of every Scaffold, Wall, Column and
    // Shoring surface whose supports show and reach the platform; they stay the outlines'.
    void collectOutlineTriangles(std::vector<const SupportGen::Triangle2D *> &out);
    // The slab over the collected base triangles: bottom and top of each, and a wall with
    // its unit outward normal on every side the triangulation marks as outline. Returns 0.
    int buildBaseSupport(std::vector<SupportFacet *> &out);
    // Every surface's support geometry, in surface order. Returns 0.
    int collectVolumeSupport(std::vector<SupportFacet *> &out) const;

    // --- parameters (SlaSupportParameters.cpp) ---------------------------------------

    const SupportGen::SupportParameters &parameters() const { return m_parameters; }
    // Writes every field the printer definition's key feeds (base fields included), the
    // value already in millimetres; an int field takes the value truncated, a bool field
    // value != 0. Answers the number of fields written: 0 for an unknown key, a NaN or
    // infinite value, or a value an int field cannot hold.
    int applyDefinitionValue(const std::string &key, double value);

    // Default record only.
    int setSurfaceFilter(double value);
    double surfaceFilter() const;
    int setMaxArea(double value);
    double maxArea() const;
    int setMinScaleFactor(double value);
    int setMaxAverageWidth(double value);
    int setMaxDistanceToWall(double value);
    int setConfigTypeValue5(double value);
    int setAutoTypeKinds(bool scaffold, bool wall, bool column, bool shoring);
    // Written for any negative index, ignored otherwise; read for -1, 0 otherwise.
    int setMinHeightScaffoldBorder(int index, double value);
    double minHeightScaffoldBorder(int index) const;
    int setMinHeightWallBorder(int index, double value);
    double minHeightWallBorder(int index) const;
    // Only -1 writes or reads; the getter answers 0 for any other index.
    int setMinSurfaceHeightPointBorder(int index, double value);
    double minSurfaceHeightPointBorder(int index) const;

    // The per-kind teeth sets by surface type 1 Scaffold, 2 Wall, 3 Column, 4 Shoring; the
    // diamond sets by type 1 Scaffold or 2 Wall. Another kind is ignored, its getter 0.
    int setKindTeethTipInside(int kind, double value);
    int setKindTeethTipWidth(int kind, double value);
    int setKindTeethBaseWidth(int kind, double value);
    int setKindTeethHeight(int kind, double value);
    int setKindTeethInterval(int kind, double value);
    double kindTeethTipInside(int kind) const;
    double kindTeethTipWidth(int kind) const;
    double kindTeethBaseWidth(int kind) const;
    double kindTeethHeight(int kind) const;
    double kindTeethInterval(int kind) const;
    int setDefaultBaseDiamondWidth(int kind, double value);
    int setDefaultDiamondHeight(int kind, double value);
    int setDefaultSlopeAngle(int kind, double value);
    int setDefaultLinkWidth(int kind, double value);
    int setDefaultBeamWidth(int kind, double value);
    double defaultBaseDiamondWidth(int kind) const;
    double defaultDiamondHeight(int kind) const;
    double defaultSlopeAngle(int kind) const;
    double defaultLinkWidth(int kind) const;
    double defaultBeamWidth(int kind) const;

    // Surface-addressed setters and getters, by index rule.
    // S1: negative index the default; a surface; beyond the list nothing.
    int setXYOffset(int index, double value);
    int setVolumeThickness(int index, double value);
    int setNoSupportOffset(int index, double value);
    int setVerticalWallOffset(int index, double value);
    int setBaseOffset(int index, double value);
    int setDrawLowestLine(int index, bool value);
    int setMinimumLowestLine(int index, double value);
    int setCreateScaffoldBorder(int index, bool value);
    int setCreateWallBorder(int index, bool value);
    // S2: -1 the default; a surface; any other index nothing.
    int setSelectionAngle(int index, double value);
    int setPointBranchCount(int index, int value);
    int setMaxPointBranchLength(int index, double value);
    int setGussetNotch(int index, double value);
    int setGussetInterval(int index, double value);
    int setGussetAngle(int index, double value);
    int setTreeInsideObject(int index, double value);
    int setTreeTeethTipRadius(int index, double value);
    int setTreeTeethBaseRadius(int index, double value);
    int setTreeBranchBaseRadius(int index, double value);
    int setTreeColumnTipRadius(int index, double value);
    int setTreeColumnBaseRadius(int index, double value);
    // S3: -1 the default; a surface; beyond the list out_of_range; below -1 nothing.
    int setCreatePointBoundary(int index, bool value);
    int setMaxGussetLength(int index, double value);
    int setMinGussetLength(int index, double value);
    // S4: negative index the default; a surface; beyond the list out_of_range.
    int setMinCrossLineWidth(int index, double value);
    int setMaxCrossLineWidth(int index, double value);
    int setCrossLineInterval(int index, double value);
    // S5: a surface only.
    int setTeethTipInside(int index, double value);
    int setTeethTipWidth(int index, double value);
    int setTeethBaseWidth(int index, double value);
    int setTeethHeight(int index, double value);
    int setTeethInterval(int index, double value);
    int setBaseDiamondWidth(int index, double value);
    int setDiamondHeight(int index, double value);
    int setSlopeAngle(int index, double value);
    int setLinkWidth(int index, double value);
    int setBeamWidth(int index, double value);
    int setBaseDiamondWidthExtra(int index, double value);
    int setDiamondHeightExtra(int index, double value);
    int setSlopeAngleExtra(int index, double value);
    int setLinkWidthExtra(int index, double value);
    int setBeamWidthExtra(int index, double value);
    int setTeethTipInsideExtraWall(int index, double value);
    int setTeethTipWidthExtraWall(int index, double value);
    int setTeethBaseWidthExtraWall(int index, double value);
    int setTeethHeightExtraWall(int index, double value);
    int setTeethIntervalExtraWall(int index, double value);
    int setTeethTipInsideExtraColumn(int index, double value);
    int setTeethTipWidthExtraColumn(int index, double value);
    int setTeethBaseWidthExtraColumn(int index, double value);
    int setTeethHeightExtraColumn(int index, double value);
    int setTeethIntervalExtraColumn(int index, double value);
    // S6: a surface only; any other index the default.
    int setPointTeethRadius(int index, double value);
    int setPointTopRadius(int index, double value);
    int setPointBottomRadius(int index, double value);
    int setColumnTeethHeight(int index, double value);
    int setColumnInsideObject(int index, double value);
    // S7: the default always, and the surface too when the index names one.
    int setPointSupportType(int index, int value);
    // G1: a surface; any other index the default.
    double selectionAngle(int index) const;
    int pointSupportType(int index) const;
    double pointTeethRadius(int index) const;
    double pointTopRadius(int index) const;
    double pointBottomRadius(int index) const;
    double columnTeethHeight(int index) const;
    double columnInsideObject(int index) const;
    double treeInsideObject(int index) const;
    double treeTeethTipRadius(int index) const;
    double treeTeethBaseRadius(int index) const;
    double treeBranchBaseRadius(int index) const;
    double treeColumnTipRadius(int index) const;
    double treeColumnBaseRadius(int index) const;
    // G2: a surface; any other index 0.
    double xYOffset(int index) const;
    double noSupportOffset(int index) const;
    double verticalWallOffset(int index) const;
    double baseOffset(int index) const;
    bool drawLowestLine(int index) const;
    double minimumLowestLine(int index) const;
    bool createScaffoldBorder(int index) const;
    bool createWallBorder(int index) const;
    double maxGussetLength(int index) const;
    double minGussetLength(int index) const;
    double gussetNotch(int index) const;
    double gussetInterval(int index) const;
    double gussetAngle(int index) const;
    double teethTipInside(int index) const;
    double teethTipWidth(int index) const;
    double teethBaseWidth(int index) const;
    double teethHeight(int index) const;
    double teethInterval(int index) const;
    double baseDiamondWidth(int index) const;
    double diamondHeight(int index) const;
    double slopeAngle(int index) const;
    double linkWidth(int index) const;
    double beamWidth(int index) const;
    // G3: -1 the default; a surface; any other index 0.
    int pointBranchCount(int index) const;
    double maxPointBranchLength(int index) const;
    bool createPointBoundary(int index) const;
    // G4: negative index the default; a surface; beyond the list out_of_range.
    double minCrossLineWidth(int index) const;
    double maxCrossLineWidth(int index) const;
    double crossLineInterval(int index) const;
    // G5: negative index the default; beyond the list 0; a surface, or the default where it has 0.
    double volumeThickness(int index) const;
    // G6: a surface; any other index 0.1.
    double baseDiamondWidthExtra(int index) const;
    double diamondHeightExtra(int index) const;
    double slopeAngleExtra(int index) const;
    double linkWidthExtra(int index) const;
    double beamWidthExtra(int index) const;
    double teethTipInsideExtraWall(int index) const;
    double teethTipWidthExtraWall(int index) const;
    double teethBaseWidthExtraWall(int index) const;
    double teethHeightExtraWall(int index) const;
    double teethIntervalExtraWall(int index) const;
    double teethTipInsideExtraColumn(int index) const;
    double teethTipWidthExtraColumn(int index) const;
    double teethBaseWidthExtraColumn(int index) const;
    double teethHeightExtraColumn(int index) const;

private:
    int writeParameter(SupportGen::Parameter p, int index, double value);
    double readParameter(SupportGen::Parameter p, int index) const;
    int writeDefault(std::optional<SupportGen::Parameter> field, double value);
    double readDefault(std::optional<SupportGen::Parameter> field) const;
    bool writeField(SupportGen::Parameter p, double value);
    // A surface's side of a parameter.
    void writeSurface(SupportSurface &surface, SupportGen::Parameter p, double value);
    double readSurface(const SupportSurface &surface, SupportGen::Parameter p) const;
    bool baseThicknessUsable() const;
    // The generation's passes and the values they push (SlaSupportGeneration.cpp).
    double record(SupportGen::Parameter p) const;
    void assignSupportTypes();
    void applyKindParameters();
    void buildSurfaceSupports();
    void chooseType(SupportSurface &surface) const;
    void pushOffsets(SupportSurface &surface, bool applied) const;
    void pushTeeth(SupportSurface &surface, int type) const;
    void pushDiamonds(SupportSurface &surface, int type) const;
    void pushCrossLines(SupportSurface &surface) const;
    void pushGussets(SupportSurface &surface) const;
    bool scaffoldBorderDue(const SupportSurface &surface) const;
    bool wallBorderDue(const SupportSurface &surface) const;
    bool pointBoundaryDue(const SupportSurface &surface) const;
    // Deferred, as a generation gives them.
    void pushKindDefaults(SupportSurface &surface) const;
    // At once, as a type change gives them to a kind object just made.
    void pushTypeChangeDefaults(SupportSurface &surface, int type) const;
    // The surface leaves the list and is freed (the edit no longer names it); the later
    // ones are renumbered (SlaSupportEditing.cpp).
    void removeSurfaceAt(int index);
    void deleteMarkedOn(int index);
    bool isListed(const SupportSurface *surface) const;
    std::vector<int> mergeableSurfaces(const std::vector<int> &indices) const;
    // A new surface at the end of the list, owned by the set and knowing its index
    // (SlaSupportDuplication.cpp).
    SupportSurface &appendSurface();
    std::vector<const SupportSurface *> listedTrees(const std::vector<int> &indices) const;
    SupportSurface *m_treeEditSurface = nullptr;
    StlObject *m_owner;
    SupportGen::SupportParameters m_parameters;
    std::vector<SupportSurface *> m_surfaces;
    std::vector<SupportGen::SlaTriangle *> m_baseTriangles; // owned
    std::vector<SlaVertex *> m_baseVertices;                 // owned
};

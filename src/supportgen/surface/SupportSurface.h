#pragma once

#include "OutlineOwner.h"
#include "Point2D.h"
#include "Point3d.h"
#include "RecordPool.h"
#include "SurfaceGround.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class SlaSupport;
class StlEdge;
class StlObject;
class StlTriangle;
class StlVertex;
class SupportTree;
struct SupportFacet;

namespace SupportGen {
enum class Parameter : int;
class SlaTriangle;
class Support;
class SupportLine;
class SupportPoint;
class SurfaceOutline;
class Triangle2D;
} // namespace SupportGen

// One supported region of a mesh object: a connected set of overhanging triangles of the
// object's mesh with its boundary edges, its 2D outline, the support type chosen for it
// and the support objects that fill the space between it and the platform or the object
// below. The support set owns its surfaces and deletes them only through the destructor.
//
// Surface id: while a mesh triangle belongs to the surface, bits 12 and up of its flag
// word hold index + 1; the low 12 bits are the triangle's own and are never changed when
// the id is stamped or cleared. The outline stamps the same id into its edges' index.
//
// Support types: 0 None, 1 Scaffold, 2 Wall, 3 Column, 4 Shoring, 5 Tree Column. The
// surface owns one support object per kind, made on first use and kept across type
// changes; `current` is the one of the current type (null for None and Tree Column).
// Kind objects are held and deleted through SupportGen::Support.
//
// The mesh object is reached through the first triangle that has a shell, else through
// the owning set; a surface that reaches none answers every query as one without
// triangles. The surface reports no errors: what needs an outline or a tree does
// nothing (or answers false, 0 or null) without one.
//
// One thread at a time works on a surface; the caller holds the object's mutex.
//
// Member functions by file: SupportSurface.cpp holds the life cycle, identity, triangle
// and edge intake, the outline steps, tagging, merging, marking and the outline owner's
// answers; SupportSurfaceSelection.cpp the selection-angle updates (grow, shrink) and the
// regrowth from marked triangles; SupportSurfaceHeights.cpp the height queries;
// SupportSurfaceDisplay.cpp the display arrays and the collection and export of the
// supports' triangles.
// SupportSurfaceTypes.cpp the switch between support types, the tree column and
// its copies, and the picking and marking of supports; SupportSurfaceTypeChoice.cpp
// the automatic type choice; SupportSurfaceForwarding.cpp the parameter forwarding and
// SupportSurfaceParameters.cpp the set's table of it.
// SupportSurfaceBuild.cpp the build and rebuild of the supports, the border wall, the
// extra columns and walls, the lowest lines and the deletion of marked parts.
//
// Detection makes surfaces by the tens of thousands: their records come from a pool,
// which it can back with memory ahead of them.
class SupportSurface : public SupportGen::OutlineOwner, public PooledRecord<SupportSurface>
{
public:
    using TriangleList = std::vector<StlTriangle *>;
    using EdgeList = std::vector<StlEdge *>;

    // Support types.
    static constexpr int TypeNone = 0;
    static constexpr int TypeScaffold = 1;
    static constexpr int TypeWall = 2;
    static constexpr int TypeColumn = 3;
    static constexpr int TypeShoring = 4;
    static constexpr int TypeTreeColumn = 5;

    // --- life cycle and identity (SupportSurface.cpp) --------------------------------

    SupportSurface();
    // Deletes the support objects, clears the id and pass state (bits 9 to 11) of every
    // triangle, then deletes the outline, the lowest lines, the tree and the display
    // arrays.
    ~SupportSurface() override;
    SupportSurface(const SupportSurface &) = delete;
    SupportSurface &operator=(const SupportSurface &) = delete;

    void setOwner(SlaSupport *owner);
    SlaSupport *owner() const { return m_owner; }
    // Also tells the outline (its id becomes index + 1).
    void setIndex(int index);
    int index() const { return m_index; }
    std::uint32_t surfaceId() const { return std::uint32_t(m_index + 1); }
    // Stores the angle (degrees), and as the applied angle too when alsoApplied.
    void setSelectionAngle(double angle, bool alsoApplied);
    double selectionAngle() const { return m_selectionAngle; }
    double appliedSelectionAngle() const { return m_appliedSelectionAngle; }
    int supportType() const { return m_supportType; }
    // The cached sum of the triangle areas; 0 until computed.
    double area() const { return m_area; }
    // The outline's perimeter; 0 without outline.
    double perimeter() const;
    int triangleCount() const { return int(m_triangles.size()); }
    const TriangleList &triangles() const { return m_triangles; }
    // The larger of the box's x and y extents.
    double extent() const;
    // The tree's base point when the surface has a tree, else the box corner.
    Point3d boundsMin() const;
    Point3d boundsMax() const;
    double baseHeight() const { return m_baseHeight; }
    bool createWallBorder() const { return m_createWallBorder; }
    bool createScaffoldBorder() const { return m_createScaffoldBorder; }
    SupportGen::SurfaceOutline *outline() const { return m_outline.get(); }
    SupportTree *tree() const { return m_tree.get(); }

    // --- triangles and boundary edges -----------------------------------------------

    // Append the triangles in list order.
    void addTriangles(const TriangleList &list);
    void addTrianglesFrom(const std::deque<StlTriangle *> &list);
    // Appends the triangles in list order and leaves the list empty, its room kept: the
    // list gives its pages back as they are copied, so that a long list and the surface's
    // copy are not resident together.
    void takeTriangles(TriangleList &list);
    // Creates the outline when missing (bound to the surface, with the index), then hands
    // it the edges as its outline, closing open chains.
    void setBoundaryEdges(const EdgeList &edges);
    // Creates the outline when missing (without the index), then appends the edges as a
    // further group.
    void addBoundaryEdges(const EdgeList &edges);

    // The triangles and the outline's edges are forgotten, untouched, so that deleting
    // the surface leaves the numbers, edge ids and states that newer surfaces gave them.
    void forgetMeshElements();
    // One of the extra supports is of that kind (1 Column, 2 Wall).
    bool hasExtraSupportOfKind(int kind) const;

    // The box and summed area of triangles taken one by one in list order, as
    // computeBoundsAndArea takes them, so that a pass that already visits every triangle
    // of a new surface can measure it on the way with the same result.
    struct Measures {
        Point3d boundsMin;
        Point3d boundsMax;
        double area = 0;
        // The box starts at the first triangle's first corner.
        void start(const StlTriangle &first);
        void add(const StlTriangle &t);
        // Widens the box by the ranges of values met along each axis, as meeting them
        // one by one would; an axis whose range is empty (low above high) is left alone.
        void widenTo(const Point3d &low, const Point3d &high);
    };
    // Area and box from the triangles; nothing for a surface without triangles.
    void computeBoundsAndArea();
    // The measures of the triangles as listed now; the next prepareOutline takes them in
    // place of computing them. A change of the triangle list drops them.
    void setMeasures(const Measures &measures);
    // Area and box (computed unless given by setMeasures), then the outline's segment
    // tree and perimeter.
    void prepareOutline();
    // Area and box, the outline's tree, perimeter and offsets, and unless the type is
    // Scaffold its triangulation and skeleton.
    void refreshOutline();

    // Stamps the id into every triangle and the outline's edges.
    void tagTriangles();
    // Clears the id of every triangle and of the outline's edges.
    void untagTriangles();
    // tagTriangles, then the outline keeps only the edges with exactly one side in the
    // surface (group by group).
    void retag();
    // The other surface's edge groups (when it has an outline) become further groups of
    // this outline and its triangles are appended. Nothing without an outline here.
    void absorb(SupportSurface &other);

    // Marks exactly the surface's triangles on the mesh (every shell unmarked first).
    void markTriangles();
    // Unmarks every shell of the mesh object. Both do nothing for an empty surface.
    void unmarkMeshShells();

    // --- outline owner ------------------------------------------------------------------

    Point3d upperReferencePoint() const override { return boundsMax(); }
    Point3d lowerReferencePoint() const override { return boundsMin(); }
    // The vertex with the smallest z, the first of equals in triangle and corner order.
    const StlVertex *lowestVertex() const override;
    const StlTriangle *topDownTriangle() const override;
    // From the current support when it is a Wall or Scaffold with a width above 1e-6,
    // else from the first extra wall with one, else the set's default for walls; 0 (no
    // bound) without a set.
    double baseDiamondWidth() const override;

    // Forwards to the outline; nothing or false without one.
    void copyOutlineEdges(EdgeList &out) const;
    bool outlineSegmentHit(const Point2D &point, const Point2D &direction, double out[4]) const;
    bool outlineSegmentIntersection(const Point3d &point, const Point3d &direction, Point3d &out) const;

    // --- selection angle and editing (SupportSurfaceSelection.cpp) ------------------------

    // Grows or shrinks the surface to the selection angle and refreshes the outline.
    // Nothing with a tree, without triangles or outline, or for a change below 1e-5
    // degrees. The supports are left for the set to rebuild.
    void applySelectionAngle();
    // Breadth first over the outline edges: every neighbour triangle reached whose
    // normal's z is below -cos(selection angle) joins, through any number of rings.
    // Nothing without an outline.
    void growToAngle();
    // Every triangle whose normal's z is above -cos(selection angle) leaves, wherever it
    // lies; the outline edges follow. Nothing without an outline.
    void shrinkToAngle();
    // The end of editing by marking: the surface becomes the marked regions the mesh
    // object collects for its id (creating the outline when missing), its current support
    // and border wall lose their geometry and the outline is refreshed.
    void regrowFromMarked();

    // --- height queries (SupportSurfaceHeights.cpp) ----------------------------------------

    // The height of this surface above p's XY, less baseHeight; -1e5 when the surface is
    // not above the point or has no triangles.
    double surfaceHeightAt(const Point3d &p) const;
    // The highest up-facing face of the object at p's XY below the limit, reference +
    // offset (reference + baseHeight for an offset below -1e-6); -1 when there is none.
    double objectHeightBelow(const Point3d &p, double reference, double offset) const;
    // The highest point on an edge of an up-facing face (normal z above 0.5) of the
    // object outside this surface within the radius of p in plan, below reference +
    // baseHeight - radius; -1 when there is none.
    double objectHeightBelowAt(const Point3d &p, double radius, double reference) const;
    // The segment a-b meets the surface lowered by baseHeight; out is the crossing.
    bool intersectObject(const Point3d &a, const Point3d &b, Point3d &out) const;

    // --- display data and triangle collection (SupportSurfaceDisplay.cpp) -------------------

    // The height bands from the box, then for n triangles 9n positions, 9n normals, 9n
    // colours and 3n indices (0 to 3n - 1); null arrays for an empty surface. Clears the
    // dirty flag.
    void buildDisplayArrays();
    // The colour of a vertex at height z within the bands (red, green, blue).
    void heightColour(double z, float out[3], bool lowest) const;
    void freeDisplayArrays();
    const float *positions() const { return m_positions; }
    const float *normals() const { return m_normals; }
    const float *colours() const { return m_colours; }
    const int *indices() const { return m_indices; }
    bool isDisplayDirty() const { return m_displayDirty; }
    std::uint32_t indexBufferId() const { return m_indexBufferId; }
    void setIndexBufferId(std::uint32_t id) { m_indexBufferId = id; }
    std::uint32_t vertexBufferId() const { return m_vertexBufferId; }
    void setVertexBufferId(std::uint32_t id) { m_vertexBufferId = id; }

    // Appends the supports' live triangles: a tree's groups whose first triangle is live;
    // else the current support's, the extra supports' and the border wall's when its
    // switch is on for the type.
    void collectVisibleTriangles(std::vector<SupportGen::SlaTriangle *> &out) const;
    // Appends the supports' volume geometry: the tree's; else the current support's and
    // the border wall's (as above) unless the type is None, then every extra support's.
    void exportGeometry(std::vector<SupportFacet *> &out) const;
    // True with a tree, else when the current support, an extra support or the border
    // wall answers true.
    bool hasVisibleTriangles() const;
    bool touchesPlatform() const;
    // The outline's base triangles when there is an outline and the supports are visible
    // and reach the platform; they stay the outline's.
    void collectOutlineTriangles(std::vector<const SupportGen::Triangle2D *> &out);

    // --- edits of the support set --------------------------------------------------------

    // The set's edits that change the triangles ask for new display arrays.
    void markDisplayDirty() { m_displayDirty = true; }

    // --- support objects, tree column and picking (SupportSurfaceTypes.cpp) ----------------

    // Switches to the type, creating the kind's object on first use (bound to the
    // surface) and keeping the others. 1 when the type was already the given one, when it
    // becomes None or Tree Column, when the kind's object existed, and when a Column has
    // nowhere to stand (no outline or no interior point: nothing changes); 0 when the
    // object was created, the one case in which the set pushes the kind's defaults. A
    // type outside 0 to 5 is taken as None. Column and Shoring delete the border wall.
    int setSupportType(int type);
    // The four kind objects lose their geometry (they stay), every extra support and
    // their list go; the border wall and the current support are left as they are.
    void deleteAllSupports();
    // Creates the tree on first use, makes the surface a Tree Column and appends the
    // contact. Returns 0.
    int addTreeContactPoint(const Point3d &contact);
    // The set's six default tree values (index -1), then the tree validates them and
    // builds; its points, dragged by the user or not, stay where they are. Nothing
    // without a tree or a set.
    void buildTreeWithDefaults();
    // Clears and builds the tree; nothing without one.
    void rebuildTree();
    // A copy of the tree (parameters and points) becomes the target's tree, and the
    // target a Tree Column; it is moved, mirrored in the vertical plane at |offset| from
    // base along the angle (degrees; the other side for a negative offset) or turned by
    // the angle (radians) about the vertical through the centre; then its base follows
    // the object, its contacts are snapped onto it and it is built. Nothing without a tree.
    void copyTreeMoved(SupportSurface &target, const Point2D &offset) const;
    void copyTreeMirrored(SupportSurface &target, const Point3d &base, double angle, double offset) const;
    void copyTreeRotated(SupportSurface &target, const Point2D &centre, double angle) const;

    // 1 when p lies on one of the surface's supports: with a tree only the tree is asked
    // (within radius; 0 on a hit when skipTree); else the current support, the border
    // wall and the extra supports in order, each only where p lies strictly between the
    // object below and the surface above it (at the column's place for a Column).
    int containsPoint(const Point3d &p, double radius, bool skipTree);
    // As containsPoint, asking the supports to mark the part at p: the tree first, the
    // others only when it marks nothing; a non-Column current support is asked anywhere
    // under the surface's box, whatever the height. 1 when something was marked.
    int markAtPoint(const Point3d &p);
    // Only the tree when there is one, else the current support, the extra supports and
    // the border wall. Return 0.
    int toggleMarks();
    int markAll();
    int unmarkAll();
    // The wall's validation hands its base height over here.
    void setBaseHeight(double height) { m_baseHeight = height; }

    // --- automatic type choice (SupportSurfaceTypeChoice.cpp) ------------------------------

    // Which kinds the choice may use, in the order of the type numbers 1 to 4.
    struct AutoTypeKinds
    {
        bool scaffold = true;
        bool wall = true;
        bool column = true;
        bool shoring = true;
    };
    // The type by size and shape, on a surface that holds no support object yet: None
    // below the filter (area equal to it goes on), a Column below maxArea, a Wall when
    // elongated (perimeter² / area above minScaleFactor) and narrow (area / skeleton
    // length below maxAverageWidth), else a Scaffold, else the first kind allowed; the
    // chosen kind's object is created, bound and made current. On the way the area is
    // computed when still 0, the outline gets the equivalent width and its offsets, and
    // the triangles the surface id. A surface without outline or of area 0 gets None.
    // Thresholds that are not finite choose as the comparisons fall. Returns 0.
    int chooseSupportType(double surfaceFilter, double maxArea, double minScaleFactor, double maxAverageWidth,
                          const AutoTypeKinds &kinds);
    // The outline's equivalent width again (the side of the square of the area when the
    // perimeter is too short for a rectangle) and its triangulation and skeleton, unless
    // it has a skeleton already. Returns 0.
    int updateAverageWidth();

    // --- parameter forwarding (SupportSurfaceForwarding.cpp) -------------------------------
    // The surface keeps almost no parameter itself: each value goes on to the outline and
    // the support objects that use it, in the order current support, extra supports in
    // list order, border wall, and is read back from the first that holds one, else the
    // stated default. Setters store what they are given (the targets judge the values)
    // and return 0.

    bool drawLowestLine() const { return m_drawLowestLine; }
    int setMinimumLowestLine(double value);
    double minimumLowestLine() const { return m_minimumLowestLine; }

    // The outline's offsets, the applied copy too when alsoApplied; the XY Offset also
    // reaches the Shoring and Wall objects (a Column keeps its own). Getters 0 without
    // outline.
    int setXYOffset(double value, bool alsoApplied);
    int setNoSupportOffset(double value, bool alsoApplied);
    int setBaseOffset(double value, bool alsoApplied);
    int setVerticalWallOffset(double value, bool alsoApplied);
    double xyOffset() const;
    double noSupportOffset() const;
    double baseOffset() const;
    double verticalWallOffset() const;

    // A kind's defaults for the current support only, in the order of the arguments;
    // nothing without one. The kind is not looked at.
    int setTeethParameters(int kind, double tipInside, double tipWidth, double baseWidth, double height,
                           double interval);
    int setDiamondParameters(int kind, double linkWidth, double beamWidth, double diamondHeight, double slopeAngle,
                             double baseDiamondWidth);

    // The current support and every extra support; read from the tree's column base
    // radius, else the current support, else the first extra support, else 0.
    int setVolumeThickness(double value);
    double volumeThickness() const;

    // Teeth: the current support, the extra walls of a Wall surface or the extra columns
    // of a Column surface, the border wall. Read from the current support, else the first
    // extra wall, else the set's Wall teeth (the base width: the Column's); 0 without set.
    int setTeethTipInside(double value);
    int setTeethTipWidth(double value);
    int setTeethBaseWidth(double value);
    int setTeethHeight(double value);
    int setTeethInterval(double value);
    double teethTipInside() const;
    double teethTipWidth() const;
    double teethBaseWidth() const;
    double teethHeight() const;
    double teethInterval() const;

    // Lattice: the current support, the extra walls of a Wall surface, the border wall.
    // Read from the current support, else the first extra wall, else the set's Wall
    // lattice; 0 without set. The width's getter has its own name: baseDiamondWidth is
    // the outline's question above, which looks at Walls and Scaffolds only.
    int setBaseDiamondWidth(double value);
    int setDiamondHeight(double value);
    int setSlopeAngle(double value);
    int setLinkWidth(double value);
    int setBeamWidth(double value);
    double latticeBaseDiamondWidth() const;
    double diamondHeight() const;
    double slopeAngle() const;
    double linkWidth() const;
    double beamWidth() const;

    // Every extra wall (lattice and teeth) or every extra column (teeth); read from the
    // first of them, 0.1 without one.
    int setBaseDiamondWidthExtra(double value);
    int setDiamondHeightExtra(double value);
    int setSlopeAngleExtra(double value);
    int setLinkWidthExtra(double value);
    int setBeamWidthExtra(double value);
    double baseDiamondWidthExtra() const;
    double diamondHeightExtra() const;
    double slopeAngleExtra() const;
    double linkWidthExtra() const;
    double beamWidthExtra() const;
    int setTeethTipInsideExtraWall(double value);
    int setTeethTipWidthExtraWall(double value);
    int setTeethBaseWidthExtraWall(double value);
    int setTeethHeightExtraWall(double value);
    int setTeethIntervalExtraWall(double value);
    double teethTipInsideExtraWall() const;
    double teethTipWidthExtraWall() const;
    double teethBaseWidthExtraWall() const;
    double teethHeightExtraWall() const;
    double teethIntervalExtraWall() const;
    int setTeethTipInsideExtraColumn(double value);
    int setTeethTipWidthExtraColumn(double value);
    int setTeethBaseWidthExtraColumn(double value);
    int setTeethHeightExtraColumn(double value);
    int setTeethIntervalExtraColumn(double value);
    double teethTipInsideExtraColumn() const;
    double teethTipWidthExtraColumn() const;
    double teethBaseWidthExtraColumn() const;
    double teethHeightExtraColumn() const;

    // Cross lines: the Wall object when there is one, else every extra wall; read from
    // the Wall object, else the first extra wall, else 0.
    int setMinCrossLineWidth(double value);
    int setMaxCrossLineWidth(double value);
    int setCrossLineInterval(double value);
    double minCrossLineWidth() const;
    double maxCrossLineWidth() const;
    double crossLineInterval() const;

    // Column: the Column object whatever the type, then every extra column, each cleared
    // and built again at once unless deferred (for the shape, an edited extra column is
    // not rebuilt). Read from the Column object while the type is Column, else the first
    // extra column, else 0; the bottom radius from the Column object whenever there is one.
    int setPointBranchCount(int value, bool deferred);
    int setMaxPointBranchLength(double value, bool deferred);
    int setCreatePointBoundary(bool value, bool deferred);
    // 0 Star, 1 Cylinder.
    int setPointSupportType(int value, bool deferred);
    int setPointTeethRadius(double value, bool deferred);
    int setPointTopRadius(double value, bool deferred);
    int setPointBottomRadius(double value, bool deferred);
    int setColumnInsideObject(double value, bool deferred);
    int setColumnTeethHeight(double value, bool deferred);
    int pointBranchCount() const;
    double maxPointBranchLength() const;
    bool createPointBoundary() const;
    int pointSupportType() const;
    double pointTeethRadius() const;
    double pointTopRadius() const;
    double pointBottomRadius() const;
    double columnInsideObject() const;
    double columnTeethHeight() const;

    // Shoring: the Shoring object when there is one (the angle is clamped there); 0
    // without one.
    int setMaxGussetLength(double value);
    int setMinGussetLength(double value);
    int setGussetNotch(double value);
    int setGussetInterval(double value);
    int setGussetAngle(double value);
    double maxGussetLength() const;
    double minGussetLength() const;
    double gussetNotch() const;
    double gussetInterval() const;
    double gussetAngle() const;

    // Tree: the tree when there is one (it refuses what it cannot use); 0 without one.
    int setTreeInsideObject(double value);
    int setTreeTeethTipRadius(double value);
    int setTreeTeethBaseRadius(double value);
    int setTreeBranchBaseRadius(double value);
    int setTreeColumnTipRadius(double value);
    int setTreeColumnBaseRadius(double value);
    double treeInsideObject() const;
    double treeTeethTipRadius() const;
    double treeTeethBaseRadius() const;
    double treeBranchBaseRadius() const;
    double treeColumnTipRadius() const;
    double treeColumnBaseRadius() const;
    // The foot of the tree's column; null without a tree.
    const Point3d *treeBasePoint() const;

    // The set's way in (SupportSurfaceParameters.cpp): the operation above that stores
    // the parameter, a column value rebuilt at once; false for a parameter the surface
    // does not take here. The getter answers the matching operation, 0 for the others.
    bool setParameter(SupportGen::Parameter p, double value);
    double parameter(SupportGen::Parameter p) const;

    // --- support build and rebuild (SupportSurfaceBuild.cpp) -------------------------------
    // A support whose thickness, teeth widths or, for its kind, teeth interval, base
    // diamond, link or beam width is not finite and above 1e-6, or whose slope is 90
    // degrees or more, is not built: it stays without geometry, the type stays, and one
    // log line names the value.

    // The generation's first build of the current type's support (a Column at the
    // outline's interior point, none without one), then the border wall the flags ask for.
    // Returns 0.
    int build();
    // After a change: the tree alone; else, for a surface with triangles, the current
    // support, every extra support not edited by hand (lowest-line walls made again) and
    // the border wall where its flag is set. Returns 0.
    int rebuild();
    // Creates the border wall when missing (parameters from the current support, else the
    // set's Wall defaults) and builds it along the outline's loops. Returns 0.
    int buildBorderWall();
    // Store the flag; not deferred, true and without a border wall builds it; any other
    // call deletes the border wall there is. Return 0.
    int setCreateWallBorder(bool value, bool deferred);
    int setCreateScaffoldBorder(bool value, bool deferred);

    // A column at a picked point inside the outline and within the tolerance of the
    // surface: 1 when added (a None surface becomes a Column surface with it as its own),
    // 0 when refused. Heights are then measured at the surface (baseHeight 0).
    int addColumnAt(const Point3d &p, double tolerance);
    // The picked point (at the surface height) joins the extra wall being picked; false
    // outside the outline or off the surface.
    bool addExtraWallPoint(const Point3d &p, double tolerance);
    const std::vector<Point3d> &extraWallPoints() const { return m_extraWallPoints; }
    // Starts the point list with the picked point, or empties a list that has points.
    // Returns 0.
    int toggleExtraWallStart(const Point3d &p, double tolerance);
    // A wall through two or more picked points (1), else 0; the list is emptied.
    int finishExtraWall();
    void clearExtraWallPoints();
    // An extra wall along the polyline (role 2 with cross lines when picked, else 3), with
    // the set's Wall defaults; null for fewer than two points. A None surface becomes a
    // Wall surface whose supports are its extra walls.
    SupportGen::SupportLine *createExtraWall(const std::vector<Point2D> &polyline, bool picked);

    // true makes the lowest-line walls, false removes them.
    void setDrawLowestLine(bool value);
    // A role-3 wall along every lowest line longer in plan than minimumLowestLine.
    void createLowestLines();
    void removeLowestLines();
    // The lowest edges chained through shared vertices, each chain a polyline of their XY.
    void computeLowestLines();
    const std::vector<std::vector<Point2D>> &lowestLines() const { return m_lowestLines; }
    // Every lowest edge of the surface's triangles once; the edge states are 0 afterwards.
    void collectLowestEdges(EdgeList &out) const;

    // The marked parts of every support are deleted: a Column touched goes whole, an extra
    // support that reports a deletion goes; with nothing left (a border wall with
    // triangles counts) the surface becomes None. 1 only for a tree that went whole.
    int deleteMarked();

protected:
    // False, with one log line, for values that would make a support loop or divide by zero.
    bool hasUsableParameters(const SupportGen::Support &support) const;
    void buildChecked(SupportGen::Support &support);
    bool buildCurrentSupport(bool again);
    void buildOwnColumn();
    void rebuildOwnColumn();
    // again: the rebuild, which clears first and takes the wall's base height.
    void buildOwnWall(bool again);
    void buildOwnScaffold();
    void buildOwnShoring();
    bool rebuildExtraSupports();
    void handSkeletonTo(SupportGen::SupportLine &wall) const;
    void createBorderWall();
    void giveWallDefaults(SupportGen::SupportLine &wall) const;
    void setBorderFlag(bool &flag, bool value, bool deferred);
    // The heights at the surface itself; true when p lies within the tolerance of it.
    bool pickLiesOnSurface(const Point3d &p, double tolerance, double &height);
    const SupportGen::SupportPoint *sourceColumn() const;
    void giveColumnParameters(SupportGen::SupportPoint &column) const;

protected:
    // The surface's answers to the Column and Wall objects it binds.
    SurfaceGround m_ground{*this};

    // The kind's object, created and bound to the surface when missing (a Scaffold also
    // takes the box); true when it was created.
    bool ensureScaffold();
    bool ensureWall();
    bool ensureColumn();
    bool ensureShoring();
    // The type's object (1 to 4), created when missing, becomes current and the type is
    // stored; any other type leaves no current support. True when it was created.
    bool useKindObject(int type);
    // A new Column stands at the outline's interior point; without one nothing changes.
    int switchToColumn();
    // The first extra column that is not edited gives the Column its shape.
    void takeExtraColumnShape();
    void deleteBorderWall();
    // p.z lies strictly between the object below q and the surface above q.
    bool insideHeightWindow(const Point3d &p, const Point3d &q) const;
    // p's XY strictly inside the box and p below its top.
    bool underBox(const Point3d &p) const;
    // Where a support other than the tree may take a picked point: a Column below the
    // box's top and inside the height window at its place; any other under the box and,
    // withWindow, inside the window at p.
    bool pickableAt(const SupportGen::Support &support, const Point3d &p, bool withWindow) const;
    // A copy of the tree, without geometry, installed in the target, now a Tree Column.
    SupportTree &giveTreeCopy(SupportSurface &target) const;
    // The current support, the extra supports, the border wall.
    template <typename Action>
    void forEachSupport(Action action);

    // The shorter side of the rectangle of the outline's perimeter and the area: a
    // quarter of the perimeter when no rectangle has them.
    double equivalentWidth() const;

    using SupportSetter = int (SupportGen::Support::*)(const double &);
    using SupportGetter = double (SupportGen::Support::*)() const;
    using SetDefault = double (SlaSupport::*)(int) const;
    template <typename Action>
    void forEachExtraOfKind(int kind, Action action) const;
    // The first extra support of the kind (1 Column, 2 Wall); null without one.
    SupportGen::Support *firstExtraOfKind(int kind) const;
    // Teeth and lattice values: current support, the matching extra supports, border wall.
    int setTeethValue(SupportSetter set, double value);
    int setLatticeValue(SupportSetter set, double value);
    // The current support's value, else the first extra wall's, else the set's default
    // for the type.
    double currentOrExtraWallValue(SupportGetter get, SetDefault fallback, int fallbackType) const;
    int setEveryExtra(int kind, SupportSetter set, double value);
    // The first extra support's value of the kind, else 0.1.
    double firstExtraValue(int kind, SupportGetter get) const;
    template <typename Apply>
    int setColumnValue(Apply apply, bool deferred, bool keepEditedExtras = false);
    template <typename Read>
    auto columnValue(Read read, bool wheneverPresent = false) const;

protected:
    using SupportPtr = std::unique_ptr<SupportGen::Support>;

    // The mesh object that holds the triangles; null when none is reached.
    StlObject *meshObject() const;
    void keepMeasures(const Measures &measures);
    void ensureOutline(bool withIndex);
    // The other triangles were added, removed or replaced.
    void trianglesChanged()
    {
        m_meshObjectKnown = false;
        m_measuresGiven = false;
    }
    // The support objects in the order the queries ask them: current, extra supports,
    // border wall.
    template <typename Answer>
    bool anySupportAnswers(Answer answer) const;
    bool borderWallShown() const;

    bool m_drawLowestLine = false;
    bool m_createScaffoldBorder = false;
    bool m_createWallBorder = false;
    // m_area and the box came from setMeasures, for the triangles as listed.
    bool m_measuresGiven = false;
    SlaSupport *m_owner = nullptr;
    int m_index = 0;
    double m_selectionAngle = 0;
    double m_appliedSelectionAngle = 0;
    int m_supportType = TypeNone;
    SupportGen::Support *m_current = nullptr; // one of the four below, not owned apart
    SupportPtr m_scaffold;
    SupportPtr m_wall;
    SupportPtr m_column;
    SupportPtr m_shoring;
    std::unique_ptr<SupportTree> m_tree;
    SupportPtr m_borderWall;
    double m_minimumLowestLine = 0.1;
    double m_area = 0;
    double m_baseHeight = 0;
    double m_bandLow = 0;
    double m_bandQ1 = 0;
    double m_bandMid = 0;
    double m_bandQ3 = 0;
    double m_bandHigh = 0;
    double m_bandWidth = 0;
    // memAlloc blocks, owned.
    float *m_positions = nullptr;
    float *m_normals = nullptr;
    float *m_colours = nullptr;
    int *m_indices = nullptr;
    std::uint32_t m_indexBufferId = 0;
    std::uint32_t m_vertexBufferId = 0;
    bool m_displayDirty = true;
    std::unique_ptr<SupportGen::SurfaceOutline> m_outline;
    Point3d m_boundsMin;
    Point3d m_boundsMax;
    TriangleList m_triangles; // the mesh's
    // Extra walls (kind 2) and extra columns (kind 1).
    std::vector<SupportPtr> m_extraSupports;
    std::vector<Point3d> m_extraWallPoints;
    // Lowest lines; the walls made from them keep copies.
    std::vector<std::vector<Point2D>> m_lowestLines;

private:
    // A cache of meshObject(), dropped whenever the triangles change.
    mutable StlObject *m_meshObject = nullptr;
    mutable bool m_meshObjectKnown = false;
};

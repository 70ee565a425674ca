#pragma once

#include "OutlineOwner.h"
#include "Point2D.h"
#include "Point3d.h"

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
class SlaTriangle;
class Support;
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
class SupportSurface : public SupportGen::OutlineOwner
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

    // Area and box from the triangles; nothing for a surface without triangles.
    void computeBoundsAndArea();
    // Area and box, then the outline's segment tree and perimeter.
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

protected:
    using SupportPtr = std::unique_ptr<SupportGen::Support>;

    // The mesh object that holds the triangles; null when none is reached.
    StlObject *meshObject() const;
    void ensureOutline(bool withIndex);
    // The other triangles were added, removed or replaced.
    void trianglesChanged() { m_meshObjectKnown = false; }
    // The support objects in the order the queries ask them: current, extra supports,
    // border wall.
    template <typename Answer>
    bool anySupportAnswers(Answer answer) const;
    bool borderWallShown() const;

    bool m_drawLowestLine = false;
    bool m_createScaffoldBorder = false;
    bool m_createWallBorder = false;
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
    // Lowest lines; their points belong to the extra walls made from them.
    std::vector<std::vector<Point2D *>> m_lowestLines;

private:
    // A cache of meshObject(), dropped whenever the triangles change.
    mutable StlObject *m_meshObject = nullptr;
    mutable bool m_meshObjectKnown = false;
};

#pragma once

#include "Point3d.h"

#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <vector>

class StlEdge;
class StlObject;
class StlShell;
class StlTriangle;
class StlVertex;
struct VertexPairRecord;

// The cutter of the hole tool: a closed, outward-facing cylinder or cone frustum placed at
// a clicked point of an object and aimed along a direction, and the working lists of one
// drilling with it (StlObject::drillHole). The hole dialog sets the parameters and calls
// rebuild after every change; the drilling then uses the cutter once.
//
// Both ends of the cutter are extended by 1.2 times their radius along the same cone, so
// that the cutter passes clean through the wall; an end whose radius shrinks to nothing
// becomes an apex. The cutter is a polygon of `segmentCount` sides, so points within the
// band between the polygon and the true circle are decided by the cutter mesh itself.
//
// Ownership: the perforator owns its cutter triangles, ring vertices and cutter edges
// until the drilling hands them to the object. Pieces of split triangles are made in the
// object's triangle array by the split code and so belong to the object from the start;
// the removed list and the patches only point at them.
//
// Member functions are grouped by topic: Perforator.cpp (lifetime, parameters, rebuild,
// reset, removed part), PerforatorCutterMesh.cpp (geometry, frame and the three cutter
// meshes), PerforatorTests.cpp (point, segment, triangle and cell tests) and
// PerforatorDrilling.cpp (the perforator's steps of StlObject::drillHole, which sits in
// StlObjectDrillHole.cpp).
class Perforator
{
public:
    using TriangleQueue = std::deque<StlTriangle *>;

    static constexpr int SegmentCount = 30;

    // Segment count 30, effective base radius 0.1, every other number zero, no object.
    Perforator();
    // reset, then the patch queues and lists go; triangles in the object stay.
    ~Perforator();
    Perforator(const Perforator &) = delete;
    Perforator &operator=(const Perforator &) = delete;

    // --- parameters ------------------------------------------------------------

    StlObject *object() const { return m_object; }
    void setObject(StlObject *object) { m_object = object; }
    void setPosition(const Point3d &p) { m_position = p; }
    // Any non-zero vector; after a rebuild direction() is the unit axis times the
    // effective length.
    void setDirection(const Point3d &d) { m_direction = d; }
    void setBaseRadius(double r) { m_baseRadius = r; }
    void setTopRadius(double r) { m_topRadius = r; }
    void setLength(double length) { m_length = length; }
    void setPartOffset(double offset) { m_partOffset = offset; }
    void setKeepRemovedPart(bool on) { m_keepRemovedPart = on ? 1 : 0; }

    double baseRadius() const { return m_baseRadius; }
    double topRadius() const { return m_topRadius; }
    double length() const { return m_length; }
    double partOffset() const { return m_partOffset; }
    bool keepRemovedPart() const { return m_keepRemovedPart != 0; }
    bool collidesWithBadEdge() const { return m_collidesWithBadEdge != 0; }
    const Point3d &position() const { return m_position; }
    const Point3d &direction() const { return m_direction; }
    const Point3d &unitAxis() const { return m_unitAxis; }
    const Point3d &basePoint() const { return m_basePoint; }
    const Point3d &apex() const { return m_apex; }
    const Point3d &frameU() const { return m_u; }
    const Point3d &frameV() const { return m_v; }
    double effectiveLength() const { return m_effectiveLength; }
    double effectiveBaseRadius() const { return m_effectiveBaseRadius; }
    double effectiveTopRadius() const { return m_effectiveTopRadius; }
    double slope() const { return m_slope; }
    double cosine() const { return m_cosine; }
    double sine() const { return m_sine; }
    double bandWidth() const { return m_bandWidth; }

    // The parameters make a cutter: finite position, a finite non-zero direction, a finite
    // length above 0, finite radii not below 0, the larger above 1e-6.
    bool hasValidParameters() const;

    // --- rebuild (Perforator.cpp) --------------------------------------------------

    // reset, then geometry and frame; with an object also the cutter mesh, and the
    // bad-edge crossing flag is stored and returned. Parameters that make no cutter build
    // none and return true with an object (the hole is refused), false without one.
    // Without an object: geometry and frame only, false.
    bool rebuild();
    // Frees the cutter triangles that never joined the object, the ring vertices, the
    // cutter edges still held and the cutter shell; every list but the removed list and
    // the patches is emptied.
    void reset();
    bool hasCutter() const { return !m_cutterTriangles.empty(); }
    // The segment's box meets the box of the cutter's corners.
    bool segmentBoxMeetsCutter(const Point3d &a, const Point3d &b) const;
    const std::vector<StlTriangle *> &cutterTriangles() const { return m_cutterTriangles; }
    StlShell *cutterShell() const { return m_cutterShell; }

    // --- removed part (Perforator.cpp) ----------------------------------------------

    // The box of the last removedPartFacets call.
    void removedPartBounds(Point3d &min, Point3d &max) const;
    // Appends one facet (twelve floats: normal, then three corners; the caller frees it
    // with delete[]) per removed-list triangle as it is, then per live triangle of the
    // kept patches reversed; the bounds start at the position and take every corner. The
    // patch queues are freed.
    void removedPartFacets(std::vector<float *> &facets);
    // Frees the patch queues (when no removed part is kept).
    void clearPatches();
    const TriangleQueue &removedList() const { return m_removedList; }
    const std::vector<TriangleQueue *> &patches() const { return m_patches; }

    // --- geometry and cutter meshes (PerforatorCutterMesh.cpp) -------------------------

    void prepareGeometry();
    void computeFrame();
    // Each makes a new cutter shell owned by the object and the closed mesh: the cone
    // whose apex is the far end, the frustum, the cone whose apex is the base point.
    void buildConeToTop();
    void buildFrustum();
    void buildConeFromBase();

    // --- tests (PerforatorTests.cpp) -------------------------------------------------

    // -1 outside, 0 on the cutter surface (end planes and band included), 1 inside.
    int classifyPoint(const Point3d &p) const;
    // Inside or on the true (round) cutter, 0.00001 of slack on the radius.
    bool containsPoint(const Point3d &p) const;
    bool segmentCrossesCutter(const Point3d &a, const Point3d &b) const;
    // The segment crosses the base or far end disc strictly inside its radius.
    bool crossesBaseCap(const Point3d &a, const Point3d &b) const;
    bool crossesTopCap(const Point3d &a, const Point3d &b) const;
    // 1 all corners classify 0 or 1, -1 none does, 0 otherwise.
    int classifyTriangle(const StlTriangle &t) const;
    bool triangleInside(const StlTriangle &t) const;
    // The last few corner verdicts of triangleInside. The pieces of one split triangle
    // come one after another and share most of their corners; a few slots catch those
    // without a table of every vertex.
    class CornerVerdicts
    {
    public:
        // The verdict kept for v, or null.
        const bool *find(const StlVertex *v) const;
        void keep(const StlVertex *v, bool inside);

    private:
        static constexpr int Slots = 16;
        std::array<const StlVertex *, Slots> m_vertices{};
        std::array<bool, Slots> m_inside{};
        int m_next = 0;
    };
    // triangleInside, a corner kept in `known` not classified again (the cutter must not
    // change between the calls).
    bool triangleInside(const StlTriangle &t, CornerVerdicts &known) const;
    // The cutter grown by half the cell's diagonal contains the cell's centre.
    bool cellMayTouch(const Point3d &origin, double size) const;

    // --- drilling steps (PerforatorDrilling.cpp) -----------------------------------------

    // The boxes of the cutter triangles for visitTriangle, taken before the walk (the
    // cutter does not move during it).
    void measureCutterTriangles();
    // Step of the octree walk, after measureCutterTriangles: a triangle inside goes to the
    // removed list and out of the object; any other is crossed with every cutter triangle
    // whose box meets its own.
    void visitTriangle(StlTriangle *t, std::vector<VertexPairRecord> &lonePoints);
    // The ring vertices join the object's vertex list (not its octree), so that the split
    // code may build pieces on them.
    void lendRingVerticesTo(StlObject &object);
    // Every cut cutter triangle is replaced by its pieces (into the cutter pieces) and
    // taken out; one the split cannot divide stays whole as a piece of itself.
    void splitCutCutterTriangles();
    void groupPatches();
    // Patches whose test ray from inside sees an even number of object triangles above
    // leave the mesh.
    void keepPatchesInsideObject();
    // Each remaining patch joins the object as hole wall (StlObject::appendWallPatch).
    void mergePatchesIntoObject(std::vector<StlShell *> &mergedShells, std::vector<StlShell *> &absorbedShells);
    // Ring vertices that carry live triangles of the object stay in it and go into its
    // octree; the others leave its vertex list and are freed unless a piece still names
    // them. The cutter is of no further use.
    void handOverRingVertices();
    // After a drilling that touched nothing: the ring vertices leave the object's vertex
    // list again and the cutter stays whole.
    void takeBackRingVertices();
    // Cutter edges that a triangle of the object's array uses are handed to the object;
    // the others are freed.
    void handOverEdges();
    void appendToRemovedList(StlTriangle *t) { m_removedList.push_back(t); }
    const TriangleQueue &cutterPieces() const { return m_cutterPieces; }

private:
    void freeCutterTriangles();
    void freeRingVertices();
    StlShell *startCutterShell();
    void addRing(std::vector<StlVertex *> &ring, const Point3d &centre, double radius);
    // One cutter triangle a, b, c with its edges in the cutter edge list; skipped when two
    // corners coincide.
    void addCutterTriangle(StlVertex *a, StlVertex *b, StlVertex *c);
    void measureCutterBox();
    void addFarCap(const std::vector<StlVertex *> &ring);
    void addBaseCap(const std::vector<StlVertex *> &ring);
    // Axial coordinate of p from the base point and the local radius there; false when
    // p lies outside the axial span. onCap says p lies in an end plane, atApex that it is
    // the apex of a cone.
    struct AxialPlace
    {
        double radius = 0;
        bool onCap = false;
        bool atApex = false;
    };
    bool placeAlongAxis(const Point3d &p, AxialPlace &place) const;
    int classifyInBand(const Point3d &p, bool onCap) const;
    // The corner classifies 0 or 1.
    bool cornerInside(const StlVertex &v) const;
    bool crossesDisc(const Point3d &a, const Point3d &b, const Point3d &centre, double radius) const;
    bool lateralRootCrosses(const Point3d &a, const Point3d &b, const double *roots, int count) const;
    // Takes t out of the mesh: out of the object when it sits in its array, else only
    // detached; it no longer points at the cutter shell.
    void retireTriangle(StlTriangle *t);
    bool isInObjectArray(const StlTriangle *t) const;
    bool carriesObjectTriangle(const StlVertex &v) const;
    // The given vertices leave the lent tail of the object's vertex list, the rest renumbered.
    void removeLentVertices(const std::set<StlVertex *> &leaving);
    void retirePatch(TriangleQueue &patch);

    StlShell *m_cutterShell = nullptr; // owned
    StlObject *m_object = nullptr;
    std::uint8_t m_keepRemovedPart = 0;
    std::uint8_t m_collidesWithBadEdge = 0;
    std::int32_t m_segmentCount = SegmentCount;
    double m_partOffset = 0;
    double m_baseRadius = 0;
    double m_topRadius = 0;
    double m_length = 0;
    double m_effectiveLength = 0;
    double m_effectiveBaseRadius = 0.1;
    double m_effectiveTopRadius = 0;
    double m_slope = 0;
    double m_cosine = 0;
    double m_sine = 0;
    double m_bandWidth = 0;
    Point3d m_position;
    Point3d m_basePoint;
    Point3d m_direction;
    Point3d m_unitAxis;
    Point3d m_u;
    Point3d m_v;
    Point3d m_apex;
    Point3d m_boundsMin;
    Point3d m_boundsMax;
    // Box of the cutter's ring vertices, for the quick tests of the bad edges.
    Point3d m_cutterMin;
    Point3d m_cutterMax;
    std::vector<StlTriangle *> m_cutterTriangles; // owned until they join the object's array
    // Box of each cutter triangle by position, the maximum corner raised by 1e-6
    // (measureCutterTriangles).
    struct CutterBox
    {
        Point3d min;
        Point3d max;
    };
    std::vector<CutterBox> m_cutterBoxes;
    std::deque<StlEdge *> m_cutterEdges;          // owned until handed over
    std::vector<StlVertex *> m_baseRing;          // owned until handed over
    std::vector<StlVertex *> m_farRing;
    TriangleQueue m_removedList;
    TriangleQueue m_cutterPieces;
    std::vector<TriangleQueue *> m_patches; // owned queues
    // Position of the first lent ring vertex in the object's vertex list; -1 when none lent.
    int m_firstLentVertex = -1;
};

#pragma once

#include "Aabb2D.h"
#include "PlanarCutSegment.h"
#include "PlaneCutSink.h"
#include "Point3d.h"
#include "Quaterniond.h"
#include "RecordArena.h"
#include "SectionPointIndex.h"

#include <cstdint>
#include <deque>
#include <vector>

class Contour3D;
class StlObject;
class StlShell;
class StlTriangle;
class StlVertex;

// The planar cut's parameters and working data. The plane and the four lengths are set
// once per command and shared by the objects it cuts; `clear` runs before each object
// and releases the section data of the one before. As a PlaneCutSink it takes the section
// segments of the source's octree walk.
//
// Member functions by topic: PlanarCutter.cpp (the record and its set-up),
// PlanarCutterSection.cpp (the section contours: collection, crossings, tracing,
// nested contours), PlanarCutterRun.cpp (one object's cut, its checks and progress),
// PlanarCutterSurface.cpp (the cutting surface: plate, tongues, clearance surface) and
// PlanarCutterSeparation.cpp (the split surface and the sorting of both meshes' shells).
class PlanarCutter : public PlaneCutSink
{
public:
    using SegmentTree = BaseType::Aabb2D<PlanarCutSegment>;
    static constexpr int BucketCount = SectionPointIndex::BucketCount;
    static constexpr std::uint32_t SplitThreshold = 10;

    PlanarCutter();
    PlanarCutter(const PlanarCutter &) = delete;
    PlanarCutter &operator=(const PlanarCutter &) = delete;
    ~PlanarCutter() override;

    // Stores the point and the normalised normal, and the rotation that takes the normal
    // to +z (the plane frame). A normal along ±z gives the identity.
    void setPlane(const Point3d &point, const Point3d &normal);
    // Deletes the points, segments, box tree and contours, empties the buckets, clears
    // the clearance flag and resets the section bounds, so that one object's section
    // never sizes the next one's tree. The plane and the lengths stay.
    void clear();

    // --- the section (PlanarCutterSection.cpp) --------------------------------------------

    // The section of the source as outermost contours (contours()): its segments collected
    // through its octree (StlObject::resetOctreeForCut), the box tree built, crossings
    // resolved, the tree released (nothing later asks it, and the contours about to be
    // made are the section's largest part), contours traced and the nested ones removed.
    // Answers how many contours were traced before the nested ones went; 0 without a
    // source or without an octree.
    std::size_t collectSectionContours();
    // The octree walk's segment: addSectionSegment.
    void addCutSegment(const Point3d &start, const Point3d &end) override { addSectionSegment(start, end); }

    // Adds the segment start-end, merging each end with the earliest equal point (within
    // 1e-6) of its bucket. A segment whose ends merge into one point is retired at once.
    void addSectionSegment(const Point3d &start, const Point3d &end);
    // 0..255, from the coordinates rounded to 1e-5 (a rounded zero of either sign as +0).
    static int pointBucket(const Point3d &p);
    // Builds the box tree over every segment in the plane frame.
    void buildSegmentTree();
    // Splits crossing segments at their crossing points, in the plane frame; false with
    // fewer than 2 segments. A segment once split is compared no more: its pieces meet
    // the other candidates when the loop reaches them.
    bool resolveCrossings(std::vector<PlanarCutSegment *> &segments);
    // Walks the live segments into contours, lowest start along the normal's minor axis
    // first; a chain that cannot close stays an open contour. True.
    bool traceContours(std::vector<PlanarCutPoint *> &points, std::deque<Contour3D *> &contours);
    // The segment to leave point by: forward (0) along a segment's direction, backward
    // (1) against it; at a crossing the sharpest turn by turnSign. Null when none. 0.
    int nextSegment(const PlanarCutPoint &point, int direction, PlanarCutSegment *&out) const;
    // -1, 0 or 1: the side of the plane normal on which u × v points (beyond 1e-6).
    int turnSign(const Point3d &u, const Point3d &v) const;
    // Deletes every contour that lies inside another one; false with fewer than 2.
    bool removeNestedContours(std::deque<Contour3D *> &contours);

    // --- one object's cut (PlanarCutterRun.cpp) -------------------------------------------

    // Progress task of the cut: "<b>[%1]</b>: Planar Cutting ...".
    static constexpr unsigned ProgressTask = 50;
    // A length counts as set above this.
    static constexpr double SetThreshold = 0.00001;

    // Cuts the source along the plane into the new object (both set by the caller): the
    // section, the cutting surface, the split of both meshes, the part on the normal's
    // side moved into the new object and both parts capped. removed receives the source
    // triangles the cut deleted, added those it created. The new object, or null with
    // the source unchanged when the plane yields no section or the set-up is refused (a
    // zero or non-finite normal or point, a non-finite length, an offset without
    // clearance: one log line each).
    StlObject *cut(std::deque<StlTriangle *> &removed, std::deque<StlTriangle *> &added);
    // The plane and lengths can be cut with; else logs why not.
    bool hasValidSetUp() const;
    bool isSet(double length) const { return length > SetThreshold; }
    // The length as the cut uses it: 0 when unset (negative lengths among them).
    double lengthIfSet(double length) const;
    bool hasTongue() const { return isSet(thickness) && isSet(height); }
    bool clearanceSurfaceBuilt() const { return m_clearanceSurfaceBuilt != 0; }

    // --- the cutting surface (PlanarCutterSurface.cpp) -------------------------------------
    //
    // Built as triangles of the new object, every face pointing out of the part on the
    // normal's side: against the normal on the plate and the tongue tops, towards the
    // tongue's inside on the walls.

    // Into the empty new object: the plate over the section, with a tongue over each
    // contour inset by thickness when both thickness and height are set, and the
    // clearance surface when clearance or offset is set; then its edges, shells and box.
    // Its octree covers the source's box padded by what the cut can reach.
    StlObject *buildCutSurface(std::deque<Contour3D *> &contours);
    // The second surface, clearance against the normal, its tongues inset by thickness +
    // offset; false (nothing built) when the clearance plane meets no section.
    bool buildClearanceSurface();
    // The contour's region shrunk by distance, appended to output as closed contours in
    // the plane of the contour with the plane normal, counter-clockwise seen from the
    // normal's side, without corners within 0.001 of their neighbours' line. True.
    bool offsetContour(Contour3D &contour, std::vector<Contour3D *> &output, double distance);
    // The rectangle (five points, the last repeating the first) around the contours'
    // plane-frame bounds widened by min(5 % of their diagonal, 1.0), running clockwise
    // seen from the normal's side. The deque copy is consumed; the contours stay.
    Contour3D *boundingRectangle(std::deque<Contour3D *> contours);
    // The region inside outer and outside the holes, refined to 4 × the source's mean
    // edge length along outer, as triangles of the new object. True.
    bool triangulatePlate(Contour3D &outer, const std::vector<Contour3D *> &holes);
    // The flat top of a tongue: the contour raised by height, filled. True.
    bool buildTongueTop(Contour3D &contour);
    // The wall band of a tongue: one quad per contour edge from the plate up by height.
    // True.
    bool buildTongueWall(Contour3D &contour);

    // --- splitting and sorting the parts (PlanarCutterSeparation.cpp) ----------------------

    // Every live triangle of the new object with a cut record is split along its
    // segments, whose ends become vertices of the new object first.
    void splitSurfaceTriangles();
    // Sorts the shells: those staying in the source stay listed in sourceShells, the
    // source's caps go to caps (the surface's pieces inside the source; with a clearance
    // surface only its pieces, which also leave the new object), the source shells that
    // leave the source to moved; newShells ends with the surface pieces the new object
    // keeps.
    void separateParts(std::vector<StlShell *> &sourceShells, std::vector<StlShell *> &newShells,
                       std::vector<StlShell *> &caps, std::vector<StlShell *> &moved);
    // The shell tests. Each judges a shell by the centroid of its largest live triangle
    // (the first of equal ones): a sliver of the split may lie on the plane or on the
    // other mesh, where one triangle's centroid tells nothing. The plane of the first two
    // is the clearance plane once the clearance surface is built.
    bool isShellBelowPlane(const StlShell *shell) const;
    // Between that plane and the tongue tops, and inside the new object.
    bool isShellInTongue(const StlShell *shell) const;
    bool isShellInsideSource(const StlShell *shell) const;
    // A ray from the shell along the normal meets the new object in exactly one point.
    bool isShellUnderSurface(const StlShell *shell) const;
    // 1 when no triangle of the first shell lies on the clearance plane, else 0.
    int isFirstShellOffClearancePlane(const std::vector<StlShell *> &newShells) const;
    // Deletes from the new object the triangles of the discarded surface pieces and
    // empties the discard list.
    void discardOutsidePieces();
    // Copies the live triangles of source's shells into part, which needs its octree, in
    // list order (turned when inverted), exactly as StlObject::copyShellInto would one
    // shell after the other, its vertices shared through part's octree.
    static void copyShellsInto(StlObject &part, const StlObject &source, const std::vector<StlShell *> &shells,
                               bool inverted);

    // --- the record -----------------------------------------------------------------------

    Point3d planePoint() const override { return m_planePoint; }
    Point3d planeNormal() const override { return m_planeNormal; }
    const Quaterniond &rotation() const { return m_rotation; }
    std::vector<PlanarCutSegment *> &segments() { return m_segments; }
    std::vector<PlanarCutPoint *> &points() { return m_points; }
    std::deque<Contour3D *> &contours() { return m_contours; }
    const SegmentTree *segmentTree() const { return m_tree; }
    double treeSide() const { return m_treeSide; }
    void sectionBounds(double &minX, double &minY, double &maxX, double &maxY) const;

    double height = 0;
    double thickness = 0;
    double clearance = 0;
    double offset = 0;
    StlObject *source = nullptr;    // not owned
    StlObject *newObject = nullptr; // not owned: the caller creates and owns it

private:
    // Steps of the cut (PlanarCutterRun.cpp, PlanarCutterSurface.cpp,
    // PlanarCutterSeparation.cpp).
    void report(int value, bool withName) const;
    void prepareNewObjectOctree();
    void rotateIntoPlane(Contour3D &contour) const;
    void rotateBack(Contour3D &contour) const;
    // +1 when the plane frame's z runs along the normal, -1 when against it (a normal
    // along -z turns by the identity).
    double frameSign() const;
    void buildTongues(std::vector<Contour3D *> &outlines);
    void separatePartsSimple(std::vector<StlShell *> &sourceShells, std::vector<StlShell *> &newShells,
                             std::vector<StlShell *> &caps, std::vector<StlShell *> &moved);
    void separatePartsWithClearance(std::vector<StlShell *> &sourceShells, std::vector<StlShell *> &newShells,
                                    std::vector<StlShell *> &caps, std::vector<StlShell *> &moved);
    std::vector<StlShell *> dividedIntoPieces(StlShell *shell);
    void keepShellsInsideSource(std::vector<StlShell *> &shells);
    void moveLowerAndTongueShells(std::vector<StlShell *> &sourceShells, std::vector<StlShell *> &kept) const;
    Point3d clearancePlanePoint() const;
    // The clearance as the shell tests use it: 0 unless the clearance surface was built.
    double builtClearance() const;
    void rotatePointsIntoPlane();
    void rotatePointsBack();
    PlanarCutPoint *resolvePoint(const Point3d &p);
    void splitSegment(PlanarCutSegment *segment, PlanarCutPoint *at);
    PlanarCutSegment *newSegment(PlanarCutPoint *start, PlanarCutPoint *end);
    void insertIntoTree(PlanarCutSegment *segment);
    PlanarCutPoint *newCrossingPoint(const Point3d &p);

    std::vector<PlanarCutSegment *> m_segments; // owned, made in m_segmentRecords
    std::vector<PlanarCutPoint *> m_points;     // owned, made in m_pointRecords
    RecordArena<PlanarCutSegment> m_segmentRecords;
    RecordArena<PlanarCutPoint> m_pointRecords;
    SectionPointIndex m_pointIndex; // the points of the hash, by their number in m_points
    Point3d m_planePoint;
    Point3d m_planeNormal;
    SegmentTree *m_tree = nullptr; // owned
    double m_treeCornerX = 0;
    double m_treeCornerY = 0;
    double m_boundsWidth = 0;
    double m_boundsDepth = 0;
    double m_treeSide = 0;
    std::uint32_t m_splitThreshold = 0;
    double m_minX, m_minY, m_maxX, m_maxY;
    Quaterniond m_rotation;
    std::deque<Contour3D *> m_contours; // owned
    std::vector<StlShell *> m_discard;
    std::uint8_t m_clearanceSurfaceBuilt = 0;
};

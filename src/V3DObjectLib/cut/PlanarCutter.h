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

// The planar cut's parameters and working data. The plane and the four lengths are set
// once per command and shared by the objects it cuts; `clear` runs before each object
// and releases the section data of the one before. As a PlaneCutSink it takes the section
// segments of the source's octree walk.
//
// Member functions by topic: PlanarCutter.cpp (the record and its set-up) and
// PlanarCutterSection.cpp (the section contours: collection, crossings, tracing,
// nested contours).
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

#pragma once

#include "Aabb2D.h"
#include "OutlineBandIndex.h"
#include "OutlineNode.h"
#include "Point2D.h"
#include "Point3d.h"
#include "RecordPool.h"
#include "SkePoint.h"
#include "StlEdgeTree.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Contour3D;
class StlEdge;

namespace SupportGen {

class OutlineOwner;
class SkePointLink;
class TriEdge2D;
class Triangle2D;

// The 2D working copy of one support surface's boundary, seen from above: the mesh
// edges that separate the surface's triangles from the rest. It answers the support
// kinds' questions (inside, crossings, boundary length, a representative point, runs
// of boundary on top of a wall) and owns what is derived from it: the offset loops,
// the raw loops with their band index, the base loops and triangles, the
// triangulation and the skeleton. The planar cut uses an outline without owner to
// inset and triangulate the caps of a cut.
//
// 2D loops run clockwise around a region and counter-clockwise around its holes.
// The outline changes nothing of the mesh but the state and index of its edges.
// Its derived stores are made on first use: a support set holds thousands of outlines.
//
// Member functions by file: SurfaceOutline.cpp holds construction, settings, edge
// intake with the closing of open chains, the segment tree and the queries;
// SurfaceOutlineWallChains.cpp the wall chains; SurfaceOutlineTriangulation.cpp the
// triangulation stores and operations; skeleton/SurfaceOutlineSkeleton.cpp the
// skeleton; SurfaceOutlineOffsets.cpp the offsets, the raw loops and the planar-cut
// inset. Outlines come from a pool, as their surfaces do.
class SurfaceOutline : public PooledRecord<SurfaceOutline>
{
public:
    using EdgeList = std::vector<StlEdge *>;
    using Polyline = std::vector<Point2D>;

    // --- construction and release (SurfaceOutline.cpp) --------------------------------

    // Without owner (id 0), or for a surface. Offsets and their applied copies: XY 0.5,
    // No Support 0.1, Base 0, Vertical Wall 0.1; average width 1.
    SurfaceOutline();
    explicit SurfaceOutline(OutlineOwner *owner);
    ~SurfaceOutline();
    SurfaceOutline(const SurfaceOutline &) = delete;
    SurfaceOutline &operator=(const SurfaceOutline &) = delete;

    // Drops the tree, the interior point, the closing edges and the edge groups; sets
    // the state and index of every outline edge to 0 and empties them; clears every
    // derived store.
    void reset();

    // --- settings -------------------------------------------------------------------

    // id = surface index + 1.
    void setIndex(int surfaceIndex);
    int id() const { return m_id; }
    OutlineOwner *owner() const { return m_owner; }

    // Each sets the value, and its applied copy (the value the offset geometry was
    // made with) when alsoApplied.
    void setXYOffset(double value, bool alsoApplied);
    void setNoSupportOffset(double value, bool alsoApplied);
    void setBaseOffset(double value, bool alsoApplied);
    void setVerticalWallOffset(double value, bool alsoApplied);
    double xyOffset() const { return m_xy.value; }
    double noSupportOffset() const { return m_noSupport.value; }
    double baseOffset() const { return m_base.value; }
    double verticalWallOffset() const { return m_verticalWall.value; }
    double appliedXYOffset() const { return m_xy.applied; }
    double appliedNoSupportOffset() const { return m_noSupport.applied; }
    double appliedBaseOffset() const { return m_base.applied; }
    double appliedVerticalWallOffset() const { return m_verticalWall.applied; }

    void setAverageWidth(double width) { m_averageWidth = width; }
    double averageWidth() const { return m_averageWidth; }
    double perimeter() const { return m_perimeter; }

    // --- edge intake ------------------------------------------------------------------

    // The outline edges become the list, open chains are closed (closing edges from a
    // chain's last reached vertex to its first, for chains of more than one edge), one
    // edge group of the list is added, and the perimeter is measured.
    void setEdges(const EdgeList &edges);
    // Append the edges and one group of them; no chain closing.
    void appendEdges(const EdgeList &edges);
    void appendEdgeGroup(const EdgeList &edges) { appendEdges(edges); }
    // Empties the outline edges and drops the groups; states and indexes stay.
    void clearEdges();
    void stampEdgeIds();
    void clearEdgeIds();
    const EdgeList &edges() const { return m_edges; }
    const std::vector<std::unique_ptr<StlEdge>> &closingEdges() const { return m_closingEdges; }
    void copyEdges(EdgeList &out) const { out = m_edges; }
    // The groups stay the outline's.
    void copyEdgeGroups(std::vector<const EdgeList *> &out) const;

    // --- segment tree and queries -------------------------------------------------------

    // Min and max are the surface's box corners (z ignored): the tree and the box every
    // other query uses. rebuildEdgeTree drops the old tree first. The tree covers the
    // outline edges listed at the call; it is made by the first query that needs it (or
    // before those edges leave the list), since most outlines of a set are never asked:
    // queries on one outline are therefore not to run on several threads at once.
    void buildEdgeTree(const Point3d &min, const Point3d &max);
    void rebuildEdgeTree(const Point3d &min, const Point3d &max);
    bool hasEdgeTree() const { return m_treeWanted; }
    Point2D boxOrigin() const { return m_origin; }
    Point2D boxExtent() const { return m_extent; }

    double computePerimeter();
    // The perimeter setEdges measured while the edges it took were at hand, taken once;
    // computed when the edge list changed since or it was taken already.
    double preparePerimeter();
    // Outside the box is outside; else the band index answers when it exists (the
    // support area), otherwise the even-odd rule over the outline edges. A point on
    // the boundary is inside.
    bool containsPoint(const Point3d &p) const;
    bool containsPointByEdges(const Point3d &p) const;
    // True when a-b crosses the support area's boundary (with the band index) or the
    // outline (else; false without the tree); out receives the first crossing found.
    bool segmentHit(const Point3d &a, const Point3d &b, Point3d &out) const;
    // The nearest crossing of the line ahead (out[0], out[1]) and behind (out[2],
    // out[3]); true only when both exist. False without the tree.
    bool crossingsAlongLine(const Point2D &point, const Point2D &direction, double out[4]) const;
    // The outline crossing nearest to the point along the line, with its height
    // interpolated along the edge. False without the tree or a crossing.
    bool nearestCrossing3D(const Point3d &point, const Point3d &direction, Point3d &out) const;
    // The representative point, made on first call and kept until reset: the owner's
    // lowest vertex when the surface rises by more than 0.001 between its reference
    // points (null when it has none), else the average of the outline edges' ends at
    // z = -100, moved to the centroid of the owner's top down-facing triangle when that
    // average lies outside. Null without outline edges.
    const Point3d *interiorPoint();

    // --- wall chains (SurfaceOutlineWallChains.cpp) -------------------------------------

    // Runs of outline edges on top of a wall, as chains of nodes in winding order.
    void buildWallChains();
    // Joins chains that meet end to start (same vertex).
    void joinWallChains();
    // Null until built.
    const std::vector<OutlineNode *> *wallChains() const { return m_wallChains.get(); }

    // --- triangulation (SurfaceOutlineTriangulation.cpp) --------------------------------

    // Loads the outer contour (clockwise) and the holes (counter-clockwise) as loops,
    // bridges and triangulates them with shared sides. Contours in plane coordinates.
    void triangulateRegion(const Contour3D &outer, const std::vector<const Contour3D *> &holes);
    // The triangles in creation order; they stay the outline's (points shared between
    // triangles are one record, so vertices merge by address).
    void triangles2D(std::vector<Triangle2D *> &out) const;
    // Bridges the holes of the loop list into their outer loops, then triangulates every
    // loop with shared sides; the loop list is consumed.
    void triangulateLoops();
    // The plain variant: appends unshared triangles to out, marking the sides that lie
    // on the loops; the loops are consumed.
    void triangulateBaseLoops(std::vector<SkePointLink *> &loops, std::vector<std::unique_ptr<Triangle2D>> &out);
    // The triangle a, b, c with its shared sides.
    Triangle2D *addTriangle(SkePoint *a, SkePoint *b, SkePoint *c);
    // Frees the triangles, the sides and the offset loops; the points stay.
    void clearTriangulation();
    // The loop list (offset loops until triangulated).
    const std::vector<SkePointLink *> &loops() const;
    std::size_t triangleCount() const;
    std::size_t sideCount() const;

    // --- skeleton (skeleton/SurfaceOutlineSkeleton.cpp) ----------------------------------

    // Appends the chordal axis of the triangulation as polylines; nothing without
    // triangles.
    void buildSkeleton();
    // Cuts off terminal triangles whose branch ends within the average width of a
    // junction's centroid.
    void pruneSpurs();
    bool hasSkeleton() const;
    // The polylines stay the outline's.
    void skeletonPolylines(std::vector<const Polyline *> &out) const;
    void clearSkeleton();

    // --- offsets (SurfaceOutlineOffsets.cpp) -----------------------------------------------

    // Recomputes the offset loops, the base loops and the raw loops with the band
    // index from the edge groups and the current offsets (the box must be set); the
    // offset loops made before are dropped first. The skeleton is cleared.
    void computeOffsets();
    // Recomputes what a change of the offsets needs, then applies every value.
    void updateOffsets();
    // Triangulates the offset loops into the skeleton (consuming them).
    void rebuild();
    // The summed length of the skeleton polylines; rebuilds first when there is none.
    double skeletonLength();
    bool hasLoops() const { return m_bands != nullptr && m_bands->loopCount() > 0; }
    const OutlineBandIndex *bandIndex() const { return m_bands.get(); }
    // Each raw loop closed (its first point repeated); without raw loops each offset
    // loop still held, not closed.
    void outlinePolylines(std::vector<Polyline> &out) const;
    // Bridges and plainly triangulates the base loops on first call after an offset
    // computation; the triangles stay the outline's.
    void baseTriangles(std::vector<const Triangle2D *> &out);
    const std::vector<SkePointLink *> &baseLoops() const;
    // The planar cut's inset: the contour (plane coordinates) shrunk by offset, one
    // list per loop, counter-clockwise around the region, the first point not
    // repeated. Nothing for an offset below a hundredth of the contour's typical
    // segment, under three points or no extent.
    void buildFromSegments(const Contour3D &contour, double offset, std::vector<Polyline> &out);
    // buildFromSegments with each list closed (its first point repeated at the end).
    void offsetInward(const Contour3D &contour, double offset, std::vector<Polyline> &out);
    bool containsPointByBands(const Point3d &p) const;
    bool segmentHitBands(const Point3d &a, const Point3d &b, Point3d &out) const;

private:
    struct Offset {
        double value;
        double applied;
        void set(double v, bool alsoApplied)
        {
            value = v;
            if (alsoApplied)
                applied = v;
        }
    };
    struct Stores;

    Stores &stores();
    void addEdgeGroup(const EdgeList &edges);
    void dropEdgeGroups();
    std::size_t edgeGroupCount() const;
    const EdgeList &edgeGroup(std::size_t k) const;
    void closeOpenChains();
    void closeChainFrom(StlEdge *edge);
    const BaseType::Aabb2D<StlEdge> *edgeTree() const;
    void settleEdgeTree();
    void insertIntoTree(std::size_t count) const;
    void deleteTree();
    void clearWallChains();
    double offsetCellSize() const;
    void clearBase();
    void offsetGroup(const EdgeList &group, double cell, std::vector<Polyline> &traces);

    OutlineOwner *m_owner = nullptr;
    int m_id = 0;
    std::uint32_t m_treeItemLimit = 10;
    double m_perimeter = 0;
    // m_perimeter is that of the edges as listed, measured by setEdges and not yet taken.
    bool m_perimeterGiven = false;
    Offset m_xy{0.5, 0.5};
    Offset m_noSupport{0.1, 0.1};
    Offset m_base{0, 0};
    Offset m_verticalWall{0.1, 0.1};
    double m_averageWidth = 1.0;

    EdgeList m_edges;
    std::vector<std::unique_ptr<StlEdge>> m_closingEdges;
    // The first edge group is the start of the edge list (m_firstGroupSize edges) until
    // a caller needs it as a list of its own or the edge list is replaced; only the
    // other groups are copies. Nearly every outline has one group, and a set holds tens
    // of thousands of outlines.
    bool m_hasFirstGroup = false;
    std::size_t m_firstGroupSize = 0;
    mutable bool m_firstGroupHeld = false;
    mutable EdgeList m_firstGroup;
    std::vector<std::unique_ptr<EdgeList>> m_moreGroups;

    // Made on demand (edgeTree) from the first m_treeEdgeCount outline edges.
    mutable std::unique_ptr<BaseType::Aabb2D<StlEdge>> m_tree;
    bool m_treeWanted = false;
    std::size_t m_treeEdgeCount = 0;
    Point2D m_origin;
    double m_treeSide = 0;
    Point2D m_extent;

    std::unique_ptr<std::vector<OutlineNode *>> m_wallChains;
    std::unique_ptr<Point3d> m_interiorPoint;
    bool m_interiorPointDone = false;
    std::unique_ptr<OutlineBandIndex> m_bands;
    std::unique_ptr<Stores> m_stores;
};

} // namespace SupportGen

#include "StlObject.h"

#include "StlEdge.h"
#include "StlVertex.h"
#include "VSphereOctree_edge.h"

#include <algorithm>
#include <cmath>

// Border vertices that nearly touch: another border vertex closer than the tolerance
// (a gap stitching can close) or the inside of another border edge (a T-junction that
// stitching splits). Only border edges and their vertices go into a separate sphere
// octree: the edges first, filling the leaves, then each vertex into every leaf within
// the tolerance, so that two items closer than it always share a leaf.
//
// The vertices' two scratch bits mark, while the tree is filled, the vertices already
// taken, and during the searches the vertices already paired or snapped; every vertex
// ends at 0.

namespace {

constexpr unsigned EdgeItemLimit = 35;
// Edges shorter than this (squared) are points, and stitching never joins along them.
constexpr double ShortestSquaredEdge = 1e-10;

// Below this extent the default tolerance keeps its previous value before the bounds.
constexpr double LargePartExtent = 10;
constexpr double LargePartFactor = 0.01;
constexpr double ExtentShare = 0.05;
constexpr double LeastTolerance = 0.02;

} // namespace

int StlObject::clearSnappedVertices()
{
    for (StlEdge *e : m_borderEdges)
        if (e && e->vertexCount() > 2)
            e->dropExtraVertices();
    return 0;
}

int StlObject::updateDefaultTolerance()
{
    const double extent = std::max({this->extent(0), this->extent(1), this->extent(2)});
    if (extent > LargePartExtent)
        m_stitchTolerance = LargePartFactor * std::sqrt(extent);
    m_stitchTolerance = std::min(m_stitchTolerance, ExtentShare * extent);
    m_stitchTolerance = std::max(m_stitchTolerance, LeastTolerance);
    m_stitchTolerance = std::min(m_stitchTolerance, averageEdgeLength() / 2);
    return 0;
}

void StlObject::borderTreeCube(Point3d &corner, double &side) const
{
    corner = m_octreeOrigin;
    side = m_octreeSize;
    if (!(side > 0) || !std::isfinite(side)) {
        side = (m_boundingBoxMax - m_boundingBoxMin).length();
        corner = ((m_boundingBoxMin + m_boundingBoxMax) * 0.5).plusScalar(-side / 2);
    }
}

int StlObject::checkNearBadEdges(double tolerance)
{
    clearSnappedVertices();
    collectBorderEdges();
    m_nearBadEdges = 0;
    m_nearBadEdgeRecords.clear();
    if (m_borderEdges.empty())
        return 0;
    // A NaN would compare false everywhere and find nothing; it means "the default" too.
    if (!(tolerance >= 0) || !std::isfinite(tolerance)) {
        updateDefaultTolerance();
        tolerance = m_stitchTolerance;
    }

    Point3d corner;
    double side = 0;
    borderTreeCube(corner, side);

    VSphereOctree_edge tree;
    std::vector<StlVertex *> vertices;
    for (StlEdge *e : m_borderEdges) {
        if (e->isRetired() || !(e->squaredLength() > ShortestSquaredEdge))
            continue;
        for (int end = 0; end < 2; ++end) {
            StlVertex *v = e->vertex(end);
            if (v->flags() == 0) {
                vertices.push_back(v);
                v->setFlags(1);
            }
        }
        int depth = 0;
        tree.insertEdge(EdgeItemLimit, corner, side, e, depth, 0);
    }
    for (StlVertex *v : vertices) {
        int depth = 0;
        tree.insertVertexIntoLeaves(corner, side, v, depth, tolerance);
        v->setFlags(0);
    }

    tree.findClosePairs(tolerance, m_nearBadEdgeRecords);
    tree.snapVerticesToEdges(tolerance);
    for (StlVertex *v : vertices)
        v->setFlags(0);

    const auto snappedEdges = std::count_if(m_borderEdges.begin(), m_borderEdges.end(),
                                            [](const StlEdge *e) { return e->vertexCount() > 2; });
    m_nearBadEdges = static_cast<std::int32_t>(m_nearBadEdgeRecords.size() + snappedEdges);
    return 0;
}

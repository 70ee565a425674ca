#include "IntersectionRecord.h"

#include "HoleLoop.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include "GeometryTests3d.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The drivers that replace a crossed triangle by the fill of its pieces, and the moving
// of recorded points when one of the triangle's vertices moves.

namespace {

double coordinate(const Point3d &p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

} // namespace

template <typename Step>
bool IntersectionRecord::fillPieces(Step step)
{
    // The loops as a stack: the last one gets one fill step, goes when it is empty, and
    // a loop split off by the step goes on top.
    while (m_loopCount > 0) {
        HoleLoop *loop = m_loops[m_loopCount - 1];
        const std::uint32_t nodesBefore = loop->nodeCount();
        HoleLoop *piece = step(*loop);
        // A step that neither clipped nor split leaves the piece unfilled, never a hang.
        if (loop->isEmpty() || (!piece && loop->nodeCount() >= nodesBefore)) {
            delete loop;
            m_loops[--m_loopCount] = nullptr;
        }
        if (piece)
            appendLoop(piece);
    }
    return true;
}

bool IntersectionRecord::retriangulate()
{
    if (m_failed || !prepareLoops()) {
        deleteAllSegmentsAndLoops();
        return false;
    }
    StlTriangle &owner = *m_owner;
    return fillPieces([&owner](HoleLoop &loop) { return loop.clipEarForTriangle(owner); });
}

bool IntersectionRecord::retriangulateMarkingCuts()
{
    resolveSegments();
    std::vector<std::pair<StlVertex *, StlVertex *>> cuts;
    cuts.reserve(m_segmentCount);
    for (std::uint16_t i = 0; i < m_segmentCount; ++i)
        cuts.emplace_back(m_segments[i]->start, m_segments[i]->end);
    if (!retriangulate())
        return false;
    for (const auto &cut : cuts)
        if (StlEdge *e = cut.first->edgeTo(cut.second))
            e->setKind(EdgeKind::NonManifold);
    return true;
}

bool IntersectionRecord::retriangulateIntoShell(StlObject &object, std::vector<StlTriangle *> &triangles)
{
    if (m_failed || !prepareLoops()) {
        deleteAllSegmentsAndLoops();
        return false;
    }
    Point3d normal;
    m_owner->getNormal(normal);
    for (std::uint16_t i = 0; i < m_loopCount; ++i) {
        m_loops[i]->setOwner(&object);
        m_loops[i]->setShells({m_owner->shell()});
        m_loops[i]->setNormal(normal);
    }
    // The owner's corners are the last choice for ear tips.
    m_owner->setVertexScratch(1);
    fillPieces([&triangles](HoleLoop &loop) { return loop.clipEarIntoShell(triangles); });
    m_owner->setVertexScratch(0);
    return true;
}

int IntersectionRecord::movePoints(int slot, const Point3d &p)
{
    const StlVertex *rv = m_owner->vertex(slot);
    const Point3d r = rv->position();
    const Point3d s = m_owner->vertex((slot + 1) % 3)->position();
    const Point3d q = m_owner->vertex((slot + 2) % 3)->position();
    const Point3d rs = r - s, rq = r - q;
    const int k1 = rs.dominantAxis(), k2 = rq.dominantAxis();
    if (std::fabs(coordinate(rs, k1)) < 1e-6 || std::fabs(coordinate(rq, k2)) < 1e-6) {
        detachAll();
        m_triangleCount = 0;
        if (StlObject *object = m_owner->shell() ? m_owner->shell()->object() : nullptr)
            object->removeTriangle(m_owner, true);
        else
            m_owner->detachFromEdges();
        m_owner->detachFromVertices();
        m_owner->setDeleted(true);
        return -1;
    }
    const Point3d step = p - r;
    // Segments share their end records: each moves once.
    std::vector<const StlVertex *> moved;
    const auto follow = [&](StlVertex *end) {
        if (end == rv || std::find(moved.begin(), moved.end(), end) != moved.end())
            return;
        moved.push_back(end);
        const Point3d e = end->position();
        double share = 0;
        if (locatePointOnSegment(s, r, e) != OffSegment)
            share = coordinate(e - s, k1) / coordinate(rs, k1);
        else if (locatePointOnSegment(q, r, e) != OffSegment)
            share = coordinate(e - q, k2) / coordinate(rq, k2);
        else
            return;
        const Point3d target = e + step * share;
        end->x = target.x;
        end->y = target.y;
        end->z = target.z;
    };
    for (std::uint16_t i = 0; i < m_segmentCount; ++i) {
        if (m_segments[i]->startOnBoundary)
            follow(m_segments[i]->start);
        if (m_segments[i]->endOnBoundary)
            follow(m_segments[i]->end);
    }
    return 0;
}

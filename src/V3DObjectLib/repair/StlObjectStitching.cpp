#include "StlObject.h"

#include "ElementGeometry.h"
#include "MeshCopyStore.h"
#include "RepairInput.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VLOG.h"
#include "VSphereOctree_edge.h"

#include <cmath>
#include <unordered_map>

using namespace ElementGeometry;

// Stitching closes the gaps of a mesh whose border edges nearly meet: a seam whose two
// sides were written with their own vertices, a crack of rounding errors. The work goes
// from cheap and sure to careful: close border vertices are merged first, slivers that
// would fold over the seam are removed, then each round of the near-bad-edge check pairs
// what is still near and joins it, until nothing is near or the rounds run out.
//
// Undo: with a snapshot the pass first copies every live triangle at a border vertex
// (everything it can touch), and at the end lists the triangles and edges it made.

namespace {

// Sliver triangles whose smallest height is below this are removed from the border.
constexpr double TinyBorderHeight = 0.02;
// A border triangle whose apex lies within the tolerance / this of its border edge is a
// sliver along the border.
constexpr double SliverApexShare = 50;
// Slack on the short-edge test of the sliver collapse.
constexpr double ShortEdgeSlack = 0.00001;
// After this many rounds (j = 0 … 5, six near-bad-edge checks) the stitch stops.
constexpr int LastRound = 4;
constexpr unsigned BorderTreeItemLimit = 35;
constexpr int VertexKind = 0;
constexpr int TriangleKind = 2;

// The vertex that v went into during this pass, followed to the end.
StlVertex *survivorOf(StlVertex *v, std::unordered_map<StlVertex *, StlVertex *> &mergedInto)
{
    StlVertex *end = v;
    for (auto it = mergedInto.find(end); it != mergedInto.end(); it = mergedInto.find(end))
        end = it->second;
    if (end != v)
        mergedInto[v] = end;
    return end;
}

// p dropped onto the plane of t.
Point3d projectOntoPlane(const Point3d &p, const StlTriangle &t)
{
    const Point3d n = normalOf(t);
    return p - n * (p - t.vertex(0)->position()).dot(n);
}

// The triangle's vertex at p (fuzzy point equality), or null.
StlVertex *cornerAt(const StlTriangle &t, const Point3d &p)
{
    for (int i = 0; i < 3; ++i)
        if (t.vertex(i)->position().isSame(p))
            return t.vertex(i);
    return nullptr;
}

// A shell that a split joined to another keeps its lists for the undo, while its
// triangles now name the shell that took them in.
void recordRepairWalks(MeshCopyStore &snapshot, const std::vector<StlShell *> &absorbed)
{
    for (StlShell *shell : absorbed) {
        const StlShell::TriangleList &list = shell->triangles().empty() ? shell->invertedTriangles() : shell->triangles();
        StlShell *absorbing = list.empty() ? nullptr : list.front()->shell();
        if (absorbing && absorbing != shell)
            snapshot.repairWalks.push_back({shell, absorbing});
        else
            snapshot.removedShells.push_back(shell);
    }
}

} // namespace

void StlObject::mergeCloseVertices(const double *distance)
{
    if (!distance || RepairInput::refuses("Merging close vertices", "distance", *distance) || !(*distance > 0))
        return;
    const double d = *distance;
    Point3d corner;
    double side = 0;
    borderTreeCube(corner, side);

    VSphereOctree_edge tree;
    for (StlEdge *e : m_borderEdges)
        for (int end = 0; end < 2; ++end)
            e->vertex(end)->setFlags(0);
    std::vector<StlVertex *> inserted;
    for (StlEdge *e : m_borderEdges) {
        if (e->isRetired())
            continue;
        for (int end = 0; end < 2; ++end) {
            StlVertex *v = e->vertex(end);
            if (v->flags() != 0)
                continue;
            int depth = 0;
            tree.insertVertex(BorderTreeItemLimit, corner, side, v, depth, d);
            v->setFlags(1);
            inserted.push_back(v);
        }
    }
    for (StlVertex *v : inserted)
        v->setFlags(0);
    tree.mergeCloseVertices(d);
}

int StlObject::stitchBadEdges(double tolerance, MeshCopyStore *snapshot)
{
    if (RepairInput::refuses("Stitching", "tolerance", tolerance))
        return 0;
    const double t = tolerance < 0 ? m_stitchTolerance : tolerance;
    if (m_borderEdges.empty())
        return 0;
    if (snapshot)
        recordBorderState(*snapshot);
    m_nearBadEdgeRecords.clear();

    mergeCloseVertices(&t);
    collectBorderEdges();
    removeTinyBorderTriangle();
    removeBorderSlivers(t, std::vector<StlEdge *>(m_borderEdges));

    for (int round = 0;; ++round) {
        refreshBorderEdges();
        checkNearBadEdges(t);
        if (m_nearBadEdges < 1 || round > LastRound)
            break;
        connectAdjacentPairs();
        if (!snapshot) {
            absorbSnappedVertices(t, nullptr);
        } else {
            std::vector<StlShell *> absorbed;
            absorbSnappedVertices(t, &absorbed);
            recordRepairWalks(*snapshot, absorbed);
        }
        removeTinyBorderTriangle();
    }

    flagShellsWithBadEdges();
    for (StlShell *shell : m_shells)
        shell->updateStatistics();
    if (snapshot)
        recordNewElements(*snapshot);
    m_badEdgesChecked = false;
    m_holesChecked = false;
    markShellsChanged();
    return 0;
}

void StlObject::recordBorderState(MeshCopyStore &snapshot)
{
    snapshot.triangleCountBefore = static_cast<std::int32_t>(m_triangleCount);
    snapshot.edgeCountBefore = static_cast<std::int32_t>(m_edgeCount);
    snapshot.liveTrianglesBefore = static_cast<std::int32_t>(m_liveTriangles);
    MeshCopyStore::PassScope scope;
    for (StlEdge *e : m_borderEdges)
        for (int end = 0; end < 2; ++end)
            e->vertex(end)->saveTrianglesTo(snapshot);
    snapshot.clearSavedMarks();
}

bool StlObject::removeTinyBorderTriangle()
{
    for (StlEdge *e : m_borderEdges) {
        StlTriangle *t = e->firstTriangle();
        if (!t || t->isDeleted() || !t->hasTwoBorderEdges()
            || !(t->minSquaredHeight() < TinyBorderHeight * TinyBorderHeight))
            continue;
        removeTriangle(t, true);
        return true;
    }
    return false;
}

void StlObject::removeBorderSlivers(double tolerance, const std::vector<StlEdge *> &edges)
{
    const double apexLimit = tolerance / SliverApexShare;
    for (StlEdge *e : edges) {
        if (e->kind() != EdgeKind::Border)
            continue;
        StlTriangle *t = e->firstTriangle();
        StlVertex *apex = t ? e->thirdVertexOf(*t) : nullptr;
        if (!apex || t->isDeleted())
            continue;
        const Point3d a = e->vertex(0)->position();
        const Point3d b = e->vertex(1)->position();
        if (squaredDistanceToLine(apex->position(), a, b - a) < apexLimit * apexLimit) {
            removeTriangle(t, true);
            continue;
        }
        const double length = e->length();
        const int slot = t->edgeIndex(e);
        const StlEdge *next = slot < 0 ? nullptr : t->edge((slot + 1) % 3);
        const StlEdge *previous = slot < 0 ? nullptr : t->edge((slot + 2) % 3);
        if (next && previous && length < tolerance + ShortEdgeSlack && next->length() > 2 * length
            && previous->length() > 2 * length)
            e->vertex(1)->mergeInto(e->vertex(0));
    }
}

void StlObject::connectAdjacentPairs()
{
    // Records are made before any of them is acted on: a vertex may have gone into
    // another, or a target triangle may have been removed, by an earlier record.
    std::unordered_map<StlVertex *, StlVertex *> mergedInto;
    const auto merge = [&mergedInto](StlVertex *v, StlVertex *into) {
        if (v == into)
            return;
        v->mergeInto(into);
        mergedInto[v] = into;
    };
    for (const NearPairRecord &record : m_nearBadEdgeRecords) {
        StlVertex *v = record.vertex;
        if (!v || !v->hasLiveTriangle())
            continue;
        if (record.kind == VertexKind) {
            if (record.targetVertex)
                merge(v, survivorOf(record.targetVertex, mergedInto));
        } else if (record.kind == TriangleKind) {
            const StlTriangle *target = record.targetTriangle;
            if (!target || target->isDeleted())
                continue;
            const Point3d p = projectOntoPlane(v->position(), *target);
            if (StlVertex *corner = cornerAt(*target, p)) {
                merge(v, corner);
            } else {
                v->x = p.x;
                v->y = p.y;
                v->z = p.z;
                v->recomputeNormals();
            }
        } else {
            VLOG_AT(VLOG::Warn) << "StlObject::connectAdjacentPairs(): VERTEX_ADJACENT_EDGE";
        }
    }
    m_nearBadEdgeRecords.clear();
}

void StlObject::absorbSnappedVertices(double tolerance, std::vector<StlShell *> *removedShells)
{
    // The splits append their new edges to the border-edge list: walk a copy.
    const std::vector<StlEdge *> edges(m_borderEdges);
    for (StlEdge *e : edges)
        if (e->kind() == EdgeKind::Border && e->vertexCount() > 2)
            e->resolveExtraVerticesWithin(tolerance, removedShells);
}

void StlObject::recordNewElements(MeshCopyStore &snapshot) const
{
    for (std::uint32_t i = static_cast<std::uint32_t>(snapshot.triangleCountBefore); i < m_triangleCount; ++i)
        if (!m_triangles[i]->isDeleted())
            snapshot.newTriangles.push_back(m_triangles[i]);
    for (std::uint32_t i = m_edgeCount; i-- > static_cast<std::uint32_t>(snapshot.edgeCountBefore);)
        snapshot.newEdges.push_back(m_edges[i]);
}

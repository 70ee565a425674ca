#include "StlObject.h"

#include "FlatFill.h"
#include "HoleLoop.h"
#include "HoleWorkScope.h"
#include "HollowCellSize.h"
#include "IntervalEnd.h"
#include "MemoryCheckHook.h"
#include "OffsetGrid.h"
#include "OffsetGridRun.h"
#include "Progress.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "TriangleIndices.h"
#include "VLOG.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Hollowing: the cell size, the grid run over the object's shells and the new surface
// taken into the mesh. Nothing of the object changes until the grid has given its surface,
// so a refusal or an allocation failure before that leaves the object as it was.

namespace {

// An inside wall needs the shortest side of the box to hold this many thicknesses.
constexpr double ThinObjectRatio = 2.1;
// The outer wall's share of the box growth, per thickness.
constexpr double OutsideBoxGrowth = 1.01;
// Edge flag 1: a border trace has taken the edge.
constexpr int WalkedFlag = 1;

bool isFiniteBox(const Point3d &min, const Point3d &max)
{
    for (double c : {min.x, min.y, min.z, max.x, max.y, max.z})
        if (!std::isfinite(c))
            return false;
    return min.x <= max.x && min.y <= max.y && min.z <= max.z;
}

// The shells that stand for the solid, chosen before any is cast or changed.
std::vector<StlShell *> castableShells(const std::deque<StlShell *> &shells)
{
    std::vector<StlShell *> chosen;
    for (StlShell *shell : shells)
        if (!shell->isNoise() && !shell->isReversed())
            chosen.push_back(shell);
    return chosen;
}

// The grid's vertex points in its vertex order.
std::vector<Point3d> pointsOfEnds(const OffsetGrid &grid)
{
    std::vector<IntervalEnd *> ends;
    grid.vertices(ends);
    std::vector<Point3d> points;
    points.reserve(ends.size());
    for (const IntervalEnd *end : ends)
        points.push_back(grid.cellPoint(*end));
    return points;
}

} // namespace

int StlObject::createHollow(const double *thickness, int quality, const std::uint8_t *inside,
                            std::vector<StlShell *> &newShells)
{
    callProgressSink(0, 0, std::wstring(), std::wstring(), std::wstring());
    if (!thickness || !inside || !(*thickness > 0) || !std::isfinite(*thickness)) {
        VLOG_AT(VLOG::Warn) << "Hollow: the wall thickness must be a positive number";
        return 0;
    }
    const double t = *thickness;
    const bool inward = *inside != 0;
    quality = std::clamp(quality, 0, 100);
    const double meanEdge = averageEdgeLength();
    Point3d boxMin, boxMax;
    getBoundingBox(boxMin, boxMax);
    if (!(meanEdge > 0) || !std::isfinite(meanEdge) || !isFiniteBox(boxMin, boxMax)) {
        VLOG_AT(VLOG::Warn) << "Hollow: the object has no edges or no box to hollow";
        return 0;
    }
    const Point3d extent = boxMax - boxMin;
    const double shortest = std::min({extent.x, extent.y, extent.z});

    OffsetGridRun run;
    if (inward && shortest < ThinObjectRatio * t) {
        VLOG_AT(VLOG::Info) << "Hollow: the object is too thin for an inside wall of" << t << "mm (shortest side"
                            << shortest << "mm)";
        return 0;
    }
    const double cell = hollowCellSize(*this, t, quality);
    OffsetGrid &grid = run.grid();
    grid.setCellSize(cell);
    grid.setInside(inward);
    grid.setOffset(t);
    grid.setMin(boxMin);
    grid.setMax(boxMax);
    if (!grid.prepare()) {
        VLOG_AT(VLOG::Warn) << "Hollow: no grid of cell" << cell << "mm could be made";
        return 0;
    }

    const std::vector<StlShell *> cast = castableShells(m_shells);
    if (cast.empty()) {
        VLOG_AT(VLOG::Warn) << "Hollow: every shell is noise or reversed; nothing to hollow";
        return 0;
    }
    {
        HoleWorkScope holeWork(m_shells);
        traceShellHoles();
        for (StlShell *shell : cast) {
            grid.setShell(shell);
            grid.setNextIndex(static_cast<std::int32_t>(m_vertices.size()));
            grid.castCurrentShell();
            HoleWorkScope::discard(*shell);
        }
    }
    grid.mergeIntervals();
    grid.buildSurface();
    std::vector<TriangleIndices> gridTriangles;
    grid.indices(gridTriangles);
    // The surface is built without the grid: its rays and ends would otherwise stand
    // beside the new triangles and edges at the peak.
    const std::vector<Point3d> gridPoints = pointsOfEnds(grid);
    grid.release();
    if (gridTriangles.empty()) {
        VLOG_AT(VLOG::Warn) << "Hollow: the grid gave no surface at cell" << cell << "mm";
        return 0;
    }
    if (memoryCheckRefuses(MeshBytesPerTriangle * std::uint64_t(gridTriangles.size()))) {
        VLOG_AT(VLOG::Warn) << "Hollow: not enough memory for a surface of" << gridTriangles.size() << "triangles";
        return 0;
    }

    buildOffsetShell(gridPoints, gridTriangles, inward, newShells);
    if (!inward) {
        // The own surface becomes the inner wall only now that the outer one stands.
        for (StlShell *shell : cast) {
            shell->invertNormals();
            shell->setReversed(true);
        }
        const double growth = OutsideBoxGrowth * t;
        m_boundingBoxMin = m_boundingBoxMin - Point3d(growth, growth, growth);
        m_boundingBoxMax = m_boundingBoxMax + Point3d(growth, growth, growth);
    }
    m_badEdgesChecked = false;
    m_holesChecked = false;
    m_intersectionsChecked = false;
    computeAreaAndVolume();
    m_modified = true;
    m_shellsChanged = true;
    return 0;
}

void StlObject::buildOffsetShell(const std::vector<Point3d> &gridPoints,
                                 const std::vector<TriangleIndices> &gridTriangles, bool inside,
                                 std::vector<StlShell *> &newShells)
{
    const std::int64_t base = static_cast<std::int64_t>(m_vertices.size());
    std::vector<StlVertex *> added;
    added.reserve(gridPoints.size());
    const bool intoOctree = inside && m_octree;
    for (const Point3d &point : gridPoints) {
        auto *v = new StlVertex(point);
        appendVertex(v);
        added.push_back(v);
        if (intoOctree)
            insertVertexIntoOctree(v);
    }

    std::vector<StlTriangle *> triangles;
    triangles.reserve(gridTriangles.size());
    const auto vertexOf = [&](std::int32_t index) -> StlVertex * {
        const std::int64_t i = std::int64_t(index) - base;
        return i >= 0 && i < std::int64_t(added.size()) ? added[std::size_t(i)] : nullptr;
    };
    for (const TriangleIndices &f : gridTriangles) {
        StlVertex *a = vertexOf(f.a), *b = vertexOf(f.b), *c = vertexOf(f.c);
        if (!a || !b || !c || a == b || b == c || c == a)
            continue;
        Point3d n = (b->position() - a->position()).cross(c->position() - a->position());
        // Only a triangle without any area is dropped: a dropped sliver would leave a hole
        // that the surface could do without.
        const double length = n.normalizeByLength();
        if (!(length > 0))
            continue;
        auto *t = new StlTriangle();
        t->setVertex(0, a);
        t->setVertex(1, b);
        t->setVertex(2, c);
        for (StlVertex *v : {a, b, c})
            v->addTriangle(t);
        t->setNormal(n);
        triangles.push_back(t);
    }

    std::vector<StlEdge *> edges;
    linkTriangleEdges(triangles, edges);
    std::deque<StlShell *> shells;
    buildShellsFromTriangles(triangles, &shells);
    std::vector<StlShell *> keptShells;
    for (auto s = shells.rbegin(); s != shells.rend(); ++s) {
        StlShell *shell = *s;
        if (shell->isNoise()) {
            std::vector<StlTriangle *> noise;
            shell->gatherTriangles(false, noise);
            for (StlTriangle *t : noise) {
                t->detachFromEdges();
                t->detachFromVertices();
                t->setDeleted(true);
            }
            delete shell;
            continue;
        }
        if (inside)
            shell->setReversed(true);
        m_shells.push_front(shell);
        keptShells.push_back(shell);
    }
    newShells.insert(newShells.end(), keptShells.rbegin(), keptShells.rend());

    // Edges and triangles that noise shells left behind belong to nothing: freed.
    std::vector<StlEdge *> borders;
    std::vector<StlEdge *> kept;
    kept.reserve(edges.size());
    for (StlEdge *e : edges) {
        if (e->isRetired()) {
            delete e;
            continue;
        }
        kept.push_back(e);
        if (e->kind() == EdgeKind::Border)
            borders.push_back(e);
    }
    appendEdgeArray(static_cast<std::uint32_t>(kept.size()), kept.data());
    std::vector<StlTriangle *> live;
    live.reserve(triangles.size());
    for (StlTriangle *t : triangles) {
        if (t->isDeleted())
            delete t;
        else
            live.push_back(t);
    }
    appendTriangleArray(static_cast<std::uint32_t>(live.size()), live.data());
    addLiveTriangles(static_cast<int>(live.size()));
    if (inside && m_octree)
        insertTriangleRangeIntoOctree(live);

    for (StlEdge *e : borders)
        if (e->kind() == EdgeKind::Border && !e->flag(WalkedFlag))
            fillOffsetHole(traceBorderLoop(e), newShells);
    for (StlEdge *e : borders)
        e->setFlag(WalkedFlag, false);
}

void StlObject::fillOffsetHole(HoleLoop *loop, std::vector<StlShell *> &newShells)
{
    if (!loop)
        return;
    std::vector<StlShell *> mergedAway;
    if (!closeSmallLoop(*this, loop, nullptr, &newShells, &mergedAway))
        flatFill(loop, nullptr, &newShells, &mergedAway);
    // A shell the fill joined into another is gone from the shell list: newShells must
    // not keep it either.
    for (StlShell *shell : mergedAway) {
        newShells.erase(std::remove(newShells.begin(), newShells.end(), shell), newShells.end());
        releaseShellLists(shell, false);
    }
    m_modified = true;
}

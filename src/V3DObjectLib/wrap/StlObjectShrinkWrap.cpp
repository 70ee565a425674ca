#include "StlObject.h"

#include "HoleWorkScope.h"
#include "HugePages.h"
#include "IntervalEnd.h"
#include "MemoryCheckHook.h"
#include "OffsetGrid.h"
#include "OffsetGridRun.h"
#include "OffsetProgress.h"
#include "ParallelLoop.h"
#include "Progress.h"
#include "ShrinkWrapCellSize.h"
#include "ShrinkWrapGaps.h"
#include "StlShell.h"
#include "StlVertex.h"
#include "TriangleIndices.h"
#include "VLOG.h"

#include <new>
#include <string>
#include <vector>

// Shrink wrap: the source's usable shells are cast into one offset grid, whose surface,
// extracted half a cell around the cast solid, becomes the target's mesh. Every refusal
// comes before the target is touched: the grid's memory is asked for before the grid is
// made, and the surface's before its first vertex goes to the target. The grid run
// (OffsetGridRun) frees the grid on every path; once the target has its vertices the grid
// is released at once, so that it is gone while the target's mesh is built.

namespace {

// What the grid of a wrap may take at most, asked of the memory check before it is made.
constexpr std::uint64_t GridBytes = 1188000000;
// Casting reports progress once the cast triangles pass a multiple of this.
constexpr std::uint64_t CastTrianglesPerStep = 100000;
// Making one vertex record costs about this many light items.
constexpr std::size_t VertexWeight = 8;

void reportWrapProgress(int value, const std::wstring &name = std::wstring())
{
    callProgressSink(value, ShrinkWrapProgressTask, name);
}

bool isCastable(const StlShell &shell)
{
    return !shell.isReversed() && !shell.isNoise();
}

bool hasCastableShell(const std::deque<StlShell *> &shells)
{
    for (const StlShell *shell : shells)
        if (isCastable(*shell))
            return true;
    return false;
}

bool holdsNothing(const StlObject &object)
{
    return object.triangleCount() == 0 && object.edgeCount() == 0 && object.vertices().empty() &&
           object.shells().empty();
}

// Why the wrap of source into target cannot start, or empty.
std::string refusalOf(const StlObject &source, const StlObject &target, double cell)
{
    if (&target == &source)
        return "the target is the object itself";
    if (!holdsNothing(target))
        return "the target is not empty";
    if (!(cell > 0))
        return "the object's box gives no cell (empty, or flat in two axes)";
    if (!hasCastableShell(source.shells()))
        return "every shell is noise or reversed; nothing to wrap";
    return {};
}

// The hole loops are traced (progress 1), then each usable shell is cast with its holes
// closed, progress following the cast triangles in steps of CastTrianglesPerStep. Returns
// the progress value reached.
int castUsableShells(StlObject &source, OffsetGrid &grid)
{
    HoleWorkScope holeWork(source.shells());
    source.traceShellHoles();
    int progress = 1;
    reportWrapProgress(progress);
    std::uint64_t cast = 0;
    for (StlShell *shell : source.shells()) {
        if (!isCastable(*shell))
            continue;
        grid.setShell(shell);
        grid.setNextIndex(0);
        grid.castCurrentShell();
        HoleWorkScope::discard(*shell);
        cast += shell->triangleCount();
        if (cast > CastTrianglesPerStep) {
            progress = int(cast / CastTrianglesPerStep);
            reportWrapProgress(progress);
        }
    }
    return progress;
}

// One new vertex per grid end, at its point, in the grid's order (the ends are numbered
// 0, 1, 2 … in that order), the records taken at once and filled on the cores.
std::vector<StlVertex *> verticesAtEnds(const OffsetGrid &grid, const std::vector<IntervalEnd *> &ends)
{
    Platform::UnwrittenList<void *> records = Platform::unwrittenListOnHugePages<void *>(ends.size());
    StlVertex::allocateRecords(records.size(), records.data());
    std::vector<StlVertex *> vertices;
    Platform::reserveOnHugePages(vertices, ends.size());
    vertices.resize(ends.size());
    Parallel::forEach(
        ends.size(), [&](std::size_t i) { vertices[i] = new (records[i]) StlVertex(grid.cellPoint(*ends[i])); },
        VertexWeight);
    return vertices;
}

} // namespace

int StlObject::shrinkWrap(StlObject &target, int speed)
{
    reportWrapProgress(0, nameW());
    Point3d boxMin, boxMax;
    getBoundingBox(boxMin, boxMax);
    const double cell = shrinkWrapCellSize(boxMax - boxMin, speed);
    if (const std::string refusal = refusalOf(*this, target, cell); !refusal.empty()) {
        VLOG_AT(VLOG::Warn) << "Shrink wrap:" << refusal.c_str();
        return 0;
    }
    if (!memoryCheckGrants(GridBytes)) {
        VLOG_AT(VLOG::Warn) << "Shrink wrap: not enough memory for the grid";
        return 0;
    }

    OffsetGridRun run;
    OffsetGrid &grid = run.grid();
    grid.setCellSize(cell);
    grid.setOffset(cell * 0.5);
    grid.setMin(boxMin);
    grid.setMax(boxMax);
    if (!grid.prepare()) {
        VLOG_AT(VLOG::Warn) << "Shrink wrap: no grid of cell" << cell << "mm could be made";
        return 0;
    }
    int progress = castUsableShells(*this, grid);
    grid.mergeIntervals();
    closeGapsBetweenNodes(grid);
    reportWrapProgress(++progress);
    grid.run(progress);

    std::vector<IntervalEnd *> ends;
    std::vector<TriangleIndices> triples;
    grid.vertices(ends);
    grid.indices(triples);
    if (triples.empty()) {
        VLOG_AT(VLOG::Warn) << "Shrink wrap: the grid gave no surface at cell" << cell << "mm";
        return 0;
    }
    if (!memoryCheckGrants(MeshBytesPerTriangle * std::uint64_t(triples.size()))) {
        VLOG_AT(VLOG::Warn) << "Shrink wrap: not enough memory for a mesh of" << triples.size() << "triangles";
        return 0;
    }
    reportWrapProgress(++progress);

    target.m_octreeOrigin = m_octreeOrigin;
    target.m_octreeSize = m_octreeSize;
    target.m_boundingBoxMin = m_boundingBoxMin;
    target.m_boundingBoxMax = m_boundingBoxMax;
    target.setVertices(verticesAtEnds(grid, ends));
    // The ends are the grid's records: they go with it, never one by one.
    ends.clear();
    grid.release();
    target.buildShrinkWrapMesh(triples, &progress, 100 - progress);
    return 1;
}

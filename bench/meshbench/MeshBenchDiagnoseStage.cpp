#include "MeshBenchStages.h"

#include "StlObject.h"
#include "StlShell.h"

#include <algorithm>
#include <chrono>

// --diagnose: the checks of the after-import task in its order (hole loops, a fresh mesh
// octree, self-intersections, cavity shells, near bad edges with the default tolerance),
// with the octree and intersection steps timed on their own, then the counts the
// diagnostics panel shows.

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

MeshBenchFields diagnose(StlObject &mesh)
{
    mesh.checkBadContours();
    Clock::time_point start = Clock::now();
    mesh.rebuildOctree();
    const std::int64_t octreeMs = msSince(start);
    start = Clock::now();
    mesh.checkIntersections(false);
    const std::int64_t intersectMs = msSince(start);
    mesh.checkShells();
    mesh.checkNearBadEdges(-1.0);

    MeshBenchFields fields{{"octree_ms", octreeMs}, {"intersect_ms", intersectMs}};
    const MeshBenchFields counts = diagnosticsCounts(mesh);
    fields.insert(fields.end(), counts.begin(), counts.end());
    return fields;
}

} // namespace

MeshBenchFields diagnosticsCounts(const StlObject &mesh)
{
    const auto reversed = std::count_if(mesh.shells().begin(), mesh.shells().end(),
                                        [](const StlShell *shell) { return shell->isReversed(); });
    return {{"border_edges", mesh.badEdgeCount()},
            {"holes", mesh.holeCount()},
            {"valid_holes", mesh.validHoleCount()},
            {"untraceable_edges", mesh.untraceableEdgeCount()},
            {"near_bad_edges", mesh.nearBadEdgeCount()},
            {"shells", mesh.shells().size()},
            {"inverted", mesh.invertedTriangleCount()},
            {"noise_shells", mesh.noiseShellCount()},
            {"reversed_shells", reversed},
            {"overlaps", mesh.overlapCount()},
            {"intersections", mesh.intersectionCount()},
            {"problems", mesh.hasProblems() ? 1 : 0}};
}

MeshBenchStage diagnoseStage()
{
    return meshBenchStage<std::monostate>("diagnose", "--diagnose  runs the after-import checks and counts the problems",
                                          parseNoValue,
                                          [](StlObject &mesh, const std::monostate &) { return diagnose(mesh); });
}

#include "MeshBenchStages.h"

#include "StlObject.h"
#include "StlShell.h"

#include <algorithm>
#include <vector>

// --fill-holes: the hole check, the flat fill of every valid hole with the lists an undo
// keeps, and the hole check again; then the loops filled, the triangles added, and the
// border edges, holes, shells and volume recomputed after the timer.
MeshBenchStage fillHolesStage()
{
    MeshBenchStage stage = meshBenchStage<std::monostate>(
        "fill-holes", "--fill-holes  fills every valid hole flat", parseNoValue,
        [](StlObject &mesh, const std::monostate &) -> MeshBenchFields {
            mesh.checkBadContours();
            std::vector<StlVertex *> points;
            std::vector<StlTriangle *> added;
            std::vector<StlShell *> newShells, removedShells;
            mesh.fillFlaggedHoles(&points, &added, &newShells, &removedShells);
            mesh.checkBadContours();
            // Shells merged away wait for an undo that this run never makes.
            for (StlShell *shell : removedShells)
                mesh.releaseShellLists(shell, false);
            const auto filled = std::count(points.begin(), points.end(), nullptr);
            return {{"filled", filled}, {"added", added.size()}};
        });
    stage.describe = [](StlObject &mesh) -> MeshBenchFields {
        mesh.computeAreaAndVolume();
        return {{"border_edges", mesh.badEdgeCount()},
                {"holes", mesh.holeCount()},
                {"untraceable_edges", mesh.untraceableEdgeCount()},
                {"shells", mesh.shells().size()},
                {"volume", mesh.volume()}};
    };
    return stage;
}

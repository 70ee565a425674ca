#include "MeshBenchStages.h"

#include "StlObject.h"

// --repair: the repair command's order: the near-bad-edge check with the default
// tolerance; when border edges remain, the stitch with that tolerance and fresh shells;
// noise shells removed, normals fixed, needles under 0.001 mm collapsed, and the hole
// check. Then, after the timer, what a repair is judged by.
MeshBenchStage repairStage()
{
    MeshBenchStage stage = meshBenchStage<std::monostate>(
        "repair", "--repair  stitches, removes noise shells, fixes normals and needles", parseNoValue,
        [](StlObject &mesh, const std::monostate &) -> MeshBenchFields {
            constexpr double NeedleTolerance = 0.001;
            mesh.checkNearBadEdges(-1);
            if (mesh.badEdgeCount() > 0) {
                mesh.stitchBadEdges(-1, nullptr);
                mesh.buildShells(false);
            }
            mesh.removeNoiseShells(nullptr);
            mesh.fixNormals(nullptr, nullptr);
            mesh.collapseNeedleTriangles(&NeedleTolerance);
            mesh.checkBadContours();
            return {};
        });
    stage.describe = [](StlObject &mesh) -> MeshBenchFields {
        mesh.computeAreaAndVolume();
        return {{"border_edges", mesh.badEdgeCount()},
                {"near_bad_edges", mesh.nearBadEdgeCount()},
                {"holes", mesh.holeCount()},
                {"untraceable_edges", mesh.untraceableEdgeCount()},
                {"inverted", mesh.invertedTriangleCount()},
                {"noise_shells", mesh.noiseShellCount()},
                {"shells", mesh.shells().size()},
                {"volume", mesh.volume()}};
    };
    return stage;
}

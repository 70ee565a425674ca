#include "MeshBenchStages.h"

#include "StlObject.h"

#include <string>

// --union: the repair-all order of the mesh object over every shell: crossings split and
// the parts inside other shells removed, needles under 0.001 mm collapsed, shells rebuilt,
// noise shells removed, shells and holes checked, creases at 20 degrees. The octree the
// crossings are found through is built before the clock starts; the intersection check
// that judges the result runs after it stops. result=united, or result=refused when a
// crossing shell is open: the union is then not done and no later pass runs, so the mesh
// stays as it was.
MeshBenchStage unionStage()
{
    MeshBenchStage stage = meshBenchStage<std::monostate>(
        "union", "--union  unites crossing shells into one surface", parseNoValue,
        [](StlObject &mesh, const std::monostate &) -> MeshBenchFields {
            constexpr double NeedleTolerance = 0.001;
            constexpr double CreaseAngle = 20.0;
            mesh.unmarkAllShells();
            if (mesh.uniteCrossingShells(false) == StlObject::UnionRefusedOpenShell)
                return {{"result", std::string("refused")}};
            mesh.collapseNeedleTriangles(&NeedleTolerance);
            mesh.buildShells(false);
            mesh.removeNoiseShells(nullptr);
            mesh.checkShells();
            mesh.checkBadContours();
            mesh.collectSharpEdges(CreaseAngle);
            return {{"result", std::string("united")}};
        });
    stage.prepare = [](StlObject &mesh) {
        if (!mesh.hasOctree())
            mesh.rebuildOctree();
    };
    stage.describe = [](StlObject &mesh) -> MeshBenchFields {
        mesh.checkIntersections(false);
        mesh.computeAreaAndVolume();
        return {{"triangles", mesh.liveTriangleCount()},
                {"border_edges", mesh.badEdgeCount()},
                {"holes", mesh.holeCount()},
                {"intersections", mesh.intersectionCount()},
                {"shells", mesh.shells().size()},
                {"volume", mesh.volume()}};
    };
    return stage;
}

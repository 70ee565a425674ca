#include "MeshBenchStages.h"

#include "StlObject.h"

#include <stdexcept>

// --reduce=PERCENT: the triangle reduction as the scene object runs it, the reduction
// and the shells built again, timed together; the octree is rebuilt afterwards, untimed,
// before the result is described.
MeshBenchStage reduceStage()
{
    MeshBenchStage stage = meshBenchStage<double>(
        "reduce", "--reduce=PERCENT  removes PERCENT % of the triangles (0.1 to 99)", parseNumberIn(0.1, 99),
        [](StlObject &mesh, const double &percent) -> MeshBenchFields {
            if (mesh.reduceTriangles(static_cast<float>(percent)) != 1)
                throw std::runtime_error("the reduction refused the percentage");
            mesh.buildShells(false);
            return {};
        });
    stage.describe = [](StlObject &mesh) -> MeshBenchFields {
        mesh.rebuildOctree();
        const int borderEdges = mesh.collectBorderEdges();
        mesh.computeAreaAndVolume();
        return {{"triangles", mesh.liveTriangleCount()},
                {"vertices", mesh.vertexCount()},
                {"border_edges", borderEdges},
                {"shells", mesh.shells().size()},
                {"volume", mesh.volume()}};
    };
    return stage;
}

#include "MeshBenchStages.h"

#include "ObjectEx.h"

#include <stdexcept>

// --reduce=PERCENT: the scene object's triangle reduction (every triangle, no octree task
// after it), which builds the shells again, timed; the octree is rebuilt afterwards,
// untimed, before the result is described.
MeshBenchStage reduceStage()
{
    MeshBenchStage stage = meshBenchStage<double>(
        "reduce", "--reduce=PERCENT  removes PERCENT % of the triangles (0.1 to 99)", parseNumberIn(0.1, 99),
        [](StlObject &mesh, const double &percent) -> MeshBenchFields {
            auto *object = dynamic_cast<ObjectEx *>(&mesh);
            if (!object)
                throw std::runtime_error("the mesh is no scene object");
            if (object->reduceTriangles(false, static_cast<float>(percent), false) != 1)
                throw std::runtime_error("the reduction refused the percentage");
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

#include "MeshBenchStages.h"

#include "ObjectEx.h"

// --rotate=AX,AY,AZ: the scene object turned about its box centre by the angles in degrees
// (x, y then z as the rotate command takes them); its calculation task finds the box
// again, which the size, read after the timer, is taken from.
MeshBenchStage rotateStage()
{
    MeshBenchStage stage = meshBenchStage<std::vector<double>>(
        "rotate", "--rotate=AX,AY,AZ  turns the mesh about its box centre (degrees)",
        parseNumberListIn({3}, -1e6, 1e6), [](StlObject &mesh, const std::vector<double> &degrees) -> MeshBenchFields {
            const Point3d centre = meshBoxCentre(mesh);
            sceneObjectOf(mesh).rotate({degrees[0], degrees[1], degrees[2]}, &centre);
            return {};
        });
    stage.describe = [](StlObject &mesh) -> MeshBenchFields {
        mesh.updateBoundingBox(true);
        return {{"size", meshBoxSize(mesh)}};
    };
    return stage;
}

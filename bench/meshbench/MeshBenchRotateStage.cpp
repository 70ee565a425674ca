#include "MeshBenchStages.h"

#include "StlObject.h"

// --rotate=AX,AY,AZ: the mesh turned about its box centre by the angles in degrees (x, y
// then z as the rotate command takes them), then its box found again as the command does.
MeshBenchStage rotateStage()
{
    return meshBenchStage<std::vector<double>>(
        "rotate", "--rotate=AX,AY,AZ  turns the mesh about its box centre (degrees)",
        parseNumberListIn({3}, -1e6, 1e6), [](StlObject &mesh, const std::vector<double> &degrees) -> MeshBenchFields {
            const Point3d centre = meshBoxCentre(mesh);
            mesh.rotate({degrees[0], degrees[1], degrees[2]}, &centre);
            mesh.updateBoundingBox(true);
            return {{"size", meshBoxSize(mesh)}};
        });
}

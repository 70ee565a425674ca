#include "MeshBenchStages.h"

#include "ObjectEx.h"

// --mirror=x|y|z: the mesh reflected in place through its box centre; the volume, recomputed
// from the triangles after the timer, shows that the mirrored mesh still faces out.
MeshBenchStage mirrorStage()
{
    MeshBenchStage stage = meshBenchStage<int>(
        "mirror", "--mirror=x|y|z  reflects the mesh through its box centre", parseMirrorAxis,
        [](StlObject &mesh, const int &axis) -> MeshBenchFields {
            sceneObjectOf(mesh).mirrorInPlace(axis, coordinateOnAxis(meshBoxCentre(mesh), axis));
            return {};
        });
    stage.describe = [](StlObject &mesh) -> MeshBenchFields {
        mesh.computeAreaAndVolume();
        return {{"volume", mesh.volume()}};
    };
    return stage;
}

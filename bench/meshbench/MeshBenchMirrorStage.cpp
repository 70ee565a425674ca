#include "MeshBenchStages.h"

#include "StlObject.h"

// --mirror=x|y|z: the mesh reflected through its box centre; the volume, recomputed from the
// triangles after the timer, shows that the mirrored mesh still faces out.
MeshBenchStage mirrorStage()
{
    MeshBenchStage stage = meshBenchStage<int>(
        "mirror", "--mirror=x|y|z  reflects the mesh through its box centre",
        [](const MeshBenchValueText &text) -> std::optional<int> {
            if (!text || text->size() != 1 || !QStringLiteral("xyz").contains(*text))
                return std::nullopt;
            return static_cast<int>(QStringLiteral("xyz").indexOf(*text));
        },
        [](StlObject &mesh, const int &axis) -> MeshBenchFields {
            const Point3d centre = meshBoxCentre(mesh);
            mesh.mirror(axis, axis == 0 ? centre.x : (axis == 1 ? centre.y : centre.z));
            return {};
        });
    stage.describe = [](StlObject &mesh) -> MeshBenchFields {
        mesh.computeAreaAndVolume();
        return {{"volume", mesh.volume()}};
    };
    return stage;
}

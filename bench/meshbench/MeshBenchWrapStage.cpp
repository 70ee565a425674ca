#include "MeshBenchStages.h"

#include "ObjectEx.h"
#include "ShrinkWrapCellSize.h"

#include <memory>

// --wrap=SPEED: the scene object's shrink wrap at SPEED (1 to 100), a new object that
// replaces the mesh for the later stages when it was made; then whether it was, the cell
// it used, and the live triangles, vertices, shells and volume (recomputed after the
// timer) of the mesh the stages go on with.

namespace {

std::optional<int> parseWrapSpeed(const MeshBenchValueText &text)
{
    if (!text)
        return std::nullopt;
    return parseOptionalIntegerIn(1, 100, 0)(text);
}

} // namespace

MeshBenchStage wrapStage()
{
    MeshBenchStage stage = meshBenchReplacingStage<int>(
        "wrap", "--wrap=SPEED  shrink-wraps the mesh at SPEED (1-100) into a new mesh that replaces it",
        parseWrapSpeed,
        [](StlObject &mesh, std::unique_ptr<ObjectEx> &replacement, const int &speed) -> MeshBenchFields {
            Point3d min, max;
            mesh.getBoundingBox(min, max);
            const double cell = shrinkWrapCellSize(max - min, speed);
            replacement.reset(sceneObjectOf(mesh).shrinkWrap(speed));
            return {{"wrap", replacement ? 1 : 0}, {"cell", cell}};
        });
    stage.describe = [](StlObject &mesh) -> MeshBenchFields {
        mesh.computeAreaAndVolume();
        return {{"triangles", mesh.liveTriangleCount()},
                {"vertices", mesh.vertexCount()},
                {"shells", mesh.shells().size()},
                {"volume", mesh.volume()}};
    };
    return stage;
}

#include "MeshBenchStages.h"

#include "ObjectEx.h"

#include <memory>
#include <stdexcept>

// --mirror-copy=x|y|z: the scene object's mirrored copy through the box centre, edges built
// and its tasks started; the copy goes on. Its live triangles, and its volume recomputed
// from the triangles after the timer, show a whole copy that faces out.
MeshBenchStage mirrorCopyStage()
{
    MeshBenchStage stage = meshBenchReplacingStage<int>(
        "mirror-copy", "--mirror-copy=x|y|z  copies the mesh reflected through its box centre; the copy goes on",
        parseMirrorAxis, [](StlObject &mesh, std::unique_ptr<ObjectEx> &copy, const int &axis) -> MeshBenchFields {
            ObjectEx &object = sceneObjectOf(mesh);
            copy.reset(object.mirror(axis, coordinateOnAxis(meshBoxCentre(mesh), axis), object.id()));
            if (!copy)
                throw std::runtime_error("not enough memory for the mirrored copy");
            return {};
        });
    stage.describe = [](StlObject &mesh) -> MeshBenchFields {
        mesh.computeAreaAndVolume();
        return {{"triangles", mesh.liveTriangleCount()}, {"volume", mesh.volume()}};
    };
    return stage;
}

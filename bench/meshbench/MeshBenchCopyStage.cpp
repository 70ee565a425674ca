#include "MeshBenchStages.h"

#include "ObjectEx.h"

#include <memory>

// --copy: the scene object's duplicate of the mesh (copyTo, its edges, the shells that come
// with it and a clone of any octree; no octree task), which the following stages and the
// save work on.
MeshBenchStage copyStage()
{
    return meshBenchReplacingStage<std::monostate>(
        "copy", "--copy  duplicates the mesh with its edges and shells; the copy goes on", parseNoValue,
        [](StlObject &mesh, std::unique_ptr<ObjectEx> &copy, const std::monostate &) -> MeshBenchFields {
            ObjectEx &object = sceneObjectOf(mesh);
            copy.reset(object.duplicate(object.id(), true, false));
            return {{"triangles", copy->liveTriangleCount()},
                    {"shells", static_cast<std::uint32_t>(copy->shells().size())}};
        });
}

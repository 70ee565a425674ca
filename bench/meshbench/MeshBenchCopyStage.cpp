#include "MeshBenchStages.h"

#include "ObjectEx.h"

#include <memory>

// --copy: a copy of the mesh as the duplicate command makes it (copyTo, then its edges and
// shells), which the following stages and the save work on.
MeshBenchStage copyStage()
{
    return meshBenchReplacingStage<std::monostate>(
        "copy", "--copy  copies the mesh with its edges and shells; the copy goes on", parseNoValue,
        [](StlObject &mesh, std::unique_ptr<ObjectEx> &copy, const std::monostate &) -> MeshBenchFields {
            copy = std::make_unique<ObjectEx>();
            mesh.copyTo(*copy, true);
            copy->buildEdges(false);
            copy->buildShells(false);
            return {{"triangles", copy->liveTriangleCount()},
                    {"shells", static_cast<std::uint32_t>(copy->shells().size())}};
        });
}

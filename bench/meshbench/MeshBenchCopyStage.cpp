#include "MeshBenchStages.h"

#include "StlObject.h"

#include <memory>

// --copy: a copy of the mesh as the duplicate command makes it (copyTo, then its edges and
// shells), which the following stages and the save work on.
MeshBenchStage copyStage()
{
    return meshBenchReplacingStage<std::monostate>(
        "copy", "--copy  copies the mesh with its edges and shells; the copy goes on", parseNoValue,
        [](std::unique_ptr<StlObject> &mesh, const std::monostate &) -> MeshBenchFields {
            auto copy = std::make_unique<StlObject>();
            mesh->copyTo(*copy, true);
            copy->buildEdges(false);
            copy->buildShells(false);
            mesh = std::move(copy);
            return {{"triangles", mesh->liveTriangleCount()},
                    {"shells", static_cast<std::uint32_t>(mesh->shells().size())}};
        });
}

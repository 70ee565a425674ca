#include "MeshBenchStages.h"

#include "StlObject.h"

#include <memory>

// --copy: a copy of the mesh as the duplicate command makes it (copyTo, then its edges and
// shells), which the following stages and the save work on.
MeshBenchStage copyStage()
{
    MeshBenchStage stage;
    stage.name = "copy";
    stage.usage = "--copy  copies the mesh with its edges and shells; the copy goes on";
    stage.parse = [](const MeshBenchValueText &text) -> std::optional<std::any> {
        if (!parseNoValue(text))
            return std::nullopt;
        return std::any();
    };
    stage.replace = [](StlObject &mesh, const std::any &, MeshBenchFields &fields) {
        auto copy = std::make_unique<StlObject>();
        mesh.copyTo(*copy, true);
        copy->buildEdges(false);
        copy->buildShells(false);
        fields = {{"triangles", copy->liveTriangleCount()},
                  {"shells", static_cast<std::uint32_t>(copy->shells().size())}};
        return copy;
    };
    return stage;
}

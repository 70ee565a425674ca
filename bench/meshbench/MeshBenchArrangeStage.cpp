#include "MeshBenchStages.h"

#include "ArrangeStage.h"

// --arrange=COPIES,WIDTH,DEPTH[,INTERVAL[,MARGIN]]: copies of the loaded mesh arranged on a
// platform as the arrange dialog does it; the octree it needs is built before the timer.
MeshBenchStage arrangeStage()
{
    MeshBenchStage stage = meshBenchStage<ArrangeStageSettings>(
        "arrange", "--arrange=COPIES,WIDTH,DEPTH[,INTERVAL[,MARGIN]]  arranges copies on a platform (mm)",
        [](const MeshBenchValueText &text) -> std::optional<ArrangeStageSettings> {
            ArrangeStageSettings settings;
            std::string error;
            if (!text || !parseArrangeStage(text->toStdString(), settings, error))
                return std::nullopt;
            return settings;
        },
        [](StlObject &mesh, const ArrangeStageSettings &settings) -> MeshBenchFields {
            const ArrangeStageResult result = arrangeCopies(mesh, settings);
            return {{"copies", result.copies},
                    {"placed", result.placed},
                    {"score", result.score},
                    {"used_area", result.usedArea}};
        });
    stage.prepare = prepareArrangeStage;
    return stage;
}

#include "MeshBenchStages.h"

#include "MeshOperationTable.h"
#include "StlObject.h"

#include <QStringList>

#include <stdexcept>

namespace {

// What --smooth=OP,PASSES asks for.
struct SmoothSettings
{
    int entry = 0;
    int passes = 0;
};

constexpr int MostPasses = 1000000;

// Two whole numbers: an entry of the table and a pass count; no answer for any other text.
std::optional<SmoothSettings> parseSmoothSettings(const MeshBenchValueText &text)
{
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool entryOk = false;
    bool passesOk = false;
    const SmoothSettings settings{parts[0].toInt(&entryOk), parts[1].toInt(&passesOk)};
    if (!entryOk || !passesOk || settings.entry < 0 || settings.entry >= MeshOperationCount || settings.passes < 0
        || settings.passes > MostPasses)
        return std::nullopt;
    return settings;
}

} // namespace

// --smooth=OP,PASSES: entry OP of the smoothing table run PASSES times over the whole
// mesh, with the box it keeps and the volume recomputed after the clock.
MeshBenchStage smoothStage()
{
    MeshBenchStage stage = meshBenchStage<SmoothSettings>(
        "smooth", "--smooth=OP,PASSES  smooths the mesh with operation OP (0-6) PASSES times",
        parseSmoothSettings, [](StlObject &mesh, const SmoothSettings &settings) -> MeshBenchFields {
            if (!runMeshOperation(mesh, settings.entry, settings.passes, false))
                throw std::runtime_error("smoothing stopped: memory ran out");
            return {{"size", meshBoxSize(mesh)}};
        });
    stage.describe = [](StlObject &mesh) -> MeshBenchFields {
        mesh.computeAreaAndVolume();
        return {{"volume", mesh.volume()}};
    };
    return stage;
}

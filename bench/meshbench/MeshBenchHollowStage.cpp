#include "MeshBenchStages.h"

#include "HollowCellSize.h"
#include "ObjectEx.h"

#include <QStringList>

#include <cmath>
#include <vector>

// --hollow=T[,Q[,out]]: the scene object hollowed with a wall of T mm at quality Q (50 when
// left out), inside unless the third part says out; then whether a surface was made, its shells, the cell the hollow
// used, and the live triangles, shells and volume recomputed after the timer.
std::optional<HollowStageSettings> parseHollowStage(const MeshBenchValueText &text)
{
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(','));
    if (parts.size() > 3)
        return std::nullopt;
    HollowStageSettings settings;
    bool ok = false;
    settings.thickness = parts[0].toDouble(&ok);
    if (!ok || !std::isfinite(settings.thickness) || !(settings.thickness > 0))
        return std::nullopt;
    if (parts.size() > 1) {
        settings.quality = parts[1].toInt(&ok);
        if (!ok || settings.quality < 0 || settings.quality > 100)
            return std::nullopt;
    }
    if (parts.size() > 2) {
        if (parts[2] != QLatin1String("out"))
            return std::nullopt;
        settings.inside = false;
    }
    return settings;
}

MeshBenchStage hollowStage()
{
    MeshBenchStage stage = meshBenchStage<HollowStageSettings>(
        "hollow", "--hollow=T[,Q[,out]]  hollows with a wall of T mm at quality Q (0-100, 50), inside unless out",
        parseHollowStage, [](StlObject &mesh, const HollowStageSettings &settings) -> MeshBenchFields {
            const double cell = hollowCellSize(mesh, settings.thickness, settings.quality);
            std::vector<StlShell *> newShells;
            sceneObjectOf(mesh).createHollow(settings.thickness, settings.quality, settings.inside, newShells);
            return {{"hollow", newShells.empty() ? 0 : 1}, {"new_shells", newShells.size()}, {"cell", cell}};
        });
    stage.describe = [](StlObject &mesh) -> MeshBenchFields {
        mesh.computeAreaAndVolume();
        return {{"triangles", mesh.liveTriangleCount()}, {"shells", mesh.shells().size()}, {"volume", mesh.volume()}};
    };
    return stage;
}

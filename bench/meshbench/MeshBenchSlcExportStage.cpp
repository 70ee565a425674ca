#include "MeshBenchStages.h"

#include "MeshBenchSave.h"
#include "ObjectEx.h"
#include "SlcFileHandling.h"
#include "SliceStack.h"

#include <QFileInfo>

#include <cmath>
#include <memory>

// --slc-export=T:PATH: the object written as an SLC file of layers T mm thick as the scene
// object exports itself (convert2SlcLayers): a mesh sliced straight into the file, a slice
// object's layers resampled. A bad thickness, a PATH without the .slc extension or in a
// folder that does not exist is refused with the command line; a write that fails gives
// result=failed, and an older file at PATH stays. Untimed, the file is read back.

namespace {

struct SlcExportSettings
{
    double thickness = 0;
    QString path;
};

std::optional<SlcExportSettings> parseSlcExport(const MeshBenchValueText &text)
{
    if (!text)
        return std::nullopt;
    const int colon = text->indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const std::optional<double> thickness =
        parseNumberIn(std::numeric_limits<double>::min(), std::numeric_limits<double>::max())(text->left(colon));
    const QString path = text->mid(colon + 1);
    if (!thickness || !path.endsWith(QLatin1String(".slc"), Qt::CaseInsensitive) || !savePathProblem(path).empty())
        return std::nullopt;
    return SlcExportSettings{*thickness, path};
}

// What the last run wrote, for the read-back; empty after a failed write.
struct SlcExportState
{
    QString written;
};

// The layers the file holds when the program reads it, and its size.
MeshBenchFields readBackFields(const SlcExportState &state)
{
    if (state.written.isEmpty())
        return {{"layers", 0}, {"bytes", 0}};
    ObjectEx read;
    SlcFileHandling reader(state.written, &read);
    const bool loaded = reader.load() == 1 && read.sliceStack();
    return {{"layers", loaded ? std::int64_t(read.sliceStack()->layers.size()) : 0},
            {"bytes", std::int64_t(QFileInfo(state.written).size())}};
}

} // namespace

MeshBenchStage slcExportStage()
{
    auto state = std::make_shared<SlcExportState>();
    MeshBenchStage stage = meshBenchStage<SlcExportSettings>(
        "slc-export", "--slc-export=T:PATH  writes the object as an SLC file of layers T mm thick",
        parseSlcExport, [state](StlObject &mesh, const SlcExportSettings &settings) -> MeshBenchFields {
            const bool written = sceneObjectOf(mesh).convert2SlcLayers(settings.path, settings.thickness);
            state->written = written ? settings.path : QString();
            return {{"result", std::string(written ? "written" : "failed")}};
        });
    stage.describe = [state](StlObject &) { return readBackFields(*state); };
    return stage;
}

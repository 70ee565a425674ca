#include "MeshBenchRun.h"

#include "FileHandling.h"
#include "FileHandlingFactory.h"
#include "MemoryCheckHook.h"
#include "MemoryStatus.h"
#include "MeshBenchSave.h"
#include "ObjectEx.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SliceStack.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include <QFileInfo>

#include <sys/resource.h>

namespace {

const char *const Usage =
    "usage: velmora-meshbench [--STAGE[=VALUE]]... [--save=PATH] [--save-part=PATH] FILE...\n"
    "Loads each mesh file, welds it and builds its edges and shells (a .vstl file brings its own:\n"
    "build_ms=0; a .slc file loads into slice layers, with no build, and adds layers=, contours=\n"
    "and points=), then runs the stages on it in the order given and prints one line per file: the\n"
    "mesh's figures, then for each stage <stage>_ms= and the fields that describe the mesh after it.\n"
    "  --save=PATH  writes the mesh after the last stage; PATH's extension picks the format, written\n"
    "               binary: .stl, .ply, .vstl or .slc (only for a mesh that holds slice layers).\n"
    "               With several files the n-th is written to PATH with -n before the extension\n"
    "               (out.stl: out-1.stl, out-2.stl ...).\n"
    "  --save-part=PATH  writes the part the last cutting stage made, as --save writes the mesh;\n"
    "               a run whose stages made no part fails.\n"
    "Exit status: 0 when every file went through, 1 when a file did not load or a stage or the save\n"
    "failed, 2 for a bad command line (then no file is read).\n";

const char *const MemoryShortFailure = "not enough memory to load the file";
const char *const NoPartFailure = "--save-part: no stage made a part";

std::int64_t elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

std::int64_t peakResidentMib()
{
    rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return (static_cast<std::int64_t>(usage.ru_maxrss) + 512) / 1024; // KiB on Linux
}

// Three decimals, with a point whatever the locale; a value too large for that (about
// 1e60 and up) in exponent form, as short as reads back the same (at most 24 characters).
std::string fixed3(double value)
{
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    if (result.ec != std::errc())
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    return std::string(text, result.ptr);
}

std::string fieldText(const MeshBenchField::Value &value)
{
    if (const auto *integer = std::get_if<std::int64_t>(&value))
        return std::to_string(*integer);
    if (const auto *decimal = std::get_if<double>(&value))
        return fixed3(*decimal);
    return std::get<std::string>(value);
}

// A stage's time field: its name with "_" for "-" (--delete-band gives delete_band_ms), so
// that every field name is one word.
std::string timeFieldOf(std::string stageName)
{
    std::replace(stageName.begin(), stageName.end(), '-', '_');
    return stageName + "_ms";
}

void appendFields(std::string &line, const MeshBenchFields &fields)
{
    for (const MeshBenchField &field : fields)
        line += ' ' + field.name + '=' + fieldText(field.value);
}

void countSlices(const SliceStack &stack, MeshBenchResult &result)
{
    for (const SliceLayer *layer : stack.layers) {
        if (!layer)
            continue;
        ++result.layers;
        for (const SliceContour *contour : layer->contours) {
            result.contours += contour ? 1 : 0;
            result.points += contour ? contour->points.size() : 0;
        }
    }
}

// The object named as an import names it: after the file's name without its last extension,
// with the bare file name and the absolute path.
void nameAfterFile(ObjectEx &object, const QString &path)
{
    const QFileInfo file(path);
    object.setName(file.completeBaseName());
    object.setFilePath(file.fileName().toStdWString());
    object.setSourcePath(file.absoluteFilePath().toStdWString());
}

// Load and build, timed; false when the file did not load.
bool loadAndBuild(ObjectEx &object, MeshBenchResult &result)
{
    nameAfterFile(object, result.path);
    const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(result.path, &object));
    if (!handler)
        return false;
    // As the import of one file does: a file the memory check refuses is not loaded.
    if (memoryCheckRefuses(static_cast<std::uint64_t>(handler->estimateMemory()))) {
        result.failure = MemoryShortFailure;
        return false;
    }
    const auto loadStart = std::chrono::steady_clock::now();
    result.loadResult = handler->load();
    result.loadMs = elapsedMs(loadStart);
    if (result.loadResult != 1)
        return false;
    // A mesh of the program's own format arrives with its edges and shells; a slice file
    // brings layers, which have neither.
    result.sliced = object.hasSliceStack();
    if (handler->_fileType != FileHandling::VstlType && !result.sliced) {
        const auto buildStart = std::chrono::steady_clock::now();
        object.buildEdges(false);
        object.buildShells(false);
        result.buildMs = elapsedMs(buildStart);
    }
    result.triangles = object.liveTriangleCount();
    result.vertices = object.vertexCount();
    result.edges = object.edgeCount();
    result.shells = static_cast<std::uint32_t>(object.shells().size());
    result.area = object.area();
    result.volume = object.volume();
    if (result.sliced)
        countSlices(*object.sliceStack(), result);
    return true;
}

// The meshes of one file's run: the current one, which the stages work on, and the last
// part a stage cut off it.
struct MeshBenchMeshes
{
    std::unique_ptr<ObjectEx> current = std::make_unique<ObjectEx>();
    std::unique_ptr<ObjectEx> part;
};

// One step on the current mesh, timed without its preparation and description; a stage
// that makes a new mesh hands it on as the current one, one that cuts a part keeps it.
void runStep(MeshBenchMeshes &meshes, const MeshBenchStep &step, MeshBenchResult &result)
{
    const MeshBenchStage &stage = *step.stage;
    std::unique_ptr<ObjectEx> &object = meshes.current;
    if (stage.prepare)
        stage.prepare(*object);
    MeshBenchFields fields;
    std::unique_ptr<ObjectEx> made;
    const auto start = std::chrono::steady_clock::now();
    if (stage.runOnFile)
        fields = stage.runOnFile(result.path, step.value);
    else if (stage.replacingRun)
        fields = stage.replacingRun(*object, made, step.value);
    else if (stage.partRun)
        fields = stage.partRun(*object, made, step.value);
    else
        fields = stage.run(*object, step.value);
    const std::int64_t ms = elapsedMs(start);
    // What a stage started on an object's calculation slots ends before anything else
    // looks at the objects.
    object->waitForCalcThreads();
    if (made)
        made->waitForCalcThreads();
    if (made && stage.partRun)
        meshes.part = std::move(made);
    else if (made)
        object = std::move(made);
    if (stage.describe) {
        MeshBenchFields checks = stage.describe(*object);
        fields.insert(fields.end(), checks.begin(), checks.end());
    }
    result.stages.push_back({stage.name, ms, std::move(fields)});
}

// The steps in order, each timed and then shown to the watch; false when one failed, and
// then the rest do not run.
bool runSteps(MeshBenchMeshes &meshes, const std::vector<MeshBenchStep> &steps, MeshBenchResult &result,
              const MeshBenchStepWatch &watch)
{
    for (const MeshBenchStep &step : steps) {
        try {
            runStep(meshes, step, result);
        } catch (const std::exception &failure) {
            result.failure = "--" + step.stage->name + " failed: " + failure.what();
            return false;
        }
        if (watch)
            watch(step.stage->name, *meshes.current, meshes.part.get());
    }
    return true;
}

// The driver's stages and then the caller's, without a second row of one name.
std::vector<MeshBenchStage> stageTable(const std::vector<MeshBenchStage> &extraStages)
{
    std::vector<MeshBenchStage> table = meshBenchStages();
    for (const MeshBenchStage &extra : extraStages) {
        bool named = false;
        for (const MeshBenchStage &stage : table)
            named = named || stage.name == extra.name;
        if (!named)
            table.push_back(extra);
    }
    return table;
}

void printUsage(std::ostream &err, const std::vector<MeshBenchStage> &stages)
{
    err << Usage << (stages.empty() ? "Stages: none yet.\n" : "Stages:\n");
    for (const MeshBenchStage &stage : stages)
        err << "  " << stage.usage << '\n';
}

// --save and --save-part after the stages; why one failed, empty when none did.
std::string saveMeshes(MeshBenchMeshes &meshes, const QString &savePath, const QString &savePartPath)
{
    std::string failure;
    if (!savePath.isEmpty())
        failure = saveMeshFile(*meshes.current, savePath);
    if (failure.empty() && !savePartPath.isEmpty())
        failure = meshes.part ? saveMeshFile(*meshes.part, savePartPath) : NoPartFailure;
    return failure;
}

} // namespace

MeshBenchResult measureMeshFile(const QString &path, const std::vector<MeshBenchStep> &steps, const QString &savePath,
                                const QString &savePartPath, const MeshBenchStepWatch &watch)
{
    MeshBenchResult result;
    result.path = path;
    MeshBenchMeshes meshes;
    try {
        if (loadAndBuild(*meshes.current, result) && runSteps(meshes, steps, result, watch))
            result.failure = saveMeshes(meshes, savePath, savePartPath);
    } catch (const std::exception &failure) {
        result.failure = std::string("the run stopped: ") + failure.what();
    }
    result.peakMib = peakResidentMib();
    return result;
}

std::string meshBenchLine(const MeshBenchResult &result)
{
    std::string line = "file=" + localText(result.path);
    appendFields(line, {{"result", result.loadResult},
                        {"triangles", result.triangles},
                        {"vertices", result.vertices},
                        {"edges", result.edges},
                        {"shells", result.shells},
                        {"area", result.area},
                        {"volume", result.volume},
                        {"load_ms", result.loadMs},
                        {"build_ms", result.buildMs},
                        {"peak_mib", result.peakMib}});
    if (result.sliced)
        appendFields(line, {{"layers", result.layers},
                            {"contours", result.contours},
                            {"points", static_cast<std::int64_t>(result.points)}});
    for (const MeshBenchStageResult &stage : result.stages) {
        appendFields(line, {{timeFieldOf(stage.name), stage.ms}});
        appendFields(line, stage.fields);
    }
    return line;
}

int runMeshBench(const QStringList &arguments, std::ostream &out, std::ostream &err,
                 const std::vector<MeshBenchStage> &extraStages)
{
    const std::vector<MeshBenchStage> stages = stageTable(extraStages);
    if (arguments.isEmpty()) {
        printUsage(err, stages);
        return 2;
    }
    std::string error;
    const std::optional<MeshBenchCommand> command = parseMeshBenchCommand(arguments, stages, error);
    if (!command) {
        err << "velmora-meshbench: " << error << '\n';
        printUsage(err, stages);
        return 2;
    }
    setMemoryCheckHook(Platform::isMemoryEnough); // as start-up installs it
    int status = 0;
    for (int i = 0; i < command->files.size(); ++i) {
        const QString &path = command->files[i];
        const std::string name = localText(path);
        if (FileHandlingFactory::fileTypeOfPath(path) == FileHandling::UnknownType)
            err << "velmora-meshbench: " << name << ": no mesh format has this file's extension\n";
        const auto pathOfThisFile = [&](const QString &savePath) {
            return command->files.size() > 1 && !savePath.isEmpty() ? numberedSavePath(savePath, i + 1) : savePath;
        };
        const MeshBenchResult result = measureMeshFile(path, command->steps, pathOfThisFile(command->savePath),
                                                       pathOfThisFile(command->savePartPath));
        out << meshBenchLine(result) << '\n' << std::flush;
        if (!result.failure.empty()) {
            err << "velmora-meshbench: " << name << ": " << result.failure << '\n';
            status = 1;
        } else if (result.loadResult != 1) {
            err << "velmora-meshbench: " << name << ": the file did not load (the reason is in BaseLib.log)\n";
            status = 1;
        }
    }
    return status;
}

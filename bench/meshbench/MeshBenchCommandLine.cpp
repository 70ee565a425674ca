/*
 * Turns the argument list into a MeshBenchCommand in one pass from left to right: an argument that
 * starts with two dashes goes to takeFlag, which fills a save path or appends a step, and the
 * others are taken as file names. The save flags are matched before the stage table, so a stage
 * with either name could not be reached. The first problem ends the pass with its reason in error,
 * and the partly filled command is dropped.
 */
#include "MeshBenchCommandLine.h"

#include "MeshBenchSave.h"

namespace {

const QString SaveFlag = QStringLiteral("save");
const QString SavePartFlag = QStringLiteral("save-part");

// Points into the vector itself, and the steps keep that pointer, so the table must outlive the
// command and not be resized meanwhile.
const MeshBenchStage *stageNamed(const std::vector<MeshBenchStage> &stages, const QString &name)
{
    for (const MeshBenchStage &stage : stages)
        if (name == QString::fromStdString(stage.name))
            return &stage;
    return nullptr;
}

// --save=PATH or --save-part=PATH, each once.
bool takeSavePath(QString &savePath, const QString &flag, const MeshBenchValueText &path, std::string &error)
{
    const std::string option = "--" + flag.toStdString();
    if (!savePath.isEmpty()) {
        error = option + " is given twice";
        return false;
    }
    if (!path || path->isEmpty()) {
        error = option + " needs a path";
        return false;
    }
    error = savePathProblem(*path);
    if (!error.empty()) {
        error = option + ": " + error;
        return false;
    }
    savePath = *path;
    return true;
}

// --NAME or --NAME=VALUE: a save path or a stage of the table.
bool takeFlag(MeshBenchCommand &command, const QString &argument, const std::vector<MeshBenchStage> &stages,
              std::string &error)
{
    // Only the first equals sign splits, so a path may contain more. For "--cut=1,2" it is at 5,
    // and mid(2, 3) gives "cut".
    const int equals = argument.indexOf(QLatin1Char('='));
    const QString name = argument.mid(2, equals < 0 ? -1 : equals - 2);
    // "--copy" yields no value but "--copy=" an empty one, so a stage's parser can tell them
    // apart.
    const MeshBenchValueText text = equals < 0 ? MeshBenchValueText() : MeshBenchValueText(argument.mid(equals + 1));
    if (name == SaveFlag)
        return takeSavePath(command.savePath, name, text, error);
    if (name == SavePartFlag)
        return takeSavePath(command.savePartPath, name, text, error);
    const MeshBenchStage *stage = stageNamed(stages, name);
    if (!stage) {
        error = "unknown flag \"" + localText(argument) + "\"";
        return false;
    }
    std::optional<std::any> value = stage->parse(text);
    if (!value) {
        error = text ? "bad value for --" + stage->name + ": \"" + localText(*text) + "\""
                     : "--" + stage->name + " needs a value";
        return false;
    }
    command.steps.push_back({stage, std::move(*value)});
    return true;
}

} // namespace

std::optional<MeshBenchCommand> parseMeshBenchCommand(const QStringList &arguments,
                                                      const std::vector<MeshBenchStage> &stages, std::string &error)
{
    MeshBenchCommand command;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("--"))) {
            if (!takeFlag(command, argument, stages, error))
                return std::nullopt;
        } else if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) {
            error = "not a file name: \"" + localText(argument) + "\"";
            return std::nullopt;
        } else {
            command.files.append(argument);
        }
    }
    if (command.files.isEmpty()) {
        error = "no file named";
        return std::nullopt;
    }
    return command;
}

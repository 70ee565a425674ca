#pragma once

#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class ObjectEx;
class StlObject;

// A name or a value as the driver prints it: in the local 8-bit encoding.
std::string localText(const QString &text);

// One name=value pair of the driver's line. The line builder (meshBenchLine) formats every
// value: integers in decimal, doubles with three decimals, text as it is.
struct MeshBenchField
{
    template <typename Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
    MeshBenchField(std::string fieldName, Integer number) : name(std::move(fieldName)), value(static_cast<std::int64_t>(number))
    {
    }
    MeshBenchField(std::string fieldName, double number) : name(std::move(fieldName)), value(number) {}
    MeshBenchField(std::string fieldName, std::string text) : name(std::move(fieldName)), value(std::move(text)) {}

    using Value = std::variant<std::int64_t, double, std::string>;
    std::string name;
    Value value;
};

using MeshBenchFields = std::vector<MeshBenchField>;

// The text after "=" of a stage's flag; none when the flag has no "=".
using MeshBenchValueText = std::optional<QString>;

// One stage of the driver, one row of its table. The command line names it as --name or
// --name=VALUE; each file's mesh, loaded and built, goes through the stages in the order
// the command line gives them, and the line gets <name>_ms= and then the stage's fields.
struct MeshBenchStage
{
    std::string name;  // the flag without its "--"; also the stem of its time field, "-" read "_"
    std::string usage; // its line of the usage text: "--name=VALUE  what it does"
    // Turns the flag's text into the value the run gets; no answer refuses the text, and the
    // driver then stops before it reads any file.
    std::function<std::optional<std::any>(const MeshBenchValueText &text)> parse;
    // Works on the mesh and answers, in order, the fields that describe it afterwards. A
    // failing stage throws a std::exception, whose text the driver reports.
    std::function<MeshBenchFields(StlObject &mesh, const std::any &value)> run;
    // Untimed work the run needs first, such as an octree; none when empty.
    std::function<void(StlObject &mesh)> prepare;
    // In place of run, for a stage that may build a new mesh to replace the one it got: it
    // leaves the new one in `replacement`, which the stages after it and the save then work
    // on. The frame swaps it in after the clock stops, as freeing the old mesh is no part
    // of the stage.
    std::function<MeshBenchFields(StlObject &mesh, std::unique_ptr<ObjectEx> &replacement, const std::any &value)>
        replacingRun;
    // In place of run, for a stage that may cut a second mesh, the part, off the one it got
    // (which stays the current mesh): it leaves the part in `part`, which --save-part writes.
    // The last part a file's stages made is the one saved.
    std::function<MeshBenchFields(StlObject &mesh, std::unique_ptr<ObjectEx> &part, const std::any &value)> partRun;
    // Untimed, after the run: fields that check its result, such as a measure recomputed
    // from scratch; appended after the run's own. None when empty.
    std::function<MeshBenchFields(StlObject &mesh)> describe;
    // Set for a stage that works on the mesh's file through a handler of its own rather than
    // on the loaded mesh: it then runs in place of run, given the file's path.
    std::function<MeshBenchFields(const QString &path, const std::any &value)> runOnFile;
};

// A row whose parser and run agree on the type of the value.
template <typename Value>
MeshBenchStage meshBenchStage(std::string name, std::string usage,
                              std::function<std::optional<Value>(const MeshBenchValueText &)> parse,
                              std::function<MeshBenchFields(StlObject &, const Value &)> run)
{
    MeshBenchStage stage;
    stage.name = std::move(name);
    stage.usage = std::move(usage);
    stage.parse = [parse = std::move(parse)](const MeshBenchValueText &text) -> std::optional<std::any> {
        std::optional<Value> value = parse(text);
        if (!value)
            return std::nullopt;
        return std::any(std::move(*value));
    };
    stage.run = [run = std::move(run)](StlObject &mesh, const std::any &value) {
        return run(mesh, std::any_cast<const Value &>(value));
    };
    return stage;
}

// A row whose run may replace the mesh (replacingRun).
template <typename Value>
MeshBenchStage meshBenchReplacingStage(std::string name, std::string usage,
                                       std::function<std::optional<Value>(const MeshBenchValueText &)> parse,
                                       std::function<MeshBenchFields(StlObject &, std::unique_ptr<ObjectEx> &, const Value &)> run)
{
    MeshBenchStage stage = meshBenchStage<Value>(std::move(name), std::move(usage), std::move(parse), {});
    stage.run = nullptr;
    stage.replacingRun = [run = std::move(run)](StlObject &mesh, std::unique_ptr<ObjectEx> &replacement,
                                                const std::any &value) {
        return run(mesh, replacement, std::any_cast<const Value &>(value));
    };
    return stage;
}

// A row whose run may make a part (partRun).
template <typename Value>
MeshBenchStage meshBenchPartStage(std::string name, std::string usage,
                                  std::function<std::optional<Value>(const MeshBenchValueText &)> parse,
                                  std::function<MeshBenchFields(StlObject &, std::unique_ptr<ObjectEx> &, const Value &)> run)
{
    MeshBenchStage stage = meshBenchStage<Value>(std::move(name), std::move(usage), std::move(parse), {});
    stage.run = nullptr;
    stage.partRun = [run = std::move(run)](StlObject &mesh, std::unique_ptr<ObjectEx> &part, const std::any &value) {
        return run(mesh, part, std::any_cast<const Value &>(value));
    };
    return stage;
}

// A row that works on the file (runOnFile) rather than on the mesh.
template <typename Value>
MeshBenchStage meshBenchFileStage(std::string name, std::string usage,
                                  std::function<std::optional<Value>(const MeshBenchValueText &)> parse,
                                  std::function<MeshBenchFields(const QString &, const Value &)> run)
{
    MeshBenchStage stage = meshBenchStage<Value>(std::move(name), std::move(usage), std::move(parse), nullptr);
    stage.run = nullptr;
    stage.runOnFile = [run = std::move(run)](const QString &path, const std::any &value) {
        return run(path, std::any_cast<const Value &>(value));
    };
    return stage;
}

// Value parsers for the rows. A flag without a value: refuses any "=".
std::optional<std::monostate> parseNoValue(const MeshBenchValueText &text);
// A finite number from low to high; refuses a missing value and any other text.
std::function<std::optional<double>(const MeshBenchValueText &)> parseNumberIn(double low, double high);
// A whole number from low to high, or fallback when the flag has no value; refuses any
// other text.
std::function<std::optional<int>(const MeshBenchValueText &)> parseOptionalIntegerIn(int low, int high, int fallback);
// Comma-separated numbers, each as parseNumberIn takes it, as many as one of counts.
std::function<std::optional<std::vector<double>>(const MeshBenchValueText &)>
parseNumberListIn(std::vector<std::size_t> counts, double low, double high);

// The stages the driver knows, in the order of its usage text.
const std::vector<MeshBenchStage> &meshBenchStages();

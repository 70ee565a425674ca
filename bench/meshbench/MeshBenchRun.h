#pragma once

#include "MeshBenchCommandLine.h"
#include "MeshBenchStage.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// What one stage did to one file's mesh.
struct MeshBenchStageResult
{
    std::string name;
    std::int64_t ms = 0; // wall time
    MeshBenchFields fields; // the mesh after the stage, in the stage's order
};

// What the mesh benchmark driver measures of one file.
struct MeshBenchResult
{
    QString path;
    int loadResult = 0; // the handler's load result: 1 loaded, 0 failed
    std::uint32_t triangles = 0; // live triangles
    std::uint32_t vertices = 0;
    std::uint32_t edges = 0;
    std::uint32_t shells = 0;
    double area = 0;   // mm²
    double volume = 0; // mm³
    std::int64_t loadMs = 0;  // reading and welding (a VSTL file: reading and relinking)
    std::int64_t buildMs = 0; // edges and shells; 0 for a VSTL file, which holds them
    std::int64_t peakMib = 0; // peak resident memory of the process so far
    // A slice file loads into a slice stack, not triangles: its layers, their contours and
    // the contours' points.
    bool sliced = false;
    std::uint32_t layers = 0;
    std::uint32_t contours = 0;
    std::uint64_t points = 0;
    std::vector<MeshBenchStageResult> stages; // those that ran, in order
    std::string failure; // why a stage, the build or the save failed; empty when none did
};

// Told after each step, with the step's name, the current mesh and the last part a stage
// cut off (null when none has): for checks of the meshes beyond what the line reports.
using MeshBenchStepWatch = std::function<void(const std::string &stage, StlObject &mesh, StlObject *part)>;

// Loads the file through the handler factory (the load welds it), then builds its edges and
// shells (not for a VSTL file, which brings them, nor for an SLC file, which holds layers),
// timing both steps; the counts and measures above describe the mesh at that point.
// The handler's memory estimate goes to the installed memory check first; nothing is loaded
// when it refuses.
// Then runs the steps in order on the mesh and, with a save path, writes the mesh there; with
// a part path, the last part a stage cut off (a failure when none did).
// Nothing is built, run or saved when the load fails; a failing stage ends the file's stages
// and nothing is saved. The peak memory is taken last.
// With a watch, it is told after each step that did not fail.
MeshBenchResult measureMeshFile(const QString &path, const std::vector<MeshBenchStep> &steps = {},
                                const QString &savePath = QString(), const QString &savePartPath = QString(),
                                const MeshBenchStepWatch &watch = {});

// "file=<path> result=<n> triangles=<n> vertices=<n> edges=<n> shells=<n> area=<mm²>
// volume=<mm³> load_ms=<n> build_ms=<n> peak_mib=<n>", for a slice file then
// "layers=<n> contours=<n> points=<n>", then for each stage that ran
// "<stage>_ms=<n>" and its fields. Decimals with three places, or in exponent form (such as
// 6e+60) when they are too large for that.
std::string meshBenchLine(const MeshBenchResult &result);

// The driver: installs the memory check as start-up does, then prints one line per file on out,
// errors on err. The stages are the driver's own
// (meshBenchStages) followed by extraStages; where two share a name the first holds.
// Answers 0 when every file loaded and went through its stages and save, 1 when one did not,
// 2 for a bad command line, before any file is read.
int runMeshBench(const QStringList &arguments, std::ostream &out, std::ostream &err,
                 const std::vector<MeshBenchStage> &extraStages = {});

/*
 * Drives the bench stages that run calculation tasks on a scene object and checks the fields they
 * print. Each test writes a small shape as STL, runs one stage flag on it through runStage and
 * compares the text after the stage's time. The import checks are held against the diagnose stage,
 * the repair wizard against fixed texts, and a stage made up here shows that the driver waits for
 * tasks still running when a stage returns.
 */
#include "MeshBenchRun.h"

#include "FixtureFiles.h"
#include "MeshShapes.h"
#include "ObjectCalcThread.h"
#include "ObjectEx.h"
#include "StlFixtureWriter.h"

#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

// The driver's stages that run the scene object's calculation tasks on their threads.

namespace {

// The outcome of one driver run; fields holds a "<no stage in: ...>" text when the line lacks the
// stage, so a comparison with real fields fails and shows the output.
struct StageRun
{
    int code = 0;
    std::string fields; // after the stage's time field, without the line's end
    std::string err;
};

// Runs one flag on one file; extra hands the driver stages that it does not have itself.
StageRun runStage(const QString &flag, const QString &path, const std::vector<MeshBenchStage> &extra = {})
{
    std::ostringstream out, err;
    StageRun run;
    run.code = runMeshBench({flag, path}, out, err, extra);
    run.err = err.str();
    // The time field's name comes from the flag: "--import-checks=1" loses its dashes and its
    // value and becomes "import_checks", so the pattern looks for " import_checks_ms=". The
    // captured rest keeps its leading space, which is why the expected texts begin with one.
    QString stem = flag.mid(2).section(QLatin1Char('='), 0, 0);
    stem.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QRegularExpression timing(QStringLiteral(" %1_ms=\\d+(.*)\n$").arg(stem));
    const QRegularExpressionMatch match = timing.match(QString::fromStdString(out.str()));
    run.fields = match.hasMatch() ? match.captured(1).toStdString() : "<no stage in: " + out.str() + ">";
    return run;
}

// A cube with a loose triangle beside it.
MeshShape cubeAndLooseTriangle()
{
    MeshShape shape = MeshShapes::cube(10);
    MeshShapes::append(shape, MeshShape{{{30, 0, 0}, {31, 0, 0}, {30, 1, 0}}, {{0, 1, 2}}});
    return shape;
}

// A cube with two of its faces turned inside out.
MeshShape cubeWithReversedFaces()
{
    MeshShape shape = MeshShapes::cube(10);
    // Swapping two corners reverses a triangle's winding and so its normal, while its edges and
    // the vertices stay the same.
    for (std::size_t f = 0; f < 2; ++f)
        std::swap(shape.faces[f][1], shape.faces[f][2]);
    return shape;
}

} // namespace

// The task counts what the step-timed copy of its order counts.
TEST(SceneTaskStages, ImportChecksCountAsTheDiagnoseStageDoes)
{
    QTemporaryDir dir;
    // The shapes cover a mesh with nothing wrong, an open border, a shell inside another, a
    // separate open piece and wrong orientation, so that a count that differs between the two
    // stages has a chance to show.
    const std::pair<const char *, MeshShape> shapes[] = {
        {"closed cube", MeshShapes::cube(10)},
        {"cube less one triangle", MeshShapes::cubeWithHole(1)},
        {"hollow cube", MeshShapes::nestedCubes(30, 10, true)},
        {"cube and a loose triangle", cubeAndLooseTriangle()},
        {"reversed faces", cubeWithReversedFaces()},
    };
    for (const auto &[name, shape] : shapes) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QStringLiteral("checked.stl"));
        ASSERT_TRUE(writeFile(path, binaryStl(MeshShapes::facetsOf(shape))));
        const StageRun checks = runStage(QStringLiteral("--import-checks"), path);
        const StageRun diagnose = runStage(QStringLiteral("--diagnose"), path);
        ASSERT_EQ(checks.code, 0) << checks.err;
        ASSERT_EQ(diagnose.code, 0) << diagnose.err;
        // The diagnose stage prints two more timings before its counts; with those removed, both
        // texts must be equal to the character.
        static const QRegularExpression timings(QStringLiteral("^ octree_ms=\\d+ intersect_ms=\\d+"));
        EXPECT_EQ(checks.fields, QString::fromStdString(diagnose.fields).remove(timings).toStdString());
        // rfind with position 0 tests for a prefix. It makes sure that real counts were compared
        // and not two error texts.
        EXPECT_EQ(checks.fields.rfind(" border_edges=", 0), 0u) << checks.fields;
    }
    // The flag takes no value. The file is still there from the last round, so the code 2 comes
    // from the value.
    EXPECT_EQ(runStage(QStringLiteral("--import-checks=1"), dir.filePath(QStringLiteral("checked.stl"))).code, 2);
}

// What the wizard did and left; the checks it needs run first when the load left them
// to be done.
TEST(SceneTaskStages, RepairWizardReportsWhatItDid)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        MeshShape shape;
        const char *fields;
    };
    // Just the closed cube reports modified=0; the other shapes must end with the same zero counts
    // after a change. The time is cut off by runStage, so the rest can be compared as a whole.
    const Case cases[] = {
        {"closed cube", MeshShapes::cube(10),
         " modified=0 fixed=1 failed=0 border_edges=0 holes=0 inverted=0 noise_shells=0 intersections=0"},
        {"cube less one triangle", MeshShapes::cubeWithHole(1),
         " modified=1 fixed=1 failed=0 border_edges=0 holes=0 inverted=0 noise_shells=0 intersections=0"},
        {"cube and a loose triangle", cubeAndLooseTriangle(),
         " modified=1 fixed=1 failed=0 border_edges=0 holes=0 inverted=0 noise_shells=0 intersections=0"},
        {"reversed faces", cubeWithReversedFaces(),
         " modified=1 fixed=1 failed=0 border_edges=0 holes=0 inverted=0 noise_shells=0 intersections=0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("repaired.stl"));
        ASSERT_TRUE(writeFile(path, binaryStl(MeshShapes::facetsOf(c.shape))));
        const StageRun run = runStage(QStringLiteral("--repair-wizard"), path);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.fields, c.fields);
    }
    EXPECT_EQ(runStage(QStringLiteral("--repair-wizard=2"), dir.filePath(QStringLiteral("repaired.stl"))).code, 2);
}

// A stage that leaves a task running: the frame waits for it before the description and
// the next stage look at the object.
TEST(SceneTaskStages, TheFrameWaitsForTheSlotsAfterTheClock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cube.stl"));
    ASSERT_TRUE(writeFile(path, binaryStl(MeshShapes::facetsOf(MeshShapes::cube(10)))));
    // Reports idle=1 only if none of the object's task threads is active at the moment of the
    // call, and whether an octree is there.
    const auto idle = [](StlObject &mesh) {
        auto &object = dynamic_cast<ObjectEx &>(mesh);
        bool active = false;
        for (int i = 0; i < ObjectCalcThread::TaskCount; ++i)
            active = active || object.calcThread(i)->isActive();
        return MeshBenchFields{{"idle", active ? 0 : 1}, {"octree", object.hasOctree() ? 1 : 0}};
    };
    // Deletes the octree first, so that octree=1 in the description can only come from the task
    // started here. The task is started twice in a row, and the stage returns without waiting
    // itself and without fields of its own.
    MeshBenchStage leaving = meshBenchStage<std::monostate>(
        "leave-octree-task", "--leave-octree-task", parseNoValue, [](StlObject &mesh, const std::monostate &) {
            auto &object = dynamic_cast<ObjectEx &>(mesh);
            object.deleteOctree();
            object.startCalcThread(ObjectCalcThread::OctreeTask, false);
            object.startCalcThread(ObjectCalcThread::OctreeTask, false);
            return MeshBenchFields{};
        });
    // The description is printed after the stage's time, so with no fields from the stage the
    // whole text is " idle=1 octree=1".
    leaving.describe = idle;
    const StageRun run = runStage(QStringLiteral("--leave-octree-task"), path, {leaving});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.fields, " idle=1 octree=1");
}

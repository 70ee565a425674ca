/*
 * Runs the driver's --level-flat stage on small box meshes and compares the fields printed after
 * the timing. Each test writes its boxes to a temporary folder or names the sample bracket, then
 * passes the option's text as it would stand on the command line. Tables that can be built go
 * through the shared helper, which also saves the part and reads it back. Refused tables and bad
 * values are run here, because they differ in exit code: a refusal is a result, a bad value is an
 * error.
 */
#include "LevelStageRun.h"

#include <QString>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

namespace {

std::string flatFields(const DriverRun &run)
{
    return levelStageFields(run, "level-flat");
}

} // namespace

// A flat table under a 54 x 30 box at (1.2, 1.2), solid and perforated, and under the box
// turned to 30 x 54: closed as built and welded as a file of its triangles would be.
TEST(LevelFlatStage, TablesUnderABoxAreClosed)
{
    QTemporaryDir dir;
    const QString wide = writeLevelStageBox(dir, "wide.stl", {1.2, 1.2, 0}, {55.2, 31.2, 10});
    const QString deep = writeLevelStageBox(dir, "deep.stl", {1.2, 1.2, 0}, {31.2, 55.2, 10});
    // The expected texts are only the beginning of the fields. In a closed mesh each triangle has
    // three edges and shares each with one other, so edges are 3/2 of triangles: 960 gives 1440
    // and 23900 gives 35850. The turned box must give the same counts as the wide one, with only
    // turned=1 to tell them apart.
    expectLevelStageTables("level-flat", {
        {"solid", wide, "=45,0,0.5",
         "result=built refusal=none lines=7x4 cells=3x2 holes_x=0 turned=0 generated_triangles=960 "
         "generated_vertices=572 table_triangles=960 table_vertices=572 table_edges=1440 table_shells=46 "
         "table_border_edges=0"},
        {"perforated", wide, "",
         "result=built refusal=none lines=7x4 cells=3x2 holes_x=35 turned=0 generated_triangles=23900 "
         "generated_vertices=10524 table_triangles=23900 table_vertices=10524 table_edges=35850 table_shells=47 "
         "table_border_edges=0"},
        {"turned", deep, "=45",
         "result=built refusal=none lines=7x4 cells=3x2 holes_x=35 turned=1 generated_triangles=23900 "
         "generated_vertices=10524 table_triangles=23900 table_vertices=10524 table_edges=35850 table_shells=47 "
         "table_border_edges=0"},
    }, dir);
}

// Refusals end the stage's fields and make no part.
TEST(LevelFlatStage, RefusedTablesMakeNoPart)
{
    QTemporaryDir dir;
    const QString wide = writeLevelStageBox(dir, "wide.stl", {1.2, 1.2, 0}, {55.2, 31.2, 10});
    // The box is only 0.4 deep, which is what gets it refused for size at the default values.
    const QString thin = writeLevelStageBox(dir, "thin.stl", {0, 0, 0}, {20, 0.4, 5});
    const LevelStageTable cases[] = {{"low", wide, "=2", "result=refused refusal=height"},
                          {"thin rim", wide, "=45,1,0.005", "result=refused refusal=plate"},
                          {"narrower than a beam", thin, "", "result=refused refusal=size"}};
    for (const LevelStageTable &c : cases) {
        SCOPED_TRACE(c.name);
        const DriverRun run = runDriver({QStringLiteral("--level-flat") + QLatin1String(c.value), c.path});
        // A refused table alone is not a failed run, so the code is 0; it becomes 1 below, when a
        // part was asked for and there is none to save.
        ASSERT_EQ(run.code, 0) << run.err;
        // The whole text is compared, so this also shows that no table fields follow the refusal.
        EXPECT_EQ(flatFields(run), c.fields);
        const DriverRun saving = runDriver({QStringLiteral("--level-flat") + QLatin1String(c.value),
                                            QStringLiteral("--save-part=") + dir.filePath(QStringLiteral("no.stl")),
                                            c.path});
        EXPECT_EQ(saving.code, 1) << "no part to save";
    }
}

// Values other than one or three finite numbers in range exit before any file is read.
TEST(LevelFlatStage, BadValuesExitBeforeLoading)
{
    // The count is wrong with an empty value, with two numbers and with four; a trailing comma
    // fails too, as it leaves an empty entry after the third number.
    for (const char *value : {"=", "=0", "=-45", "=nan", "=inf", "=45,1", "=45,1,0.5,2", "=45,-1,0.5", "=45,1,-0.1",
                              "=45,x,0.5", "=45,1,0.5,"}) {
        SCOPED_TRACE(value);
        const DriverRun run = runDriver({QStringLiteral("--level-flat") + QLatin1String(value), bracketPath()});
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

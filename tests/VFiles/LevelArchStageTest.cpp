#include "LevelStageRun.h"

#include <QString>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

namespace {

std::string archFields(const DriverRun &run)
{
    return levelStageFields(run, "level-arch");
}

} // namespace

// An arched table under a 54 x 30 box at (1.2, 1.2), solid and perforated, and under the
// box turned to 30 x 54: its cells are the even lines, and it is closed as built and
// welded as a file of its triangles would be.
TEST(LevelArchStage, TablesUnderABoxAreClosed)
{
    QTemporaryDir dir;
    const QString wide = writeLevelStageBox(dir, "wide.stl", {1.2, 1.2, 0}, {55.2, 31.2, 10});
    const QString deep = writeLevelStageBox(dir, "deep.stl", {1.2, 1.2, 0}, {31.2, 55.2, 10});
    expectLevelStageTables("level-arch", {
        {"solid", wide, "=45,0,0.5",
         "result=built refusal=none lines=9x5 cells=5x3 holes_x=0 turned=0 generated_triangles=2808 "
         "generated_vertices=1616 table_triangles=2808 table_vertices=1616 table_edges=4212 table_shells=107 "
         "table_border_edges=0"},
        {"perforated", wide, "",
         "result=built refusal=none lines=9x5 cells=5x3 holes_x=35 turned=0 generated_triangles=25748 "
         "generated_vertices=11568 table_triangles=25748 table_vertices=11568 table_edges=38622 table_shells=108 "
         "table_border_edges=0"},
        {"turned", deep, "=45",
         "result=built refusal=none lines=9x5 cells=5x3 holes_x=35 turned=1 generated_triangles=25748 "
         "generated_vertices=11568 table_triangles=25748 table_vertices=11568 table_edges=38622 table_shells=108 "
         "table_border_edges=0"},
    }, dir);
}

// A vault springing below the platform, a table too shallow for its ring beam and bad
// values: the flat stage's exits, no part.
TEST(LevelArchStage, RefusedTablesMakeNoPart)
{
    QTemporaryDir dir;
    const QString large = writeLevelStageBox(dir, "large.stl", {0, 0, 0}, {100, 70, 10});
    const QString shallow = writeLevelStageBox(dir, "shallow.stl", {0, 0, 0}, {20, 0.8, 5});
    const LevelStageTable cases[] = {{"100 x 70 at 20", large, "=20", "result=refused refusal=height"},
                          {"0.8 deep", shallow, "=45,0,0.5", "result=refused refusal=size"},
                          {"thin rim", large, "=45,1,0.005", "result=refused refusal=plate"}};
    for (const LevelStageTable &c : cases) {
        SCOPED_TRACE(c.name);
        const DriverRun run = runDriver({QStringLiteral("--level-arch") + QLatin1String(c.value),
                                         QStringLiteral("--save-part=") + dir.filePath(QStringLiteral("no.stl")),
                                         c.path});
        EXPECT_EQ(run.code, 1) << "no part to save";
        EXPECT_EQ(archFields(run), c.fields);
    }
    for (const char *value : {"=0", "=45,1", "=45,-1,0.5"}) {
        SCOPED_TRACE(value);
        const DriverRun run = runDriver({QStringLiteral("--level-arch") + QLatin1String(value), large});
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

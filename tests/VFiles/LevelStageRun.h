#pragma once

#include "FixtureFiles.h"
#include "MeshBenchDriverRun.h"
#include "MeshShapes.h"
#include "StlFixtureWriter.h"

#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <gtest/gtest.h>

// What a level-table stage ("level-flat", "level-arch") appends after its timing.
inline std::string levelStageFields(const DriverRun &run, const char *stage)
{
    const QString timing = QString::fromLatin1(stage).replace(QLatin1Char('-'), QLatin1Char('_')) + QStringLiteral("_ms");
    const QRegularExpression fields(QStringLiteral(" %1=\\d+ (.*)\n$").arg(timing));
    const QRegularExpressionMatch match = fields.match(QString::fromStdString(run.out));
    return match.hasMatch() ? match.captured(1).toStdString() : "<no stage in: " + run.out + run.err + ">";
}

// A box mesh written as binary STL into the folder.
inline QString writeLevelStageBox(const QTemporaryDir &dir, const char *name, const Point3d &min, const Point3d &max)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(writeFile(path, binaryStl(MeshShapes::facetsOf(MeshShapes::box(min, max)))));
    return path;
}

// A table a level stage builds: the file, the text after the option, and what its fields
// begin with.
struct LevelStageTable
{
    const char *name;
    QString path;
    const char *value;
    const char *fields;
};

// Each table built by the stage with its part saved: the fields begin as expected, the
// table welded as a file of its triangles would be has no border edge, no volume is
// negative, and the saved part reads back.
inline void expectLevelStageTables(const char *stage, const std::vector<LevelStageTable> &tables,
                                   const QTemporaryDir &dir)
{
    const QString option = QStringLiteral("--") + QLatin1String(stage);
    for (const LevelStageTable &t : tables) {
        SCOPED_TRACE(t.name);
        const QString saved = dir.filePath(QStringLiteral("table.stl"));
        const DriverRun run = runDriver({option + QLatin1String(t.value), QStringLiteral("--save-part=") + saved, t.path});
        ASSERT_EQ(run.code, 0) << run.err;
        const std::string fields = levelStageFields(run, stage);
        EXPECT_EQ(fields.find(t.fields), 0u) << fields;
        EXPECT_NE(fields.find(" welded_border_edges=0 preview_ms="), std::string::npos) << fields;
        EXPECT_EQ(fields.find("table_volume=-"), std::string::npos) << fields;
        const DriverRun reread = runDriver({saved});
        ASSERT_EQ(reread.code, 0) << reread.err;
    }
}

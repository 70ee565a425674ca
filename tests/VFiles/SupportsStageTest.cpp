#include "MeshBenchDriverRun.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

namespace {

const QString BracketPath = bracketPath();

// The value of one field of the driver's line; empty when it has none.
std::string field(const std::string &line, const char *name)
{
    const QRegularExpression pattern(QStringLiteral(" %1=(\\S+)").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = pattern.match(QString::fromStdString(line));
    return match.hasMatch() ? match.captured(1).toStdString() : std::string();
}

} // namespace

// Columns under the bracket's three overhangs, one at each outline's interior point, on a
// plate: the export welds into closed solids, and the saved file holds both lists.
TEST(SupportsStage, ColumnsUnderTheBracket)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString saved = QDir(folder.path()).filePath(QStringLiteral("supports.stl"));
    const DriverRun run =
        runDriver({QStringLiteral("--supports=column"), QStringLiteral("--save-supports=") + saved, BracketPath});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(field(run.out, "surfaces"), "3");
    EXPECT_EQ(field(run.out, "supports"), "3");
    EXPECT_EQ(field(run.out, "base_triangles"), "12");
    EXPECT_EQ(field(run.out, "support_border_edges"), "0");
    const int supportTriangles = std::stoi(field(run.out, "support_triangles"));
    EXPECT_GT(supportTriangles, 0);
    EXPECT_GT(std::stod(field(run.out, "support_volume")), 0);
    const int overhangs = std::stoi(field(run.out, "overhang_points"));
    EXPECT_GT(overhangs, 0);
    EXPECT_LT(std::stoi(field(run.out, "unsupported")), overhangs) << "the columns hold some of them";

    const DriverRun reread = runDriver({saved});
    ASSERT_EQ(reread.code, 0) << reread.err;
    EXPECT_EQ(field(reread.out, "triangles"), std::to_string(supportTriangles + 12));
}

// A TYPE the stage does not know, or a save path it cannot write, stops the driver before
// it reads a file.
TEST(SupportsStage, RefusesUnknownTypesAndPaths)
{
    for (const char *flag : {"--supports=", "--supports=Column", "--supports=pillar", "--supports=1",
                             "--save-supports", "--save-supports=out.ply", "--save-supports=/no/such/dir/out.stl"}) {
        SCOPED_TRACE(flag);
        const DriverRun run = runDriver({BracketPath, QString::fromLatin1(flag)});
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

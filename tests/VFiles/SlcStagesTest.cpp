#include "MeshBenchDriverRun.h"

#include "FixtureFiles.h"
#include "MeshShapes.h"
#include "ObjectEx.h"
#include "SlcFileHandling.h"
#include "SliceStack.h"
#include "StlFixtureWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The stages' fields on the driver's line, the times of the stages and of the load taken out.
std::string fieldsAfter(const std::string &line, const char *stageTime)
{
    const QRegularExpression fields(QStringLiteral(" %1=\\d+ (.*)$").arg(QLatin1String(stageTime)));
    const QRegularExpressionMatch match = fields.match(QString::fromStdString(line).trimmed());
    if (!match.hasMatch())
        return "<no " + std::string(stageTime) + " in: " + line + ">";
    static const QRegularExpression times(QStringLiteral("(_ms)=\\d+"));
    return match.captured(1).replace(times, QStringLiteral("\\1=*")).toStdString();
}

std::size_t layersInFile(const QString &path)
{
    ObjectEx read;
    SlcFileHandling reader(path, &read);
    return reader.load() == 1 && read.sliceStack() ? read.sliceStack()->layers.size() : 0;
}

class SlcStagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(writeFile(cube, binaryStl(MeshShapes::cubeFacets(10))));
    }

    QTemporaryDir dir;
    const QString cube = dir.filePath(QStringLiteral("cube.stl"));
};

} // namespace

// The 10 mm cube in layers of 0.5 mm from its bottom: 20 squares, of 8 segments each but the
// bottom one's 4 (each side's lower triangle alone rises from the bottom edge), which the
// save writes and the slices-to-mesh stage meshes. Too many layers are refused, and the
// mesh stays.
TEST_F(SlcStagesTest, ConvertSlcTurnsTheObjectIntoLayers)
{
    const QString saved = dir.filePath(QStringLiteral("cube.slc"));
    const DriverRun converted = runDriver({QStringLiteral("--convert-slc=0.5"), QStringLiteral("--save=") + saved, cube});
    ASSERT_EQ(converted.code, 0) << converted.err;
    EXPECT_EQ(fieldsAfter(converted.out, "convert_slc_ms"), "result=converted layers=20 contours=20 open=0 points=176");
    EXPECT_EQ(layersInFile(saved), 20u);

    const DriverRun meshed =
        runDriver({QStringLiteral("--convert-slc=0.5"), QStringLiteral("--slices-to-mesh=100"), cube});
    ASSERT_EQ(meshed.code, 0) << meshed.err;
    EXPECT_NE(meshed.out.find(" s2m=1 "), std::string::npos) << meshed.out;

    const DriverRun refused = runDriver({QStringLiteral("--convert-slc=1e-6"), QStringLiteral("--save=") + saved, cube});
    EXPECT_EQ(refused.code, 1); // the mesh stays, and a mesh is no SLC file
    EXPECT_EQ(fieldsAfter(refused.out, "convert_slc_ms"), "result=refused layers=0 contours=0 open=0 points=0");

    for (const char *bad : {"--convert-slc=0", "--convert-slc=-1", "--convert-slc=nan", "--convert-slc=inf",
                            "--convert-slc", "--convert-slc=x"}) {
        SCOPED_TRACE(bad);
        const DriverRun run = runDriver({QString::fromLatin1(bad), cube});
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.empty());
    }
}

// The export writes the mesh's layers up to its top (21 at 0.5 mm) over an older file, and a
// slice object's layers resampled to the thickness asked for; the file reads back.
TEST_F(SlcStagesTest, SlcExportWritesTheFileAndReadsItBack)
{
    const QString path = dir.filePath(QStringLiteral("export.slc"));
    ASSERT_TRUE(writeFile(path, "an older file"));
    const DriverRun direct = runDriver({QStringLiteral("--slc-export=0.5:") + path, cube});
    ASSERT_EQ(direct.code, 0) << direct.err;
    const std::string bytes = std::to_string(QFileInfo(path).size());
    EXPECT_EQ(fieldsAfter(direct.out, "slc_export_ms"), "result=written layers=21 bytes=" + bytes);
    EXPECT_EQ(layersInFile(path), 21u);

    const DriverRun resampled =
        runDriver({QStringLiteral("--convert-slc=0.5"), QStringLiteral("--slc-export=0.25:") + path, cube});
    ASSERT_EQ(resampled.code, 0) << resampled.err;
    EXPECT_NE(resampled.out.find(" slc_export_ms="), std::string::npos);
    EXPECT_EQ(layersInFile(path), 39u); // 0 to 9.5 in quarters
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left

    for (const QString &bad : {QStringLiteral("--slc-export=0.5"), QStringLiteral("--slc-export=0:") + path,
                               QStringLiteral("--slc-export=x:") + path, QStringLiteral("--slc-export=0.5:"),
                               QStringLiteral("--slc-export=0.5:") + dir.filePath(QStringLiteral("no/x.slc")),
                               QStringLiteral("--slc-export=0.5:") + dir.filePath(QStringLiteral("x.stl"))}) {
        SCOPED_TRACE(bad.toStdString());
        const DriverRun run = runDriver({bad, cube});
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.empty());
    }
}

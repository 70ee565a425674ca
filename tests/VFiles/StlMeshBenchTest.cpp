#include "MeshBenchRun.h"
#include "SampleModel.h"

#include "FixtureFiles.h"
#include "MeshShapes.h"
#include "StlFixtureWriter.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

using MeshShapes::cubeFacets;

namespace {

const QString SamplePath = QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/bracket.stl");

// The driver's line with the timings and the memory figure, which vary, taken out.
std::string withoutTimings(const std::string &line)
{
    static const QRegularExpression variable(QStringLiteral(" load_ms=\\d+ build_ms=\\d+ peak_mib=\\d+$"));
    const QString text = QString::fromStdString(line);
    const QRegularExpressionMatch match = variable.match(text);
    return match.hasMatch() ? text.left(match.capturedStart()).toStdString() : "<no timings in: " + line + ">";
}

class StlMeshBenchTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString cubeFile()
    {
        const QString path = dir.filePath(QStringLiteral("cube.stl"));
        EXPECT_TRUE(writeFile(path, binaryStl(cubeFacets(10))));
        return path;
    }

    int run(const QStringList &arguments)
    {
        out.str(std::string());
        err.str(std::string());
        return runMeshBench(arguments, out, err);
    }

    QTemporaryDir dir;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(StlMeshBenchTest, LineOfACube)
{
    const QString path = cubeFile();
    const MeshBenchResult result = measureMeshFile(path);
    EXPECT_EQ(withoutTimings(meshBenchLine(result)),
              "file=" + path.toStdString()
                  + " result=1 triangles=12 vertices=8 edges=18 shells=1 area=600.000 volume=1000.000");
    EXPECT_GT(result.peakMib, 0);
}

TEST_F(StlMeshBenchTest, LineOfTheSampleModel)
{
    // 80 cells of 5 mm: 10,000 mm³; the faces of 208 cell squares, two triangles each.
    EXPECT_EQ(withoutTimings(meshBenchLine(measureMeshFile(SamplePath))),
              "file=" + SamplePath.toStdString()
                  + " result=1 triangles=416 vertices=210 edges=624 shells=1 area=5200.000 volume=10000.000");
}

TEST_F(StlMeshBenchTest, SampleModelIsTheGeneratorsOutputAndHasOverhangs)
{
    const QString path = dir.filePath(QStringLiteral("bracket.stl"));
    ASSERT_TRUE(writeBracketModel(path));
    EXPECT_EQ(readFile(path), readFile(SamplePath)) << "res/samples/bracket.stl is out of date: run velmora-make-sample";

    int overhangs = 0;
    for (const StlFacetRecord &facet : bracketFacets()) {
        const bool facesDown = facet[2] < 0;
        const bool aboveTheBed = facet[5] > 0 && facet[8] > 0 && facet[11] > 0;
        overhangs += facesDown && aboveTheBed ? 1 : 0;
    }
    EXPECT_EQ(overhangs, 2 * 3 * 4 + 2 * 4); // the arm's underside between wall and hook, the hook's
}

TEST_F(StlMeshBenchTest, DriverPrintsOneLinePerFileAndFailsWhenOneDoesNotLoad)
{
    const QString cube = cubeFile();
    EXPECT_EQ(run({cube, cube}), 0) << err.str();
    EXPECT_EQ(QString::fromStdString(out.str()).count(QStringLiteral("result=1 triangles=12")), 2);
    EXPECT_TRUE(err.str().empty());

    const QString missing = dir.filePath(QStringLiteral("missing.stl"));
    EXPECT_EQ(run({cube, missing}), 1);
    EXPECT_NE(out.str().find("file=" + missing.toStdString() + " result=0 triangles=0"), std::string::npos);
    EXPECT_NE(err.str().find(missing.toStdString() + ": the file did not load"), std::string::npos);

    EXPECT_EQ(run({dir.filePath(QStringLiteral("model.obj"))}), 1);
    EXPECT_NE(err.str().find("no mesh format has this file's extension"), std::string::npos);
}

TEST_F(StlMeshBenchTest, BadCommandLinesGetUsage)
{
    for (const QStringList &arguments : {QStringList(), QStringList{QStringLiteral("--fast")}, QStringList{QString()}}) {
        EXPECT_EQ(run(arguments), 2);
        EXPECT_TRUE(out.str().empty());
        EXPECT_NE(err.str().find("usage: velmora-meshbench FILE.stl..."), std::string::npos);
    }
}

} // namespace

/*
 * Runs the mesh bench driver in-process with a --perforate value and one STL file, and compares
 * the text that the stage adds to the file's line. The cubes are written to a temporary folder
 * first, because the driver takes paths; the bracket is read from the source tree. Values that do
 * not parse must give exit code 2 and an empty output stream.
 */
#include "MeshBenchRun.h"

#include "FixtureFiles.h"
#include "MeshShapes.h"
#include "StlFixtureWriter.h"

#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

const QString BracketPath = QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/bracket.stl");

// What the driver's --perforate stage appends to a file's line after its two timings.
std::string perforateFields(const QString &value, const QString &path)
{
    // The timings differ from run to run, so the pattern drops them and keeps the rest up to the
    // line's end. Without a match the returned text carries both streams, so the failed comparison
    // shows what the driver said.
    std::ostringstream out, err;
    runMeshBench({QStringLiteral("--perforate=") + value, path}, out, err);
    static const QRegularExpression timing(QStringLiteral(" perforate_ms=\\d+ drill_ms=[0-9.]+ (.*)\n$"));
    const QRegularExpressionMatch match = timing.match(QString::fromStdString(out.str()));
    return match.hasMatch() ? match.captured(1).toStdString() : "<no stage in: " + out.str() + err.str() + ">";
}

// Uses EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns void.
QString writeShape(const QTemporaryDir &dir, const char *name, const MeshShape &shape)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(writeFile(path, binaryStl(MeshShapes::facetsOf(shape))));
    return path;
}

} // namespace

// A hole of radius 1 down through a 10 mm cube leaves 1000 − 150 sin 12° mm³ (the 30-gon),
// the plug kept with offset 0 is the 30-gon prism unshrunk, one with an offset of 0.1 is
// shrunk by 0.9 across; through the bracket's plate beside the arm the hole is closed too.
TEST(PerforateStage, HolesThroughACubeAndTheBracket)
{
    QTemporaryDir dir;
    const QString cube = writeShape(dir, "cube.stl", MeshShapes::cube(10));
    const QString open = writeShape(dir, "open.stl", MeshShapes::cubeWithHole(2));
    struct Case
    {
        const char *name;
        QString path;
        const char *value;
        const char *fields;
    };
    // The shrunk plug has 0.9² × 31.187 = 25.261 mm³, and its direction of length 2 gives the same
    // hole as one of length 1. The bracket's 9984.407 is 10000 − 75 sin 12°, the same 30-gon over
    // 5 mm instead of 10.
    const Case cases[] = {
        {"through the cube", cube, "5,5,10,0,0,-1,10,1,1",
         "result=drilled removed=4 added=256 border_edges=0 shells=1 volume=968.813"},
        {"plug kept unshrunk", cube, "5,5,10,0,0,-1,10,1,1,0",
         "result=drilled removed=4 added=256 border_edges=0 shells=1 volume=968.813 plug_triangles=244 "
         "plug_volume=31.187"},
        {"plug shrunk", cube, "5,5,10,0,0,-2,10,1,1,0.1",
         "result=drilled removed=4 added=256 border_edges=0 shells=1 volume=968.813 plug_triangles=244 "
         "plug_volume=25.261"},
        {"beside the cube", cube, "15,5,10,0,0,-1,10,1,1",
         "result=missed removed=0 added=0 border_edges=0 shells=1 volume=1000.000"},
        {"no radius", cube, "5,5,10,0,0,-1,10,0,0",
         "result=invalid removed=0 added=0 border_edges=0 shells=1 volume=1000.000"},
        {"zero direction", cube, "5,5,10,0,0,0,10,1,1",
         "result=invalid removed=0 added=0 border_edges=0 shells=1 volume=1000.000"},
        {"across an open edge", open, "0.02,0.03,1,0,0,-1,1,0.2,0.2",
         "result=refused removed=0 added=0 border_edges=4 shells=1 volume=0.667"},
        {"through the bracket's plate", BracketPath, "31.7,12.2,5,0,0,-1,5,1,1",
         "border_edges=0 shells=1 volume=9984.407"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fields = perforateFields(QString::fromLatin1(c.value), c.path);
        // Looks for a substring, so the bracket's case can leave out the result and the triangle
        // counts and check only the fields after them.
        EXPECT_NE(fields.find(c.fields), std::string::npos) << fields;
    }
}

TEST(PerforateStage, ValuesOtherThanNineOrTenFiniteNumbersExitBeforeLoading)
{
    // In order: nothing, eight numbers, eleven, a nan, an infinity, a letter, and nine numbers
    // whose closing comma opens an empty tenth.
    for (const char *value : {"", "1,2,3,4,5,6,7,8", "1,2,3,4,5,6,7,8,9,10,11", "nan,0,0,0,0,1,1,1,1",
                              "0,0,0,0,0,1,inf,1,1", "0,0,0,0,0,1,1,1,x", "0,0,0,0,0,1,1,1,1,"}) {
        SCOPED_TRACE(value);
        std::ostringstream out, err;
        EXPECT_EQ(runMeshBench({QStringLiteral("--perforate=") + QString::fromLatin1(value), BracketPath}, out, err),
                  2);
        EXPECT_TRUE(out.str().empty()) << out.str();
    }
    std::ostringstream out, err;
    EXPECT_EQ(runMeshBench({QStringLiteral("--perforate"), BracketPath}, out, err), 2);
}

/*
 * Runs the mesh benchmark driver in the test process with its --cut option and checks the line it
 * prints for a mesh file. The good values go through a helper that strips everything up to the
 * timing, so the tests compare only the fields that do not change between runs. The bad values
 * call the driver directly, because there the exit code and the empty output matter.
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

// What the driver's --cut stage appends to a file's line after its timing.
std::string cutFields(const QString &value, const QString &path)
{
    // Both outputs are kept so that a run without the stage returns them in its text, and the
    // failing check then shows what the driver said.
    std::ostringstream out, err;
    runMeshBench({QStringLiteral("--cut=") + value, path}, out, err);
    static const QRegularExpression timing(QStringLiteral(" cut_ms=\\d+ (.*)\n$"));
    const QRegularExpressionMatch match = timing.match(QString::fromStdString(out.str()));
    return match.hasMatch() ? match.captured(1).toStdString() : "<no stage in: " + out.str() + err.str() + ">";
}

} // namespace

// The 40 x 40 x 20 box cut at z = 10: the two halves, a tongue of 5 inset by 2, and that
// tongue with a clearance of 0.3 and an offset of 0.2; a plane above the box misses it.
TEST(CutStage, PartsOfABox)
{
    QTemporaryDir dir;
    const QString box = dir.filePath(QStringLiteral("box.stl"));
    ASSERT_TRUE(writeFile(box, binaryStl(MeshShapes::facetsOf(MeshShapes::box({0, 0, 0}, {40, 40, 20})))));
    struct Case
    {
        const char *name;
        const char *value;
        const char *result;
        const char *volumes[2];
    };
    // The volumes are matched as leading digits. A tongue of 5 inset by 2 on the 40 x 40 face is
    // 36 x 36 x 5 = 6480, so the halves of 16000 become 22480 and 9520. Clearance and offset lower
    // only the source's volume; the new part still starts with 95.
    const Case cases[] = {
        {"plain", "0,0,10,0,0,1", "result=cut", {"source_volume=16000.000", "new_volume=16000.000"}},
        {"tongue", "0,0,10,0,0,1,5,2", "result=cut", {"source_volume=224", "new_volume=95"}},
        {"clearance", "0,0,10,0,0,1,5,2,0.3,0.2", "result=cut", {"source_volume=218", "new_volume=95"}},
        {"missed", "0,0,30,0,0,1", "result=missed", {"source_volume=32000.000", "new_volume=0.000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fields = cutFields(QString::fromLatin1(c.value), box);
        EXPECT_EQ(fields.rfind(c.result, 0), 0u) << fields;
        for (const char *volume : c.volumes)
            EXPECT_NE(fields.find(volume), std::string::npos) << fields;
        EXPECT_NE(fields.find("source_border_edges=0 source_shells=1"), std::string::npos) << fields;
        // A missed cut leaves the new part with no volume, so its shell is checked only after a
        // real cut.
        if (std::string(c.result) == "result=cut") {
            EXPECT_NE(fields.find("new_border_edges=0 new_shells=1"), std::string::npos) << fields;
        }
    }
}

TEST(CutStage, ValuesOtherThanSixEightOrTenFiniteNumbersExitBeforeLoading)
{
    // The first five values hold 0, 5, 7, 9 and 11 numbers; the last three have six entries, one
    // of them not finite or not a number.
    for (const char *value : {"", "0,0,10,0,0", "0,0,10,0,0,1,5", "0,0,10,0,0,1,5,2,0.3", "0,0,10,0,0,1,5,2,0.3,0.2,1",
                              "nan,0,10,0,0,1", "0,0,10,0,0,inf", "0,0,10,0,0,x"}) {
        SCOPED_TRACE(value);
        std::ostringstream out, err;
        EXPECT_EQ(runMeshBench({QStringLiteral("--cut=") + QString::fromLatin1(value), BracketPath}, out, err), 2);
        EXPECT_TRUE(out.str().empty()) << out.str();
    }
    std::ostringstream out, err;
    EXPECT_EQ(runMeshBench({QStringLiteral("--cut"), BracketPath}, out, err), 2);
}

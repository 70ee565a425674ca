/*
 * Tests the --split stage from its value to its output. parseSplitStage is called directly with
 * good and bad "parts:folder" values, and the whole driver is then run on a bad value and on one
 * sphere stored as STL and as PLY. The fixture supplies the source folder and the existing folder
 * for the parts.
 */
#include "MeshBenchRun.h"
#include "MeshBenchStages.h"

#include "FixtureFiles.h"
#include "MeshShapes.h"
#include "PlyFixtureWriter.h"
#include "SplitFolderFixture.h"
#include "StlFixtureWriter.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

class SplitStageTest : public SplitFolderFixture
{
protected:

    // What --split appends to the file's line, its two times taken out.
    std::string splitFields(const QString &path, const QString &value, int &status)
    {
        // The line holds two split_ms fields, one before the glance's time and one before the
        // split's own results. The pattern drops the times and joins the two remaining pieces with
        // a space, giving "glance=1 split=1 parts=3 ...".
        std::ostringstream lines, err;
        status = runMeshBench({QStringLiteral("--split=") + value, path}, lines, err);
        static const QRegularExpression fields(QStringLiteral(" split_ms=\\d+ glance_ms=\\d+ (.*) split_ms=\\d+ (.*)\n$"));
        const QRegularExpressionMatch match = fields.match(QString::fromStdString(lines.str()));
        return match.hasMatch() ? (match.captured(1) + QLatin1Char(' ') + match.captured(2)).toStdString()
                                : "<no stage in: " + lines.str() + err.str() + ">";
    }

};

} // namespace

TEST(SplitStage, ParsesItsValue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    struct Case
    {
        QString text;
        bool valid;
        std::uint16_t parts;
    };
    // The count must be a whole number from 1 to 65535, the range of the 16-bit parts field
    // without zero; 65536 must be refused and not wrap to 0. The folder must be given and must
    // exist.
    const std::vector<Case> cases = {
        {"3:" + folder, true, 3},
        {"1:" + folder, true, 1},
        {"65535:" + folder, true, 65535},
        {"0:" + folder, false, 0},
        {"65536:" + folder, false, 0},
        {"-2:" + folder, false, 0},
        {"2.5:" + folder, false, 0},
        {"two:" + folder, false, 0},
        {"3:", false, 0},
        {"3", false, 0},
        {"3:" + folder + "/missing", false, 0},
        {":" + folder, false, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text.toStdString());
        const std::optional<SplitStageSettings> settings = parseSplitStage(k.text);
        ASSERT_EQ(settings.has_value(), k.valid);
        if (settings) {
            EXPECT_EQ(settings->parts, k.parts);
            EXPECT_EQ(settings->folder, folder);
        }
    }
    // No value at all, as opposed to an empty one, is refused too.
    EXPECT_FALSE(parseSplitStage(std::nullopt));
}

TEST_F(SplitStageTest, ABadValueStopsTheDriverBeforeLoading)
{
    std::ostringstream lines, err;
    // The folder exists, so the count of 0 is the only thing wrong with the value; the STL file is
    // never made.
    EXPECT_EQ(runMeshBench({QStringLiteral("--split=0:") + out, dir.filePath(QStringLiteral("none.stl"))}, lines, err),
              2);
    EXPECT_TRUE(lines.str().empty());
}

TEST_F(SplitStageTest, LinesForEachFormat)
{
    // 168 triangles over 86 vertices. STL parts share out the centroids, PLY parts the
    // vertices, so that the middle PLY part, whose vertices have the most triangles, is larger.
    const MeshShape sphere = MeshShapes::sphere({}, 10, 8, 12);
    struct Case
    {
        const char *name;
        QString file;
        QByteArray bytes;
        std::string fields;
    };
    // Both lists add up to the sphere's 168 triangles (3 × 56 and 46 + 76 + 46), so no triangle is
    // lost or written twice. The two sources have different base names, which keeps their parts
    // apart in the shared folder.
    const std::vector<Case> cases = {
        {"binary STL", "a.stl", binaryStl(MeshShapes::facetsOf(sphere)),
         "glance=1 split=1 parts=3 part_triangles=56,56,56"},
        {"binary PLY", "b.ply", plyFile(sphere, PlyFixtureFormat::LittleEndian),
         "glance=1 split=1 parts=3 part_triangles=46,76,46"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString path = dir.filePath(k.file);
        ASSERT_TRUE(writeFile(path, k.bytes));
        int status = -1;
        EXPECT_EQ(splitFields(path, QStringLiteral("3:") + out, status), k.fields);
        EXPECT_EQ(status, 0);
    }
}

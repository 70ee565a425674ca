/*
 * Checks the splitting of PLY files from end to end: inputs are built as bytes, glanced at, split
 * into part files, and the results, logs and parts are examined. A glance must come first, since
 * it fills the handler's splitting state with points, box and axis, to which the tests add a part
 * count and an output folder before the split. Several tests run the same input serially and on
 * the cores and demand equal outcomes. In the results, 1 is success, 0 a refused input and 2 a
 * part that could not be created, while -1 marks a split that was not tried.
 */
#include "PlyFileHandling.h"

#include "FileHandlingFactory.h"
#include "FixtureFiles.h"
#include "MeshShapes.h"
#include "ParallelLoop.h"
#include "PlyFixtureWriter.h"
#include "SmallParallelBlocks.h"
#include "SplitFolderFixture.h"
#include "SplittingFilePly.h"
#include "StlObject.h"
#include "StlVertex.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>

namespace {

// Ten vertices along x (x = i, y alternating 0 and 1), so that two parts meet at x = 4.005,
// and triangles of neighbouring vertices.
MeshShape rowOfTriangles(const std::vector<std::array<int, 3>> &faces)
{
    // The box spans x from 0 to 9 and y from 0 to 1, so x is the longest side and the one a split
    // cuts across. Vertices that no face names still widen this box, so the cut stays put
    // whichever faces are passed.
    MeshShape shape;
    for (int i = 0; i < 10; ++i)
        shape.positions.push_back({double(i), double(i % 2), 0});
    shape.faces = faces;
    return shape;
}

// A text PLY file of count vertices (x, a colour word, y, z) and faces triangles (a flag,
// the corners, a quality), whose words are parted by blanks of every kind, a line holding
// one to three items or breaking inside one. The vertex word at badWord, when given, is no
// number; the face at badFace, when given, is the text badText.
QByteArray scatteredText(int count, int faces = 1, int badWord = -1, int badFace = -1, const char *badText = "")
{
    // Colour and flag are there so that x, y and z are not neighbours and the corner list is not
    // the first item of a face. A reader that went by position instead of by the header would take
    // the wrong words.
    QByteArray text = "ply\nformat ascii 1.0\nelement vertex " + QByteArray::number(count)
                      + "\nproperty float x\nproperty uchar red\nproperty float y\nproperty float z\n"
                        "element face "
                      + QByteArray::number(faces)
                      + "\nproperty uchar flag\nproperty list uchar int vertex_indices\nproperty float quality\n"
                        "end_header\n";
    const char *const blanks[] = {" ", "\n", "\t", "  ", "\r\n", " \n ", "\v"};
    for (int w = 0; w < 4 * count; ++w) {
        // Four words make a vertex, so word w belongs to vertex w / 4 and w % 4 picks x, red, y or
        // z. A badWord of 4 * 1234 + 2 = 4938 therefore spoils the y of vertex 1234.
        const int vertex = w / 4;
        if (w == badWord)
            text += "1.5x";
        else if (w % 4 == 1)
            text += QByteArray::number(vertex % 256);
        else
            text += QByteArray::number(std::sin(vertex * 0.37 + w % 4) * (vertex % 97 + 1), 'g', 9);
        // As w * 7 leaves no remainder, vertex % 7 picks the blank and the four words of a vertex
        // share it: those of vertex 1 stand on a line each, those of vertex 2 are parted by tabs.
        text += blanks[(w * 7 + vertex) % 7];
    }
    for (int f = 0; f < faces; ++f) {
        // Needs count above 2, or the remainder has no valid divisor. The largest first is count -
        // 3, which keeps first + 2 a valid index. With 800 vertices, face 1 starts at 7919 % 798 =
        // 737 and has corners 737, 738 and 739.
        const int first = (f * 7919) % (count - 2);
        if (f == badFace)
            text += badText;
        else
            text += QByteArray::number(f % 2) + blanks[f % 7] + "3 " + QByteArray::number(first) + blanks[(f + 3) % 7]
                    + QByteArray::number(first + 1) + " " + QByteArray::number(first + 2) + blanks[(f + 5) % 7]
                    + "0.5";
        // Also follows a badText, which stands for the whole face, flag and quality included, so
        // the next face still starts at a word of its own.
        text += blanks[(f + 1) % 7];
    }
    return text;
}

class PlyFileSplittingTest : public SplitFolderFixture
{
protected:

    // Hides the base method of the same name to fix the file name. partPath relies on it, as the
    // parts are named after model.ply.
    QString fileWith(const QByteArray &bytes) { return SplitFolderFixture::fileWith(bytes, QStringLiteral("model.ply")); }

    struct Outcome
    {
        int glance = -1;
        // Stays -1 when the glance fails, which tells a split that was never started from one that
        // answered 0.
        int split = -1;
        std::vector<std::uint32_t> partSizes;
    };
    // Runs glance and split on one handler, because the split works from what the glance left in
    // splittingFile(). That object is used even after a failed glance, so it has to exist by then.
    Outcome glanceAndSplit(const QString &path, std::uint16_t parts)
    {
        const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(path, nullptr));
        Outcome outcome;
        outcome.glance = handler->glanceLoading();
        handler->splittingFile()->partCount = parts;
        handler->splittingFile()->outputFolder = out;
        outcome.split = outcome.glance == 1 ? handler->doSplittingFile() : -1;
        // Copied out here because the handler, and the splitting state reached through it, ends
        // with this call.
        outcome.partSizes = handler->splittingFile()->partSizes;
        return outcome;
    }

    // Parts are numbered from 1 on disk but from 0 in partSizes, so the size of partPath(i) is
    // partSizes[i - 1].
    QString partPath(int i) const { return out + QStringLiteral("/model_%1.ply").arg(i); }

    // The part loaded through the factory; its load result in result.
    static std::unique_ptr<StlObject> reloaded(const QString &path, int &result)
    {
        // The handler gets only a raw pointer and is gone on return, while the caller receives
        // ownership of the object. A path the factory has no handler for gives result 0 and an
        // object nothing was loaded into.
        auto object = std::make_unique<StlObject>();
        const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(path, object.get()));
        result = handler ? handler->load() : 0;
        return object;
    }

};

} // namespace

// Triangles and area can be summed over the parts, since a triangle goes to one part only. Vertex
// counts cannot, because a vertex on the border is written to more than one part, so they are only
// compared with each part's own header.
TEST_F(PlyFileSplittingTest, PartsReloadAndDeclareWhatTheyHold)
{
    const MeshShape sphere = MeshShapes::sphere({1, 2, 3}, 10, 12, 20);
    StlObject whole;
    {
        // Saved under another name than the split's source, and loaded in a block of its own so
        // that the handler is gone before the parts are made while whole stays for the comparison.
        const QString path = dir.filePath(QStringLiteral("whole.ply"));
        ASSERT_TRUE(writeFile(path, plyFile(sphere, PlyFixtureFormat::LittleEndian)));
        PlyFileHandling handler(path, &whole);
        ASSERT_EQ(handler.load(), 1);
    }
    struct Case
    {
        const char *name;
        PlyFixtureFormat format;
        const char *partFormat;
        double areaTolerance; // text parts hold six significant digits
    };
    const std::vector<Case> cases = {
        {"text", PlyFixtureFormat::Ascii, "format ascii 1.0\n", 1e-4},
        {"little-endian", PlyFixtureFormat::LittleEndian, "format binary_little_endian 1.0\n", 1e-12},
        {"big-endian gives little-endian parts", PlyFixtureFormat::BigEndian, "format binary_little_endian 1.0\n",
         1e-12},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const Outcome outcome = glanceAndSplit(fileWith(plyFile(sphere, k.format)), 3);
        ASSERT_EQ(outcome.glance, 1) << logText().toStdString();
        ASSERT_EQ(outcome.split, 1) << logText().toStdString();
        ASSERT_EQ(outcome.partSizes.size(), 3u);
        std::uint32_t triangles = 0;
        double area = 0;
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            const QByteArray bytes = readFile(partPath(i));
            EXPECT_TRUE(bytes.contains(k.partFormat));
            int result = 0;
            const std::unique_ptr<StlObject> part = reloaded(partPath(i), result);
            ASSERT_EQ(result, 1) << logText().toStdString();
            EXPECT_EQ(part->triangleCount(), outcome.partSizes[std::size_t(i - 1)]);
            // The blank after the number closes it: without it, a count of 12 would also be found
            // in a header that declares 120. It is there because the counts in the header are
            // padded.
            EXPECT_TRUE(bytes.contains("element face " + QByteArray::number(part->triangleCount()) + ' '));
            EXPECT_TRUE(bytes.contains("element vertex " + QByteArray::number(part->vertexCount()) + ' '));
            triangles += part->triangleCount();
            area += part->area();
        }
        EXPECT_EQ(triangles, sphere.faces.size());
        // The tolerance is relative, hence the factor: for text parts the sum may be off by a
        // ten-thousandth of the whole area.
        EXPECT_NEAR(area, whole.area(), k.areaTolerance * whole.area());
    }
}

TEST_F(PlyFileSplittingTest, PartsWrittenOnTheCoresEqualThoseWrittenInOne)
{
    // Under a lowered threshold each part's vertices and faces are read and formatted on the
    // cores in several blocks.
    const SmallParallelBlocks smallBlocks;
    const MeshShape sphere = MeshShapes::sphere({1, 2, 3}, 10, 25, 24);
    for (const PlyFixtureFormat format : {PlyFixtureFormat::Ascii, PlyFixtureFormat::BigEndian}) {
        SCOPED_TRACE(format == PlyFixtureFormat::Ascii ? "text" : "binary");
        const QString source = fileWith(plyFile(sphere, format));
        // Indexed by the bool serial: [1] holds the parts of the serial run, [0] those written on
        // the cores.
        std::vector<QByteArray> written[2];
        for (const bool serial : {true, false}) {
            Parallel::forceSerial(serial);
            const Outcome outcome = glanceAndSplit(source, 2);
            // Reset before the first ASSERT, which leaves the test at once when it fails and would
            // otherwise keep later tests serial.
            Parallel::forceSerial(false);
            ASSERT_EQ(outcome.split, 1) << logText().toStdString();
            ASSERT_EQ(outcome.partSizes.size(), 2u);
            EXPECT_EQ(outcome.partSizes[0] + outcome.partSizes[1], sphere.faces.size());
            for (int i = 1; i <= 2; ++i)
                written[serial].push_back(readFile(partPath(i)));
        }
        // Compared inside EXPECT_TRUE, so a difference is reported as false without printing whole
        // part files.
        EXPECT_TRUE(written[0] == written[1]);
    }
}

TEST_F(PlyFileSplittingTest, GlanceOnTheCoresReadsWhatTheReadInOrderReads)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int glance;
    };
    // Under a lowered threshold the text is cut into dozens of pieces, read in rounds on the
    // cores.
    const SmallParallelBlocks smallBlocks;
    // The last case asks for 2002 vertices, or 8008 words. The text has 8000 vertex words and the
    // 6 of its single face, 8006 in all, so the words run out even if the face is read as
    // vertices. With 2001 vertices, 8004 words would have been enough.
    const std::vector<Case> cases = {
        {"a vertex a line", plyFile(MeshShapes::sphere({1, 2, 3}, 10, 41, 40), PlyFixtureFormat::Ascii), 1},
        {"words parted anyhow", scatteredText(2000), 1},
        {"a word that is no number", scatteredText(2000, 1, 4 * 1234 + 2), 0},
        {"fewer words than vertices need", scatteredText(2000).replace("vertex 2000", "vertex 2002"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fileWith(c.bytes);
        struct Glanced
        {
            int result;
            std::vector<Point3d> points;
            Point3d boxMin, boxMax;
            std::int64_t faceDataOffset;
            QByteArray logged; // from its first error on: a log line starts with the time
        } glanced[2];
        for (const bool serial : {true, false}) {
            restartLog();
            Parallel::forceSerial(serial);
            PlyFileHandling handler(path, nullptr);
            const int result = handler.glanceLoading();
            Parallel::forceSerial(false);
            // The cast is unchecked and relies on a PLY handler keeping its state in a
            // SplittingFilePly. The reference ends with the handler, so the next statement copies
            // the values out.
            const auto &split = static_cast<const SplittingFilePly &>(*handler.splittingFile());
            glanced[serial] = {result, split.points, split.boxMin, split.boxMax, split.faceDataOffset,
                               logText().mid(logText().indexOf("ERROR"))};
        }
        EXPECT_EQ(glanced[0].result, c.glance) << glanced[0].logged.toStdString();
        EXPECT_EQ(glanced[0].result, glanced[1].result);
        // Must stop the test on a difference, because memcmp below takes its length from the first
        // vector and would read past the end of a shorter second one. Comparing bytes allows no
        // rounding difference, and it is done for failed glances too.
        ASSERT_EQ(glanced[0].points.size(), glanced[1].points.size());
        EXPECT_EQ(std::memcmp(glanced[0].points.data(), glanced[1].points.data(),
                              glanced[0].points.size() * sizeof(Point3d)),
                  0);
        EXPECT_EQ(glanced[0].logged, glanced[1].logged);
        if (c.glance == 1) {
            EXPECT_EQ(glanced[0].faceDataOffset, glanced[1].faceDataOffset);
            EXPECT_EQ(glanced[0].boxMin, glanced[1].boxMin);
            EXPECT_EQ(glanced[0].boxMax, glanced[1].boxMax);
        }
    }
}

TEST_F(PlyFileSplittingTest, SplitOnTheCoresWritesWhatTheSplitInOrderWrites)
{
    // Under a lowered threshold the faces are cut into dozens of pieces, read in rounds on
    // the cores.
    const SmallParallelBlocks smallBlocks;
    const int faces = 2000;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int split;
    };
    // The faults lie in the faces, which the glance lets pass: an expected 0 instead of -1 shows
    // that the split itself refused them. Corner 800 is the first index past vertices 0 to 799,
    // and a declared face 2001 finds no words left.
    const std::vector<Case> cases = {
        {"faces parted anyhow", scatteredText(800, faces), 1},
        {"a quad late on", scatteredText(800, faces, -1, 1777, "1 4 5 6 7 8 0.5"), 0},
        {"a corner past the vertices", scatteredText(800, faces, -1, 900, "0 3 1 2 800 0.5"), 0},
        {"a corner that is no number", scatteredText(800, faces, -1, 50, "0 3 1 2 two 0.5"), 0},
        {"fewer faces than declared", scatteredText(800, faces).replace("face 2000", "face 2001"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = fileWith(c.bytes);
        int results[2];
        QByteArray logged[2];
        std::vector<QByteArray> written[2];
        for (const bool serial : {true, false}) {
            restartLog();
            Parallel::forceSerial(serial);
            results[serial] = glanceAndSplit(source, 3).split;
            Parallel::forceSerial(false);
            logged[serial] = logText().mid(logText().indexOf("ERROR")); // a log line starts with the time
            // Read before the next round, since both runs write to the same paths.
            for (int i = 1; i <= 3; ++i)
                written[serial].push_back(readFile(partPath(i)));
        }
        EXPECT_EQ(results[1], c.split) << logged[1].toStdString();
        EXPECT_EQ(results[0], results[1]);
        EXPECT_EQ(logged[0], logged[1]);
        // After a refused split only result and log have to agree; nothing is asked of the files
        // left in the folder.
        if (c.split == 1) {
            EXPECT_TRUE(written[0] == written[1]);
        }
    }
}

TEST_F(PlyFileSplittingTest, AVertexSharedByTwoPartsIsWrittenToBoth)
{
    // Centroid x = 3 goes to part 0, x = 5 to part 1; vertex 4 = (4, 0, 0) belongs to both.
    const Outcome outcome = glanceAndSplit(fileWith(plyFile(rowOfTriangles({{2, 3, 4}, {4, 5, 6}}),
                                                            PlyFixtureFormat::Ascii)), 2);
    ASSERT_EQ(outcome.split, 1) << logText().toStdString();
    EXPECT_EQ(outcome.partSizes, (std::vector<std::uint32_t>{1, 1}));
    const QByteArray first = readFile(partPath(1));
    const QByteArray second = readFile(partPath(2));
    // 11 is the length of end_header with its line break, so the body starts at the first vertex.
    const QByteArray firstBody = first.mid(first.indexOf("end_header\n") + 11);
    const QByteArray secondBody = second.mid(second.indexOf("end_header\n") + 11);
    // Corners are renumbered within a part, in the order its vertices are written. Source vertex 4
    // is thus corner 2 here and corner 0 in the second part, and both face lines read 3 0 1 2.
    EXPECT_EQ(firstBody, "2 0 0\n3 1 0\n4 0 0\n3 0 1 2\n");
    EXPECT_EQ(secondBody, "4 0 0\n5 1 0\n6 0 0\n3 0 1 2\n");
    // The padded counts keep the header's length.
    EXPECT_TRUE(first.contains("element vertex 3         \n"));
    EXPECT_TRUE(first.contains("element face 1         \n"));
}

TEST_F(PlyFileSplittingTest, GlanceTakesXYZByNameAndPassesOverOtherElements)
{
    // The first vertex row reads as normal 0 0 1, position 5 0 0 and a list of two entries, 9 9.
    // The lists hold two, none and one entry, so the rows differ in length and the next vertex is
    // found only by reading each list's count. The same goes for the two note rows before the
    // face.
    const QByteArray bytes = "ply\nformat ascii 1.0\n"
                             "element material 1\nproperty uchar shine\n"
                             "element vertex 3\nproperty float nx\nproperty float ny\nproperty float nz\n"
                             "property float x\nproperty float y\nproperty float z\nproperty list uchar int extra\n"
                             "element note 2\nproperty list uchar uchar text\n"
                             "element face 1\nproperty uchar flag\nproperty list uchar int vertex_indices\n"
                             "end_header\n"
                             "7\n"
                             "0 0 1 5 0 0 2 9 9\n0 0 1 6 0 0 0\n0 0 1 5 2 2 1 4\n"
                             "2 65 66\n0\n"
                             "1 3 0 1 2\n";
    PlyFileHandling handler(fileWith(bytes), nullptr);
    ASSERT_EQ(handler.glanceLoading(), 1) << logText().toStdString();
    const auto &split = static_cast<const SplittingFilePly &>(*handler.splittingFile());
    ASSERT_EQ(split.points.size(), 3u);
    // The third row is 0 0 1 5 2 2 1 4: taking the first three values would give x = 0, the
    // normal's, instead of 5.
    EXPECT_EQ(split.points[2].x, 5);
    EXPECT_EQ(split.points[2].y, 2);
    EXPECT_EQ(split.points[2].z, 2);
    EXPECT_EQ(split.elementCount, 1u);
    EXPECT_EQ(split.boxMax.x, 6);
    EXPECT_EQ(split.axis, 1) << "y and z span 2, x only 1: y wins the tie";
    handler.splittingFile()->partCount = 2;
    handler.splittingFile()->outputFolder = out;
    EXPECT_EQ(handler.doSplittingFile(), 1) << logText().toStdString();
    const auto &sizes = handler.splittingFile()->partSizes;
    // One triangle in two parts leaves a part without any, and the split still succeeds. The sum
    // leaves open which part gets it.
    EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), 0u), 1u);
}

TEST_F(PlyFileSplittingTest, FilesItCannotSplitGiveClearResults)
{
    const MeshShape row = rowOfTriangles({{0, 1, 2}, {7, 8, 9}});
    QByteArray polygon = plyFile(row, PlyFixtureFormat::Ascii);
    // Swaps the last face for a quad. The search text has to match the fixture writer's face line
    // exactly, as replace changes nothing when it finds no match.
    polygon.replace("3 7 8 9\n", "4 6 7 8 9\n");
    QByteArray outside = plyFile(row, PlyFixtureFormat::LittleEndian);
    // The file ends with the last corner of the last face, a four-byte integer with its low byte
    // first, so this turns 9 into 10. The length 4 is given because the bytes hold zeros, at which
    // a plain C string would end.
    outside.replace(outside.size() - 4, 4, QByteArray("\x0a\x00\x00\x00", 4)); // index 10 of 10 vertices
    QByteArray twoCorners = plyFile(row, PlyFixtureFormat::Ascii);
    twoCorners.replace("3 7 8 9\n", "2 7 8 9\n");
    MeshShape point = row;
    for (Point3d &p : point.positions)
        p = {1, 1, 1};
    QByteArray noFaces = plyFile(row, PlyFixtureFormat::Ascii);
    // Drops the header from the face element up to end_header and keeps the body, so the face
    // lines are still there but nothing declares them.
    noFaces = noFaces.left(noFaces.indexOf("element face")) + "end_header\n"
              + noFaces.mid(noFaces.indexOf("end_header\n") + 11);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int glance;
        int split;
        const char *logged;
    };
    // A failed glance goes with split -1, as glanceAndSplit then skips the split. In the last
    // case, 4000000000 vertices of three four-byte floats would need 48000000000 bytes, yet none
    // follow the header. The count still fits 32 unsigned bits, so it is the file's size that
    // rules it out.
    const std::vector<Case> cases = {
        {"a quad", polygon, 1, 0, "the split takes triangles only"},
        {"two corners", twoCorners, 1, 0, "the split takes triangles only"},
        {"an index past the vertices", outside, 1, 0, "not below the 10 vertices"},
        {"all points equal", plyFile(point, PlyFixtureFormat::Ascii), 1, 0, "nothing to split"},
        {"no face element", noFaces, 0, -1, "no element face"},
        {"no vertices", "ply\nformat ascii 1.0\nelement vertex 0\nproperty float x\nend_header\n", 0, -1,
         "0 vertices"},
        {"no header end", "ply\nformat ascii 1.0\nelement vertex 3\n", 0, -1, "without end_header"},
        {"a count beyond the file",
         "ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\nproperty float x\nproperty float y\n"
         "property float z\nend_header\n",
         0, -1, "cannot fit"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        restartLog();
        const Outcome outcome = glanceAndSplit(fileWith(k.bytes), 2);
        EXPECT_EQ(outcome.glance, k.glance);
        EXPECT_EQ(outcome.split, k.split);
        EXPECT_TRUE(logText().contains(k.logged)) << logText().toStdString();
    }
}

TEST_F(PlyFileSplittingTest, APartThatCannotBeCreatedAnswersTwo)
{
    const QString source = fileWith(plyFile(rowOfTriangles({{2, 3, 4}, {4, 5, 6}}), PlyFixtureFormat::Ascii));
    // A folder standing at the first part's path makes opening that path as a file fail. mkpath
    // also creates the folders above it, so the output folder itself is not what is missing.
    ASSERT_TRUE(QDir().mkpath(partPath(1)));
    // 2 keeps a failure to write apart from the 0 given for an input that cannot be split; the
    // same two triangles split with result 1 when the path is free.
    EXPECT_EQ(glanceAndSplit(source, 2).split, 2);
    EXPECT_TRUE(logText().contains("ERROR:open failed")) << logText().toStdString();
}

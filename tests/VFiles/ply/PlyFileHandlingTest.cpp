/*
 * Feeds PLY files built in memory to PlyFileHandling and checks the mesh, the return code and the
 * log that come out. Small helpers assemble a header and a text or binary body, the fixture writes
 * the bytes to a numbered temporary file, and a handler loads it into an StlObject. The first
 * tests cover header forms, rejected files, polygons, strips and saving; the later ones load
 * binary spheres and compare the ways of reading them. The log is shared state: it is restarted
 * around each test, and again inside the loops that count its lines.
 */
#include "PlyFileHandling.h"

#include "FileHandlingFactory.h"
#include "Matrix4d.h"
#include "MeshConsistency.h"
#include "StlObject.h"
#include "FixtureFiles.h"
#include "MeshShapes.h"
#include "ParallelLoop.h"
#include "PlyBody.h"
#include "PlyFixtureWriter.h"
#include "SmallFileReads.h"
#include "SmallParallelBlocks.h"
#include "TestLog.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>


namespace {

using Corners = std::array<int, 3>;

// The unit cube as eight vertices and twelve triangles, counter-clockwise from outside.
const char *const CubeVertices = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
// Vertex i of the cube stands where x + 2y + 4z = i, which makes the faces easy to check by hand.
// Face 0, "0 2 3", turns from (0,0,0) over (0,1,0) to (1,1,0), so its normal points down, away
// from the cube.
const char *const CubeFaces = "3 0 2 3\n3 0 3 1\n3 4 5 7\n3 4 7 6\n3 0 1 5\n3 0 5 4\n"
                              "3 2 6 7\n3 2 7 3\n3 0 4 6\n3 0 6 2\n3 1 3 7\n3 1 7 5\n";

// The elements text must end with a line feed, since end_header is put straight after it. Nothing
// here checks that the body fits the header, and the tests for bad files rely on that.
QByteArray asciiPly(const QByteArray &elements, const QByteArray &body)
{
    return "ply\nformat ascii 1.0\n" + elements + "end_header\n" + body;
}

QByteArray asciiCube()
{
    return asciiPly("element vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
                    "element face 12\nproperty list uchar int vertex_indices\n",
                    QByteArray(CubeVertices) + CubeFaces);
}

// Binary values in either byte order.
class BinaryBody
{
public:
    explicit BinaryBody(bool bigEndian) : m_big(bigEndian) {}

    // The argument's type decides how many bytes go out, so a caller has to cast to the width the
    // header declares: a bare 3 takes four bytes, std::uint8_t(3) takes one. The copy is in the
    // host's byte order and the reversal turns it into the other one, so the flag means big-endian
    // on a little-endian host.
    template <typename T>
    BinaryBody &operator<<(T value)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof value);
        if (m_big)
            std::reverse(bytes, bytes + sizeof(T));
        m_bytes.append(bytes, sizeof(T));
        return *this;
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    bool m_big;
    QByteArray m_bytes;
};

class PlyFileHandlingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Messages left by an earlier test would otherwise be counted among this one's ERROR
        // lines.
        TestLog::restart();
    }
    void TearDown() override { TestLog::restart(); }

    QString fileWith(const QByteArray &bytes)
    {
        // The number grows with each call, so a test that loads several files gives each its own
        // path, and no case can read what the case before it wrote.
        const QString path = dir.filePath(QStringLiteral("f%1.ply").arg(++files));
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // Hands the object back after a failed load too, so a caller has to look at result before
    // trusting the mesh. The handler ends with this function, while the object it filled lives on
    // in the caller.
    std::unique_ptr<StlObject> load(const QByteArray &bytes, int &result)
    {
        auto object = std::make_unique<StlObject>();
        PlyFileHandling handler(fileWith(bytes), object.get());
        result = handler.load();
        return object;
    }

    std::unique_ptr<StlObject> loaded(const QByteArray &bytes)
    {
        int result = 0;
        auto object = load(bytes, result);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and does not
        // compile in a function that returns one. After a failure the test goes on with the object
        // as the load left it, and the log printed here says why.
        EXPECT_EQ(result, 1) << TestLog::text().toStdString();
        return object;
    }

    QTemporaryDir dir;
    int files = 0;
};

std::vector<Corners> trianglesOf(const StlObject &object)
{
    std::vector<Corners> triangles;
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        const StlTriangle *t = object.triangleAt(i);
        // Corners are told by index and not by pointer, so the triangles of two meshes loaded
        // separately can be compared.
        triangles.push_back({t->vertex(0)->index(), t->vertex(1)->index(), t->vertex(2)->index()});
    }
    return triangles;
}

std::vector<Point3d> positionsOf(const StlObject &object)
{
    std::vector<Point3d> positions;
    for (const StlVertex *v : object.vertices())
        positions.push_back(v->position());
    return positions;
}

// Counts the lines that hold the text anywhere, not just at their start. A line that holds it
// twice counts once.
int countLines(const QByteArray &log, const char *start)
{
    int count = 0;
    for (const QByteArray &line : log.split('\n'))
        count += line.contains(start) ? 1 : 0;
    return count;
}

TEST_F(PlyFileHandlingTest, AsciiCubeLoadsWithItsMeasures)
{
    const auto object = loaded(asciiCube());
    EXPECT_EQ(object->vertexCount(), 8u);
    EXPECT_EQ(object->triangleCount(), 12u);
    EXPECT_EQ(object->liveTriangleCount(), 12u);
    // Twelve right triangles of area 0.5 make 6.
    EXPECT_NEAR(object->area(), 6.0, 1e-9);
    EXPECT_NEAR(object->volume(), 1.0, 1e-9);
    EXPECT_EQ(*object->boundingBoxMin(), Point3d(0, 0, 0));
    EXPECT_EQ(*object->boundingBoxMax(), Point3d(1, 1, 1));
    EXPECT_EQ(trianglesOf(*object)[1], (Corners{0, 3, 1}));
    // index() has to equal the place in the vertex list, which trianglesOf relies on. The file
    // gives no colours, and 255 is what a vertex has then.
    for (std::uint32_t i = 0; i < object->vertexCount(); ++i) {
        EXPECT_EQ(object->vertexAt(i)->index(), int(i));
        EXPECT_EQ(object->vertexAt(i)->colour(0), 255);
    }
}

// Header and body variations that load, with what they yield.
TEST_F(PlyFileHandlingTest, HeaderVariationsLoad)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        std::uint32_t triangles;
    };
    const QByteArray xyz = "property float x\nproperty float y\nproperty float z\n";
    const QByteArray body = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    // With two lists in a face, "2 7.5 8 3 0 1 2 9" reads as two texcoord values, 7.5 and 8, then
    // the three corners 0 1 2, then the flag 9. In the last case "2 0.5 0.5 7" and "0 8" are the
    // two note items, a list and an id each, to be passed over between the face elements. An
    // element without properties takes no words from the body, so even a count of four billion
    // must neither be refused nor use up data.
    const Case cases[] = {
        {"keywords and types in capitals",
         "PLY\nFORMAT ASCII 1.0\nELEMENT vertex 3\nPROPERTY FLOAT x\nPROPERTY Float y\nproperty FLOAT z\n"
         "element face 1\nPROPERTY LIST UCHAR INT vertex_indices\nEND_HEADER\n" + body, 1},
        {"type aliases",
         asciiPly("element vertex 3\nproperty float32 x\nproperty float64 y\nproperty int16 z\n"
                  "element face 1\nproperty list uint8 int32 vertex_indices\n", body), 1},
        {"an element without properties before the vertices",
         asciiPly("element marker 5\nelement vertex 3\n" + xyz + "element face 1\nproperty list uchar int vertex_indices\n",
                  body), 1},
        {"billions of items without properties",
         asciiPly("element marker 4000000000\nelement vertex 3\n" + xyz
                  + "element face 1\nproperty list uchar int vertex_indices\n", body), 1},
        {"a comment holding keywords", asciiPly("comment element face 99 end_header\nelement vertex 3\n" + xyz
                                                    + "element face 1\nproperty list uchar int vertex_indices\n", body), 1},
        {"an unknown scalar skipped as one word",
         asciiPly("element vertex 3\n" + xyz + "property fancy w\nelement face 1\nproperty list uchar int vertex_indices\n",
                  "0 0 0 a\n1 0 0 b\n0 1 0 c\n3 0 1 2\n"), 1},
        {"the list named vertex_index after another list",
         asciiPly("element vertex 3\n" + xyz + "element face 1\nproperty list uchar int texcoord\n"
                  "property list uchar int vertex_index\nproperty uchar flags\n",
                  "0 0 0\n1 0 0\n0 1 0\n2 7.5 8 3 0 1 2 9\n"), 1},
        {"lines ended by CR LF", QByteArray(asciiPly("element vertex 3\n" + xyz
                                                         + "element face 1\nproperty list uchar int vertex_indices\n",
                                                     body)).replace("\n", "\r\n"), 1},
        {"two face elements and an element between them",
         asciiPly("element vertex 4\n" + xyz + "element face 1\nproperty list uchar int vertex_indices\n"
                  "element note 2\nproperty list uchar float values\nproperty int id\n"
                  "element face 2\nproperty list uchar int vertex_indices\n",
                  "0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 1 2\n2 0.5 0.5 7\n0 8\n3 0 1 3\n3 0 2 3\n"), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto object = loaded(c.file);
        // The case that yields three triangles is the one with a fourth vertex.
        EXPECT_EQ(object->vertexCount(), 3u + (c.triangles == 3 ? 1u : 0u));
        EXPECT_EQ(object->triangleCount(), c.triangles);
        EXPECT_EQ(trianglesOf(*object)[0], (Corners{0, 1, 2}));
        EXPECT_EQ(object->vertexAt(1)->position(), Point3d(1, 0, 0));
    }
}

// Each bad file answers 0 with one ERROR line that says what is wrong.
TEST_F(PlyFileHandlingTest, BadFilesFailWithOneErrorLine)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        const char *logged;
    };
    const QByteArray xyz = "property float x\nproperty float y\nproperty float z\n";
    const QByteArray faces = "element face 1\nproperty list uchar int vertex_indices\n";
    const QByteArray vertices = "0 0 0\n1 0 0\n0 1 0\n";
    const QByteArray longWord(3000, 'w');
    // 255 corners over three vertices: the first 254 cycle through 0, 1 and 2, and the last is 3,
    // one past the end. With the bad index in the last place, a check of the first corners alone
    // would miss it.
    QByteArray gon = "255";
    for (int i = 0; i < 255; ++i)
        gon += ' ' + QByteArray::number(i < 254 ? i % 3 : 3);
    // One corner more than the 512 a face may have. The indices are all 0 and so in range, which
    // leaves the count as the one thing to complain about.
    QByteArray tooMany = "513";
    for (int i = 0; i < 513; ++i)
        tooMany += " 0";
    // The expected texts name the element and, where there is one, the item or value at fault. The
    // count of 4000000000 is refused here but accepted in HeaderVariationsLoad: these vertices
    // have properties, so their items need bytes that the file does not have, while items without
    // properties need none.
    const Case cases[] = {
        {"no format", "ply\nelement vertex 3\n" + xyz + faces + "end_header\n" + vertices + "3 0 1 2\n",
         "no known format"},
        {"an unknown format", "ply\nformat binary_middle_endian 1.0\nelement vertex 3\n" + xyz + faces + "end_header\n",
         "no known format"},
        {"no end_header", "ply\nformat ascii 1.0\nelement vertex 3\n" + xyz + faces + vertices, "without end_header"},
        {"a count that is no number", asciiPly("element vertex three\n" + xyz + faces, vertices + "3 0 1 2\n"),
         "element vertex: the count \"three\""},
        {"a negative count", asciiPly("element vertex -3\n" + xyz + faces, vertices + "3 0 1 2\n"),
         "element vertex: the count \"-3\""},
        {"a count beyond the bytes", asciiPly("element vertex 4000000000\n" + xyz + faces, vertices + "3 0 1 2\n"),
         "element vertex: 4000000000 items cannot fit"},
        {"a name over 63 characters", asciiPly("element vertex 3\nproperty float " + QByteArray(64, 'n') + "\n", ""),
         "longer than 63 characters"},
        {"a word over 2047 characters", asciiPly("element vertex 3\n" + longWord + "\n" + xyz + faces, vertices),
         "longer than 2047 characters"},
        {"0 vertices", asciiPly("element vertex 0\n" + xyz + faces, "3 0 1 2\n"), "element vertex: 0 vertices"},
        {"a face of 2 corners", asciiPly("element vertex 3\n" + xyz + faces, vertices + "2 0 1\n"),
         "element face, item 0: a face needs 3 to 512 corners"},
        {"a face of 0 corners", asciiPly("element vertex 3\n" + xyz + faces, vertices + "0\n"),
         "element face, item 0: a face needs 3 to 512 corners"},
        {"a face of 513 corners", asciiPly("element vertex 3\n" + xyz + faces, vertices + tooMany + "\n"),
         "a face needs 3 to 512 corners"},
        {"an index beyond the vertices", asciiPly("element vertex 3\n" + xyz + faces, vertices + "3 0 1 3\n"),
         "element face, item 0: vertex index 3 is not below the vertex count 3"},
        {"a 255-gon naming a missing vertex", asciiPly("element vertex 3\n" + xyz + faces, vertices + gon + "\n"),
         "vertex index 3 is not below"},
        {"a 255-gon running past the end", asciiPly("element vertex 3\n" + xyz + faces, vertices + "255 0 1 2\n"),
         "element face, item 0: the data ends"},
        {"a truncated face list", asciiPly("element vertex 3\n" + xyz + faces, vertices + "3 0 1"),
         "element face, item 0: the data ends"},
        {"a word that is no number", asciiPly("element vertex 3\n" + xyz + faces, "0 0 0\n1 zero 0\n0 1 0\n3 0 1 2\n"),
         "element vertex, item 1"},
        {"faces before vertices", asciiPly(faces + "element vertex 3\n" + xyz, "3 0 1 2\n" + vertices),
         "element face comes before element vertex"},
        {"an unknown list type", asciiPly("element vertex 3\n" + xyz + "element face 1\nproperty list uchar long v\n",
                                          vertices + "3 0 1 2\n"),
         "element face, property v: unknown type"},
        {"an unknown coordinate type", asciiPly("element vertex 3\nproperty real x\nproperty float y\nproperty float z\n"
                                                + faces, vertices + "3 0 1 2\n"),
         "element vertex, property x: a coordinate must be a known scalar type"},
        {"vertices without triangles", asciiPly("element vertex 3\n" + xyz, vertices), "holds no triangles"},
        {"an empty file", "", "is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestLog::restart();
        // Starts at neither 0 nor 1, so the 0 expected below has to come from the handler.
        int result = -1;
        load(c.file, result);
        EXPECT_EQ(result, 0);
        const QByteArray log = TestLog::text();
        // Exactly one: a failure reported both where it is found and again by a caller would give
        // 2.
        EXPECT_EQ(countLines(log, "ERROR"), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(c.logged)) << log.toStdString();
    }
}

TEST_F(PlyFileHandlingTest, BinaryBodiesInBothByteOrdersMatchTheText)
{
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        BinaryBody body(big);
        // Coordinates as shorts, a colour, then faces with a scalar before the list.
        const short corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
        // A vertex takes 3 × 2 + 3 = 9 bytes. Red is ten times the vertex number, so vertex 5 has
        // 50, and a reader that is one item off shows another value.
        for (int v = 0; v < 8; ++v)
            body << corners[v][0] << corners[v][1] << corners[v][2] << std::uint8_t(10 * v) << std::uint8_t(1)
                 << std::uint8_t(2);
        const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                  {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
        // A face takes 2 + 4 + 3 × 4 = 18 bytes: the flags, a list count that is itself four bytes
        // wide, and the corners. A reader that took the count for one byte would lose its place at
        // the first face.
        for (const auto &face : faces)
            body << std::uint16_t(7) << std::int32_t(3) << face[0] << face[1] << face[2];
        const QByteArray file = QByteArray("ply\nFORMAT ") + (big ? "BINARY_BIG_ENDIAN" : "binary_little_endian")
                                + " 1.0\nelement vertex 8\nproperty short x\nproperty short y\nproperty short z\n"
                                  "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                                  "element face 12\nproperty ushort flags\nproperty list int int vertex_indices\n"
                                  "end_header\n"
                                + body.bytes();
        const auto object = loaded(file);
        // The same cube read as text is the reference. Its faces stand in the same order, so
        // shorts and decimal words must end as equal coordinates and equal corner triples.
        const auto text = loaded(asciiCube());
        EXPECT_EQ(positionsOf(*object), positionsOf(*text));
        EXPECT_EQ(trianglesOf(*object), trianglesOf(*text));
        EXPECT_NEAR(object->volume(), 1.0, 1e-9);
        EXPECT_EQ(object->vertexAt(5)->colour(0), 50);
        EXPECT_EQ(object->vertexAt(5)->colour(1), 1);
        EXPECT_EQ(object->vertexAt(5)->colour(2), 2);
    }
}

TEST_F(PlyFileHandlingTest, CoordinatesAreFoundByNameWhereverTheyStand)
{
    // The first vertex line "0 0 1 2 5 6 3 2 1" holds a normal 0 0 1, a list of two values 5 6,
    // then z = 3, y = 2, x = 1, hence the position (1, 2, 3). The list is 2, 0 and 1 items long in
    // the three lines, so the coordinates stand at another word in each line and no fixed offset
    // finds them.
    const auto object = loaded(asciiPly("element vertex 3\nproperty float nx\nproperty float ny\nproperty float nz\n"
                                        "property list uchar float extra\nproperty double z\nproperty float y\n"
                                        "property float x\nelement face 1\nproperty list uchar int vertex_indices\n",
                                        "0 0 1 2 5 6 3 2 1\n0 0 1 0 6 0 4\n0 0 1 1 9 7 8 9\n3 0 1 2\n"));
    EXPECT_EQ(positionsOf(*object), (std::vector<Point3d>{{1, 2, 3}, {4, 0, 6}, {9, 8, 7}}));
}

TEST_F(PlyFileHandlingTest, BinaryTruncationsAndOverrunsFail)
{
    struct Case
    {
        const char *name;
        QByteArray faceBody;
        const char *logged;
    };
    BinaryBody vertices(false);
    // Bare floats of four bytes, as the header below declares: three vertices in 36 bytes.
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        vertices << v;
    BinaryBody gonPastEnd(false), gonOutOfRange(false), cut(false);
    // The list claims 255 corners, which with its count would be 1 + 255 × 4 = 1021 bytes, but
    // only 13 follow.
    gonPastEnd << std::uint8_t(255) << 0 << 1 << 2;
    gonOutOfRange << std::uint8_t(255);
    // All 1021 bytes are there this time, and corner 200 alone is out of range, deep inside the
    // list. The message has to name its value, 1000.
    for (int i = 0; i < 255; ++i)
        gonOutOfRange << (i == 200 ? 1000 : i % 3);
    // Nine of a triangle's 13 bytes: the count and two corners.
    cut << std::uint8_t(3) << 0 << 1;
    const Case cases[] = {
        {"a 255-gon past the end", gonPastEnd.bytes(), "element face, item 0: the data ends"},
        {"a 255-gon out of range", gonOutOfRange.bytes(), "vertex index 1000 is not below the vertex count 3"},
        {"a triangle cut short", cut.bytes(), "element face, item 0: the data ends"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestLog::restart();
        int result = -1;
        load("ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
             "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
                 + vertices.bytes() + c.faceBody,
             result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(countLines(TestLog::text(), "ERROR"), 1) << TestLog::text().toStdString();
        EXPECT_TRUE(TestLog::text().contains(c.logged)) << TestLog::text().toStdString();
    }
    TestLog::restart();
    int result = -1;
    // In a text body an unknown scalar is skipped as one word, but in a binary body its width is
    // not known, so nothing behind it could be found and the load has to fail. No body follows the
    // header here, so the header alone must bring the message.
    load("ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
         "property float z\nproperty mystery w\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n",
         result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(TestLog::text().contains("element vertex, property w: unknown type")) << TestLog::text().toStdString();
}

// A text file of the given vertices (x y z lines) and one face line.
QByteArray polygonPly(const QByteArray &vertices, int vertexCount, const QByteArray &face)
{
    // vertexCount has to equal the number of lines in vertices: with a smaller one the face would
    // be read from a vertex line, with a larger one the face line would be taken as a vertex.
    return asciiPly("element vertex " + QByteArray::number(vertexCount)
                        + "\nproperty float x\nproperty float y\nproperty float z\n"
                          "element face 1\nproperty list ushort int vertex_indices\n",
                    vertices + face + "\n");
}

// A face list of 0 … n − 1.
QByteArray faceOfFirst(int n)
{
    QByteArray face = QByteArray::number(n);
    for (int i = 0; i < n; ++i)
        face += ' ' + QByteArray::number(i);
    return face;
}

QByteArray regularPolygon(int n)
{
    QByteArray vertices;
    for (int i = 0; i < n; ++i) {
        // Corners on a circle of radius 10, counter-clockwise seen from above. Nine significant
        // digits are enough to tell any two floats apart, so the text costs nothing against a
        // float coordinate.
        const double a = 2 * M_PI * i / n;
        vertices += QByteArray::number(10 * std::cos(a), 'g', 9) + ' ' + QByteArray::number(10 * std::sin(a), 'g', 9)
                    + " 0\n";
    }
    return vertices;
}

TEST_F(PlyFileHandlingTest, PolygonsAreTriangulatedInTheirPlane)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        std::uint32_t triangles;
        double area;
    };
    const QByteArray lShape = "0 0 0\n2 0 0\n2 1 0\n1 1 0\n1 2 0\n0 2 0\n";
    const QByteArray tiltedQuad = "0 0 0\n1 0 1\n1 1 1\n0 1 0\n";
    // A polygon of n corners gives n − 2 triangles: 2 for the quads, 4 for the L, 253 for the
    // 255-gon. The tilted quad measures 1 by √2, and the L is a square of side 2 less a unit
    // square. The 255-gon is made of 255 slices of ½ · 10² · sin(2π / 255) each.
    const Case cases[] = {
        {"a quad", polygonPly("0 0 0\n1 0 0\n1 1 0\n0 1 0\n", 4, "4 0 1 2 3"), 2, 1},
        {"a tilted quad", polygonPly(tiltedQuad, 4, "4 0 1 2 3"), 2, std::sqrt(2.0)},
        {"a concave L", polygonPly(lShape, 6, "6 0 1 2 3 4 5"), 4, 3},
        {"a 255-gon", polygonPly(regularPolygon(255), 255, faceOfFirst(255)), 253,
         0.5 * 255 * 100 * std::sin(2 * M_PI / 255)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestLog::restart();
        const auto object = loaded(c.file);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->triangleCount(), c.triangles);
        double area = 0;
        for (std::uint32_t k = 0; k < object->triangleCount(); ++k) {
            const StlTriangle *t = object->triangleAt(k);
            area += t->area();
            // The file's winding is kept: every piece faces the polygon's way.
            ASSERT_TRUE(t->normal());
            EXPECT_GT(t->normal()->dot(*object->triangleAt(0)->normal()), 0.99);
        }
        // The areas are summed without a sign, so pieces that overlap or reach outside the outline
        // make the sum too large instead of cancelling out. The tolerance is relative, one part in
        // ten thousand of the expected area.
        EXPECT_NEAR(area, c.area, 1e-4 * c.area);
        EXPECT_EQ(countLines(TestLog::text(), "WARNING"), 0) << TestLog::text().toStdString();
        // Edges and then shells are built before the check, so that it sees the whole mesh and not
        // just vertices and triangles.
        object->buildEdges(false);
        object->buildShells(false);
        EXPECT_EQ(checkMeshConsistency(*object), "");
    }
}

TEST_F(PlyFileHandlingTest, ADegeneratePolygonEndsWithoutHanging)
{
    // 255 corners cycling over a square's four vertices, then a proper triangle.
    QByteArray gon = "255";
    // The corners run 0 1 2 3 0 1 … and stop at 2 after more than 63 rounds. The outline lies on
    // itself, so no proper triangulation exists and a search for the next piece to cut off may
    // find none.
    for (int i = 0; i < 255; ++i)
        gon += ' ' + QByteArray::number(i % 4);
    const auto object = loaded(asciiPly("element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
                                        "element face 2\nproperty list uchar int vertex_indices\n",
                                        "0 0 0\n1 0 0\n1 1 0\n0 1 0\n" + gon + "\n3 0 2 3\n"));
    ASSERT_TRUE(object);
    // How many triangles the 255-gon leaves is not asserted. The last triangle has to be the
    // second face, which shows that reading went on at the right word after the bad polygon.
    EXPECT_EQ(trianglesOf(*object).back(), (Corners{0, 2, 3}));
    EXPECT_EQ(countLines(TestLog::text(), "ERROR"), 0) << TestLog::text().toStdString();
}

TEST_F(PlyFileHandlingTest, TristripsRestartAtMinusOne)
{
    BinaryBody body(false);
    // Seven vertices of three floats, 84 bytes in all. The place of the first strip's count below
    // depends on that size.
    for (int v = 0; v < 7; ++v)
        body << float(v) << float(v * v % 5) << float(v % 2);
    // Eight list entries, as the −1 counts towards the length of the list. The count itself is not
    // written here but put in when the file is joined.
    for (int index : {0, 1, 2, 3, -1, 4, 5, 6})
        body << index;
    body << std::uint8_t(9);
    body << 5;
    for (int index : {6, 5, 4, 3, 2})
        body << index;
    body << std::uint8_t(9);
    // The first strip's count goes in at byte 12 × 7 = 84, right behind the vertices, as the four
    // little-endian bytes of 8. The length 4 is passed along because the literal holds zero bytes,
    // at which a plain string would end.
    const auto object = loaded(QByteArray("ply\nformat binary_little_endian 1.0\nelement vertex 7\n"
                                          "property float x\nproperty float y\nproperty float z\n"
                                          "element tristrips 2\nproperty list int int vertex_indices\n"
                                          "property uchar tag\nend_header\n")
                               + body.bytes().left(12 * 7) + QByteArray::fromRawData("\x08\0\0\0", 4)
                               + body.bytes().mid(12 * 7));
    // 0 1 2 3 gives (0,1,2) and then (2,1,3), with the first two corners swapped so that the
    // winding stays the same. The swapping starts afresh after −1: 4 5 6 begins at an odd place in
    // the list and is still taken unswapped. The second strip, 6 5 4 3 2, gives (6,5,4), (4,5,3)
    // and (4,3,2), and is found only if the tag behind the first list is passed over.
    EXPECT_EQ(trianglesOf(*object),
              (std::vector<Corners>{{0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {6, 5, 4}, {4, 5, 3}, {4, 3, 2}}));
}

TEST_F(PlyFileHandlingTest, DegenerateAndNonFiniteTrianglesAreDeleted)
{
    // Triangle 1 uses vertex 3, whose x is not a number. Triangle 2 joins vertices 0, 1 and 4, and
    // since vertex 4 lies on vertex 1 it has no area, though its three indices differ.
    const auto object = loaded(asciiPly("element vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
                                        "element face 3\nproperty list uchar int vertex_indices\n",
                                        "0 0 0\n1 0 0\n0 1 0\nnan 5 5\n1 0 0\n3 0 1 2\n3 0 1 3\n3 0 1 4\n"));
    // Deleted triangles keep their place in the list and stay in triangleCount(), so indices still
    // follow the file. liveTriangleCount() leaves them out.
    ASSERT_EQ(object->triangleCount(), 3u);
    EXPECT_FALSE(object->triangleAt(0)->isDeleted());
    EXPECT_TRUE(object->triangleAt(1)->isDeleted());
    EXPECT_TRUE(object->triangleAt(2)->isDeleted());
    EXPECT_EQ(object->liveTriangleCount(), 1u);
    EXPECT_NEAR(object->area(), 0.5, 1e-12);
    // Vertex 3 has y = z = 5, so a maximum of (1, 1, 0) shows that it is kept out of the box as a
    // whole and not just in x.
    EXPECT_EQ(*object->boundingBoxMax(), Point3d(1, 1, 0));
}

TEST_F(PlyFileHandlingTest, WrittenHeaderPadsCountsAndSkipsDeletedTriangles)
{
    // The thirteenth face names vertex 0 twice, so it has no area and is loaded as a deleted
    // triangle.
    auto object = loaded(asciiPly("element vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
                                  "element face 13\nproperty list uchar int vertex_indices\n",
                                  QByteArray(CubeVertices) + CubeFaces + "3 0 0 1\n"));
    ASSERT_EQ(object->triangleCount(), 13u);
    const QString path = dir.filePath(QStringLiteral("out.ply"));
    PlyFileHandling writer(path, object.get());
    ASSERT_EQ(writer.saveAsciiFile(), 1);
    const QByteArray text = readFile(path);
    // Both counts are padded with blanks to ten columns, 8 with nine blanks and 12 with eight. The
    // face count is that of the live triangles, 12, and not triangleCount(), which is 13. It has
    // to agree with the face lines that follow, or the file could not be loaded again.
    EXPECT_TRUE(text.startsWith("ply\nformat ascii 1.0\ncomment generated by Velmora\nelement vertex 8         \n"
                                "property float x\nproperty float y\nproperty float z\nelement face 12        \n"
                                "property list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n"))
        << text.toStdString();
    // The last line is the cube's last face, so the deleted "3 0 0 1" behind it was not written.
    EXPECT_TRUE(text.endsWith("3 1 7 5\n"));
}

TEST_F(PlyFileHandlingTest, SavedFilesReloadWithTheSameMesh)
{
    // 1.125 is 9/8, exact in binary and short in decimal. Neither text nor a float rounds it, so
    // the positions can be compared for equality after the round trip.
    const auto original = loaded(asciiPly("element vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
                                          "element face 12\nproperty list uchar int vertex_indices\n",
                                          QByteArray(CubeVertices).replace("1", "1.125") + CubeFaces));
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        const QString path = dir.filePath(binary ? QStringLiteral("b.ply") : QStringLiteral("a.ply"));
        PlyFileHandling writer(path, original.get());
        ASSERT_EQ(binary ? writer.saveBinaryFile() : writer.saveAsciiFile(), 1);
        // One check for both formats: the keyword has to be in the binary file and must not be in
        // the text file.
        EXPECT_EQ(readFile(path).contains("binary_little_endian"), binary);
        auto reloaded = std::make_unique<StlObject>();
        PlyFileHandling reader(path, reloaded.get());
        ASSERT_EQ(reader.load(), 1) << TestLog::text().toStdString();
        EXPECT_EQ(positionsOf(*reloaded), positionsOf(*original));
        EXPECT_EQ(trianglesOf(*reloaded), trianglesOf(*original));
        EXPECT_DOUBLE_EQ(reloaded->volume(), original->volume());
    }
}

TEST_F(PlyFileHandlingTest, TransformedSaveWritesMappedPositions)
{
    const auto object = loaded(asciiCube());
    Matrix4d shift;
    // Elements 12 and 14 shift x and z, so vertex 7 goes from (1, 1, 1) to (11, 1, −1).
    shift.m[12] = 10;
    shift.m[14] = -2;
    const QString path = dir.filePath(QStringLiteral("moved.ply"));
    PlyFileHandling writer(path, object.get());
    // The writer is given an address, so the matrix has to live until the save is done.
    writer._transform = &shift;
    ASSERT_EQ(writer.saveBinaryFile(), 1);
    const auto moved = loaded(readFile(path));
    EXPECT_EQ(moved->vertexAt(7)->position(), Point3d(11, 1, -1));
    // The mapping is applied on the way into the file; the mesh in memory keeps its positions.
    EXPECT_EQ(object->vertexAt(7)->position(), Point3d(1, 1, 1));
}

TEST_F(PlyFileHandlingTest, FactoryMakesThePlyHandlerAndItsEstimate)
{
    const QString path = fileWith(asciiCube());
    StlObject object;
    // The factory returns a plain pointer that the caller has to delete, which the unique_ptr
    // does.
    const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(path, &object));
    ASSERT_NE(dynamic_cast<PlyFileHandling *>(handler.get()), nullptr);
    EXPECT_EQ(handler->_fileType, FileHandling::PlyType);
    ASSERT_NE(handler->splittingFile(), nullptr);
    // 330 for each of the twelve faces, 3960 in all. Nothing has been loaded at this point, so the
    // number of faces comes from the file and not from the object.
    EXPECT_EQ(handler->estimateMemory(), 330 * 12);
    // The header stops before end_header, so its 99999 faces must not enter the estimate and the
    // answer is 0. Asking for the estimate takes no object.
    PlyFileHandling broken(fileWith("ply\nformat ascii 1.0\nelement face 99999\n"), nullptr);
    EXPECT_EQ(broken.estimateMemory(), 0);
}

} // namespace

// Binary items of fixed size and plain face lists are read without walking properties;
// the walk over the same values in other layouts must give the same mesh.
TEST_F(PlyFileHandlingTest, PlainBinaryLayoutsReadLikeTheWalkedOnes)
{
    const MeshShape sphere = MeshShapes::sphere({1, -2, 3}, 5, 6, 9);
    const QByteArray plain = plyFile(sphere, PlyFixtureFormat::BigEndian);
    // 11 is the length of "end_header" with its line feed; the binary values begin right behind
    // it.
    const int body = plain.indexOf("end_header\n") + 11;
    // The same values with a list in the vertex element and a scalar before each face's
    // list, so that both readers walk every property.
    BinaryBody walked(true);
    const char *values = plain.constData() + body;
    for (std::size_t v = 0; v < sphere.positions.size(); ++v, values += 12) {
        // An empty list: a count of 0 in one byte and no items. It is enough to give the vertex
        // element a list, and so no fixed item size by its declaration.
        walked << std::uint8_t(0);
        for (int k = 0; k < 3; ++k) {
            // The coordinate is taken from the bytes of the plain file and not from the sphere, so
            // both files hold the same floats bit for bit. It is turned into the host's order here
            // because BinaryBody reverses it once more on the way out.
            float coordinate;
            std::memcpy(&coordinate, values + 4 * k, 4);
            std::reverse(reinterpret_cast<char *>(&coordinate), reinterpret_cast<char *>(&coordinate) + 4);
            walked << coordinate;
        }
    }
    // The flag 7, the count 3 and the corners take 14 bytes, against 13 for a face in the plain
    // layout.
    for (const auto &face : sphere.faces)
        walked << std::uint8_t(7) << std::uint8_t(3) << std::int32_t(face[0]) << std::int32_t(face[1])
               << std::int32_t(face[2]);
    const QByteArray other = "ply\nformat binary_big_endian 1.0\nelement vertex "
                             + QByteArray::number(int(sphere.positions.size()))
                             + "\nproperty list uchar int none\nproperty float x\nproperty float y\nproperty float z\n"
                               "element face "
                             + QByteArray::number(int(sphere.faces.size()))
                             + "\nproperty uchar flag\nproperty list uchar int vertex_indices\nend_header\n"
                             + walked.bytes();
    const auto fast = loaded(plain);
    const auto slow = loaded(other);
    EXPECT_EQ(trianglesOf(*fast), trianglesOf(*slow));
    EXPECT_EQ(positionsOf(*fast), positionsOf(*slow));
    EXPECT_EQ(fast->triangleCount(), sphere.faces.size());
    EXPECT_DOUBLE_EQ(fast->area(), slow->area());
}

namespace {

// Everything a load leaves in the mesh that the cores could get wrong: each vertex's
// position and triangles in list order, each triangle's corners, normal and deleted bit,
// the sums and the box.
struct LoadedMesh
{
    int result = 0;
    std::vector<Point3d> positions;
    std::vector<std::vector<int>> vertexTriangles;
    std::vector<Corners> triangles;
    std::vector<Point3d> normals;
    std::vector<bool> deleted;
    double area = 0;
    double volume = 0;
    std::uint32_t live = 0;
    Point3d boxMin, boxMax;
    std::string consistency;
};

LoadedMesh loadedMesh(const QString &path)
{
    StlObject object;
    PlyFileHandling handler(path, &object);
    LoadedMesh mesh;
    mesh.result = handler.load();
    // Positions and the triangles around the vertices are collected before the result is looked
    // at, so that two failed loads can be compared in these as well.
    mesh.positions = positionsOf(object);
    for (const StlVertex *v : object.vertices()) {
        std::vector<int> listed;
        for (std::uint32_t i = 0; i < v->triangleCount(); ++i)
            listed.push_back(v->triangleAt(i)->index());
        mesh.vertexTriangles.push_back(listed);
    }
    // The code below dereferences the box pointers and takes the mesh as finished. After a failed
    // load the remaining members keep their defaults, which are equal in both runs.
    if (mesh.result != 1)
        return mesh;
    mesh.triangles = trianglesOf(object);
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        Point3d normal;
        object.triangleAt(i)->getNormal(normal);
        mesh.normals.push_back(normal);
        mesh.deleted.push_back(object.triangleAt(i)->isDeleted());
    }
    mesh.area = object.area();
    mesh.volume = object.volume();
    mesh.live = object.liveTriangleCount();
    mesh.boxMin = *object.boundingBoxMin();
    mesh.boxMax = *object.boundingBoxMax();
    // Built after the values above are copied, so those show the state the load itself left.
    object.buildEdges(false);
    object.buildShells(false);
    mesh.consistency = checkMeshConsistency(object);
    return mesh;
}

} // namespace

// Binary files large enough to be read and built on the cores give, bit for bit, the mesh
// and the log that one thread gives, also where a late face leaves the plain layout or
// names a vertex that is not there, and with a first vertex that is not finite.
TEST_F(PlyFileHandlingTest, LargeBinaryFilesLoadOnTheCoresAsOnOne)
{
    // Loops of 1024 items go on the cores: the sphere's mesh is made there in several blocks.
    const SmallParallelBlocks smallBlocks(1024);
    const MeshShape sphere = MeshShapes::sphere({1, -2, 3}, 5, 40, 80);
    const int last = int(sphere.faces.size()) - 1;
    const int vertexCount = int(sphere.positions.size());
    struct Case
    {
        const char *name;
        bool bigEndian;
        std::vector<int> lastFace; // replaces the sphere's last face
        int expected;
    };
    // The two odd faces stand last, after the plain ones have been taken. A quad has a count of 4
    // and 17 bytes instead of 13, so the faces no longer have one size, and vertexCount is the
    // first index that no vertex has.
    const std::vector<Case> cases = {
        {"little-endian", false, {}, 1},
        {"big-endian", true, {}, 1},
        {"a last quad", false, {sphere.faces[last][0], sphere.faces[last][1], sphere.faces[last][2], 0}, 1},
        {"a last index past the vertices", true, {0, 1, vertexCount}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BinaryBody body(c.bigEndian);
        for (int v = 0; v < vertexCount; ++v) {
            const Point3d &p = sphere.positions[std::size_t(v)];
            const float nan = std::numeric_limits<float>::quiet_NaN();
            // Only the x of vertex 0 is not a number; its y and z are finite, so a test of all
            // three coordinates is needed to find it.
            body << (v == 0 ? nan : float(p.x)) << float(p.y) << float(p.z);
        }
        for (int f = 0; f <= last; ++f) {
            std::vector<int> face(sphere.faces[std::size_t(f)].begin(), sphere.faces[std::size_t(f)].end());
            if (f == last && !c.lastFace.empty())
                face = c.lastFace;
            body << std::uint8_t(face.size());
            for (const int corner : face)
                body << std::int32_t(corner);
        }
        const QString path = fileWith(QByteArray("ply\nformat ") + (c.bigEndian ? "binary_big_endian" : "binary_little_endian")
                                      + " 1.0\nelement vertex " + QByteArray::number(vertexCount)
                                      + "\nproperty float x\nproperty float y\nproperty float z\nelement face "
                                      + QByteArray::number(last + 1)
                                      + "\nproperty list uchar int vertex_indices\nend_header\n" + body.bytes());
        // The switch is global and must be set back before the second load. If it stayed on, both
        // runs would use one thread and their equality would say nothing.
        Parallel::forceSerial(true);
        TestLog::restart();
        LoadedMesh serial = loadedMesh(path);
        const QByteArray serialLog = TestLog::text();
        Parallel::forceSerial(false);
        TestLog::restart();
        LoadedMesh cores = loadedMesh(path);
        EXPECT_EQ(cores.result, c.expected);
        EXPECT_EQ(serial.result, c.expected);
        EXPECT_EQ(countLines(TestLog::text(), "ERROR"), c.expected == 1 ? 0 : 1);
        EXPECT_EQ(countLines(TestLog::text(), "ERROR"), countLines(serialLog, "ERROR"));
        // Vertex 0 is not a number on both, which no equality takes.
        ASSERT_EQ(cores.positions.size(), serial.positions.size());
        EXPECT_TRUE(std::isnan(cores.positions[0].x) && std::isnan(serial.positions[0].x));
        // A value that is not a number is unequal even to itself, so comparing the whole lists
        // would fail on correct meshes. Vertex 0 is therefore taken out on both sides, after its x
        // has been checked by itself.
        cores.positions.erase(cores.positions.begin());
        serial.positions.erase(serial.positions.begin());
        EXPECT_EQ(cores.positions, serial.positions);
        EXPECT_EQ(cores.vertexTriangles, serial.vertexTriangles);
        EXPECT_EQ(cores.triangles, serial.triangles);
        EXPECT_EQ(cores.normals, serial.normals);
        EXPECT_EQ(cores.deleted, serial.deleted);
        // Compared exactly and not within a tolerance. The result of adding doubles depends on how
        // they are grouped, so the cores have to add in the same groups as the single thread does.
        EXPECT_EQ(cores.area, serial.area);
        EXPECT_EQ(cores.volume, serial.volume);
        EXPECT_EQ(cores.live, serial.live);
        EXPECT_EQ(cores.boxMin, serial.boxMin);
        EXPECT_EQ(cores.boxMax, serial.boxMax);
        // The failing case has no mesh to look at here: its box and its consistency text are still
        // the defaults.
        if (c.expected == 1) {
            // The vertex that is not finite deletes its fan and stays out of the box.
            EXPECT_LT(cores.live, cores.triangles.size());
            EXPECT_TRUE(std::isfinite(cores.boxMin.x) && std::isfinite(cores.boxMax.x));
            EXPECT_EQ(cores.consistency, "");
        }
    }
}

// A binary body of several blocks is read through one buffer whose blocks cut vertices and
// faces apart: the mesh is the file's, a face that leaves the plain layout late in the file
// is still taken, and a bad index or a file cut short fails at its own item.
TEST_F(PlyFileHandlingTest, BinaryBodiesOfManyBlocksReadWhole)
{
    // Keeps the file reads small for as long as this object lives, so that a sphere of moderate
    // size spans several blocks. It has to stand before the size checks below, which ask
    // fileReadSize for the sizes in force.
    const SmallFileReads smallReads;
    const MeshShape sphere = MeshShapes::sphere({1, -2, 3}, 5, 32, 50);
    const int faceCount = int(sphere.faces.size());
    const int vertexCount = int(sphere.positions.size());
    // A face in the body's last block: the blocks before it are read on the cores, in
    // pieces.
    const int late = faceCount - 16;
    // A vertex takes 12 bytes and a plain face 1 + 3 × 4 = 13, so the left side is where the late
    // face begins in the body. If the sphere or the block sizes change, the test stops here
    // instead of quietly covering a single block.
    ASSERT_GT(12 * std::size_t(vertexCount) + 13 * std::size_t(late), 3 * fileReadSize(PlyBody::BlockBytes));
    ASSERT_GT(12 * std::size_t(vertexCount), 4 * fileReadSize(PlyBody::PieceBytes));
    struct Case
    {
        const char *name;
        bool bigEndian;
        std::vector<int> lateFace; // replaces the face `late`
        int cutBytes;              // taken off the file's end
        int expected;
        const char *error; // the one error line's item, or null
    };
    const Corners &replaced = sphere.faces[std::size_t(late)];
    // The cases keep just the c_str() pointers of these two strings, so the strings need names and
    // have to live as long as the cases do.
    const std::string lateItem = "element face, item " + std::to_string(late) + ":";
    // Cutting 20 bytes takes the last face of 13 and 7 bytes of the one before it, which keeps 6.
    // The data therefore ends in item faceCount − 2.
    const std::string cutItem = "element face, item " + std::to_string(faceCount - 2) + ":";
    const std::vector<Case> cases = {
        {"little-endian", false, {}, 0, 1, nullptr},
        {"big-endian", true, {}, 0, 1, nullptr},
        {"a late quad", false, {replaced[0], replaced[1], replaced[2], 0}, 0, 1, nullptr},
        {"a late index past the vertices", true, {0, 1, vertexCount}, 0, 0, lateItem.c_str()},
        {"a file cut in its second last face", false, {}, 20, 0, cutItem.c_str()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BinaryBody body(c.bigEndian);
        for (const Point3d &p : sphere.positions)
            body << float(p.x) << float(p.y) << float(p.z);
        for (int f = 0; f < faceCount; ++f) {
            std::vector<int> face(sphere.faces[std::size_t(f)].begin(), sphere.faces[std::size_t(f)].end());
            if (f == late && !c.lateFace.empty())
                face = c.lateFace;
            body << std::uint8_t(face.size());
            for (const int corner : face)
                body << std::int32_t(corner);
        }
        const QByteArray file = QByteArray("ply\nformat ") + (c.bigEndian ? "binary_big_endian" : "binary_little_endian")
                                + " 1.0\nelement vertex " + QByteArray::number(vertexCount)
                                + "\nproperty float x\nproperty float y\nproperty float z\nelement face "
                                + QByteArray::number(faceCount) + "\nproperty list uchar int vertex_indices\nend_header\n"
                                + body.bytes();
        TestLog::restart();
        int result = 0;
        const auto object = load(file.left(file.size() - c.cutBytes), result);
        EXPECT_EQ(result, c.expected);
        const QByteArray log = TestLog::text();
        EXPECT_EQ(countLines(log, "ERROR"), c.error ? 1 : 0) << log.toStdString();
        if (c.error) {
            EXPECT_TRUE(log.contains(c.error)) << log.toStdString();
            continue;
        }
        std::vector<Point3d> expectedPositions;
        // The file holds floats, so the sphere's doubles go through the same rounding before they
        // are compared for equality.
        for (const Point3d &p : sphere.positions)
            expectedPositions.push_back(Point3d(float(p.x), float(p.y), float(p.z)));
        EXPECT_EQ(positionsOf(*object), expectedPositions);
        // The quad's triangles stand where it stood; the others are the file's faces.
        std::vector<Corners> triangles = trianglesOf(*object);
        std::vector<Corners> expectedTriangles = sphere.faces;
        if (!c.lateFace.empty()) {
            // The other faces give one triangle each, so whatever is over belongs to the quad, and
            // a quad makes two.
            const std::size_t fromQuad = triangles.size() - (expectedTriangles.size() - 1);
            ASSERT_EQ(fromQuad, 2u);
            // The faces before the late one give one triangle each, so the quad's two begin at
            // index late. With them and the replaced face taken out, both lists have faceCount − 1
            // entries that must agree in order, also behind the quad, where the reader has to find
            // its place again.
            triangles.erase(triangles.begin() + late, triangles.begin() + late + std::ptrdiff_t(fromQuad));
            expectedTriangles.erase(expectedTriangles.begin() + late);
        }
        EXPECT_EQ(triangles, expectedTriangles);
        object->buildEdges(false);
        object->buildShells(false);
        EXPECT_EQ(checkMeshConsistency(*object), "");
    }
}

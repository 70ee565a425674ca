/*
 * Exercises the STL handler end to end: choosing a reader, loading text and binary, counting
 * facets, estimating memory and writing both formats. Test bytes are written to a temporary
 * folder, loaded into a fresh mesh object, and judged by the object's counts and measures, the
 * return code and the log text. Saved files are compared as bytes or read back through the loader
 * or the text reader. A load returns 1 when at least one live triangle results, even if the log
 * reports damage, and 0 when none does.
 */
#include "StlFileHandling.h"

#include "FileHandlingFactory.h"
#include "FixtureFiles.h"
#include "Matrix4d.h"
#include "MemoryCheckHook.h"
#include "MemoryStream.h"
#include "MeshShapes.h"
#include "PrivateHomeFixture.h"
#include "StlFixtureWriter.h"
#include "StlObject.h"
#include "StlTextReader.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VStdFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using MeshShapes::cubeFacets;

namespace {

// Supplies the temporary folder and the helpers that turn bytes into files, files into mesh
// objects, and objects back into bytes. A facet record is twelve floats: the stored normal at 0 to
// 2, then three corners at 3 to 11.
class StlFileHandlingTest : public PrivateHomeFixture
{
protected:
    // The base set-up runs first. A fatal failure here keeps the test body from running, so no
    // test works with a folder that could not be made.
    void SetUp() override
    {
        PrivateHomeFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // Without a name, the shared counter gives f1.stl, f2.stl and so on, so files made by one test
    // do not overwrite one another.
    QString fileWith(const QByteArray &bytes, const char *name = nullptr)
    {
        const QString path = dir.filePath(name ? QString::fromLatin1(name) : QStringLiteral("f%1.stl").arg(++files));
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    // A fresh object loaded from the path through the handler's own choice of reader.
    std::unique_ptr<StlObject> load(const QString &path, int &result)
    {
        // The handler keeps a raw pointer to the object. The object is declared first, so it
        // outlives the handler, and then passes to the caller.
        auto object = std::make_unique<StlObject>();
        StlFileHandling handler(path, object.get());
        result = handler.load();
        return object;
    }

    // For input that must load; the log is printed on failure because it holds the reason. Damaged
    // files pass here too, as long as some triangles survive.
    std::unique_ptr<StlObject> loaded(const QByteArray &bytes)
    {
        int result = 0;
        auto object = load(fileWith(bytes), result);
        EXPECT_EQ(result, 1) << logText().toStdString();
        return object;
    }

    // The object written by the handler's text or binary writer.
    QByteArray saved(StlObject &object, bool binary, const Matrix4d *transform = nullptr)
    {
        const QString path = dir.filePath(QStringLiteral("out%1.stl").arg(++files));
        StlFileHandling handler(path, &object);
        // The handler's member is a pointer to non-const, so the cast lets tests pass a const
        // matrix. Null writes the coordinates unmapped.
        handler._transform = const_cast<Matrix4d *>(transform);
        EXPECT_EQ(binary ? handler.saveBinaryFile() : handler.saveAsciiFile(), 1);
        return readFile(path);
    }

    // Reads facets without building a mesh, so corners can be compared in file order. The solid
    // keyword must be consumed before the first facet, and reading stops at the first result that
    // is not a facet, be it the end or an error.
    static std::vector<StlFacetRecord> textFacets(const QByteArray &text)
    {
        MemoryStream stream(text);
        StlTextReader reader(stream);
        std::vector<StlFacetRecord> facets;
        StlFacetRecord facet{};
        if (reader.readSolidKeyword())
            while (reader.nextFacet(facet) == StlTextReader::Result::Facet)
                facets.push_back(facet);
        return facets;
    }

    // Walks the triangles by index, deleted ones included, and narrows the coordinates to float so
    // that they compare exactly with the records they came from.
    static std::vector<float> cornersOf(const StlObject &object)
    {
        std::vector<float> corners;
        for (std::uint32_t i = 0; i < object.triangleCount(); ++i)
            for (int c = 0; c < 3; ++c) {
                const StlVertex *v = object.triangleAt(i)->vertex(c);
                corners.insert(corners.end(), {float(v->x), float(v->y), float(v->z)});
            }
        return corners;
    }

    static std::vector<float> cornersOf(const std::vector<StlFacetRecord> &facets)
    {
        std::vector<float> corners;
        for (const StlFacetRecord &f : facets)
            corners.insert(corners.end(), f.begin() + 3, f.end());
        // Skipping the first three floats leaves out the stored normal, which need not match the
        // one the mesh works out for itself.
        return corners;
    }

    QTemporaryDir dir;
    int files = 0;
};

TEST_F(StlFileHandlingTest, FactoryMakesTheStlHandlerForStlPaths)
{
    // The upper-case extension shows that the choice ignores case. The path names no file made
    // here; the handler only has to be created and bound to the object.
    StlObject object;
    const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(QStringLiteral("/x/Model.STL"), &object));
    ASSERT_NE(dynamic_cast<StlFileHandling *>(handler.get()), nullptr);
    EXPECT_EQ(handler->_fileType, FileHandling::StlType);
    EXPECT_EQ(handler->_stlObj, &object);
    EXPECT_TRUE(handler->canSplit());
    const std::unique_ptr<FileHandling> byType(FileHandlingFactory::createByType(FileHandling::StlType));
    ASSERT_NE(dynamic_cast<StlFileHandling *>(byType.get()), nullptr);
    EXPECT_EQ(byType->_fileType, FileHandling::StlType);
}

TEST_F(StlFileHandlingTest, LoadsACubeFromBinaryAndFromText)
{
    for (const QByteArray &bytes : {binaryStl(cubeFacets(10)), textStl(cubeFacets(10))}) {
        const auto object = loaded(bytes);
        EXPECT_EQ(object->triangleCount(), 12u);
        EXPECT_EQ(object->liveTriangleCount(), 12u);
        // Twelve facets bring 36 corners, and equal ones are merged into the cube's 8. With edge
        // 10 the area is 6 * 100 = 600 and the volume 10 * 10 * 10 = 1000.
        EXPECT_EQ(object->vertexCount(), 8u);
        EXPECT_NEAR(object->area(), 600.0, 1e-9);
        EXPECT_NEAR(object->volume(), 1000.0, 1e-9);
        Point3d min, max;
        object->getBoundingBox(min, max);
        EXPECT_EQ(min.x, 0.0);
        EXPECT_EQ(max.z, 10.0);
    }
}

TEST_F(StlFileHandlingTest, TextToBinaryToTextKeepsTheTriangles)
{
    std::vector<StlFacetRecord> facets = cubeFacets(2.5f);
    // Element 5 is the z of the first corner and element 10 the y of the third.
    facets[3][5] = 0.1f; // corners that are not round numbers
    facets[7][10] = -1.0e-3f;
    const auto fromText = loaded(textStl(facets));
    const QByteArray text = saved(*fromText, false);
    const auto fromBinary = loaded(saved(*fromText, true));
    const QByteArray textAgain = saved(*fromBinary, false);

    // Equal text after the detour through binary shows that nothing is lost: one digit before the
    // point and eight after it make nine significant digits, enough to restore a float exactly.
    EXPECT_EQ(textAgain.toStdString(), text.toStdString());
    EXPECT_EQ(cornersOf(*fromBinary), cornersOf(facets));
    EXPECT_EQ(cornersOf(textFacets(textAgain)), cornersOf(facets));
    EXPECT_EQ(fromBinary->vertexCount(), fromText->vertexCount());
}

TEST_F(StlFileHandlingTest, WritesTextWithCrLfAndEightDigitExponents)
{
    // The stored normal 9 9 9 is ignored. The edges (1234.5, 0, 0) and (0, -0.00025, 0) have a
    // cross product with negative z, so the unit normal written is 0 0 -1.
    const auto object = loaded(binaryStl({{9, 9, 9, 0, 0, 0, 1234.5f, 0, 0, 0, -0.00025f, 0}}));
    EXPECT_EQ(saved(*object, false).toStdString(), std::string("solid Velmora\r\n"
                                                "  facet normal 0.00000000e+00 0.00000000e+00 -1.00000000e+00\r\n"
                                                "    outer loop \r\n"
                                                "      vertex 0.00000000e+00 0.00000000e+00 0.00000000e+00\r\n"
                                                "      vertex 1.23450000e+03 0.00000000e+00 0.00000000e+00\r\n"
                                                "      vertex 0.00000000e+00 -2.50000012e-04 0.00000000e+00\r\n"
                                                "    endloop\r\n"
                                                "  endfacet\r\n"
                                                "endsolid\r\n"));
}

TEST_F(StlFileHandlingTest, WritersSkipDeletedTriangles)
{
    std::vector<StlFacetRecord> facets = cubeFacets();
    // Inserted at index 5 so that live triangles follow it; a writer that merely cut the list at
    // the live count would drop a good one.
    facets.insert(facets.begin() + 5, {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2}); // collinear: a deleted triangle
    const auto object = loaded(binaryStl(facets));
    ASSERT_EQ(object->triangleCount(), 13u);
    EXPECT_EQ(object->liveTriangleCount(), 12u);
    EXPECT_TRUE(object->triangleAt(5)->isDeleted());

    const QByteArray binary = saved(*object, true);
    // An 80-byte header, a 4-byte count and 50 bytes per facet make 684 bytes. The count must be
    // 12 and not 13, or it would disagree with the records that follow.
    ASSERT_EQ(binary.size(), 84 + 12 * 50);
    EXPECT_EQ(binary.mid(0, 80), QByteArray(80, '\0'));
    // The explicit length is needed because the zero bytes would otherwise end the string after
    // its first character.
    EXPECT_EQ(binary.mid(80, 4), QByteArray("\x0c\0\0\0", 4));
    EXPECT_EQ(saved(*object, false).count("endfacet"), 12);
}

TEST_F(StlFileHandlingTest, WritersMapCornersAndNormalsThroughTheTransform)
{
    const auto object = loaded(binaryStl({{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}})); // normal +z
    Matrix4d transform;
    // Scaling is called last but acts on the corner first: x = 1 becomes 1 * 2 + 10 = 12. The
    // other order would give (1 + 10) * 2 = 22.
    transform.translate({10, 20, 30});
    transform.scale({2, 2, 3});
    const QByteArray binary = saved(*object, true, &transform);
    ASSERT_EQ(binary.size(), 134);
    // Twelve floats fill 48 of the record's 50 bytes; the two bytes behind them are not compared.
    float values[12];
    std::memcpy(values, binary.constData() + 84, sizeof values);
    // The normal is mapped like a direction and not made unit again.
    const float expected[12] = {0, 0, 3, 10, 20, 30, 12, 20, 30, 10, 22, 30};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
    EXPECT_NE(saved(*object, false, &transform).indexOf("vertex 1.20000000e+01 2.00000000e+01 3.00000000e+01\r\n"), -1);
}

TEST_F(StlFileHandlingTest, SavingFailsWithoutObjectOrWritablePath)
{
    // Both writers must refuse a null object.
    StlFileHandling unbound(dir.filePath(QStringLiteral("none.stl")), nullptr);
    EXPECT_EQ(unbound.saveAsciiFile(), 0);
    EXPECT_EQ(unbound.saveBinaryFile(), 0);
    StlObject object;
    // A folder cannot be opened for writing, so the save has to fail on the path although an
    // object is bound.
    StlFileHandling intoFolder(dir.path(), &object);
    EXPECT_EQ(intoFolder.saveBinaryFile(), 0);
    EXPECT_NE(logText().indexOf("StlFileHandling::saveBinaryFile() ERROR: cannot write"), -1);
}

TEST_F(StlFileHandlingTest, CountsFacetsAndEstimatesMemory)
{
    // A line of 1024 characters ends the count, so the twelve facets after it add nothing and the
    // result is 0.
    const QByteArray longLine = "solid x\n" + QByteArray(1024, 'x') + "\n" + textStl(cubeFacets()).mid(8);
    // Text is counted by lines that contain endfacet, not by words: two on one line count once,
    // capitals do not count, and the last line needs no line end. For binary files the declared
    // count holds unless the file is too short for it, so 7 stays 7 although 12 records are
    // present.
    const struct
    {
        const char *what;
        QByteArray bytes;
        std::uint32_t count;
    } cases[] = {
        {"text", textStl(cubeFacets()), 12},
        {"text, endfacet in any line, case-sensitive", "solid\nendfacet endfacet\n ENDFACET\nxendfacetx\nendfacet", 3},
        {"text with a line too long to count", longLine, 0},
        {"binary, as declared", binaryStl(cubeFacets(), "\x80", 7), 7},
        {"binary with a solid header", binaryStl(cubeFacets(), "solid cube"), 12},
        // 684 bytes hold 12 facets, whatever the header declares.
        {"binary declaring more than it holds", binaryStl(cubeFacets(), "\x80", 4000000000u), 12},
        {"text with a byte-order mark", "\xEF\xBB\xBF" + textStl(cubeFacets()), 12},
        {"text named with a non-ASCII letter", textStl(cubeFacets(), "M\xC3\xBCller"), 12},
        {"empty", QByteArray(), 0},
    };
    for (const auto &c : cases) {
        // Counting and estimating work on the file alone, so no mesh object is bound.
        StlFileHandling handler(fileWith(c.bytes), nullptr);
        EXPECT_EQ(handler.countTriangles(), c.count) << c.what;
        // The estimate is 330 bytes a facet, 3960 for the cube.
        EXPECT_EQ(handler.estimateMemory(), 330 * std::int64_t(c.count)) << c.what;
    }
    StlFileHandling missing(dir.filePath(QStringLiteral("missing.stl")), nullptr);
    EXPECT_EQ(missing.countTriangles(), 0u);
    EXPECT_EQ(missing.estimateMemory(), 0);
}

TEST_F(StlFileHandlingTest, TellsBinaryFromText)
{
    // Offset 50 lies inside the 80-byte header, so the high byte leaves count and records
    // untouched.
    QByteArray highByte = binaryStl(cubeFacets(), "", 12);
    highByte.append(char(0));               // size no longer matches the count
    highByte[50] = char(0x80);              // but a high byte says binary
    // An appended byte makes 685 bytes where 12 facets need 684, which takes away the exact size
    // as proof of a binary file. The word solid then decides for text, until a high byte in the
    // header turns the answer. High bytes further on do not: 1.0f is stored as 00 00 80 3F, so the
    // records hold 0x80 in both variants.
    QByteArray solidPlusOne = binaryStl(cubeFacets(), "solid cube");
    solidPlusOne.append('\n');
    QByteArray solidPlusOneHighByte = solidPlusOne;
    solidPlusOneHighByte[50] = char(0x80);
    // A size that matches the declared count outweighs a leading solid, even for a count of zero,
    // where 84 bytes are exact. An empty file counts as text, so its error comes from the text
    // reader.
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool text;
    } cases[] = {
        {"text", textStl(cubeFacets()), true},
        {"binary whose header begins with solid, exact size", binaryStl(cubeFacets(), "solid cube"), false},
        {"the same with a byte more", solidPlusOne, true},
        {"the same with a high byte: no text facet, so the bytes decide", solidPlusOneHighByte, false},
        {"text with a byte-order mark", "\xEF\xBB\xBF" + textStl(cubeFacets()), true},
        {"text named with a non-ASCII letter", textStl(cubeFacets(), "M\xC3\xBCller"), true},
        {"binary of the wrong size with a high byte", highByte, false},
        {"header and zero count only", binaryStl({}, "solid"), false},
        {"short text", "solid x\nendsolid x\n", true},
        {"empty", QByteArray(), true},
    };
    for (const auto &c : cases) {
        StlFileHandling handler(fileWith(c.bytes), nullptr);
        EXPECT_EQ(handler.isTextStl(), c.text) << c.what;
    }
    // The mended case loads as binary.
    const auto object = loaded(binaryStl(cubeFacets(), "solid cube exported by a modeller"));
    EXPECT_EQ(object->liveTriangleCount(), 12u);
}

TEST_F(StlFileHandlingTest, TextWithAByteOrderMarkOrANonAsciiNameLoads)
{
    // High bytes usually point to binary, yet here they stand before, inside and after text
    // keywords. Counting and loading are both checked, so that the two agree on the same file.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + textStl(cubeFacets())},
        {"solid M\xC3\xBCller", textStl(cubeFacets(), "M\xC3\xBCller")},
        {"both, and high bytes between the facets",
         "\xEF\xBB\xBF" + textStl(cubeFacets(), "\xC3\xBC").replace("endfacet\n", "endfacet \xC2\xB0\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = fileWith(c.bytes);
        EXPECT_EQ(StlFileHandling(path, nullptr).countTriangles(), 12u);
        int result = 0;
        const auto object = load(path, result);
        EXPECT_EQ(result, 1) << logText().toStdString();
        EXPECT_EQ(object->liveTriangleCount(), 12u);
        EXPECT_EQ(object->vertexCount(), 8u);
        EXPECT_NEAR(object->volume(), 1.0, 1e-9);
    }
}

TEST_F(StlFileHandlingTest, TheMemoryCheckIsAskedForTheFacetsTheFileHolds)
{
    std::vector<std::uint64_t> asked;
    bool allow = false;
    // The hook refers to locals of this test, so it has to be cleared before they go out of scope.
    setMemoryCheckHook([&](std::uint64_t bytes) {
        asked.push_back(bytes);
        return allow;
    });
    // A header that declares 50,000,000 facets over a file that holds 12 asks for 12.
    const QString path = fileWith(binaryStl(cubeFacets(), "\x80", 50000000));
    // Starts at -1 so that the 0 expected below must have been set by the load.
    int result = -1;
    auto object = load(path, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(object->triangleCapacity(), 0u); // refused before any array was sized
    EXPECT_NE(logText().indexOf("loadBinaryFile() _triangleArray: Memory allocation failure!-[12]"), -1)
        << logText().toStdString();
    allow = true;
    // The same file loads once the hook agrees, which shows that the refusal was the only
    // obstacle.
    object = load(path, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(object->liveTriangleCount(), 12u);
    setMemoryCheckHook({});
    // Two entries for two loads: a load asks once, for the whole sum.
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{330 * 12, 330 * 12}));
}

TEST_F(StlFileHandlingTest, MalformedFilesFailCleanlyWithALogLine)
{
    // Element 4 is the y of the first corner. With it NaN in each facet none is usable, so the
    // load fails instead of keeping a part.
    std::vector<StlFacetRecord> nanCube = cubeFacets();
    for (StlFacetRecord &facet : nanCube)
        facet[4] = std::numeric_limits<float>::quiet_NaN();
    const QByteArray cubeText = textStl(cubeFacets());
    // Breaks off after the second vertex; the cases below continue it with a misspelt word, a
    // missing vertex or a cut number.
    const QByteArray facetStart = "solid x\nfacet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n";
    QByteArray truncatedRecord = binaryStl(cubeFacets(), "", 1000);
    // Thirty bytes after the 84-byte start are less than one 50-byte record, so no whole facet is
    // left.
    truncatedRecord.truncate(84 + 30);
    const std::vector<StlFacetRecord> flatFacets = {
        {0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0},
    };
    // What these cases have in common is that no live triangle remains, which makes the load
    // return 0. The log text also shows which reader was chosen and where it stopped.
    const struct
    {
        const char *what;
        QByteArray bytes;
        const char *log;
    } cases[] = {
        {"empty file", QByteArray(), "loadAsciiFile() ERROR: the file is empty"},
        {"46 binary bytes", QByteArray(46, char(0xff)), "loadBinaryFile() ERROR: fin.eof()"},
        {"46 text bytes", QByteArray("solid x\nfacet normal 0 0 1\nouter loop vertex 1"),
         "ERROR: _stlObj->_nTriangle < 1"},
        {"binary, zero count", binaryStl({}, "\x80 header"), "loadBinaryFile() ERROR: _stlObj->_nTriangle < 1"},
        {"binary count larger than the data, no whole record", truncatedRecord, "holds 0 whole facets of the 1000"},
        {"text that is not STL", "hello world\n", "ERROR: command!='solid'"},
        {"solid run on into the name", "solidcube\n" + cubeText.mid(11), "ERROR: command!='solid'"},
        {"misspelt keyword", facetStart + "  vertx 0 1 0\n endloop\nendfacet\nendsolid\n", "facet 1 breaks off"},
        {"a facet with two vertices", facetStart + " endloop\nendfacet\nendsolid\n", "facet 1 breaks off"},
        {"truncated inside a facet", facetStart + "  vertex 0 1", "facet 1 breaks off"},
        {"NaN coordinates, binary", binaryStl(nanCube), "12 facets with a corner that is not a finite number"},
        {"NaN coordinates, text", textStl(nanCube), "12 facets with a corner that is not a finite number"},
        {"over-long number", "solid x\nfacet normal 0 0 1 outer loop vertex 1" + QByteArray(40, '0') + " 0 0",
         "a word too long"},
        {"binary data", QByteArray(500, char(0x81)), "ERROR:"},
        // Facets without area make deleted triangles only: no mesh.
        {"binary, every facet without area", binaryStl(flatFacets), "loadBinaryFile() ERROR: _stlObj->_nTriangle < 1"},
        {"text, every facet without area", textStl(flatFacets), "loadAsciiFile() ERROR: _stlObj->_nTriangle < 1"},
    };
    for (const auto &c : cases) {
        // The log grows from load to load; without a restart, a message from an earlier case could
        // satisfy this one.
        restartLog();
        int result = -1;
        const auto object = load(fileWith(c.bytes), result);
        EXPECT_EQ(result, 0) << c.what;
        const QByteArray log = logText();
        EXPECT_NE(log.indexOf(c.log), -1) << c.what << "\n" << log.toStdString();
    }
}

TEST_F(StlFileHandlingTest, PathsThatAreNoReadableFileFail)
{
    // A folder, a missing file and an empty path have no bytes to judge. load() then ends in the
    // binary reader, so the text reader is called directly to check its own message.
    for (const QString &path : {dir.path(), dir.filePath(QStringLiteral("missing.stl")), QString()}) {
        restartLog();
        StlObject object;
        StlFileHandling handler(path, &object);
        EXPECT_EQ(handler.load(), 0);
        EXPECT_EQ(handler.loadAsciiFile(), 0);
        EXPECT_NE(logText().indexOf("loadBinaryFile() ERROR:!fin.is_open()"), -1) << path.toStdString();
        EXPECT_NE(logText().indexOf("loadAsciiFile() ERROR: fin == 0"), -1) << path.toStdString();
    }
    restartLog();
    // The file itself is valid, so the missing object is the only reason left to fail.
    StlFileHandling unbound(fileWith(binaryStl(cubeFacets())), nullptr);
    EXPECT_EQ(unbound.load(), 0);
    EXPECT_NE(logText().indexOf("loadBinaryFile() ERROR: no mesh object to load into"), -1);
}

TEST_F(StlFileHandlingTest, DamagedFilesKeepTheFacetsBeforeTheDamage)
{
    const QByteArray cubeText = textStl(cubeFacets());
    const QByteArray body = cubeText.left(cubeText.indexOf("endsolid"));
    QByteArray shortBinary = binaryStl(cubeFacets(), "", 1000);
    // 684 - 20 leaves 664 bytes, and (664 - 84) / 50 gives 11 whole records; the rest of the
    // twelfth is dropped.
    shortBinary.chop(20); // the last record is cut
    std::vector<StlFacetRecord> someNan = cubeFacets();
    // Element 7 is the y of the second corner, so this facet is left out and 11 of 12 remain.
    someNan[2][7] = std::numeric_limits<float>::infinity();
    someNan[0][0] = std::numeric_limits<float>::quiet_NaN(); // a bad stored normal alone is no harm
    // Unlike the malformed files, these leave usable facets, so the load succeeds and the damage
    // shows only in the log. In the last case the replaced corner belongs to six of the twelve
    // facets, which leaves the other six.
    const struct
    {
        const char *what;
        QByteArray bytes;
        std::uint32_t triangles;
        const char *log;
    } cases[] = {
        {"binary count larger than the data", shortBinary, 11, "holds 11 whole facets of the 1000"},
        {"text broken after facets", body + "facet normal 0 0 1 outer loop vertex 1 2 3 vertex 4 5 6 vertx", 12,
         "facet 13 breaks off"},
        {"two solids", cubeText + "solid second\n" + textStl(cubeFacets(5)).mid(14), 12,
         "another solid follows endsolid"},
        {"some facets not finite", binaryStl(someNan), 11, "1 facets with a corner that is not a finite number"},
        {"text inf", QByteArray(body).replace("vertex 1 1 1", "vertex 1 inf 1") + "endsolid", 6,
         "6 facets with a corner"},
    };
    for (const auto &c : cases) {
        restartLog();
        const auto object = loaded(c.bytes);
        EXPECT_EQ(object->triangleCount(), c.triangles) << c.what;
        EXPECT_NE(logText().indexOf(c.log), -1) << c.what << "\n" << logText().toStdString();
    }
}

TEST_F(StlFileHandlingTest, TextKeywordsIgnoreCaseAndOptionalWordsMayBeMissing)
{
    // The first facet has neither facet nor endloop nor endfacet, the second only endloop: the
    // next normal is enough to start a new facet. The six corners share two points, leaving 4
    // vertices, and the name after ENDSOLID need not match.
    const auto object = loaded("SOLID Part\nNORMAL 0 0 0 OUTER LOOP VERTEX 0 0 0 VERTEX 1 0 0 VERTEX 0 1 0\n"
                               "normal 0 0 0 outer loop vertex 0 0 0 vertex 0 1 0 vertex 0 0 1 endloop\n"
                               "ENDSOLID some other name\n");
    EXPECT_EQ(object->liveTriangleCount(), 2u);
    EXPECT_EQ(object->vertexCount(), 4u);
}

TEST_F(StlFileHandlingTest, DegenerateFacetsAreSkippedOrKeptDeleted)
{
    // Three equal corners leave no triangle at all, while a collinear facet takes a place in the
    // list marked as deleted. That makes 2 stored and 1 live, and only the right triangle adds
    // area, 1 * 1 / 2 = 0.5.
    const auto object = loaded(binaryStl({
        {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}, // three equal corners: skipped
        {0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0}, // collinear: kept, deleted
        {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0},
    }));
    EXPECT_EQ(object->triangleCount(), 2u);
    EXPECT_EQ(object->liveTriangleCount(), 1u);
    EXPECT_NEAR(object->area(), 0.5, 1e-12);
}

TEST_F(StlFileHandlingTest, ReadsBinaryFilesLargerThanOneBlock)
{
    // A strip of 2 × 15,000 triangles: more records than one read takes.
    std::vector<StlFacetRecord> strip;
    // Two triangles fill one unit square, and neighbouring squares share an edge. Whole numbers up
    // to 15,000 are exact in a float, so shared corners are equal and can merge.
    for (int i = 0; i < 15000; ++i) {
        const float x = float(i);
        strip.push_back({0, 0, 0, x, 0, 0, x + 1, 0, 0, x + 1, 1, 0});
        strip.push_back({0, 0, 0, x, 0, 0, x + 1, 1, 0, x, 1, 0});
    }
    const auto object = loaded(binaryStl(strip));
    EXPECT_EQ(object->liveTriangleCount(), 30000u);
    // 15,001 places along x times two rows. The 30,000 records take 1,500,000 bytes, and one lost,
    // repeated or shifted where two reads meet would upset the counts or the area.
    EXPECT_EQ(object->vertexCount(), 30002u);
    EXPECT_NEAR(object->area(), 15000.0, 1e-6);
}

} // namespace

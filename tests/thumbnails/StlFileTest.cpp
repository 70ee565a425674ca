/*
 * Checks how StlFile tells binary from text, how many facets it takes from each form, which bounds
 * it derives and when it calls content valid. Most tests go through prepared, which loads the
 * bytes, renders into a RecordingSink and returns the outcome, while the caller keeps the reader
 * to look at facets and bounds. Binary input is made by binaryStl and then cut, extended or
 * patched, and text input is written out as strings. The last test reuses one reader, because
 * validity must not carry over between contents.
 */
#include "StlFile.h"

#include "MeshShapes.h"
#include "StlFixtureWriter.h"
#include "ThumbnailTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>
#include <string>

namespace {

const float Inf = std::numeric_limits<float>::infinity();

const char *const OneFacetText = "solid one\n"
                                 " facet normal 0 0 1\n"
                                 "  outer loop\n"
                                 "   vertex 0 0 0\n"
                                 "   vertex 2 0 0\n"
                                 "   vertex 0 3 1\n"
                                 "  endloop\n"
                                 " endfacet\n"
                                 "endsolid one\n";

struct Prepared
{
    bool binary;
    bool valid;
    std::size_t drawn;
};

// Uses EXPECT_TRUE because the fatal ASSERT macros can only be used in functions returning void. A
// failed load is therefore recorded and rendering still goes on.
Prepared prepared(const QByteArray &bytes, StlFile &reader)
{
    EXPECT_TRUE(loadReader(reader, bytes));
    RecordingSink sink;
    reader.render(sink);
    return {reader.binary(), reader.valid(), sink.triangles.size()};
}

TEST(StlFile, TellsBinaryFromText)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool binary;
    };
    QByteArray highAt98(200, 'a');
    highAt98[98] = char(0x80);
    QByteArray highAt99(200, 'a');
    highAt99[99] = char(0x80);
    // Its first 99 bytes are all below 0x80 (a plain header, a count of 12, a zero normal
    // and a first x of 0), but its length is the one its count gives.
    const QByteArray plainBinary = binaryStl(MeshShapes::facetsOf(MeshShapes::cube(2.0)), "plain header");
    // Two things make content binary: a byte of 0x80 or more among the first 99, or a length equal
    // to what the count gives. With 12 facets that is 84 + 12 * 50 = 684 bytes, so one added space
    // leaves only the byte search, which finds nothing. Starting with "solid" does not protect a
    // text from the byte search, and a single byte is text whatever its value.
    const Case cases[] = {
        {"0 bytes: text", QByteArray(), false},
        {"1 byte: text", QByteArray(1, char(0xFF)), false},
        {"a byte of 0x80 as the 99th: binary", highAt98, true},
        {"a high byte only as the 100th: text", highAt99, false},
        {"a high byte in the name after solid: binary", QByteArray("solid M\xC3\xBCller\n") + OneFacetText, true},
        {"the length the count gives: binary whatever the bytes", plainBinary, true},
        {"one byte more than the count gives: text", plainBinary + ' ', false},
        {"a text file", OneFacetText, false},
    };
    // If a high byte were among these, the length rule would not be what the rows below test. The
    // cast is needed because char may be signed, and then no char would reach 0x80.
    ASSERT_TRUE(std::all_of(plainBinary.begin(), plainBinary.begin() + 99, [](char c) { return (unsigned char)c < 0x80; }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlFile reader;
        ComMemoryStream stream(c.bytes);
        ASSERT_TRUE(reader.readStream(&stream));
        EXPECT_EQ(reader.binary(), c.binary);
    }
}

TEST(StlFile, BinaryRecordsByLength)
{
    // Keeps the 80-byte header, the 4-byte count and two 50-byte records. The count still speaks
    // of the whole cube, so the length no longer matches it and the 0x80 in the header is what
    // marks the file as binary.
    const QByteArray twoFacets = binaryStl(MeshShapes::cubeFacets(1.0), "\x80").left(84 + 2 * 50);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool valid;
        std::size_t drawn;
    };
    QByteArray exactly132(132, '\0');
    exactly132[0] = char(0x80);
    // The number of records comes from the length alone, and a record counts once 49 of its 50
    // bytes are there. After the 84 leading bytes, 100 + 48 bytes give two records and 100 + 49
    // give three. By the same rule 132 bytes, 84 + 48, hold none, yet that is the shortest valid
    // length.
    const Case cases[] = {
        {"131 bytes: not valid", exactly132.left(131), false, 0},
        {"132 bytes: valid, no record used", exactly132, true, 0},
        {"two records", twoFacets, true, 2},
        {"48 trailing bytes: no further record", twoFacets + QByteArray(48, '\0'), true, 2},
        {"49 trailing bytes: a further record", twoFacets + QByteArray(49, '\0'), true, 3},
        {"a count of a million changes nothing", [&] {
             QByteArray bytes = twoFacets;
             const std::uint32_t count = 1000000;
             std::memcpy(bytes.data() + 80, &count, 4);
             return bytes;
         }(), true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlFile reader;
        const Prepared result = prepared(c.bytes, reader);
        EXPECT_TRUE(result.binary);
        EXPECT_EQ(result.valid, c.valid);
        EXPECT_EQ(result.drawn, c.drawn);
    }
    StlFile empty;
    prepared(exactly132, empty);
    // Valid content without a record leaves the bounds at their start values, with the minimum
    // above the maximum, so validity alone does not promise a usable box.
    EXPECT_EQ(empty.minCoord()[0], FLT_MAX);
    EXPECT_EQ(empty.maxCoord()[2], -FLT_MAX);
}

TEST(StlFile, TextFacetsAndWhereTheyStop)
{
    const std::string facet = " facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n";
    struct Case
    {
        const char *name;
        std::string text;
        bool valid;
        std::size_t facets;
    };
    const std::string longKeyword(256, 'k');
    // Content is valid once one facet was read, and a parse that stops early keeps the facets
    // before it. Parsing does not pick up again: after the misspelt vertex keyword, the intact
    // facet that follows is lost too. An unknown word between facets is passed over up to 255
    // characters, and a number may have 31, here 30 zeros and a 1. The last number needs a
    // character after it, or its facet is dropped.
    const Case cases[] = {
        {"solid", OneFacetText, true, 1},
        {"SOLID", "SOLID x\n" + facet, true, 1},
        {"Solid", "Solid x\n" + facet + facet, true, 2},
        {"capital keywords", "solid\nFACET NORMAL 0 0 1 OUTER LOOP VERTEX 0 0 0 VERTEX 1 0 0 VERTEX 0 1 0 ENDLOOP\n",
         true, 1},
        {"not solid", "solidx\n" + facet, false, 0},
        {"no facet", "solid x\nendsolid x\n", false, 0},
        {"the facet lost at an unterminated end", "solid x\n" + facet + "facet normal 0 0 1 outer loop vertex 0 0 0 "
                                                                        "vertex 1 0 0 vertex 0 1 0", true, 1},
        {"the end after whitespace keeps it", "solid x\n" + facet + "facet normal 0 0 1 outer loop vertex 0 0 0 "
                                                                    "vertex 1 0 0 vertex 0 1 0 ", true, 2},
        {"a missing vertex keyword ends the parse", "solid x\n" + facet + "facet normal 0 0 1 outer loop vertex 0 0 0 "
                                                                         "vertx 1 0 0 vertex 0 1 0\n" + facet,
         true, 1},
        {"endsolid ends it", "solid x\n" + facet + "endsolid x\n" + facet, true, 1},
        {"a keyword of 255 characters is read", "solid x\n" + facet + std::string(255, 'k') + "\n" + facet, true, 2},
        {"a keyword of 256 ends the parse", "solid x\n" + facet + longKeyword + "\n" + facet, true, 1},
        {"a number of 31 characters is read",
         "solid x\nfacet normal 0 0 1 outer loop vertex " + std::string(30, '0') + "1 0 0 vertex 1 0 0 vertex 0 1 0\n",
         true, 1},
        {"a number of 32 ends the parse",
         "solid x\nfacet normal 0 0 1 outer loop vertex " + std::string(31, '0') + "1 0 0 vertex 1 0 0 vertex 0 1 0\n",
         false, 0},
        {"a first word of 256 is no begin key", longKeyword + "\n" + facet, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlFile reader;
        const Prepared result = prepared(QByteArray::fromStdString(c.text), reader);
        EXPECT_FALSE(result.binary);
        EXPECT_EQ(result.valid, c.valid);
        EXPECT_EQ(reader.facets().size(), c.facets);
        EXPECT_EQ(result.drawn, c.facets);
    }
}

TEST(StlFile, TheBoundsRule)
{
    struct Case
    {
        const char *name;
        std::vector<StlFacetRecord> facets;
        std::array<float, 3> min;
        std::array<float, 3> max;
        std::array<float, 3> centre;
    };
    // Each record is a normal followed by three vertices. In the second row x takes 1 as the
    // minimum, then 3 and 4 as maxima, and skips both infinities, giving a centre of (1 + 4) / 2 =
    // 2.5. In the last row nothing is finite, so the start values remain and their midpoint is 0.
    const Case cases[] = {
        // 5 lowers the start value, 1 lowers it again, 3 only reaches the maximum: the
        // first vertex's x, the largest, is not taken into the maximum.
        {"the first vertex has the largest x", {{0, 0, 1, 5, 0, 0, 1, 1, 0, 3, 2, 0}}, {1, 0, 0}, {3, 2, 0}, {2, 1, 0}},
        {"values that are not finite stay out",
         {{0, 0, 1, Inf, 0, 0, 1, NAN, 0, 3, 2, -Inf}, {0, 0, 1, 4, 5, 6, -Inf, 1, 1, 2, 2, 2}},
         {1, 0, 0},
         {4, 5, 6},
         {2.5f, 2.5f, 3}},
        {"a file of infinities frames like no vertex",
         {{0, 0, 1, Inf, -Inf, Inf, Inf, Inf, -Inf, -Inf, -Inf, Inf}},
         {FLT_MAX, FLT_MAX, FLT_MAX},
         {-FLT_MAX, -FLT_MAX, -FLT_MAX},
         {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same facets go through both forms, so the binary and the text path must arrive at
        // identical bounds, including for infinities and NaN.
        for (bool binary : {true, false}) {
            SCOPED_TRACE(binary ? "binary" : "text");
            StlFile reader;
            prepared(binary ? binaryStl(c.facets, "\x80") : textStl(c.facets), reader);
            EXPECT_EQ(reader.binary(), binary);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(reader.minCoord()[i], c.min[i]) << "minimum " << i;
                EXPECT_EQ(reader.maxCoord()[i], c.max[i]) << "maximum " << i;
                EXPECT_EQ(reader.centre()[i], c.centre[i]) << "centre " << i;
            }
        }
    }
}

TEST(StlFile, ValidityIsDecidedByTheLatestContent)
{
    // A provider initialised again must not draw short content as valid because the
    // content before it was.
    StlFile reader;
    // Valid and invalid content alternate, first as binary and then as text. The 100 bytes of 0x80
    // are binary but shorter than 132, and the last text has no facet, so both must clear the
    // validity set just before.
    EXPECT_TRUE(prepared(binaryStl(MeshShapes::cubeFacets(1.0), "\x80"), reader).valid);
    EXPECT_FALSE(prepared(QByteArray(100, char(0x80)), reader).valid);
    EXPECT_TRUE(prepared(OneFacetText, reader).valid);
    EXPECT_FALSE(prepared("solid x\nendsolid\n", reader).valid);
}

} // namespace

/*
 * Checks how SLC bodies are told apart as binary or text, how header text is read, how sample
 * tables and layers are written, and how a load is sized. Input comes from byte strings through a
 * MemoryStream, while written records go to a temporary file and are compared byte for byte with a
 * hand-built little-endian sequence. The tests share only the constant header, so they do not
 * depend on their order.
 */
#include "SlcRecords.h"

#include "BinaryStreamWriter.h"
#include "Matrix4d.h"
#include "SlcHeader.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "VStdFile.h"

#include "FixtureFiles.h"
#include "LittleEndianBytes.h"
#include "MemoryStream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = LittleEndianBytes;

const QByteArray Header = "-SLCVER 2.0\r\n-UNIT MM\r\n-TYPE PART\r\n\x1A";

// bodyOf passes over the header up to its 0x1A byte, then over 256 reserved bytes, and judges what
// follows. The end byte may be the 2048th byte but no later, and a body without a single byte
// counts as binary.
TEST(SlcRecordsTest, BodyKindIsToldAfterTheReservedBytes)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        SlcRecords::Body body;
    };
    QByteArray binaryTable = QByteArray(1, '\x01') + Bytes().operator<<(0.0f).operator<<(0.1f).bytes();
    binaryTable += QByteArray(100, '\x80');
    // Index 98 is the 99th byte after the reserved ones and still decides for binary; the same
    // value at index 99 comes too late and leaves the body text.
    QByteArray late99th(100, ' ');
    late99th[98] = char(0x80);
    QByteArray late100th(100, ' ');
    late100th[99] = char(0x80);
    const Case cases[] = {
        {"a binary table", Header + QByteArray(256, '\0') + binaryTable, SlcRecords::Body::Binary},
        {"a binary table of small numbers",
         Header + QByteArray(256, '\0') + QByteArray(1, '\x01')
             + Bytes().operator<<(0.0f).operator<<(0.5f).operator<<(0.0f).operator<<(0.0f).operator<<(0.0f).bytes()
             + QByteArray(100, '\0'),
         SlcRecords::Body::Binary},
        {"a text table after blank lines", Header + QByteArray(256, ' ') + "\r\n\t 12\n", SlcRecords::Body::Ascii},
        {"a text table", Header + QByteArray(256, ' ') + "1\n0 0.1 0 0\n", SlcRecords::Body::Ascii},
        {"a byte of 0x80 at the 99th place", Header + QByteArray(256, ' ') + late99th, SlcRecords::Body::Binary},
        {"a byte of 0x80 at the 100th place", Header + QByteArray(256, ' ') + late100th, SlcRecords::Body::Ascii},
        {"nothing after the reserved bytes", Header + QByteArray(256, ' '), SlcRecords::Body::Binary},
        {"no end byte", "-SLCVER 2.0\r\n" + QByteArray(300, ' '), SlcRecords::Body::NoHeaderEnd},
        {"an end byte past 2048 bytes", QByteArray(2048, ' ') + "\x1A" + QByteArray(300, ' '),
         SlcRecords::Body::NoHeaderEnd},
        {"an end byte at byte 2048", QByteArray(2047, ' ') + "\x1A" + QByteArray(300, ' '), SlcRecords::Body::Ascii},
        {"the reserved bytes cut short", Header + QByteArray(100, ' '), SlcRecords::Body::NoHeaderEnd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream stream(c.bytes);
        EXPECT_EQ(SlcRecords::bodyOf(stream), c.body);
    }
}

TEST(SlcRecordsTest, HeaderTextEndsWithItsEndByte)
{
    MemoryStream stream(Header + QByteArray(256, '\0'));
    std::string text;
    std::string error;
    ASSERT_TRUE(SlcRecords::readHeaderText(stream, text, error)) << error;
    EXPECT_EQ(text, Header.toStdString());
    // The position stops right behind the end byte, so the 256 reserved bytes are still unread.
    EXPECT_EQ(stream.pos(), Header.size());
    MemoryStream endless(QByteArray(4000, 'w'));
    EXPECT_FALSE(SlcRecords::readHeaderText(endless, text, error));
    EXPECT_EQ(error, "the header does not end within 2048 bytes");
    EXPECT_EQ(endless.pos(), 2048); // no further
}

TEST(SlcRecordsTest, LayersAndSampleTablesAreWrittenAsRecords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SliceLayer layer;
    layer.z = 1.5f;
    for (int c = 0; c < 2; ++c) {
        auto *contour = new SliceContour;
        const Point2D ring[3] = {{0, 0}, {2.0 + c, 0}, {0, 1}};
        contour->appendPoints(ring, 3);
        layer.contours.push_back(contour);
    }
    layer.contours.push_back(nullptr); // passed over
    Matrix4d scaleZ;
    // The layer height maps to 1.5 * 2 + 0.5 = 3.5.
    scaleZ.m[10] = 2;
    scaleZ.m[14] = 0.5;
    scaleZ.m[12] = 10; // x moves by 10

    const QString path = dir.filePath(QStringLiteral("records.bin"));
    {
        // The inner scope destroys writer and file before readFile opens the path again.
        VStdFile file(path, VStdFile::WriteBinary);
        BinaryStreamWriter out(file);
        SlcRecords::writeSampleTable(out, -0.25f, 0.1f);
        SlcRecords::writeLayer(out, layer, nullptr);
        SlcRecords::writeLayer(out, layer, &scaleZ);
        ASSERT_TRUE(out.finish());
    }
    Bytes expected;
    expected << std::uint8_t(1) << -0.25f << 0.1f << 0.004f << 0.f;
    for (const Matrix4d *m : {static_cast<const Matrix4d *>(nullptr), static_cast<const Matrix4d *>(&scaleZ)}) {
        const float dx = m ? 10.f : 0.f;
        expected << (m ? 3.5f : 1.5f) << std::uint32_t(2);
        // A contour is its point count, a zero word, then x and y as floats. With the transform,
        // the second contour's second corner has x = 2 + 1 + 10 = 13.
        for (int c = 0; c < 2; ++c)
            expected << std::uint32_t(3) << std::uint32_t(0) << dx << 0.f << 2.f + c + dx << 0.f << dx << 1.f;
    }
    EXPECT_EQ(readFile(path), expected.bytes());
}

TEST(SlcRecordsTest, LoadTakesThreePointTwoBytesPerFileByte)
{
    EXPECT_EQ(SlcRecords::loadBytesFor(0), 0);
    EXPECT_EQ(SlcRecords::loadBytesFor(1000), 3200);
    // 3.2f is about 3.2000000477, which gives 204,800,003.05, cut to a whole number. A float
    // product would lose the 3, since floats of this size lie 16 apart.
    EXPECT_EQ(SlcRecords::loadBytesFor(64000000), 204800003); // 3.2 as a float
}

} // namespace

#include "PlyBody.h"

#include "PlyHeader.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The integers a text body gives, read one after another until a read fails.
std::vector<std::int64_t> readIntegers(const std::string &text)
{
    PlyBody body(reinterpret_cast<const unsigned char *>(text.data()),
                 reinterpret_cast<const unsigned char *>(text.data() + text.size()), false);
    std::vector<std::int64_t> values;
    std::int64_t value = 0;
    while (body.readWordInteger(value))
        values.push_back(value);
    return values;
}

// One step of a binary walk: a value of a type, a run of bytes taken whole, or skipped.
struct Step
{
    enum Kind { Number, Bytes, Skip } kind;
    std::int32_t type; // of a Number; the item size of a Skip
    std::size_t count; // bytes of Bytes, items of Skip
};

// What a body gives for each step, in order, until a step fails: the value or the bytes,
// where the body then stands and, with bytesLeft, what it says is left.
std::vector<std::string> walk(PlyBody &body, const std::vector<Step> &steps, bool bytesLeft = true)
{
    std::vector<std::string> seen;
    for (const Step &step : steps) {
        std::string got;
        double number = 0;
        const unsigned char *bytes = nullptr;
        bool read = false;
        switch (step.kind) {
        case Step::Number:
            read = body.readNumber(step.type, number);
            got = std::to_string(number);
            break;
        case Step::Bytes:
            bytes = body.takeBytes(step.count);
            read = bytes != nullptr;
            if (read)
                got.assign(reinterpret_cast<const char *>(bytes), step.count);
            break;
        case Step::Skip: read = body.skip(step.count, step.type); break;
        }
        if (!read)
            break;
        seen.push_back(got + " at " + std::to_string(body.offset())
                       + (bytesLeft ? " left " + std::to_string(body.bytesLeft()) : std::string()));
    }
    return seen;
}

} // namespace

// A file holding the bytes, open for reading at its start.
void hold(QTemporaryFile &file, const std::string &bytes)
{
    ASSERT_TRUE(file.open());
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    ASSERT_TRUE(file.flush() && file.seek(0));
}

// A binary body read from a file in blocks, through one buffer, gives what the same bytes
// give in memory, however the blocks cut its values, and fails where the file's bytes end.
TEST(PlyBody, BinaryBodiesReadInBlocksAsInMemory)
{
    std::string bytes;
    for (int i = 0; i < 4000; ++i)
        bytes.push_back(char((i * 37) ^ (i >> 3)));
    const auto *begin = reinterpret_cast<const unsigned char *>(bytes.data());
    std::vector<Step> steps;
    for (int round = 0; round < 40; ++round) {
        steps.push_back({Step::Number, PlyUChar, 0});
        steps.push_back({Step::Number, PlyShort, 0});
        steps.push_back({Step::Number, PlyInt, 0});
        steps.push_back({Step::Number, PlyFloat, 0});
        steps.push_back({Step::Number, PlyDouble, 0});
        steps.push_back({Step::Bytes, 0, std::size_t(round % 3 == 0 ? 70 : 5)});
        steps.push_back({Step::Skip, round % 2 == 0 ? 4 : 1, std::size_t(round)});
    }
    steps.push_back({Step::Bytes, 0, bytes.size()}); // more than is left: fails on both
    struct Case
    {
        const char *name;
        std::size_t blockBytes;
        std::size_t fileBytes; // what the file holds of the body it was declared with
    };
    const Case cases[] = {
        {"blocks of one byte", 1, bytes.size()},
        {"blocks that cut values", 7, bytes.size()},
        {"blocks smaller than a run of bytes", 64, bytes.size()},
        {"one block for all", PlyBody::BlockBytes, bytes.size()},
        {"a file shorter than its body", 7, 1500},
        {"a file that ends in a skip", 64, 1497},
    };
    for (const bool swap : {false, true}) {
        PlyBody inMemory(begin, begin + bytes.size(), swap);
        const std::vector<std::string> expected = walk(inMemory, steps);
        ASSERT_EQ(expected.size(), steps.size() - 1);
        PlyBody inMemoryAgain(begin, begin + bytes.size(), swap);
        const std::vector<std::string> values = walk(inMemoryAgain, steps, false);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (swap ? ", swapped" : ""));
            QTemporaryFile file;
            hold(file, bytes.substr(0, c.fileBytes));
            PlyBody inBlocks(file, bytes.size(), swap, c.blockBytes);
            const bool whole = c.fileBytes == bytes.size();
            const std::vector<std::string> seen = walk(inBlocks, steps, whole);
            if (whole) {
                EXPECT_EQ(seen, expected);
                continue;
            }
            // The same values as far as the file's bytes go, and no further.
            ASSERT_LT(seen.size(), values.size());
            EXPECT_GT(seen.size(), values.size() / 4);
            EXPECT_EQ(seen, std::vector<std::string>(values.begin(), values.begin() + std::ptrdiff_t(seen.size())));
            EXPECT_LE(inBlocks.offset(), c.fileBytes);
            EXPECT_EQ(inBlocks.offset() + inBlocks.bytesLeft(), c.fileBytes);
        }
    }
}

// Runs of items read in pieces on the cores give every item once, in order, the body
// standing where it stood; a file that ends early gives the whole pieces before its end.
TEST(PlyBody, PiecesOfItemsReadOnTheCores)
{
    constexpr std::size_t ItemSize = 12;
    constexpr std::size_t Items = 5000;
    std::string bytes(3, 'h'); // a part passed before the items, as a header's rest
    for (std::size_t i = 0; i < Items * ItemSize; ++i)
        bytes.push_back(char(i * 131 % 251));
    const auto joined = [&](PlyBody &body, std::size_t count) {
        const auto pieces = body.eachPieceGives<std::string>(
            count, ItemSize, [&](const unsigned char *items, std::size_t begin, std::size_t end) {
                return std::string(reinterpret_cast<const char *>(items), (end - begin) * ItemSize);
            });
        std::string all;
        for (const std::string &piece : pieces)
            all += piece;
        return std::make_pair(all, pieces.size());
    };
    const std::string items = bytes.substr(3);
    const auto *begin = reinterpret_cast<const unsigned char *>(bytes.data());
    PlyBody inMemory(begin, begin + bytes.size(), false);
    ASSERT_TRUE(inMemory.skip(3, 1));
    EXPECT_EQ(joined(inMemory, Items).first, items);
    EXPECT_EQ(inMemory.offset(), 3u);
    struct Case
    {
        const char *name;
        std::size_t pieceBytes;
        std::size_t fileBytes;
        std::size_t pieces; // that come whole
    };
    const Case cases[] = {
        {"pieces of one item", 1, bytes.size(), Items},
        {"pieces of several items", 100, bytes.size(), (Items + 7) / 8},
        {"one piece", PlyBody::PieceBytes, bytes.size(), 1},
        {"a file that ends in the fifth piece", 960, 3 + 4 * 960 + 500, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryFile file;
        hold(file, bytes.substr(0, c.fileBytes));
        PlyBody body(file, bytes.size(), false, PlyBody::BlockBytes, c.pieceBytes);
        ASSERT_TRUE(body.skip(3, 1));
        const auto read = joined(body, Items);
        EXPECT_EQ(read.second, c.pieces);
        EXPECT_EQ(read.first, items.substr(0, read.first.size()));
        if (c.fileBytes == bytes.size()) {
            EXPECT_EQ(read.first.size(), items.size());
        }
        EXPECT_EQ(body.offset(), 3u);
        std::int64_t first = 0;
        EXPECT_TRUE(body.readInteger(PlyUChar, first));
        EXPECT_EQ(first, std::int64_t(static_cast<unsigned char>(items[0])));
    }
}

TEST(PlyBody, TextIntegersReadPlainDigitsAndEveryOtherNotation)
{
    struct Case
    {
        const char *name;
        std::string text;
        std::vector<std::int64_t> values;
    };
    const Case cases[] = {
        {"a face line", "3 0 17 123456\n", {3, 0, 17, 123456}},
        {"every blank between", " \t1\r\n2\f3\v4  ", {1, 2, 3, 4}},
        {"leading zeros", "007 0000", {7, 0}},
        {"signs", "+5 -12 -0", {5, -12, 0}},
        {"fractions and exponents truncate", "3.9 -2.5 1e3 2E1", {3, -2, 1000, 20}},
        {"eighteen digits and more", "123456789012345678 1234567890123456789", {123456789012345678, 1234567890123456789}},
        {"the body's last word", "42", {42}},
        {"a word that is no number ends the reading", "1 2x 3", {1}},
        {"digits then a letter", "12a", {}},
        {"too large for any mesh", "99999999999999999999 5", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readIntegers(c.text), c.values);
    }
}

/*
 * Tests the reader that takes text STL apart word by word. readSolidKeyword comes first and has to
 * succeed, after which nextFacet hands over one record per call until it answers something else:
 * the end of the solid, the end of the data, a broken facet or a word that is too long. Facets
 * read before such a stop stay valid. Text is fed from memory, at times through small blocks so
 * that words fall across block borders. The number conversion is also tested on its own.
 */
#include "StlTextReader.h"

#include "MemoryStream.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using Result = StlTextReader::Result;

// The half is made by adding ".5" to the digits, so i must not be negative: -3 would give -3.5.
// Halves and quarters are exact in a float, so the records can be compared with ==.
std::string facetText(int i)
{
    const std::string n = std::to_string(i);
    return "facet normal 0 0 1\n outer loop\n  vertex " + n + " 0 0\n  vertex " + n + ".5 1 0\n  vertex " + n
           + " 1 2.25\n endloop\nendfacet\n";
}

// The results of reading the whole text, facet by facet, until something other than a facet.
struct ReadOutcome
{
    bool solid = false;
    std::vector<StlFacetRecord> facets;
    // Keeps Facet only when the solid keyword was missing, as the loop in readAll ends on some
    // other result.
    Result last = Result::Facet;
};

ReadOutcome readAll(const std::string &text, std::size_t blockSize = StlTextReader::DefaultBlockSize)
{
    MemoryStream stream(QByteArray::fromStdString(text));
    StlTextReader reader(stream, blockSize);
    ReadOutcome outcome;
    outcome.solid = reader.readSolidKeyword();
    if (!outcome.solid)
        return outcome;
    StlFacetRecord facet{};
    // The same record is filled again on each call; push_back stores a copy before the next one.
    while ((outcome.last = reader.nextFacet(facet)) == Result::Facet)
        outcome.facets.push_back(facet);
    return outcome;
}

TEST(StlTextReaderTest, ReadsFacetsWhateverTheCaseAndTheWhiteSpace)
{
    // The second record starts at normal, with no facet before it, and neither endloop nor
    // endfacet closes it; the reader gets by without them. Carriage return, tab and vertical tab
    // part words as a blank does.
    const ReadOutcome outcome = readAll("SOLID part\r\n  FACET NORMAL 0 0 -1\r\n\tOuter Loop\r\n"
                                        "VERTEX 1 2 3 vertex 4 5 6\vVertex 7 8 9 ENDLOOP ENDFACET\r\n"
                                        "normal 1 0 0 outer loop vertex 0 0 0 vertex 0 1 0 vertex 0 0 1\r\n"
                                        "ENDSOLID part\r\n");
    ASSERT_TRUE(outcome.solid);
    ASSERT_EQ(outcome.facets.size(), 2u);
    EXPECT_EQ(outcome.facets[0], (StlFacetRecord{0, 0, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(outcome.facets[1], (StlFacetRecord{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(outcome.last, Result::EndSolid);
}

TEST(StlTextReaderTest, FirstWordMustBeSolidOnItsOwn)
{
    for (const char *text : {"", "   \n", "solidcube\n", "sol id", "facet normal 0 0 1"}) {
        MemoryStream stream(text);
        EXPECT_FALSE(StlTextReader(stream).readSolidKeyword()) << text;
    }
    // The data ends right after the word here, with no white space to close it.
    MemoryStream bare("solid");
    EXPECT_TRUE(StlTextReader(bare).readSolidKeyword());
}

TEST(StlTextReaderTest, AByteOrderMarkBeforeSolidIsSkipped)
{
    // A letter written after \xBF must not be a hex digit, or the escape would swallow it: s and x
    // are fine, the f of facet would not be.
    struct Case
    {
        const char *name;
        std::string text;
        bool solid;
    } cases[] = {
        {"mark, then solid", "\xEF\xBB\xBFsolid x\n", true},
        {"mark, white space, solid", "\xEF\xBB\xBF \r\nSOLID\n", true},
        {"the mark alone", "\xEF\xBB\xBF", false},
        {"part of a mark", "\xEF\xBBsolid x\n", false},
        {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBFsolid x\n", false},
        {"a mark after solid is a name", "solid \xEF\xBB\xBFx\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAll(c.text).solid, c.solid);
    }
    const ReadOutcome outcome = readAll("\xEF\xBB\xBFsolid x\n" + facetText(3) + "endsolid\n", 1024);
    ASSERT_EQ(outcome.facets.size(), 1u);
    EXPECT_EQ(outcome.facets[0], (StlFacetRecord{0, 0, 1, 3, 0, 0, 3.5, 1, 0, 3, 1, 2.25}));
}

TEST(StlTextReaderTest, ConvertsNumbersAsAtofDoes)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // The longest start that reads as a number counts, so 1.5abc gives 1.5, and a word with no
    // such start gives 0. 1e39 fits a double but lies above the largest float, about 3.4e38, so
    // the result is infinity.
    const struct
    {
        const char *word;
        float value;
    } cases[] = {
        {"1.5", 1.5f},       {"-2e3", -2000.0f},  {"+4", 4.0f},        {".25", 0.25f},
        {"7.", 7.0f},        {"1.5abc", 1.5f},    {"abc", 0.0f},       {"+-1", 0.0f},
        {"-", 0.0f},         {"1E+02", 100.0f},   {"1e39", infinity},  {"-1e400", -infinity},
        {"1e-400", 0.0f},    {"inf", infinity},   {"-Infinity", -infinity},
        {"1.00000000e+00", 1.0f},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StlTextReader::parseNumber(c.word), c.value) << c.word;
    // NaN is unequal even to itself, so it cannot sit in the table.
    EXPECT_TRUE(std::isnan(StlTextReader::parseNumber("nan")));
    EXPECT_TRUE(std::isnan(StlTextReader::parseNumber("-NaN")));
    // -0.0 equals 0.0 under ==, so the sign has to be asked for separately.
    EXPECT_TRUE(std::signbit(StlTextReader::parseNumber("-1e-400")));
}

TEST(StlTextReaderTest, QuickNumberPathGivesTheValuesOfTheGeneralParser)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (const char *format : {"%.8e", "%g", "%.17g", "%.9f", "%.3E"}) {
        for (int i = 0; i < 20000; ++i) {
            // The longest words come from %.9f: below 1e31 that is at most 31 digits, a sign, a
            // point and 9 decimals, 42 characters in all.
            char word[64];
            std::snprintf(word, sizeof word, format, mantissa(random) * std::pow(10.0, exponent(random)));
            double expected = 0;
            // Parsed as a double and narrowed afterwards; parsing straight to a float rounds once
            // instead of twice and could differ in rare cases.
            std::from_chars(word, word + std::strlen(word), expected);
            ASSERT_EQ(StlTextReader::parseNumber(word), static_cast<float>(expected)) << word;
        }
    }
}

TEST(StlTextReaderTest, WordsCrossingBlockBoundariesAreReadWhole)
{
    std::string text = "solid blocks\n";
    for (int i = 0; i < 200; ++i)
        text += facetText(i);
    // No white space follows the last word, so the end of the data has to close it.
    text += "endsolid";
    // Block sizes that cut words, keywords and line ends at different places.
    for (std::size_t blockSize : {1024u, 1031u, 1500u}) {
        // The text is about 20,700 bytes long and so spans some twenty blocks of 1024.
        const ReadOutcome outcome = readAll(text, blockSize);
        ASSERT_EQ(outcome.facets.size(), 200u) << blockSize;
        EXPECT_EQ(outcome.last, Result::EndSolid);
        for (int i = 0; i < 200; ++i) {
            const float x = float(i);
            ASSERT_EQ(outcome.facets[i], (StlFacetRecord{0, 0, 1, x, 0, 0, x + 0.5f, 1, 0, x, 1, 2.25f}))
                << "facet " << i << " block " << blockSize;
        }
    }
}

TEST(StlTextReaderTest, OverLongWordsAreAParseError)
{
    const std::string longestWord(StlTextReader::MaxWordLength, 'n');
    const std::string longestNumber = "1." + std::string(StlTextReader::MaxNumberLength - 2, '0');
    // A word or number of exactly the longest length passes, and one character more stops the
    // reading. In the third case the facet is complete without endloop, so two facets count before
    // the data ends. The last two words are longer than a whole block of 1024 bytes.
    const struct
    {
        std::string text;
        std::size_t facets;
        Result last;
    } cases[] = {
        {"solid " + longestWord + "\n" + facetText(1) + "endsolid", 1, Result::EndSolid},
        {"solid " + longestWord + "n\n" + facetText(1), 0, Result::WordTooLong},
        {"solid\n" + facetText(1) + "facet normal 0 0 " + longestNumber + " outer loop vertex 1 2 3 vertex 4 5 6 vertex 7 8 9",
         2, Result::EndOfData},
        {"solid\n" + facetText(1) + "facet normal 0 0 " + longestNumber + "0 outer loop", 1, Result::WordTooLong},
        {"solid\nnormal 0 0 1 outer loop vertex " + std::string(100000, '9') + " 0 0", 0, Result::WordTooLong},
        {"solid\nnormal 0 0 1 " + std::string(5000, 'x'), 0, Result::WordTooLong},
    };
    for (const auto &c : cases) {
        const ReadOutcome outcome = readAll(c.text, 1024);
        EXPECT_EQ(outcome.facets.size(), c.facets) << c.text.substr(0, 80);
        EXPECT_EQ(outcome.last, c.last) << c.text.substr(0, 80);
    }
}

TEST(StlTextReaderTest, BrokenFacetsStopTheReadingAndKeepTheFacetsBefore)
{
    const std::string good = "solid s\n" + facetText(1);
    // Once normal has been read, a wrong or missing word breaks the facet. Before that, norml is
    // merely passed over, and the search runs on to the end of the data.
    const struct
    {
        std::string text;
        Result last;
    } cases[] = {
        {good + "facet normal 0 0 1 outer loop vertex 1 2 3 vertex 4 5 6 endloop endfacet\n" + facetText(2),
         Result::BrokenFacet},                                                           // two vertices
        {good + "facet normal 0 0 1 outer loop vertex 1 2 3 vertex 4 5 6 vertx 7 8 9", Result::BrokenFacet},
        {good + "facet normal 0 0 1 outr loop vertex 1 2 3 vertex 4 5 6 vertex 7 8 9", Result::BrokenFacet},
        {good + "facet normal 0 0 1 outer loop vertex 1 2 3 vertex 4 5", Result::BrokenFacet}, // truncated
        {good + "facet normal 0 0", Result::BrokenFacet},
        {good + "facet norml 0 0 1 outer loop vertex 1 2 3 vertex 4 5 6 vertex 7 8 9", Result::EndOfData},
        {good, Result::EndOfData},
    };
    for (const auto &c : cases) {
        const ReadOutcome outcome = readAll(c.text);
        EXPECT_EQ(outcome.facets.size(), 1u) << c.text;
        EXPECT_EQ(outcome.last, c.last) << c.text;
    }
}

TEST(StlTextReaderTest, FindsASecondSolidAfterEndsolid)
{
    const std::string first = "solid a\n" + facetText(1) + "endsolid a\n";
    for (const auto &[rest, another] :
         {std::pair<std::string, bool>{"", false}, {"trailing words", false}, {"SOLID b\n" + facetText(2), true}}) {
        MemoryStream stream(QByteArray::fromStdString(first + rest));
        StlTextReader reader(stream);
        StlFacetRecord facet{};
        // findAnotherSolid is asked after EndSolid, when the reader stands behind the first solid;
        // the name a that follows endsolid must not be taken for another one.
        ASSERT_TRUE(reader.readSolidKeyword());
        ASSERT_EQ(reader.nextFacet(facet), Result::Facet);
        ASSERT_EQ(reader.nextFacet(facet), Result::EndSolid);
        EXPECT_EQ(reader.findAnotherSolid(), another) << rest;
    }
}

TEST(StlTextReaderTest, CountsTheBytesTakenUp)
{
    const std::string text = "solid s\n" + facetText(1) + "endsolid s\n";
    MemoryStream stream(QByteArray::fromStdString(text));
    StlTextReader reader(stream, 1024);
    StlFacetRecord facet{};
    ASSERT_TRUE(reader.readSolidKeyword());
    EXPECT_EQ(reader.bytesConsumed(), 5);
    ASSERT_EQ(reader.nextFacet(facet), Result::Facet);
    // The count stops right behind the 2.25 that ends the third vertex: endloop starts at byte 90,
    // and the line end and the blank before it are not taken, which leaves 88.
    EXPECT_EQ(reader.bytesConsumed(), static_cast<std::int64_t>(text.find("endloop") - 2));
}

} // namespace

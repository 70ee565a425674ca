/*
 * Checks text helpers in four groups: comparing version strings, base64 encoding, parsing and
 * splitting text, and converting GUIDs, numbers and booleans. Most tests run a table of cases
 * through one function and name the failing row in the message. Where a function writes through a
 * reference, the variable starts from a recognisable value, so the tables also fix what a failed
 * call leaves behind.
 */
#include "StringUtils.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

// The expected value is the sign of a against b. The test also swaps the two, so a row is needed
// in one direction only.
struct VersionCase
{
    const char *a;
    const char *b;
    int expected;
};

// Texts are compared token by token. "1.10" against "1.9" comes down to 10 against 9 as numbers,
// so it is later. When one text runs out, the next token of the other decides: letters make it
// earlier, a separator or digits later. In the last row the literals are split because a hex
// escape would otherwise swallow the digits that follow it.
const VersionCase versionCases[] = {
    {"1.10", "1.9", 1},
    {"1.01", "1.1", 0},
    {"10b", "2.0", 1},         // the first tokens decide
    {"1.0a", "1.0b", -1},
    {"1.0", "1.0.1", -1},
    {"1.0.0.0", "1.0", 1},
    {"1.0.0.1", "1.0.0.0", 1},
    {"1.0beta", "1.0", -1},    // a letter suffix is a pre-release
    {"1.0 ", "1.0", 1},        // any other extra token is later
    {"1.2", "1-2", 0},         // separators are all equal
    {"1..2", "1.-2", 0},
    {"", "", 0},
    {"", "1", -1},
    {"", "a", 1},
    {"a", ".", -1},            // letters < separators < digits
    {".", "1", -1},
    {"a", "1", -1},
    {"1.0alpha", "1.0alphb", -1},
    {"1.0alpha", "1.0alp", 1}, // a shorter prefix is smaller
    // Digit runs longer than any integer type compare by value.
    {"99999999999", "99999999998", 1},
    {"4294967296", "1", 1},
    {"1.18446744073709551617", "1.18446744073709551616", 1},
    {"99999999999999999999999", "99999999999999999999999", 0},
    {"000000000000000000000000000001", "1", 0},
    {"0", "000", 0},
    {"0100", "99", 1},
    // Bytes outside 7-bit ASCII are letters, compared as unsigned bytes.
    {"1.0\xC3\xA9", "1.0", -1},
    {"1a", "1\xC3\xA9", -1},
    {"1\xC3\xA9", "1.", -1},
    {"2\xC3\xA9" "3", "2\xC3\xA9" "10", -1},
};

} // namespace

TEST(StringUtilsVersions, CompareTableBothWays)
{
    for (const VersionCase &c : versionCases) {
        EXPECT_EQ(compareVersionStrings(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(compareVersionStrings(c.b, c.a), -c.expected) << '"' << c.b << "\" vs \"" << c.a << '"';
    }
}

TEST(StringUtilsVersions, VeryLongDigitRunsCompareByValue)
{
    const std::string big(10000, '9');
    // This is the number just above the 10000 nines, and it has one digit more. Comparing the text
    // alone would put it lower, because '1' sorts before '9'.
    const std::string bigger = "1" + std::string(10000, '0');
    const std::string padded = std::string(5000, '0') + big;
    EXPECT_EQ(compareVersionStrings(bigger, big), 1);
    EXPECT_EQ(compareVersionStrings(big, padded), 0);
    // Both runs have 10001 digits and differ in the last one only, so the comparison has to reach
    // the very end.
    EXPECT_EQ(compareVersionStrings("1." + big + "8", "1." + big + "9"), -1);
}

TEST(StringUtilsVersions, SplitsIntoRunsAndSingleSeparators)
{
    // Digits and letters gather into runs, but a separator is always a token by itself, so "1..2"
    // gives four tokens. Empty text gives no tokens at all, not one empty token.
    const struct
    {
        const char *text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"2.10b", {"2", ".", "10", "b"}},
        {"1..2", {"1", ".", ".", "2"}},
        {"", {}},
        {"1.0-rc12", {"1", ".", "0", "-", "rc", "12"}},
        {"  ", {" ", " "}},
        {"2\xC3\xA9x3", {"2", "\xC3\xA9x", "3"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitVersion(c.text), c.tokens) << '"' << c.text << '"';
}

TEST(StringUtilsVersions, CharClassOfFirstByte)
{
    // Only the first byte counts, so "7x" is a digit token. An empty token and control bytes such
    // as 0x01 class as letters, but a tab is a separator. The numbers are labels, not ranks: the
    // comparison orders the classes as 1, 2, 0.
    const struct
    {
        std::string token;
        int expected;
    } cases[] = {
        {"", 1}, {"7x", 0}, {".", 2}, {" ", 2}, {"\t", 2}, {"_", 2}, {"~", 2},
        {"x7", 1}, {"\xC3\xA9", 1}, {"\xFF", 1}, {std::string("\x01"), 1}, {"\x7F", 1},
    };
    // The cast to an unsigned byte keeps values above 127 from being printed as negative; -1
    // stands for the empty token.
    for (const auto &c : cases)
        EXPECT_EQ(charClass(c.token), c.expected) << "byte " << (c.token.empty() ? -1 : int(uchar(c.token[0])));
}

TEST(StringUtilsBase64, KnownVectorsWithPadding)
{
    // Three bytes become four characters, and "=" fills a short last group. "f" is 01100110, split
    // into 011001 and 100000, which are 25 and 32, or "Zg". The row of zero bytes passes its
    // length, since a plain literal would end at the first zero.
    const struct
    {
        std::string input;
        std::string encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\0\0", 3), "AAAA"},
        {"\xFF\xFE", "//4="},
        {"\xFB\xEF", "++8="},
    };
    for (const auto &c : cases) {
        // The encoder overwrites its argument, so it works on a copy and the input stays available
        // for the message.
        std::string text = c.input;
        EXPECT_TRUE(base64EncodeString(text));
        EXPECT_EQ(text, c.encoded) << "input of " << c.input.size() << " bytes";
    }
}

TEST(StringUtilsBase64, RoundTripsEveryByteWithoutLineBreaks)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    for (std::size_t length : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(100), all.size()}) {
        // Taking the tail of the table makes the short inputs use the highest bytes, such as 0xFF
        // for length 1, where signed characters would go wrong.
        const std::string input = all.substr(all.size() - length);
        std::string text = input;
        base64EncodeString(text);
        // The integer division must come before the multiplication, as it rounds up to whole
        // groups: 100 bytes give 102 / 3 = 34 groups, or 136 characters.
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(text.find('\n'), std::string::npos);
        const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(text));
        EXPECT_EQ(decoded.toStdString(), input) << length << " bytes";
    }
}

TEST(StringUtilsBase64, EncodesWhatTheStreamStillHolds)
{
    std::istringstream input("xxfoobar");
    // Encoding begins at the current read position, so the two skipped characters must not appear
    // in the output.
    input.ignore(2);
    std::ostringstream output;
    base64Encode(input, output);
    EXPECT_EQ(output.str(), "Zm9vYmFy");
}

TEST(StringUtilsParsing, ParseNumberReadsLikeAStream)
{
    // Leading white space and a sign are accepted, and reading stops at the first character that
    // does not fit, so "0x1A" succeeds with 0. A number out of range fails with 0, where a stream
    // would store the nearest limit. The lowest int is written as a subtraction because 2147483648
    // alone does not fit an int.
    const struct
    {
        const char *text;
        int value;
        bool success;
    } cases[] = {
        {" 42abc", 42, true},
        {"42", 42, true},
        {"\t\n-17 ", -17, true},
        {"+5", 5, true},
        {"0x1A", 0, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483647 - 1, true},
        {"abc", 0, false},
        {"", 0, false},
        {"   ", 0, false},
        {"-", 0, false},
        {"- 5", 0, false},
        {"2147483648", 0, false},
        {"99999999999999999999", 0, false},
    };
    for (const auto &c : cases) {
        bool success = !c.success;
        EXPECT_EQ(parseNumber(c.text, &success), c.value) << '"' << c.text << '"';
        EXPECT_EQ(success, c.success) << '"' << c.text << '"';
    }
    // The flag pointer may be left out; a result of 0 is then ambiguous between a real zero and a
    // failure.
    EXPECT_EQ(parseNumber("12"), 12);
}

TEST(StringUtilsParsing, SplitStringPieces)
{
    using Pieces = std::vector<std::string>;
    // The separator is matched whole, so "::" leaves the single colon in "b:c". Empty text gives
    // one empty piece when empty pieces are kept and none otherwise.
    const struct
    {
        const char *text;
        const char *separator;
        bool keepEmpty;
        Pieces pieces;
    } cases[] = {
        {"a..b", ".", false, {"a", "b"}},
        {"a..b", ".", true, {"a", "", "b"}},
        {"", ".", false, {}},
        {"", ".", true, {""}},
        {".a.", ".", true, {"", "a", ""}},
        {".a.", ".", false, {"a"}},
        {"a::b:c", "::", false, {"a", "b:c"}},
        {"abc", ",", false, {"abc"}},
        {"a,b", "", false, {"a,b"}}, // an empty separator never occurs
        {"", "", false, {}},
    };
    for (const auto &c : cases) {
        Pieces out;
        EXPECT_EQ(splitString(c.text, c.separator, out, c.keepEmpty), static_cast<int>(c.pieces.size()))
            << '"' << c.text << "\" on \"" << c.separator << '"';
        EXPECT_EQ(out, c.pieces) << '"' << c.text << "\" on \"" << c.separator << '"';
    }
}

TEST(StringUtilsParsing, SplitStringAppendsToExistingList)
{
    std::vector<std::string> out{"kept"};
    // The return value is the size of the whole list, 1 + 2 = 3, not the number of pieces added.
    EXPECT_EQ(splitString("x;y", ";", out, false), 3);
    EXPECT_EQ(out, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(StringUtilsParsing, ParseDottedPair)
{
    // The text must split into exactly two pieces before anything is written, and empty pieces
    // count, so "5." gets as far as its second half. The pieces are then read in turn, stopping at
    // the first failure, which stores 0. After a false result the caller may thus find the pair
    // partly overwritten.
    const struct
    {
        const char *text;
        bool result;
        std::array<int, 2> out;
    } cases[] = {
        {"5.0", true, {5, 0}},
        {"-1.12", true, {-1, 12}},
        {" 3 . 4x", true, {3, 4}},
        {"5", false, {-7, -7}},      // not two pieces: untouched
        {"5.0.1", false, {-7, -7}},
        {"", false, {-7, -7}},
        {"5.x", false, {5, 0}},      // second piece read and failed
        {"x.5", false, {0, -7}},     // first piece failed: second untouched
        {".5", false, {0, -7}},
        {"5.", false, {5, 0}},
    };
    for (const auto &c : cases) {
        std::array<int, 2> out{-7, -7};
        EXPECT_EQ(parseDottedPair(c.text, out), c.result) << '"' << c.text << '"';
        EXPECT_EQ(out, c.out) << '"' << c.text << '"';
    }
}

TEST(StringUtilsGuid, RegistryFormUpperCase)
{
    const QUuid guid(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));
    // The letters come out in upper case although the source is lower case; the second argument
    // only decides whether the braces are dropped.
    EXPECT_EQ(guidToString(guid, false), L"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}");
    EXPECT_EQ(guidToString(guid, true), L"6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
}

TEST(StringUtilsGuid, CreatedGuidsAreWellFormedAndDistinct)
{
    const QRegularExpression braced(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QRegularExpression bare(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    std::set<std::wstring> seen;
    for (int i = 0; i < 20; ++i) {
        const std::wstring withBraces = createGuidString(false);
        const std::wstring stripped = createGuidString(true);
        // 32 hex digits and 4 hyphens make 36 characters, and the braces add 2.
        EXPECT_EQ(withBraces.size(), 38u);
        EXPECT_EQ(stripped.size(), 36u);
        EXPECT_TRUE(braced.match(QString::fromStdWString(withBraces)).hasMatch());
        EXPECT_TRUE(bare.match(QString::fromStdWString(stripped)).hasMatch());
        seen.insert(withBraces);
        // The braces are put back so that both forms share one spelling in the set; otherwise a
        // GUID issued once with and once without them would pass as two. Twenty rounds of two
        // calls must give 40 entries.
        seen.insert(L"{" + stripped + L"}");
    }
    EXPECT_EQ(seen.size(), 40u);
}

namespace {

struct FloatTextCase
{
    const char *text;
    bool converts;
    float expected; // the value after the call, starting from -7
};

// Trailing text is ignored, so "3.7mm" reads 3.7 and "2e", whose exponent has no digits, reads 2.
// "nan" and "inf" are refused as not finite. "-1e39" fits a double but not a float, whose limit is
// about 3.4e38, so the range must be checked for the narrower type. A failed call leaves the value
// at -7.
const FloatTextCase floatTextCases[] = {
    {"55.25", true, 55.25f},     {"0.35", true, 0.35f},    {"3.7mm", true, 3.7f},
    {"  12", true, 12.0f},       {"-1.5e2", true, -150.0f}, {".5", true, 0.5f},
    {"2e", true, 2.0f},          {"abc", false, -7.0f},    {"", false, -7.0f},
    {"nan", false, -7.0f},       {"inf", false, -7.0f},    {"1e999", false, -7.0f},
    {"-1e39", false, -7.0f},     {"+", false, -7.0f},      {".", false, -7.0f},
};

TEST(NumberTexts, StringToFloatTakesTheLeadingFiniteNumber)
{
    for (const FloatTextCase &entry : floatTextCases) {
        SCOPED_TRACE(entry.text);
        float value = -7.0f;
        EXPECT_EQ(stringToFloat(QString::fromLatin1(entry.text), value), entry.converts);
        EXPECT_FLOAT_EQ(value, entry.expected);
    }
}

struct UIntTextCase
{
    const char *text;
    bool converts;
    quint32 expected; // starting from 9
};

// 4294967295 is the largest 32-bit value, and one more is refused instead of wrapping to 0. "-5"
// is refused too, where a wrapping conversion would give 4294967291.
const UIntTextCase uintTextCases[] = {
    {"0", true, 0u},          {"50", true, 50u},    {"4294967295", true, 4294967295u},
    {"4294967296", false, 9u}, {"99999999999999999999999", false, 9u},
    {"-5", false, 9u},        {"12abc", true, 12u}, {"abc", false, 9u}, {"", false, 9u},
};

TEST(NumberTexts, StringToUIntNeverWraps)
{
    for (const UIntTextCase &entry : uintTextCases) {
        SCOPED_TRACE(entry.text);
        quint32 value = 9;
        EXPECT_EQ(stringToUInt(QString::fromLatin1(entry.text), value), entry.converts);
        EXPECT_EQ(value, entry.expected);
    }
}

TEST(NumberTexts, FloatsAreWrittenWithSixSignificantDigits)
{
    EXPECT_EQ(floatToString(55.0f), QStringLiteral("55"));
    EXPECT_EQ(floatToString(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(floatToString(0.35f), QStringLiteral("0.35"));
    // Six digits hide the binary error of values such as 0.1f, but they also round: this text
    // reads back as 1.23457, so writing and reading a float may change it.
    EXPECT_EQ(floatToString(1.23456789f), QStringLiteral("1.23457"));
    EXPECT_EQ(floatToString(1280.0f), QStringLiteral("1280"));
    EXPECT_EQ(uintToString(4294967295u), QStringLiteral("4294967295"));
}

TEST(NumberTexts, BoolTextsReadBack)
{
    EXPECT_EQ(boolText(true), QStringLiteral("true"));
    EXPECT_EQ(boolText(false), QStringLiteral("false"));
    // Four exact spellings are accepted, and the case of the letters matters. A refused text
    // leaves the value as it was, so the caller's default survives; the rows that turn true into
    // false show that an accepted one is stored.
    const struct
    {
        const char *text;
        bool converts;
        bool expected; // starting from true
    } cases[] = {{"true", true, true}, {"1", true, true}, {"false", true, false}, {"0", true, false},
                 {"yes", false, true}, {"True", false, true}, {"", false, true}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.text);
        bool value = true;
        EXPECT_EQ(parseBoolText(QString::fromLatin1(entry.text), value), entry.converts);
        EXPECT_EQ(value, entry.expected);
    }
}

} // namespace

/*
 * Compares version texts, encodes Base64 and converts between text and numbers, flags or GUIDs. A
 * version is cut into runs of digits or letters and single separators; two such lists are walked
 * side by side until a pair differs, and if none does, the first surplus token decides. Number
 * parsing is kept independent of the program's locale, by the classic locale for std::string and
 * by scanning ASCII digits for QString. The number parsers skip leading space and ignore text
 * after the number.
 */
#include "StringUtils.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <istream>
#include <locale>
#include <ostream>
#include <sstream>

namespace {

enum TokenClass { Digits = 0, Letters = 1, Separators = 2 };

// Classification of the default ("C") locale, spelled out so that the locale the program runs in
// cannot change how versions compare; bytes outside 7-bit ASCII count as letters.
bool isAsciiDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAsciiPunctuation(unsigned char c)
{
    return c >= 0x21 && c <= 0x7e && !isAsciiDigit(c) && !isAsciiLetter(c);
}

int classOfByte(char byte)
{
    const unsigned char c = static_cast<unsigned char>(byte);
    if (isAsciiDigit(c))
        return Digits;
    if (isAsciiSpace(c) || isAsciiPunctuation(c))
        return Separators;
    // Control bytes that are not whitespace also end up here.
    return Letters;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Digit runs come from outside (update feeds, project files) and may be longer than any integer
// type: compare them as decimal texts without their leading zeros.
int compareDigitTokens(const std::string &a, const std::string &b)
{
    // A token of zeros alone finds no other digit, so npos is capped to the size and the length
    // becomes 0: "0" and "000" are equal.
    const std::string::size_type aStart = std::min(a.find_first_not_of('0'), a.size());
    const std::string::size_type bStart = std::min(b.find_first_not_of('0'), b.size());
    const std::string::size_type aLength = a.size() - aStart;
    const std::string::size_type bLength = b.size() - bStart;
    // Without leading zeros the longer number is the larger: "007" has length 1 and sorts before
    // "12" with 2. At equal length, byte order is numeric order.
    if (aLength != bLength)
        return aLength > bLength ? 1 : -1;
    return sign(a.compare(aStart, aLength, b, bStart, bLength));
}

// Order between tokens of different classes: letters < separators < digits.
int classRank(int tokenClass)
{
    switch (tokenClass) {
    case Letters: return 0;
    case Separators: return 1;
    default: return 2;
    }
}

int compareTokens(const std::string &a, const std::string &b)
{
    const int aClass = charClass(a);
    const int bClass = charClass(b);
    // So "1.a" sorts before "1..", which sorts before "1.1".
    if (aClass != bClass)
        return classRank(aClass) > classRank(bClass) ? 1 : -1;
    switch (aClass) {
    case Digits: return compareDigitTokens(a, b);
    // std::string compares its bytes as unsigned char, a shorter prefix first.
    case Letters: return sign(a.compare(b));
    // Separators are all equal to one another, so "1.0" and "1-0" compare as the same version.
    default: return 0;
    }
}

const char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Writes one group of 1 to 3 bytes as four characters, padding a short group with "=".
void writeBase64Group(const unsigned char *bytes, int count, std::ostream &output)
{
    // Absent bytes count as 0 and are not read, since the caller's buffer may still hold earlier
    // data there. One byte 0x4D gives bits 0x4D0000, indices 19 and 16, and so "TQ==".
    const unsigned long bits = (static_cast<unsigned long>(bytes[0]) << 16)
        | (static_cast<unsigned long>(count > 1 ? bytes[1] : 0) << 8)
        | static_cast<unsigned long>(count > 2 ? bytes[2] : 0);
    for (int i = 0; i < 4; ++i)
        output.put(i <= count ? base64Alphabet[(bits >> (18 - 6 * i)) & 0x3f] : '=');
}

} // namespace

int charClass(const std::string &token)
{
    // The first byte is enough for tokens from splitVersion, whose bytes share one class.
    return token.empty() ? Letters : classOfByte(token.front());
}

std::vector<std::string> splitVersion(const std::string &text)
{
    std::vector<std::string> tokens;
    int previousClass = Letters;
    for (char byte : text) {
        const int byteClass = classOfByte(byte);
        // The empty test is needed because a leading letter matches the initial class. Separators
        // never group: "1.10rc2" gives 1 . 10 rc 2, and "1..2" gives four tokens.
        if (tokens.empty() || byteClass != previousClass || previousClass == Separators)
            tokens.emplace_back();
        tokens.back() += byte;
        previousClass = byteClass;
    }
    return tokens;
}

int compareVersionStrings(const std::string &a, const std::string &b)
{
    const std::vector<std::string> aTokens = splitVersion(a);
    const std::vector<std::string> bTokens = splitVersion(b);
    const std::size_t shared = std::min(aTokens.size(), bTokens.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (const int order = compareTokens(aTokens[i], bTokens[i]))
            return order;
    }
    if (aTokens.size() == bTokens.size())
        return 0;
    const bool aIsLonger = aTokens.size() > bTokens.size();
    const std::string &firstExtra = aIsLonger ? aTokens[shared] : bTokens[shared];
    // A letter suffix marks a pre-release (1.0beta before 1.0); any other extra part comes later.
    const bool longerIsLater = charClass(firstExtra) != Letters;
    // For "1.0.1" against "1.0" both flags are true, giving 1; for "1.0" against "1.0beta" both
    // are false, again giving 1.
    return aIsLonger == longerIsLater ? 1 : -1;
}

void base64Encode(std::istream &input, std::ostream &output)
{
    unsigned char group[3];
    int count = 0;
    char byte;
    // get also delivers whitespace bytes, which formatted extraction would skip.
    while (input.get(byte)) {
        group[count++] = static_cast<unsigned char>(byte);
        if (count == 3) {
            writeBase64Group(group, count, output);
            count = 0;
        }
    }
    if (count > 0)
        writeBase64Group(group, count, output);
}

bool base64EncodeString(std::string &text)
{
    std::istringstream input(text, std::ios::in | std::ios::binary);
    std::ostringstream output(std::ios::out | std::ios::binary);
    base64Encode(input, output);
    text = output.str();
    return true;
}

int parseNumber(const std::string &text, bool *success)
{
    std::istringstream stream(text);
    // A new stream starts with the global locale, whose digit grouping could change what is
    // accepted.
    stream.imbue(std::locale::classic());
    int value = 0;
    stream >> value;
    const bool read = !stream.fail(); // also fails on a number out of the int range
    if (success)
        *success = read;
    // Out of range, the stream stores the nearest int limit in value, so 0 is returned in its
    // place.
    return read ? value : 0;
}

int splitString(const std::string &text, const std::string &separator, std::vector<std::string> &out,
                bool keepEmpty)
{
    // Pieces are added to whatever out already holds, and the returned count includes those
    // earlier entries.
    const auto appendPiece = [&](std::string piece) {
        if (keepEmpty || !piece.empty())
            out.push_back(std::move(piece));
    };
    std::string::size_type start = 0;
    // An empty separator would match at start without advancing and loop forever; the text then
    // stays one piece.
    if (!separator.empty()) {
        for (std::string::size_type at; (at = text.find(separator, start)) != std::string::npos;
             start = at + separator.size())
            appendPiece(text.substr(start, at - start));
    }
    // The tail after the last separator may be empty: "a," gives "a" and "" with keepEmpty,
    // otherwise just "a".
    appendPiece(text.substr(start));
    return static_cast<int>(out.size());
}

bool parseDottedPair(const std::string &text, std::array<int, 2> &out)
{
    std::vector<std::string> pieces;
    // Empty pieces are kept so that "1..2" counts as three and is refused; ".5" passes here but
    // fails on its empty first number.
    if (splitString(text, ".", pieces, true) != 2)
        return false;
    bool read = false;
    // out is written as parsing proceeds, so "7.x" returns false with 7 and 0 stored.
    out[0] = parseNumber(pieces[0], &read);
    if (!read)
        return false;
    out[1] = parseNumber(pieces[1], &read);
    return read;
}

std::wstring guidToString(const QUuid &guid, bool stripBraces)
{
    QString text = guid.toString().toUpper();
    // toString puts braces around the 36 characters, so the first and last are dropped.
    if (stripBraces)
        text = text.mid(1, text.size() - 2);
    return text.toStdWString();
}

std::wstring createGuidString(bool stripBraces)
{
    // QUuid::createUuid cannot fail: it always yields a version-4 GUID.
    return guidToString(QUuid::createUuid(), stripBraces);
}

QString floatToString(float value)
{
    // Six significant digits: 1234567 becomes "1.23457e+06", so a value may not read back exactly.
    return QString::number(double(value), 'g', 6);
}

QString uintToString(quint32 value)
{
    return QString::number(value);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool parseBoolText(const QString &text, bool &value)
{
    // The match is exact and case-sensitive: "True" or " 1" is refused, with value unchanged.
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
        value = true;
        return true;
    }
    if (text == QLatin1String("false") || text == QLatin1String("0")) {
        value = false;
        return true;
    }
    return false;
}

namespace {

int skipLeadingSpace(const QString &text)
{
    int at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
}

int skipDecimalDigits(const QString &text, int at)
{
    // isDigit would also accept digits of other scripts, which stringToUInt could not convert by
    // subtracting '0'.
    while (at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9'))
        ++at;
    return at;
}

// The end of the decimal number [sign] digits [. digits] [e [sign] digits] starting at from,
// or from when there is none (no mantissa digit).
int decimalNumberEnd(const QString &text, int from)
{
    // In "-1.5e3x" the integer part ends at 2, the fraction at 4 and the exponent at 6, leaving
    // the x out.
    int at = from;
    if (at < text.size() && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-')))
        ++at;
    const int integerEnd = skipDecimalDigits(text, at);
    int mantissaDigits = integerEnd - at;
    at = integerEnd;
    if (at < text.size() && text.at(at) == QLatin1Char('.')) {
        const int fractionEnd = skipDecimalDigits(text, at + 1);
        mantissaDigits += fractionEnd - at - 1;
        at = fractionEnd;
    }
    if (mantissaDigits == 0)
        return from;
    if (at < text.size() && (text.at(at) == QLatin1Char('e') || text.at(at) == QLatin1Char('E'))) {
        int exponent = at + 1;
        if (exponent < text.size()
            && (text.at(exponent) == QLatin1Char('+') || text.at(exponent) == QLatin1Char('-')))
            ++exponent;
        const int exponentEnd = skipDecimalDigits(text, exponent);
        // An e without digits is not part of the number, so "2em" ends after the 2.
        if (exponentEnd > exponent)
            at = exponentEnd;
    }
    return at;
}

} // namespace

bool stringToFloat(const QString &text, float &value)
{
    const int start = skipLeadingSpace(text);
    const int end = decimalNumberEnd(text, start);
    if (end == start)
        return false;
    bool ok = false;
    const double number = text.midRef(start, end - start).toLatin1().toDouble(&ok);
    // Checked before the cast, as converting a double beyond the float range is undefined.
    if (!ok || !std::isfinite(number) || std::fabs(number) > double(std::numeric_limits<float>::max()))
        return false;
    value = float(number);
    return true;
}

bool stringToUInt(const QString &text, quint32 &value)
{
    const int start = skipLeadingSpace(text);
    // No sign is accepted, so "-1" and "+1" both fail.
    const int end = skipDecimalDigits(text, start);
    if (end == start)
        return false;
    // Tested after each digit, the 64-bit total cannot wrap: "4294967296" is refused at its last
    // digit, with value unchanged.
    quint64 number = 0;
    for (int at = start; at < end; ++at) {
        number = number * 10 + quint64(text.at(at).unicode() - '0');
        if (number > std::numeric_limits<quint32>::max())
            return false;
    }
    value = quint32(number);
    return true;
}

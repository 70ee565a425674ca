#pragma once

#include <QString>
#include <QUuid>

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

// Small text helpers: version comparison, Base64, number and list parsing, GUID texts.
// All but the GUID functions work on narrow (8-bit) texts.

// Compares two version texts token by token: 1 when a is the later version, -1 when b is, 0 when equal.
// Digit runs compare by value (any length), letter runs byte by byte, separators are all equal;
// a longer version is later unless its first extra token is letters (a pre-release suffix).
int compareVersionStrings(const std::string &a, const std::string &b);

// Splits a version text into runs of digits, runs of letters and single separator characters.
std::vector<std::string> splitVersion(const std::string &text);

// The class of a version token, decided by its first byte: 0 digits, 1 letters (also the empty
// token and every byte outside 7-bit ASCII), 2 separators (white space and punctuation).
int charClass(const std::string &token);

// Writes the Base64 text (standard alphabet, "=" padding, no line breaks) of every byte the input
// stream still holds.
void base64Encode(std::istream &input, std::ostream &output);

// Replaces text by its Base64 text; always succeeds.
bool base64EncodeString(std::string &text);

// Reads one decimal integer the way an input stream does: leading white space, an optional sign,
// digits; anything after the number is ignored. Returns 0, with success false, when no number fits.
int parseNumber(const std::string &text, bool *success = nullptr);

// Appends the pieces of text between occurrences of separator to out (empty pieces only when
// keepEmpty is set) and returns out's new size. out is not cleared first. An empty separator
// never occurs, so the whole text is one piece.
int splitString(const std::string &text, const std::string &separator, std::vector<std::string> &out,
                bool keepEmpty);

// Reads a "major.minor" text into out. False unless there are exactly two pieces and both are numbers.
bool parseDottedPair(const std::string &text, std::array<int, 2> &out);

// The registry form of a GUID: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} in upper-case hexadecimal,
// 38 characters; 36 without the braces when stripBraces is set.
std::wstring guidToString(const QUuid &guid, bool stripBraces);

// The text of a newly created random GUID, in the form of guidToString.
std::wstring createGuidString(bool stripBraces);

// The number texts of the stored documents, independent of the locale. A float is written in
// the general notation with at most six significant digits and no trailing zeros ("55", "0.1").
QString floatToString(float value);
QString uintToString(quint32 value);
QString boolText(bool value);
// "true" or "1" gives true, "false" or "0" gives false; any other text returns false and
// leaves value alone.
bool parseBoolText(const QString &text, bool &value);
// The decimal number at the start of text (leading white space skipped, trailing text ignored)
// into value. A text that does not start with a number, or whose number is not a finite float
// (NaN, infinity, 1e999), returns false and leaves value alone.
bool stringToFloat(const QString &text, float &value);
// The unsigned decimal integer at the start of text, as stringToFloat. A sign or a number above
// 2^32 - 1 returns false and leaves value alone (never wrapped).
bool stringToUInt(const QString &text, quint32 &value);

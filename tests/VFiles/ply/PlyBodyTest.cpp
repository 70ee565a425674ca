#include "PlyBody.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

} // namespace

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

/*
 * Checks the writer of split parts in three respects: its number notation, the order of items
 * formatted in parallel, and the passing on of exceptions. The notation is compared with printf's
 * %g for chosen and random values. The formatted file is compared with a string built by a plain
 * loop, once with the loops forced serial and once on the cores.
 */
#include "SplitPartFile.h"

#include "FixtureFiles.h"
#include "ParallelLoop.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <new>
#include <string>

namespace {

// The obvious way: printf itself.
std::string printfNotation(double value)
{
    // %g writes six significant digits, so sign, digits, point and exponent stay far below 64
    // characters.
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string defaultNotation(double value)
{
    std::string out;
    appendDefaultNotation(out, value);
    return out;
}

} // namespace

TEST(SplitPartFile, DefaultNotationWritesWhatPrintfWrites)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        double value;
    };
    // Six digits decide the form: 123456 stays as it is, and 1234567 becomes 1.23457e+06. The tie
    // 1234565 goes down to 1.23456e+06 and 1234575 up to 1.23458e+06. Rounding can also carry into
    // a new digit: 9.999996 gives 10, and 999999.7 gives 1e+06.
    const Case cases[] = {
        {"zero", 0.0},
        {"negative zero", -0.0},
        {"a whole number", 42},
        {"six digits", 123456},
        {"seven digits", 1234567},
        {"a tie rounded to even", 1234565},
        {"a tie rounded up", 1234575},
        {"just below a power of ten", 999999.7},
        {"rounded up to a power of ten", 9.999996},
        {"a small fraction", 0.000123456789},
        {"below the fixed range", 0.0000123456},
        {"a half", 0.5},
        {"a large exponent", 1.5e300},
        {"a subnormal", 4.9e-320},
        {"the largest float", double(FLT_MAX)},
        {"the smallest float", double(FLT_MIN)},
        {"negative", -37.251},
        {"infinite", -inf},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(defaultNotation(c.value), printfNotation(c.value));
    }
    // Coordinates as a split writes them: floats over many magnitudes, and short decimals.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-12, 12);
    std::uniform_int_distribution<int> decimal(-999999, 999999);
    int wrong = 0;
    for (int i = 0; i < 200000; ++i) {
        // Rounding to float and widening again gives the long binary fractions that float
        // coordinates have; the second value has at most three decimals before that rounding.
        const double coordinate = float(mantissa(random) * std::pow(10.0, exponent(random)));
        const double written = float(decimal(random) / 1000.0);
        // Each mismatch is counted, but only the first nine are printed, so a broken notation does
        // not flood the log.
        for (const double value : {coordinate, written})
            if (defaultNotation(value) != printfNotation(value) && ++wrong < 10)
                ADD_FAILURE() << value << ": " << defaultNotation(value) << " against " << printfNotation(value);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(SplitPartFile, FormattedItemsArriveInOrderOnTheCoresAsInOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Items of uneven length, some longer than the buffer, over several rounds.
    const auto format = [](std::string &out, std::size_t i) {
        // Item 5 becomes "5xx", while items 7, 5007, 10007 and so on carry 6000 letters, more than
        // the 4096 given to the part. The number at the start makes a swapped item visible.
        out += std::to_string(i);
        out.append(i % 5000 == 7 ? 6000 : i % 3, 'x');
        out += '\n';
    };
    const std::size_t count = 150001;
    std::string expected = "head\n";
    for (std::size_t i = 0; i < count; ++i)
        format(expected, i);
    for (const bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "in one" : "on the cores");
        Parallel::forceSerial(serial);
        const QString path = dir.filePath(QStringLiteral("part.txt"));
        {
            SplitPartFile part(4096);
            ASSERT_TRUE(part.open(path));
            part.append("head\n");
            part.appendFormatted(count, 50, format);
            EXPECT_TRUE(part.close());
        }
        // The switch outlives the loop, so it is put back before the next round and the tests
        // after this one.
        Parallel::forceSerial(false);
        // Compared with == inside EXPECT_TRUE, so that a failure does not print both long texts.
        EXPECT_TRUE(readFile(path).toStdString() == expected);
    }
}

TEST(SplitPartFile, AFormattingFailureReachesTheCaller)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SplitPartFile part(4096);
    ASSERT_TRUE(part.open(dir.filePath(QStringLiteral("part.txt"))));
    EXPECT_THROW(part.appendFormatted(100000, 50,
                                      [](std::string &out, std::size_t i) {
                                          // Thrown deep inside the range, so the exception has to
                                          // come out of appendFormatted with its type kept,
                                          // whichever thread formats item 70000.
                                          if (i == 70000)
                                              throw std::bad_alloc();
                                          out += 'x';
                                      }),
                 std::bad_alloc);
    part.close();
}

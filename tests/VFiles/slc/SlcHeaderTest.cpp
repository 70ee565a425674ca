/*
 * Checks the text header of an SLC file in both directions: parseText() fills the fields of a
 * SlcHeader from keywords and their values, and text() writes the fields out again. Each
 * table-driven test runs its rows through parsed(), which starts from a reset header, so a row
 * states only what its text changes. The other tests hold a header of their own to show what one
 * call leaves behind for the next. The last test feeds written text back to the parser and shows
 * which fields survive the trip.
 */
#include "SlcHeader.h"

#include "StlObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A std::string rather than a char, so that a literal on its left concatenates instead of doing
// pointer arithmetic.
const std::string End(1, '\x1A');

// An object whose box the test sets.
class BoxObject : public StlObject
{
public:
    using StlObject::m_boundingBoxMax;
    using StlObject::m_boundingBoxMin;
};

// The header comes back even when parsing fails, so callers must look at ok before they trust its
// fields.
SlcHeader parsed(const std::string &text, bool &ok, std::string &error)
{
    SlcHeader header;
    // Fields the text does not name keep the reset values the cases count on: version "2.0", unit
    // 0, type 0 and an empty package.
    header.reset();
    ok = header.parseText(text, error);
    return header;
}

TEST(SlcHeaderTest, KeywordsAndWordsAreReadWhateverTheirCase)
{
    struct Case
    {
        const char *name;
        std::string text;
        const char *version;
        std::uint32_t unit;
        std::uint32_t type;
        const char *package;
    };
    // Keywords match in any case, but a package keeps its own: "maker" stays lower case. The
    // 2047-character package is the longest word accepted; it is cut to fit its field, while one
    // character more fails in BadHeadersFail.
    const Case cases[] = {
        {"upper case", "-SLCVER 2.1\n-UNIT MM\n-TYPE PART\n-PACKAGE Maker\n" + End, "2.1", 0, 0, "Maker"},
        {"lower case", "-slcver 2.1\n-unit mm\n-type part\n-package maker\n" + End, "2.1", 0, 0, "maker"},
        {"inches", "-UNIT INCH " + End, "2.0", 1, 0, ""},
        {"any other unit word is not millimetres", "-Unit cm " + End, "2.0", 1, 0, ""},
        {"a support", "-TYPE support " + End, "2.0", 0, 1, ""},
        {"any other type word", "-TYPE BASE " + End, "2.0", 0, 2, ""},
        {"extents and unknown words are passed over",
         "-EXTENTS 0,1 -2,2 0,5 -COLOUR red -UNIT INCH -SUPPORT\t" + End, "2.0", 1, 0, ""},
        {"fields cut to their size", "-SLCVER " + std::string(40, 'v') + " -PACKAGE " + std::string(2047, 'p') + ' ' + End,
         "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv", 0, 0,
         "ppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        std::string error;
        const SlcHeader h = parsed(c.text, ok, error);
        ASSERT_TRUE(ok) << error;
        EXPECT_STREQ(h.version, c.version);
        EXPECT_EQ(h.unit, c.unit);
        EXPECT_EQ(h.type, c.type);
        EXPECT_STREQ(h.package, c.package);
        // The end byte is the last character of each text here, so the header length is the whole
        // size.
        EXPECT_EQ(h.headerLength, c.text.size());
    }
}

TEST(SlcHeaderTest, NumbersAndTheHeaderLength)
{
    const std::string text = "-CHORDDEV 0.001\r\n-ARCRES 5\r\n-SURFTOL 1e-3\r\n-GAPTOL +2\r\n-MAXGAPFOUND .5\r\n"
                             "-EXTLWC -0.25\r\n"
                             + End + std::string(256, ' ') + "1\n";
    SlcHeader h;
    std::string error;
    // The header ends with its 0x1A word: the blanks and the body after it are not read.
    ASSERT_TRUE(h.parseText(text, error)) << error;
    EXPECT_EQ(h.chordDeviation, 0.001);
    EXPECT_EQ(h.arcResolution, 5);
    EXPECT_EQ(h.surfaceTolerance, 0.001);
    EXPECT_EQ(h.gapTolerance, 2);
    EXPECT_EQ(h.maxGapFound, 0.5);
    EXPECT_EQ(h.lineWidthCompensation, -0.25);
    // find() gives a zero-based index, so the 1 added counts the end byte itself as part of the
    // header.
    EXPECT_EQ(h.headerLength, text.find('\x1A') + 1);
    // The record is not cleared before a parse.
    ASSERT_TRUE(h.parseText("-UNIT INCH " + End, error));
    EXPECT_EQ(h.arcResolution, 5);
    EXPECT_EQ(h.unit, 1u);
}

TEST(SlcHeaderTest, BadHeadersFail)
{
    struct Case
    {
        const char *name;
        std::string text;
        const char *error;
    };
    // The end byte counts only as a word of its own. In "PART" + End it sticks to the word before
    // it, so no end is found; after "-GAPTOL " it is taken as the value and is no number.
    const Case cases[] = {
        {"no end byte", "-SLCVER 2.0\n-UNIT MM\n", "ends before its end byte"},
        {"an empty text", "", "ends before its end byte"},
        {"the last word runs into the end byte", "-SLCVER 2.0\n-TYPE PART" + End, "ends before its end byte"},
        {"a keyword without its value", "-UNIT", "ends before its end byte"},
        {"no number after a numeric keyword", "-ARCRES fine\n" + End, "-ARCRES is followed by \"fine\""},
        {"the end byte where a number belongs", "-GAPTOL " + End, "-GAPTOL is followed by"},
        {"a number with a tail", "-SURFTOL 0.5mm " + End, "-SURFTOL is followed by \"0.5mm\""},
        {"a word over 2047 characters", "-PACKAGE " + std::string(2048, 'p') + ' ' + End, "longer than 2047"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = true;
        std::string error;
        parsed(c.text, ok, error);
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(SlcHeaderTest, WrittenTextReadsBack)
{
    BoxObject object;
    object.m_boundingBoxMin = Point3d(-1.5, 0, 2);
    object.m_boundingBoxMax = Point3d(10, 20.25, 1234567);
    SlcHeader h;
    h.reset();
    // Extents run minimum,maximum for each axis with six significant digits, so 1234567 becomes
    // 1.23457e+06. Numeric fields still at 0 get no line.
    EXPECT_EQ(h.text(&object, "\n"), "-SLCVER 2.0\n-UNIT MM\n-TYPE PART\n-PACKAGE Velmora\n"
                                     "-EXTENTS -1.5,10 0,20.25 2,1.23457e+06\n"
                                         + End);
    h.unit = 1;
    h.type = 2; // written as a support
    h.arcResolution = 0.00001;
    h.lineWidthCompensation = 0.125;
    std::strcpy(h.package, "Other");
    // Without an object the extents are all zeros. The package line does not follow the field,
    // which holds "Other" here.
    EXPECT_EQ(h.text(nullptr, "\r\n"), "-SLCVER 2.0\r\n-UNIT INCH\r\n-TYPE SUPPORT\r\n-PACKAGE Velmora\r\n"
                                       "-EXTENTS 0,0 0,0 0,0\r\n-ARCRES 1e-05\r\n-EXTLWC 0.125\r\n"
                                           + End);
    SlcHeader back;
    std::string error;
    ASSERT_TRUE(back.parseText(h.text(&object, "\n"), error)) << error;
    EXPECT_STREQ(back.version, "2.0");
    EXPECT_EQ(back.unit, 1u);
    // Type 2 was written as SUPPORT, so it reads back as 1.
    EXPECT_EQ(back.type, 1u);
    EXPECT_STREQ(back.package, "Velmora");
    EXPECT_EQ(back.arcResolution, 0.00001);
    EXPECT_EQ(back.lineWidthCompensation, 0.125);
    // No -CHORDDEV line was written and back was never reset, so this 0 comes from construction.
    EXPECT_EQ(back.chordDeviation, 0);
}

} // namespace

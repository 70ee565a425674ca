#include "ArrangeStage.h"
#include "MeshBenchRun.h"

#include <QRegularExpression>
#include <QString>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const QString BracketPath = QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/bracket.stl");

// What the driver's --arrange stage appends to the bracket's line, without its timing.
std::string arrangeFields(const std::string &stage)
{
    std::ostringstream out, err;
    runMeshBench({QString::fromStdString("--arrange=" + stage), BracketPath}, out, err);
    static const QRegularExpression timing(QStringLiteral(" arrange_ms=\\d+ (.*)\n$"));
    const QRegularExpressionMatch match = timing.match(QString::fromStdString(out.str()));
    return match.hasMatch() ? match.captured(1).toStdString() : "<no stage in: " + out.str() + err.str() + ">";
}

} // namespace

TEST(ArrangeStage, ParsesItsArguments)
{
    struct Case
    {
        std::string text;
        bool valid;
        ArrangeStageSettings expected;
    };
    const std::vector<Case> cases = {
        {"200,400,400", true, {200, 400, 400, 1, 1}},
        {"3,250,210,0.5", true, {3, 250, 210, 0.5, 1}},
        {"3,250,210,0.5,0", true, {3, 250, 210, 0.5, 0}},
        {"100000,1,1", true, {100000, 1, 1, 1, 1}},
        {"0,250,210", false, {}},
        {"100001,250,210", false, {}},
        {"2.5,250,210", false, {}},
        {"3,0,210", false, {}},
        {"3,250,-1", false, {}},
        {"3,250,inf", false, {}},
        {"3,250,nan", false, {}},
        {"3,250,210,0", false, {}},
        {"3,250,210,1,-0.5", false, {}},
        {"3,250,210,1,nan", false, {}},
        {"3,250", false, {}},
        {"3,250,210,1,1,1", false, {}},
        {"3,250,210,", false, {}},
        {"three,250,210", false, {}},
        {"3,250mm,210", false, {}},
        {"", false, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        ArrangeStageSettings settings;
        std::string error;
        ASSERT_EQ(parseArrangeStage(k.text, settings, error), k.valid);
        if (!k.valid) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(settings.copies, k.expected.copies);
        EXPECT_EQ(settings.width, k.expected.width);
        EXPECT_EQ(settings.depth, k.expected.depth);
        EXPECT_EQ(settings.interval, k.expected.interval);
        EXPECT_EQ(settings.margin, k.expected.margin);
    }
}

TEST(ArrangeStage, LineForTheBracket)
{
    // The bracket's plate covers its whole 40 x 20 mm box, so at cells of 0.5 every copy
    // is an 82 x 42 block; 100 x 50 mm less the margin holds 198 x 98 cells: two by two.
    // One copy scores 3444 - 42 * 82 / (198 * 98); four score 4 * 3444 - 84.1 * 164.1 /
    // (198 * 98), the last ones placed at 82 columns and 42 rows plus the genes' 0.1.
    struct Case
    {
        std::string stage, line;
    };
    const std::vector<Case> cases = {
        {"4,100,50", "copies=4 placed=4 score=13775.289 used_area=3444.000"},
        {"5,100,50", "copies=5 placed=4 score=0.000 used_area=3444.000"},
        {"1,100,50", "copies=1 placed=1 score=3443.823 used_area=861.000"},
        {"1,30,50", "copies=1 placed=0 score=0.000 used_area=0.000"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.stage);
        EXPECT_EQ(arrangeFields(k.stage), k.line);
    }
}

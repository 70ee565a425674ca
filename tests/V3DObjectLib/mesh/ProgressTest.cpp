/*
 * Checks the progress reports sent to a process-wide sink and the query that reads a progress
 * value back. The fixture's sink appends each call to a list, so a test makes some reports and
 * then compares the list with the percentages, task numbers and texts it expects. Sink and enabled
 * flag are globals, so the fixture sets both before a test and resets them after it.
 */
#include "Progress.h"
#include "StlObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Report
{
    int value;
    unsigned task;
    std::wstring text1, text2, text3;
};

// Installs a sink that records every call, and restores the process-wide state after.
class ProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        progressEnabled = true;
        installProgressSink([this](int value, unsigned task, const std::wstring &t1, const std::wstring &t2,
                                   const std::wstring &t3) { reports.push_back({value, task, t1, t2, t3}); });
    }
    void TearDown() override
    {
        // The sink holds the fixture's this pointer, so it must go before the fixture is
        // destroyed; a later report would write into a dead object.
        installProgressSink(nullptr);
        progressEnabled = true;
    }

    std::vector<int> values() const
    {
        std::vector<int> v;
        for (const Report &r : reports)
            v.push_back(r.value);
        return v;
    }

    std::vector<Report> reports;
};

class NamedObject : public StlObject
{
public:
    std::wstring nameW() const override { return L"part"; }
};

TEST_F(ProgressTest, PercentagesAreTruncated)
{
    reportProgress(1, 3);
    reportProgress(3, 3);
    reportProgress(0, 7);
    // 2 of 3 is 66.7 percent, so the expected 66 tells cutting off from rounding.
    reportProgress(2, 3);
    reportProgress(2, 3); // repeated values are passed on
    EXPECT_EQ(values(), (std::vector<int>{33, 100, 0, 66, 66}));
    for (const Report &r : reports) {
        EXPECT_EQ(r.task, 0u);
        EXPECT_TRUE(r.text1.empty() && r.text2.empty() && r.text3.empty());
    }
}

// current × 100 overflowed 32 bits for meshes of more than 21 million elements.
TEST_F(ProgressTest, LargeCountsDoNotOverflow)
{
    // 30,000,000 × 100 is 3 × 10^9, beyond a signed 32-bit integer; the next call's 2 × 10^11 is
    // beyond an unsigned one too.
    reportProgress(30000000, 40000000);
    reportProgress(2000000000, 2000000000);
    EXPECT_EQ(values(), (std::vector<int>{75, 100}));
}

TEST_F(ProgressTest, WithoutATotalNothingIsSentButANegativeValueCloses)
{
    reportProgress(5, 0);
    reportProgress(5, -3);
    EXPECT_TRUE(reports.empty());
    reportProgress(-1, 0);
    reportProgressDone();
    ASSERT_EQ(values(), (std::vector<int>{-1, -1}));
    EXPECT_EQ(reports[0].task, 0u);
    EXPECT_TRUE(reports[0].text1.empty());
}

TEST_F(ProgressTest, CutStagesMapOntoTheirBands)
{
    NamedObject o;
    // Half of stage 4 gives 48 and, further down, three quarters give 68: a band that starts at 8
    // and spans 80 points.
    o.reportCutProgress(50, 100, 4);
    o.reportCutProgress(1, 1, 8);
    // Stage 9 reports 0 although 3 of its 4 steps are done.
    o.reportCutProgress(3, 4, 9);
    o.reportCutProgress(0, 10, 1);
    o.reportCutProgress(1, 2, 2);
    o.reportCutProgress(10, 10, 7);
    o.reportCutProgress(30000000, 40000000, 4);
    o.reportCutProgress(5, 0, 5); // no steps: the stage's start
    EXPECT_EQ(values(), (std::vector<int>{48, 98, 0, 0, 3, 96, 68, 88}));
    for (const Report &r : reports) {
        EXPECT_EQ(r.task, 49u);
        EXPECT_EQ(r.text1, L"part");
        EXPECT_EQ(r.text2, blankProgressText);
        EXPECT_TRUE(r.text3.empty());
    }
}

TEST_F(ProgressTest, DisabledReportsCallNothing)
{
    progressEnabled = false;
    reportProgress(1, 2);
    reportProgress(-1, 0);
    reportProgressDone();
    StlObject().reportCutProgress(1, 2, 3);
    // The flag also holds back a direct call to the sink, not just the report functions.
    callProgressSink(-2, 28);
    EXPECT_TRUE(reports.empty());
    progressEnabled = true;
    callProgressSink(-2, 28, L"name");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].task, 28u);
    EXPECT_EQ(reports[0].text1, L"name");
}

TEST_F(ProgressTest, WithoutASinkReportsDoNothing)
{
    installProgressSink(nullptr);
    reportProgress(1, 2);
    reportProgressDone();
    StlObject().reportCutProgress(1, 2, 3);
    EXPECT_TRUE(reports.empty());
}

TEST(ProgressTextTest, BlankTextIsOneNulCharacter)
{
    ASSERT_EQ(blankProgressText.size(), 1u);
    EXPECT_EQ(blankProgressText[0], L'\0');
}

} // namespace

TEST(ProgressValueQuery, ZeroUntilInstalledThenItsAnswer)
{
    EXPECT_EQ(currentProgressValue(), 0);
    int shown = 42;
    // The query runs on each read, so the later change of shown to 7 is seen without installing it
    // again.
    installProgressValueQuery([&shown] { return shown; });
    EXPECT_EQ(currentProgressValue(), 42);
    shown = 7;
    EXPECT_EQ(currentProgressValue(), 7);
    // The query refers to the local variable shown and must be removed before that goes out of
    // scope.
    installProgressValueQuery(nullptr);
    EXPECT_EQ(currentProgressValue(), 0);
}

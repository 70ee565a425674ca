#include "MeshBenchDriverRun.h"

#include <QRegularExpression>
#include <QString>

#include <string>

#include <gtest/gtest.h>

namespace {

const QString BracketPath = bracketPath();

// What the stage appends to the bracket's line, without its timing; each stage's fields
// on a line of their own.
std::string detectFields(const QStringList &flags)
{
    const DriverRun run = runDriver(flags + QStringList{BracketPath});
    static const QRegularExpression timing(QStringLiteral(" detect_surfaces_ms=\\d+ "));
    QStringList parts = QString::fromStdString(run.out).trimmed().split(timing);
    if (parts.size() < 2)
        return "<no stage in: " + run.out + run.err + ">";
    parts.removeFirst();
    return parts.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// The bracket's overhangs at the default 30 degrees: three flat undersides, 1200 mm² in
// all, each with a closed outline.
TEST(DetectSurfacesStage, LineForTheBracket)
{
    const std::string expected = "surfaces=3 surface_area=1200.000 projected_area=1200.000 surface_triangles=96"
                                 " outline_edges=48 closing_edges=0";
    EXPECT_EQ(detectFields({QStringLiteral("--detect-surfaces")}), expected);
    // A second run starts afresh from the first one's surfaces.
    EXPECT_EQ(detectFields({QStringLiteral("--detect-surfaces=30"), QStringLiteral("--detect-surfaces")}),
              expected + "\n" + expected);
}

// An angle that is not a number in (0, 90] stops the driver before it reads a file.
TEST(DetectSurfacesStage, TakesAnglesOfTheQuarterTurnOnly)
{
    for (const char *flag : {"--detect-surfaces=90", "--detect-surfaces=0.5"}) {
        SCOPED_TRACE(flag);
        EXPECT_EQ(runDriver({BracketPath, QString::fromLatin1(flag)}).code, 0);
    }
    for (const char *flag : {"--detect-surfaces=0", "--detect-surfaces=-5", "--detect-surfaces=90.5",
                             "--detect-surfaces=nan", "--detect-surfaces=inf", "--detect-surfaces=abc",
                             "--detect-surfaces="}) {
        SCOPED_TRACE(flag);
        const DriverRun run = runDriver({BracketPath, QString::fromLatin1(flag)});
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find("bad value for --detect-surfaces"), std::string::npos) << run.err;
    }
}

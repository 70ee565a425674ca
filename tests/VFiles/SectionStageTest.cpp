#include "MeshBenchRun.h"

#include "FixtureFiles.h"
#include "MeshShapes.h"
#include "StlFixtureWriter.h"

#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const QString BracketPath = QStringLiteral(VELMORA_SOURCE_DIR "/res/samples/bracket.stl");

// What the driver's --section stage appends to a file's line, without its timing.
std::string sectionFields(const QString &z, const QString &path)
{
    std::ostringstream out, err;
    runMeshBench({QStringLiteral("--section=") + z, path}, out, err);
    static const QRegularExpression timing(QStringLiteral(" section_ms=\\d+ (.*)\n$"));
    const QRegularExpressionMatch match = timing.match(QString::fromStdString(out.str()));
    return match.hasMatch() ? match.captured(1).toStdString() : "<no stage in: " + out.str() + err.str() + ">";
}

double numberIn(const std::string &fields, const char *name)
{
    const QRegularExpression field(QStringLiteral("(?:^| )%1=(-?[0-9.]+)").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = field.match(QString::fromStdString(fields));
    return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
}

} // namespace

// The bracket: a 40 × 20 plate, a 5 mm wall and hook beside each other, a 25 mm arm.
TEST(SectionStage, BracketOutlinesAtThreeHeights)
{
    struct Case {
        const char *z;
        const char *fields;
    };
    const Case cases[] = {
        {"2.5", "loops=1 contours=1 open=0 length=120.000 area=800.000"},
        {"32.5", "loops=2 contours=2 open=0 length=100.000 area=200.000"},
        {"37.5", "loops=1 contours=1 open=0 length=90.000 area=500.000"},
        {"-1", "loops=0 contours=0 open=0 length=0.000 area=0.000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(sectionFields(QString::fromLatin1(c.z), BracketPath), c.fields);
    }
}

// The area of the section of the facets at height z, the obvious way: each facet the plane
// crosses adds the triangle of its cut and the z axis, for a section that is convex round
// that axis.
double sectionAreaRoundTheAxis(const std::vector<StlFacetRecord> &facets, double z)
{
    double area = 0;
    for (const StlFacetRecord &facet : facets) {
        std::vector<std::array<double, 2>> cut;
        for (int k = 0; k < 3; ++k) {
            const float *a = &facet[3 + 3 * k];
            const float *b = &facet[3 + 3 * ((k + 1) % 3)];
            if ((a[2] > z) == (b[2] > z))
                continue;
            const double t = (z - a[2]) / (double(b[2]) - a[2]);
            cut.push_back({a[0] + t * (double(b[0]) - a[0]), a[1] + t * (double(b[1]) - a[1])});
        }
        if (cut.size() == 2)
            area += std::fabs(cut[0][0] * cut[1][1] - cut[0][1] * cut[1][0]) / 2;
    }
    return area;
}

// The plane 10 mm above the centre of the radius-50 sphere of 96 slices and 40 stacks
// (7,488 triangles) meets it in a polygon of 192 corners: its area is the facets' own, and
// within 0.3 % of the circle of radius² 50² − 10².
TEST(SectionStage, SphereSectionHasTheCirclesArea)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sphere.stl"));
    const std::vector<StlFacetRecord> facets = MeshShapes::uvSphereFacets(96, 40);
    ASSERT_TRUE(writeFile(path, binaryStl(facets)));
    const std::string fields = sectionFields(QStringLiteral("10"), path);
    EXPECT_EQ(numberIn(fields, "loops"), 1) << fields;
    EXPECT_EQ(numberIn(fields, "contours"), 1);
    EXPECT_EQ(numberIn(fields, "open"), 0);
    const double faceted = sectionAreaRoundTheAxis(facets, 10);
    EXPECT_NEAR(numberIn(fields, "area"), faceted, 1e-6 * faceted) << fields;
    const double circle = 3.141592653589793 * (50 * 50 - 10 * 10);
    EXPECT_NEAR(faceted / circle, 1, 3e-3);
}

TEST(SectionStage, HeightThatIsNotAFiniteNumberExitsBeforeLoading)
{
    for (const char *z : {"nan", "inf", "-inf", "", "ten", "1e999"}) {
        SCOPED_TRACE(z);
        std::ostringstream out, err;
        EXPECT_EQ(runMeshBench({QStringLiteral("--section=") + QString::fromLatin1(z), BracketPath}, out, err), 2);
        EXPECT_TRUE(out.str().empty()) << out.str();
    }
    std::ostringstream out, err;
    EXPECT_EQ(runMeshBench({QStringLiteral("--section"), BracketPath}, out, err), 2);
}

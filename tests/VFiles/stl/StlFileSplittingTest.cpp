/*
 * Checks splitting an STL file into several smaller ones, from the first scan of the source to the
 * parts on disk. Each split takes one handler through a fixed sequence: glanceLoading counts the
 * elements and fills the splitting record, the caller then puts the part count and the output
 * folder into that record, and doSplittingFile reads the source again and writes the parts. Both
 * calls answer 1 for success, 2 when data or a part was lost on the way, and 0 when nothing could
 * be done. Loops that look for a message restart the log first.
 */
#include "StlFileHandling.h"

#include "FileHandlingFactory.h"
#include "FixtureFiles.h"
#include "MeshShapes.h"
#include "SplitFolderFixture.h"
#include "SplittingFileStl.h"
#include "StlFixtureWriter.h"
#include "StlObject.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>

namespace {

// A strip of facets side by side along x, facet i covering x = i … i + 1.
std::vector<StlFacetRecord> stripFacets(int count)
{
    std::vector<StlFacetRecord> facets;
    // Twelve floats make a record: the normal, then three corners of x, y and z. Facet 2 has its
    // corners at (2, 0, 0), (3, 0, 0) and (2, 1, 0).
    for (int i = 0; i < count; ++i)
        facets.push_back({0, 0, 1, float(i), 0, 0, float(i + 1), 0, 0, float(i), 1, 0});
    return facets;
}

// A binary STL begins with an 80-byte header and a 32-bit facet count, so data shorter than 84
// bytes holds no count and gives 0.
std::uint32_t declaredCount(const QByteArray &binary)
{
    std::uint32_t count = 0;
    if (binary.size() >= 84)
        std::memcpy(&count, binary.constData() + 80, sizeof count);
    return count;
}

class StlFileSplittingTest : public SplitFolderFixture
{
protected:

    QString fileWith(const QByteArray &bytes, const QString &name = QStringLiteral("source.stl"))
    {
        // The base class name is needed here: this function hides the inherited one, so a plain
        // fileWith would call itself without end.
        return SplitFolderFixture::fileWith(bytes, name);
    }

    // Glance and split of the path into parts in out, as the splitting dialog runs them.
    struct Outcome
    {
        // Starts at -1, which neither call is expected to answer, so a result left unset cannot
        // pass for 0, 1 or 2.
        int glance = -1;
        int split = -1;
        std::vector<std::uint32_t> partSizes;
        std::uint32_t elementCount = 0;
    };
    Outcome glanceAndSplit(const QString &path, std::uint16_t parts, const QString &folder)
    {
        const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(path, nullptr));
        Outcome outcome;
        outcome.glance = handler->glanceLoading();
        SplittingFile *splitting = handler->splittingFile();
        // Taken before the split, so it is the figure the glance left behind.
        outcome.elementCount = splitting->elementCount;
        splitting->partCount = parts;
        splitting->outputFolder = folder;
        // Runs even after a glance that answered 0; the damaged sources rely on this to see that
        // the split then answers 0 as well.
        outcome.split = handler->doSplittingFile();
        outcome.partSizes = splitting->partSizes;
        return outcome;
    }

    // The live triangles of a part reloaded through the factory; 0 when it does not load.
    static std::uint32_t reloadedTriangles(const QString &path)
    {
        StlObject object;
        const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(path, &object));
        // A load answering 2 gives 0 here too, so a part has to load completely before its
        // triangles count.
        return handler && handler->load() == 1 ? object.liveTriangleCount() : 0;
    }

    QString partPath(int i) const { return out + QStringLiteral("/source_%1.stl").arg(i); }

};

} // namespace

TEST_F(StlFileSplittingTest, PartsHoldEveryFacetAndDeclareWhatTheyHold)
{
    const std::vector<StlFacetRecord> facets = MeshShapes::uvSphereFacets(40, 21);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool binaryParts;
    };
    // The second case starts with the word that opens a text STL, yet its parts must still come
    // out binary: the first word alone does not decide the format.
    const std::vector<Case> cases = {
        {"binary", binaryStl(facets), true},
        {"binary with a header that starts with solid", binaryStl(facets, "solid but binary"), true},
        {"text", textStl(facets), false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString source = fileWith(k.bytes);
        const Outcome outcome = glanceAndSplit(source, 3, out);
        EXPECT_EQ(outcome.glance, 1) << logText().toStdString();
        EXPECT_EQ(outcome.split, 1) << logText().toStdString();
        EXPECT_EQ(outcome.elementCount, facets.size());
        ASSERT_EQ(outcome.partSizes.size(), 3u);
        std::uint32_t total = 0;
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            const QByteArray part = readFile(partPath(i));
            const std::uint32_t held = outcome.partSizes[std::size_t(i - 1)];
            EXPECT_GT(held, 0u);
            if (k.binaryParts) {
                EXPECT_EQ(declaredCount(part), held);
                // A binary record takes 50 bytes: twelve floats and a two-byte attribute. A part
                // holding 10 facets is 84 + 500 = 584 bytes long, with nothing after the last
                // record.
                EXPECT_EQ(part.size(), 84 + 50 * int(held));
            } else {
                EXPECT_TRUE(part.startsWith("solid Velmora\n"));
                EXPECT_TRUE(part.endsWith("endsolid\n"));
                EXPECT_EQ(part.count("endfacet"), int(held));
            }
            EXPECT_EQ(reloadedTriangles(partPath(i)), held);
            total += held;
        }
        // Together the parts hold as many facets as the source; the check is by number, not by
        // position in space.
        EXPECT_EQ(total, facets.size());
    }
}

TEST_F(StlFileSplittingTest, PartsAreNamedAfterTheSourceInTheFolder)
{
    const QByteArray bytes = binaryStl(stripFacets(9));
    const QString source = fileWith(bytes, QStringLiteral("part.model.stl"));
    struct Case
    {
        const char *name;
        QString path;
        QString folder;
    };
    // Just the last suffix is taken off, so part.model.stl gives part.model_1.stl. The third path
    // is relative and is found because the current folder is moved to the one the source lies in.
    const std::vector<Case> cases = {
        {"full path", source, out},
        {"folder with a trailing separator", source, out + QLatin1Char('/')},
        {"source named without a folder", QStringLiteral("part.model.stl"), out},
    };
    // The current folder belongs to the whole process, so the old one is kept and put back for the
    // tests that follow.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Emptied for each case, or the parts of the case before would satisfy the check.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        EXPECT_EQ(glanceAndSplit(k.path, 3, k.folder).split, 1);
        EXPECT_EQ(QDir(out).entryList(QDir::Files),
                  (QStringList{"part.model_1.stl", "part.model_2.stl", "part.model_3.stl"}));
    }
    QDir::setCurrent(before);
}

TEST_F(StlFileSplittingTest, GlanceReadsCountCentroidsBoxAndAxis)
{
    std::vector<StlFacetRecord> facets = stripFacets(4);
    facets[1] = {0, 0, 1, 1, -2, 3, 2, -2, 3, 1, -1, 6}; // reaches down to y = -2 and up to z = 6
    StlFileHandling handler(fileWith(binaryStl(facets)), nullptr);
    ASSERT_EQ(handler.glanceLoading(), 1);
    const auto &split = static_cast<const SplittingFileStl &>(*handler.splittingFile());
    EXPECT_EQ(split.elementCount, 4u);
    ASSERT_EQ(split.centroids.size(), 4u);
    // The corners' x values are 0, 1 and 0, so their mean is 1/3; for facet 1 the z values 3, 3
    // and 6 give 4.
    EXPECT_DOUBLE_EQ(split.centroids[0].x, 1.0 / 3);
    EXPECT_DOUBLE_EQ(split.centroids[1].z, 4.0);
    EXPECT_EQ(split.boxMin.x, 0);
    EXPECT_EQ(split.boxMin.y, -2);
    EXPECT_EQ(split.boxMax.z, 6);
    // The y side, from -2 to 1, spans 3 and is the shortest, so the choice lies between x and z.
    EXPECT_EQ(split.axis, 2) << "z spans 6, x only 4";
}

TEST_F(StlFileSplittingTest, DamagedSourcesGiveClearResults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<StlFacetRecord> withNan = stripFacets(6);
    // Entry 4 of a record is the y of its first corner, as entries 0 to 2 are the normal.
    withNan[2][4] = nan;
    std::vector<StlFacetRecord> allEqual(5, StlFacetRecord{0, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2});
    // 200 bytes that declare four thousand million facets: two whole records are there.
    QByteArray hostile = binaryStl(stripFacets(3), "", 4000000000LL).left(200);
    // Five whole facets stay and just the closing line is cut off, so the glance counts five but
    // answers 2.
    QByteArray noEndSolid = textStl(stripFacets(5));
    noEndSolid.truncate(noEndSolid.lastIndexOf("endsolid"));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int glance;
        std::uint32_t glanced;
        int split;
        std::uint32_t written;
        const char *logged;
    };
    // The 200 bytes hold a header and two records, 84 + 2 × 50 = 184; the 16 left over are too few
    // for a third, so the count found is 2 and not the declared one.
    const std::vector<Case> cases = {
        {"a facet with a NaN corner goes to part 0", binaryStl(withNan), 1, 6, 1, 6, ""},
        {"all points equal", binaryStl(allEqual), 1, 5, 0, 0, "nothing to split"},
        {"200 bytes declaring 4,000,000,000 facets", hostile, 2, 2, 2, 2, "source ended after 2 of 4000000000"},
        {"text without endsolid", noEndSolid, 2, 5, 2, 5, ""},
        {"binary declaring no facet", binaryStl({}), 0, 0, 0, 0, "nTriangle<1"},
        {"text not starting with solid", "facet normal 0 0 1\n", 0, 0, 0, 0, "command!=solid"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        restartLog();
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const Outcome outcome = glanceAndSplit(fileWith(k.bytes), 2, out);
        EXPECT_EQ(outcome.glance, k.glance);
        EXPECT_EQ(outcome.elementCount, k.glanced);
        EXPECT_EQ(outcome.split, k.split);
        const std::uint32_t written = std::accumulate(outcome.partSizes.begin(), outcome.partSizes.end(), 0u);
        // After a split that answered 0 the part sizes are not looked at, whatever they hold.
        EXPECT_EQ(outcome.split == 0 ? 0u : written, k.written);
        EXPECT_TRUE(logText().contains(k.logged)) << logText().toStdString();
    }
}

TEST_F(StlFileSplittingTest, SettingsThatCannotWorkFailBeforeWriting)
{
    const QString source = fileWith(binaryStl(stripFacets(8)));
    struct Case
    {
        const char *name;
        std::uint16_t parts;
        QString folder;
        int split;
        const char *logged;
    };
    // Each case spoils one setting, while the source is good throughout, so the answer 0 comes
    // from the settings.
    const std::vector<Case> cases = {
        {"no parts", 0, out, 0, "part count is 0"},
        {"no folder", 2, QString(), 0, "no output folder"},
        {"a folder that does not exist", 2, out + QStringLiteral("/missing"), 0, "is no folder"},
        {"a file as the folder", 2, source, 0, "is no folder"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        restartLog();
        EXPECT_EQ(glanceAndSplit(source, k.parts, k.folder).split, k.split);
        EXPECT_TRUE(logText().contains(k.logged)) << logText().toStdString();
        EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(StlFileSplittingTest, APartThatCannotBeCreatedAnswersTwo)
{
    const QString source = fileWith(binaryStl(stripFacets(8)));
    ASSERT_TRUE(QDir().mkpath(partPath(2))); // a folder where the second part would go
    // One blocked part out of three makes the split answer 2, as for lost data, and not 0.
    EXPECT_EQ(glanceAndSplit(source, 3, out).split, 2);
    EXPECT_TRUE(logText().contains("ERROR:open failed")) << logText().toStdString();
}

TEST_F(StlFileSplittingTest, ASourceChangedAfterTheGlanceEndsTheSplitWithTwo)
{
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        restartLog();
        const std::vector<StlFacetRecord> facets = stripFacets(20);
        const QString source = fileWith(binary ? binaryStl(facets) : textStl(facets));
        StlFileHandling handler(source, nullptr);
        ASSERT_EQ(handler.glanceLoading(), 1);
        // Fewer facets now than the glance saw.
        const std::vector<StlFacetRecord> fewer(facets.begin(), facets.begin() + 12);
        // The same path is rewritten between the glance and the split, so the handler still
        // expects 20 facets when it meets the twelve.
        ASSERT_TRUE(writeFile(source, binary ? binaryStl(fewer) : textStl(fewer)));
        handler.splittingFile()->partCount = 2;
        handler.splittingFile()->outputFolder = out;
        EXPECT_EQ(handler.doSplittingFile(), 2);
        EXPECT_TRUE(logText().contains("source ended after 12 of")) << logText().toStdString();
        const auto &sizes = handler.splittingFile()->partSizes;
        // The sizes give the facets really written, not the shares planned from 20.
        EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), 0u), 12u);
        EXPECT_EQ(reloadedTriangles(partPath(1)) + reloadedTriangles(partPath(2)), 12u);
    }
}

TEST_F(StlFileSplittingTest, ATextFacetBrokenOffIsNotWritten)
{
    QByteArray text = textStl(stripFacets(6));
    // The fourth facet's last vertex line is misspelt.
    int at = -1;
    // Searching from at + 1 moves on from the match before; with at = -1 the first search starts
    // at 0. Four steps reach the fourth facet, and three more its third vertex.
    for (int n = 0; n < 4; ++n)
        at = text.indexOf("facet normal", at + 1);
    for (int n = 0; n < 3; ++n)
        at = text.indexOf("vertex", at + 1);
    // Cutting here drops the fifth and sixth facet as well, so three whole facets are left.
    text = text.left(at) + "vertxe 1 2 3\n";
    const Outcome outcome = glanceAndSplit(fileWith(text), 2, out);
    EXPECT_EQ(outcome.glance, 2);
    EXPECT_EQ(outcome.split, 2);
    std::uint32_t facetsInParts = 0;
    for (int i = 1; i <= 2; ++i) {
        const QByteArray part = readFile(partPath(i));
        // As many openings as closings means that no half facet was put out before the broken line
        // was noticed.
        EXPECT_EQ(part.count("facet normal"), part.count("endfacet"));
        facetsInParts += std::uint32_t(part.count("endfacet"));
    }
    EXPECT_EQ(facetsInParts, 3u);
}

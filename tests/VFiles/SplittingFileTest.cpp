/*
 * Tests how a split decides which part a triangle belongs to, without reading or writing files.
 * The tests fill in by hand what a glance would have found (centroids or points, and their box),
 * call computePartition, and then look at the boundaries, the sizes and the part lookups. Lookups
 * rely on the boundaries, so the partition has to be computed first. The last test checks the
 * paths of the parts.
 */
#include "SplittingFilePly.h"
#include "SplittingFileStl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A glance's result for centroids at these x values (y and z 0), the box theirs.
SplittingFileStl glancedAlongX(const std::vector<double> &xs, std::uint16_t parts)
{
    // Non-finite values are kept as centroids and counted as elements but do not widen the box.
    // With no finite value the box stays inside out, low above high, and the caller has to set it.
    SplittingFileStl split;
    split.partCount = parts;
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (double x : xs) {
        split.centroids.push_back({x, 0, 0});
        if (std::isfinite(x)) {
            low = std::min(low, x);
            high = std::max(high, x);
        }
    }
    split.boxMin = {low, 0, 0};
    split.boxMax = {high, 0, 0};
    split.axis = 0;
    split.elementCount = static_cast<std::uint32_t>(xs.size());
    return split;
}

std::vector<double> range(double from, int count, double step = 1)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(from + i * step);
    return values;
}

// The part each centroid goes to, by the same rule as a slow scan of the boundaries.
std::uint16_t partByScan(const SplittingFile &split, double value)
{
    // A value belongs to the first boundary that is not below it. A NaN, or a value above the last
    // boundary, matches none and falls to part 0.
    for (std::size_t i = 0; i < split.boundaries.size(); ++i)
        if (value <= split.boundaries[i])
            return static_cast<std::uint16_t>(i);
    return 0;
}

} // namespace

TEST(SplittingFilePartition, CutsTheHistogramIntoEqualShares)
{
    std::vector<double> crowded(97, 0.0);
    crowded.insert(crowded.end(), {100.0, 100.0, 100.0});
    struct Case
    {
        std::string name;
        std::vector<double> xs;
        std::uint16_t parts;
        std::vector<double> boundaries;
        std::vector<std::uint32_t> sizes;
    };
    // The box is cut into 1000 buckets: 9 / 1000 = 0.009, and point 4 lies in bucket 444, which
    // ends at 445 × 0.009 = 4.005. For the negative points the width is 0.018, and the fifth
    // point, −12, gives −20 + 445 × 0.018 = −11.99.
    const std::vector<Case> cases = {
        // width 0.009, target 5: the fifth point lies in bucket 444, whose upper edge is 4.005.
        {"ten points, two parts", range(0, 10), 2, {4.005, 9.0}, {5, 5}},
        // After bucket 0 the three left are one part; the third part stays empty.
        {"97 of 100 in bucket 0", crowded, 4, {0.1, 100.0, 100.0}, {97, 3, 0}},
        {"all negative", range(-20, 10, 2), 2, {-11.99, -2.0}, {5, 5}},
        {"one part", range(0, 10), 1, {9.0}, {10}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        SplittingFileStl split = glancedAlongX(k.xs, k.parts);
        ASSERT_TRUE(split.computePartition());
        // The number of parts can shrink: the crowded case asks for 4 and gets 3, one of them
        // empty.
        EXPECT_EQ(split.partCount, k.boundaries.size());
        ASSERT_EQ(split.boundaries.size(), k.boundaries.size());
        for (std::size_t i = 0; i < k.boundaries.size(); ++i)
            EXPECT_NEAR(split.boundaries[i], k.boundaries[i], 1e-9) << "boundary " << i;
        EXPECT_EQ(split.boundaries.back(), split.boxMax.x) << "the last boundary is the box's top exactly";
        EXPECT_EQ(split.partSizes, k.sizes);
        // The lookup must agree with the slow scan for each centroid, including those in the top
        // bucket.
        for (std::uint32_t t = 0; t < split.centroids.size(); ++t)
            EXPECT_EQ(split.partOfTriangle(t), partByScan(split, split.centroids[t].x)) << "facet " << t;
    }
}

TEST(SplittingFilePartition, PartOfAValue)
{
    SplittingFileStl split = glancedAlongX(range(0, 10), 2);
    ASSERT_TRUE(split.computePartition());
    struct Case
    {
        double value;
        std::uint16_t part;
    };
    // A boundary belongs to the part below it, and the next larger double already to the part
    // above. −5 lies under the box and so in part 0, while 9.5 and NaN have no boundary at or
    // above them and get part 0 as the fallback.
    const std::vector<Case> cases = {
        {4.0, 0}, {4.5, 1}, {split.boundaries[0], 0}, {std::nextafter(split.boundaries[0], 10.0), 1},
        {9.0, 1}, {-5.0, 0}, {9.5, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.value);
        EXPECT_EQ(split.partOfValue(k.value), k.part);
    }
    EXPECT_EQ(split.partOfTriangle(1000), 0) << "a facet the glance did not see";
}

TEST(SplittingFilePartition, AFlatTopFaceStaysInTheLastPart)
{
    // Points whose top lies where (j + 1) × width + min rounds below it.
    SplittingFileStl split = glancedAlongX({0.1, 0.2, 0.3, 0.7, 0.7, 0.7}, 2);
    // If the last boundary came out a rounding error below 0.7, the three top points would lie
    // above it and fall back to part 0 instead of part 1.
    ASSERT_TRUE(split.computePartition());
    for (std::uint32_t t = 3; t < 6; ++t)
        EXPECT_EQ(split.partOfTriangle(t), 1);
}

TEST(SplittingFilePartition, NonFiniteCentroidsStayOutOfTheHistogram)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> xs = range(0, 10);
    xs.insert(xs.end(), {nan, inf, -inf});
    SplittingFileStl split = glancedAlongX(xs, 2);
    ASSERT_TRUE(split.computePartition());
    // The sizes add up to the ten finite points, not to all thirteen, and the cut is where it
    // would be without the other three.
    EXPECT_EQ(split.partSizes, (std::vector<std::uint32_t>{5, 5}));
    EXPECT_EQ(split.partOfTriangle(10), 0);
    EXPECT_EQ(split.partOfTriangle(11), 0);
}

TEST(SplittingFilePartition, RefusesWhatCannotBeCut)
{
    struct Case
    {
        std::string name;
        std::vector<double> xs;
        std::uint16_t parts;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case takes away something the cut needs: a number of parts, points, a box with some
    // width (3 to 3 has none), or a finite value.
    const std::vector<Case> cases = {
        {"no parts", range(0, 10), 0},
        {"no points", {}, 2},
        {"all points equal", {3, 3, 3}, 2},
        {"no finite point", {nan, nan}, 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        SplittingFileStl split = glancedAlongX(k.xs, k.parts);
        // Replaces the inside-out box that glancedAlongX leaves without finite values. Testing the
        // first value is enough, since no case here mixes NaN with finite ones.
        if (k.xs.empty() || !std::isfinite(k.xs[0]))
            split.boxMin = split.boxMax = {};
        EXPECT_FALSE(split.computePartition());
    }
}

TEST(SplittingFilePartition, PlyPartsByFaceCentroidOverVertexShares)
{
    // The number of parts is left at its initial value, which gives two here. The vertices set the
    // boundary at 4.005, and a face goes by the mean of its corners: points 3, 4, 5 give 4, and
    // points 4, 4, 5 give 13 / 3 = 4.33.
    SplittingFilePly split;
    for (double x : range(0, 10))
        split.points.push_back({x, 0, 0});
    split.boxMax = {9, 0, 0};
    ASSERT_TRUE(split.computePartition());
    EXPECT_EQ(split.partFaces.size(), 2u);
    EXPECT_EQ(split.partOfFace(3, 4, 5), 0) << "centroid 4";
    EXPECT_EQ(split.partOfFace(4, 4, 5), 1) << "centroid 4.33";
    EXPECT_EQ(split.partOfFace(9, 9, 9), 1);
}

TEST(SplittingFileNames, PartPathsJoinTheFolderAndTheSourceName)
{
    struct Case
    {
        QString source;
        QString folder;
        int part;
        QString expected;
    };
    // Parts are counted from 0 but named from 1, so part 9 ends in _10. Only the last extension is
    // dropped, a dot in a folder's name is not taken for one, and the new extension comes from the
    // argument. A slash at the folder's end is not doubled, and a backslash is an ordinary
    // character of the name.
    const std::vector<Case> cases = {
        {"/in/part.model.stl", "/out", 0, "/out/part.model_1.stl"},
        {"/in/part.model.stl", "/out/", 2, "/out/part.model_3.stl"},
        {"part.model.stl", "/out", 1, "/out/part.model_2.stl"},
        {"/in/noext", "out", 0, "out/noext_1.stl"},
        {"/in/a\\b.stl", "/out", 0, "/out/a\\b_1.stl"},
        {"/in.d/model", "/", 9, "/model_10.stl"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.source.toStdString() + " in " + k.folder.toStdString());
        SplittingFileStl split;
        split.outputFolder = k.folder;
        EXPECT_EQ(split.partPath(k.source, k.part, "stl"), k.expected);
    }
}

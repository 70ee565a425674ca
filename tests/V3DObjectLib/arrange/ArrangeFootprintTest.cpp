#include "ArrangeFootprint.h"
#include "ArrangeTestSupport.h"
#include "Matrix4d.h"
#include "SliceFixtures.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

using ArrangeTestSupport::boxPart;
using MeshFixtures::OctreeObject;

namespace {

// The footprint the rule gives: each inner cell whose own test hits marks itself and its
// eight neighbours.
template <typename Hits>
std::vector<std::uint8_t> grownFromTests(std::uint32_t rows, std::uint32_t columns, const Hits &hits)
{
    std::vector<std::uint8_t> cells(std::size_t(rows) * columns, 0);
    for (std::uint32_t i = 1; i + 1 < rows; ++i)
        for (std::uint32_t j = 1; j + 1 < columns; ++j)
            if (hits(i, j))
                for (std::uint32_t a = i - 1; a <= i + 1; ++a)
                    for (std::uint32_t b = j - 1; b <= j + 1; ++b)
                        cells[a * columns + b] = 1;
    return cells;
}

std::vector<std::uint8_t> cellsOf(const ArrangeFootprint &f)
{
    std::vector<std::uint8_t> cells;
    for (std::uint32_t i = 0; i < f.rows(); ++i)
        for (std::uint32_t j = 0; j < f.columns(); ++j)
            cells.push_back(f.isOccupied(i, j));
    return cells;
}

// The turn of the plain search over every occupied cell.
double plainBestAngle(const ArrangeFootprint &f)
{
    double bestArea = double(f.rows()) * f.columns(), best = 0;
    for (double a = 0.017453292519943295; a < 3.141592653589793; a += 0.017453292519943295) {
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (std::uint32_t i = 0; i < f.rows(); ++i)
            for (std::uint32_t j = 0; j < f.columns(); ++j)
                if (f.isOccupied(i, j)) {
                    const double x = std::cos(a) * i - std::sin(a) * j, y = std::cos(a) * j + std::sin(a) * i;
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        if ((maxY - minY) * (maxX - minX) < bestArea)
            bestArea = (maxY - minY) * (maxX - minX), best = a;
    }
    return best * 180 / 3.141592653589793;
}

} // namespace

TEST(StlObjectFootprint, SquareTestAgainstTheOctree)
{
    OctreeObject none;
    EXPECT_FALSE(none.footprintTouches(1, 0, 0));

    auto box = boxPart({10, 20, 0}, {14, 22, 3});
    // Relative to the box's lower corner; edges that only touch count.
    EXPECT_TRUE(box->footprintTouches(0.5, 1, 1));
    EXPECT_TRUE(box->footprintTouches(0.5, -0.5, 0));
    EXPECT_FALSE(box->footprintTouches(0.5, -30, 0));
    EXPECT_FALSE(box->footprintTouches(0.5, 1, 40));
    EXPECT_EQ(box->squareOccupied(0.5, 1, 1), box->footprintTouches(0.5, 1, 1));
    EXPECT_EQ(box->squareOccupied(0.5, -30, 0), box->footprintTouches(0.5, -30, 0));
}

TEST(ArrangeFootprint, SizeAndGrowthOfABox)
{
    // 10 x 4 mm at cells of 0.5: trunc((1 + 10) / 0.5) = 22 columns, trunc((1 + 4) / 0.5)
    // = 10 rows; the border is filled only by the growth of the inner hits.
    auto box = boxPart({0, 0, 0}, {10, 4, 2});
    ArrangeFootprint f(box.get(), {0, 0, 0}, {10, 4, 2});
    f.setCellSize(0.5);
    f.build();
    EXPECT_EQ(f.columns(), 22u);
    EXPECT_EQ(f.rows(), 10u);
    const auto expected = grownFromTests(f.rows(), f.columns(), [&](std::uint32_t i, std::uint32_t j) {
        return box->squareOccupied(0.5, float((j - 1) * 0.5), float((i - 1) * 0.5));
    });
    EXPECT_EQ(cellsOf(f), expected);
    EXPECT_EQ(f.occupiedCount(), int(std::count(expected.begin(), expected.end(), 1)));
}

namespace {

const Point3d WideMin{0, 0, 0}, WideMax{50, 30, 1};
constexpr double WideCell = 15; // 5 columns, 4 rows

// The inner cells whose square test hits, for small boxes at the given corners inside
// the wide part box.
std::vector<std::pair<std::uint32_t, std::uint32_t>> squareHits(OctreeObject &object)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hits;
    for (std::uint32_t i = 1; i <= 2; ++i)
        for (std::uint32_t j = 1; j <= 3; ++j)
            if (object.squareOccupied(WideCell, float((j - 1) * WideCell), float((i - 1) * WideCell)))
                hits.emplace_back(i, j);
    return hits;
}

void addSmallBoxes(OctreeObject &object, const std::vector<Point3d> &corners)
{
    for (const Point3d &c : corners)
        MeshFixtures::addBox(object, c, c + Point3d(1, 1, 1));
    object.buildOctreeOver(WideMin, WideMax);
}

} // namespace

TEST(ArrangeFootprint, GrowthOfLoneHits)
{
    // Small boxes inside a wide part box, at places found to be seen by one cell test
    // alone (cells of 15 are wider than the octree's leaves).
    std::map<std::pair<std::uint32_t, std::uint32_t>, Point3d> loneAt;
    for (double x = 1; x < 48; x += 2)
        for (double y = 1; y < 28; y += 2) {
            OctreeObject probe;
            addSmallBoxes(probe, {{x, y, 0}});
            const auto hits = squareHits(probe);
            if (hits.size() == 1)
                loneAt.emplace(hits[0], Point3d(x, y, 0));
        }
    ASSERT_TRUE(loneAt.count({1, 1}) && loneAt.count({1, 3}));

    struct Case
    {
        std::string name;
        std::vector<Point3d> boxes;
        std::uint32_t lastColumn;
    };
    const std::vector<Case> cases = {
        {"one hit: 3 x 3", {loneAt[{1, 1}]}, 2},
        {"two hits two apart: 3 x 5", {loneAt[{1, 1}], loneAt[{1, 3}]}, 4},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        OctreeObject object;
        addSmallBoxes(object, k.boxes);
        ASSERT_EQ(squareHits(object).size(), k.boxes.size());
        ArrangeFootprint f(&object, WideMin, WideMax);
        f.setCellSize(WideCell);
        f.build();
        ASSERT_EQ(f.columns(), 5u);
        ASSERT_EQ(f.rows(), 4u);
        for (std::uint32_t i = 0; i < f.rows(); ++i)
            for (std::uint32_t j = 0; j < f.columns(); ++j)
                EXPECT_EQ(f.isOccupied(i, j), i <= 2 && j <= k.lastColumn) << i << ", " << j;
        EXPECT_EQ(f.occupiedCount(), int(3 * (k.lastColumn + 1)));
    }
}

TEST(ArrangeFootprint, TransformedCopyMarchesVerticalLines)
{
    // The copy of a 6 x 3 box turned 30 degrees about z and moved; a vertical line meets
    // the box where its corner point, taken back through the transform, lies over it.
    auto box = boxPart({0, 0, 0}, {6, 3, 2});
    Matrix4d transform;
    transform.translate({20, 10, 0});
    transform.rotateXYZ({0, 0, 30});
    Point3d min{1e9, 1e9, 0}, max{-1e9, -1e9, 2};
    for (int i = 0; i < 4; ++i) {
        const Point3d corner = transform.map({(i & 1) ? 6.0 : 0.0, (i & 2) ? 3.0 : 0.0, 0});
        min = {std::min(min.x, corner.x), std::min(min.y, corner.y), 0};
        max = {std::max(max.x, corner.x), std::max(max.y, corner.y), 2};
    }
    // A box a little wider than the copy keeps the sample points off its edges.
    min = min - Point3d(0.13, 0.13, 0);
    max = max + Point3d(0.13, 0.13, 0);
    ArrangeFootprint f(box.get(), min, max, &transform);
    EXPECT_TRUE(f.hasTransform());
    f.setCellSize(0.5);
    f.build();
    Matrix4d inverse = transform;
    inverse.inverse();
    const Point3d up = inverse.mapVector({0, 0, 1});
    auto corner = [&](std::uint32_t i, std::uint32_t j) {
        return inverse.map({min.x + (j - 1) * 0.5, min.y + (i - 1) * 0.5, 0});
    };
    const auto expected = grownFromTests(f.rows(), f.columns(), [&](std::uint32_t i, std::uint32_t j) {
        // The march step is the cell over the smallest diagonal entry, here cos 30°.
        double step = 0.5 / transform(0, 0);
        return box->steppedSegmentHit(corner(i, j), up, step);
    });
    EXPECT_EQ(cellsOf(f), expected);
    // Every cell whose corner lies over the box is occupied.
    int over = 0;
    for (std::uint32_t i = 1; i + 1 < f.rows(); ++i)
        for (std::uint32_t j = 1; j + 1 < f.columns(); ++j) {
            const Point3d p = corner(i, j);
            if (std::min({p.x, 6 - p.x, p.y, 3 - p.y}) > 1e-3) {
                ++over;
                EXPECT_TRUE(f.isOccupied(i, j)) << i << ", " << j;
            }
        }
    EXPECT_GT(over, 40);
}

TEST(ArrangeFootprint, AngleSearch)
{
    struct Case
    {
        std::string name;
        double turn; // degrees about z of the part's copy
    };
    const std::vector<Case> cases = {{"axis-aligned", 0}, {"turned 30", 30}, {"turned 70", 70}};
    auto box = boxPart({0, 0, 0}, {12, 4, 1});
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Matrix4d transform;
        transform.rotateXYZ({0, 0, k.turn});
        Point3d min{1e9, 1e9, 0}, max{-1e9, -1e9, 1};
        for (int i = 0; i < 4; ++i) {
            const Point3d c = transform.map({(i & 1) ? 12.0 : 0.0, (i & 2) ? 4.0 : 0.0, 0});
            min = {std::min(min.x, c.x), std::min(min.y, c.y), 0};
            max = {std::max(max.x, c.x), std::max(max.y, c.y), 1};
        }
        ArrangeFootprint f(box.get(), min, max, &transform);
        f.setCellSize(0.5);
        f.build();
        EXPECT_NE(f.bestAngle(), 0);
        EXPECT_DOUBLE_EQ(f.bestAngle(), plainBestAngle(f));
        if (k.turn == 0) {
            EXPECT_TRUE(std::fabs(f.bestAngle() - 90) < 1e-9 || std::fabs(f.bestAngle() - 180) < 1e-9)
                << f.bestAngle();
        }
    }
}

TEST(ArrangeFootprint, UnusableSizesLeaveNoCells)
{
    auto box = boxPart({0, 0, 0}, {2, 2, 2});
    struct Case
    {
        std::string name;
        double cell;
        Point3d min, max;
    };
    const std::vector<Case> cases = {
        {"cell 0 (not built by a grid)", 0, {0, 0, 0}, {2, 2, 2}},
        {"negative cell", -1, {0, 0, 0}, {2, 2, 2}},
        {"NaN cell", std::nan(""), {0, 0, 0}, {2, 2, 2}},
        {"empty box", 0.5, {1e29, 1e29, 1e29}, {-1e29, -1e29, -1e29}},
        {"huge box", 1e-3, {-1e6, -1e6, 0}, {1e6, 1e6, 1}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ArrangeFootprint f(box.get(), k.min, k.max);
        f.setCellSize(k.cell);
        f.build();
        EXPECT_EQ(f.columns() * f.rows(), 0u);
        EXPECT_EQ(f.occupiedCount(), 0);
        EXPECT_EQ(f.bestAngle(), 0);
    }
}

// A slice object's footprint: every contour point of the layers from the second marks its
// cell and the three beyond it, without growth; the first layer marks nothing.
TEST(ArrangeFootprint, SliceLayersMarkTheCellsAroundTheirPoints)
{
    Matrix4d turned;
    turned.rotateXYZ({0, 0, 30});
    turned.translate({1, 0.5, 0});
    struct Case
    {
        const char *name;
        const Matrix4d *transform;
    };
    const Case cases[] = {{"as it lies", nullptr}, {"turned and moved", &turned}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject object;
        auto stack = std::make_unique<SliceStack>();
        stack->layers.push_back(sliceLayer(0, 1, {squareRing(0, 0, 9, 9, true)}));
        stack->layers.push_back(sliceLayer(1, 1, {squareRing(2, 2, 5, 4, true), nullptr}));
        stack->layers.push_back(nullptr);
        stack->layers.push_back(sliceLayer(2, 1, {makeContour({{6.2, 1.1}, {7.7, 3.3}, {6.2, 1.1}})}));
        // A point off the grid marks nothing.
        stack->layers.push_back(sliceLayer(3, 1, {makeContour({{40, 40}, {-40, 2}})}));
        object.setSliceStack(stack.release());
        ArrangeFootprint footprint(&object, {0, 0, 0}, {9, 9, 3}, c.transform);
        footprint.setCellSize(1);
        footprint.build();

        std::vector<std::uint8_t> expected(std::size_t(footprint.rows()) * footprint.columns(), 0);
        const std::vector<std::pair<float, float>> points{{2, 2}, {5, 2}, {5, 4}, {2, 4}, {6.2f, 1.1f}, {7.7f, 3.3f}};
        for (auto [x, y] : points) {
            if (c.transform)
                std::tie(x, y) = c.transform->map2D(x, y);
            const int row = int(y), column = int(x);
            for (int r = row; r <= row + 1; ++r)
                for (int col = column; col <= column + 1; ++col)
                    expected[std::size_t(r) * footprint.columns() + std::size_t(col)] = 1;
        }
        EXPECT_EQ(cellsOf(footprint), expected);
    }
}

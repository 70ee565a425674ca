#include "Aabb2D.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Segment {
    Point2D a, b;
};

bool touchesSquare(const Segment &s, const Point2D &corner, double side)
{
    return segmentTouchesSquare(s.a, s.b, corner, side);
}

using Tree = BaseType::Aabb2D<Segment>;

// The tree over the root cell [0, 8]², threshold 10, as the planar cutter uses it.
struct RootCell {
    Tree tree;
    std::uint32_t insert(Segment &s)
    {
        std::int32_t depth = 0;
        return tree.insert(10, 0, 0, 8, &s, depth);
    }
    std::vector<Segment *> query(Point2D p, Point2D q) const
    {
        Segment **results = nullptr;
        std::uint32_t count = 0;
        tree.query(0, 0, 8, p, q, results, count);
        std::vector<Segment *> out(results, results + count);
        if (count)
            memFree(results);
        return out;
    }
};

// Short segments in the low-left quarter, far from every other quarter.
std::vector<Segment> lowLeftSegments(int n)
{
    std::vector<Segment> out;
    for (int i = 0; i < n; ++i)
        out.push_back({{1, 1 + 0.1 * i}, {1.5, 1 + 0.1 * i}});
    return out;
}

// Three short segments inside each quarter: enough to subdivide the root, too few to
// subdivide a quarter again.
std::vector<Segment> spreadSegments()
{
    std::vector<Segment> out;
    for (double x : {1.0, 5.0})
        for (double y : {1.0, 5.0})
            for (int i = 0; i < 3; ++i)
                out.push_back({{x, y + 0.1 * i}, {x + 0.5, y + 0.1 * i}});
    return out;
}

} // namespace

TEST(Aabb2D, EmptyTreeQueryLeavesResultsNull)
{
    const Tree tree;
    Segment **results = nullptr;
    std::uint32_t count = 0;
    EXPECT_EQ(tree.query(0, 0, 8, Point3d{0, 0, 0}, Point3d{8, 8, 0}, results, count), 0);
    EXPECT_EQ(results, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(Aabb2D, EleventhInsertSubdividesIntoTheTouchedChildren)
{
    RootCell root;
    std::vector<Segment> segments = lowLeftSegments(11);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(root.insert(segments[i]), 1u);
    EXPECT_TRUE(root.tree.isLeaf());
    EXPECT_EQ(root.tree.count(), 10u);
    EXPECT_EQ(root.insert(segments[10]), 1u);
    EXPECT_FALSE(root.tree.isLeaf());
    EXPECT_EQ(root.tree.count(), 0u);
    EXPECT_EQ(root.tree.capacity(), 0u);
    ASSERT_NE(root.tree.childAt(0), nullptr);
    EXPECT_EQ(root.tree.childAt(0)->count(), 11u);
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(root.tree.childAt(c), nullptr) << c;
    EXPECT_EQ(root.query({0, 0}, {2, 2}).size(), 11u);
}

TEST(Aabb2D, SegmentOnTheLineBetweenQuadrantsIsStoredOnBothSides)
{
    RootCell root;
    std::vector<Segment> filler = spreadSegments();
    for (Segment &s : filler)
        root.insert(s);
    // x = 4 is the line between the low-x and high-x halves.
    Segment onLine{{4, 1}, {4, 2}};
    EXPECT_EQ(root.insert(onLine), 2u);
    const std::vector<Segment *> found = root.query({4, 0.5}, {4, 3});
    EXPECT_EQ(std::count(found.begin(), found.end(), &onLine), 2);
}

TEST(Aabb2D, ZeroLengthSegmentGoesToEveryCellHoldingItsPoint)
{
    RootCell root;
    std::vector<Segment> filler = spreadSegments();
    for (Segment &s : filler)
        root.insert(s);
    Segment point{{4, 4}, {4, 4}}; // the corner shared by all four quarters
    EXPECT_EQ(root.insert(point), 4u);
    for (int c = 0; c < 4; ++c) {
        const Tree *child = root.tree.childAt(c);
        ASSERT_NE(child, nullptr) << c;
        EXPECT_EQ(child->segmentAt(child->count() - 1), &point) << c;
    }
}

TEST(Aabb2D, DoubleInsertIsReturnedTwice)
{
    RootCell root;
    Segment s{{1, 1}, {2, 2}};
    root.insert(s);
    root.insert(s);
    EXPECT_EQ(root.query({0, 0}, {8, 8}).size(), 2u);
}

TEST(Aabb2D, LeafAtTheDepthLimitGrowsPastThresholdAndPast255)
{
    // Segments crowded into a cell smaller than 8 / 2^9 drive one leaf to level 10.
    RootCell root;
    std::vector<Segment> segments;
    for (int i = 0; i < 300; ++i)
        segments.push_back({{0.001, 0.001}, {0.002, 0.001 + 1e-6 * i}});
    for (Segment &s : segments)
        ASSERT_EQ(root.insert(s), 1u);
    const Tree *node = &root.tree;
    int level = 1;
    while (!node->isLeaf()) {
        node = node->childAt(0);
        ASSERT_NE(node, nullptr);
        ++level;
    }
    EXPECT_EQ(level, Tree::DepthLimit);
    EXPECT_EQ(node->count(), 300u);
    EXPECT_EQ(root.query({0, 0}, {0.01, 0.01}).size(), 300u);
}

// The line query reaches every leaf the infinite line touches: a segment the line
// meets is always among the candidates, wherever it lies along the line, and a
// segment in a quarter the line misses is not.
TEST(Aabb2D, LineQueryFindsSegmentsAlongTheWholeLine)
{
    RootCell root;
    std::vector<Segment> segments = spreadSegments();
    Segment crossing{{7, 0.5}, {7.5, 0.5}}; // on y = 0.5, far beyond the query point
    segments.push_back(crossing);
    for (Segment &s : segments)
        root.insert(s);
    Segment **results = nullptr;
    std::uint32_t count = 0;
    root.tree.queryAlongLine(0, 0, 8, {1.2, 0.5}, {1, 0}, results, count);
    const std::vector<Segment *> found(results, results + count);
    if (count)
        memFree(results);
    EXPECT_NE(std::find(found.begin(), found.end(), &segments.back()), found.end());
    for (const Segment *s : found)
        EXPECT_LT(std::min(s->a.y, s->b.y), 4) << "nothing from the upper quarters";
    count = 0;
    results = nullptr;
    Tree empty;
    empty.queryAlongLine(0, 0, 8, {1, 1}, {1, 1}, results, count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(results, nullptr);
}

#include "OutlineLoops.h"
#include "SurfaceOutline.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

using namespace SupportGen;

namespace {

double length(const SurfaceOutline::Polyline &line)
{
    double sum = 0;
    for (std::size_t k = 1; k < line.size(); ++k)
        sum += std::sqrt(squaredDistance2D(line[k - 1], line[k]));
    return sum;
}

// A clockwise strip [0, n] x [0, 1] with a point at every unit of its long sides.
std::vector<Point2D> strip(int n)
{
    std::vector<Point2D> p;
    for (int i = 0; i <= n; ++i)
        p.push_back({double(i), 1});
    for (int i = n; i >= 0; --i)
        p.push_back({double(i), 0});
    std::rotate(p.begin(), p.begin() + n, p.end()); // start at the rightmost point
    return p;
}

// A clockwise T: the bar [0, 10] x [4, 5] on a stem [4.5, 5.5] x [0, 4], or on a
// stub: the triangle (4.5, 4), (5, 3.6), (5.5, 4) below the bar.
std::vector<Point2D> tee(bool stub)
{
    std::vector<Point2D> p = {{0, 4}, {0, 5}};
    for (int i = 1; i <= 10; ++i)
        p.push_back({double(i), 5});
    for (int i = 10; i >= 6; --i)
        p.push_back({double(i), 4});
    p.push_back({5.5, 4});
    if (stub) {
        p.push_back({5, 3.6});
    } else {
        p.push_back({5.5, 0});
        p.push_back({4.5, 0});
    }
    p.push_back({4.5, 4});
    for (int i = 4; i >= 1; --i)
        p.push_back({double(i), 4});
    return p;
}

bool holds(const SurfaceOutline::Polyline &line, const Point2D &p)
{
    for (const Point2D &q : line)
        if (squaredDistance2D(p, q) < 1e-12)
            return true;
    return false;
}

std::vector<const SurfaceOutline::Polyline *> skeletonOf(SurfaceOutline &outline, const std::vector<Point2D> &loop)
{
    Contour3D contour;
    OutlineLoops::fillContour(contour, loop);
    outline.triangulateRegion(contour, {});
    outline.buildSkeleton();
    std::vector<const SurfaceOutline::Polyline *> lines;
    outline.skeletonPolylines(lines);
    return lines;
}

} // namespace

TEST(SurfaceOutlineSkeletonTest, Shapes)
{
    struct Case {
        std::string name;
        std::vector<Point2D> loop;
        double averageWidth;
        std::size_t polylines;
    };
    const std::vector<Case> cases = {
        {"one triangle", {{0, 0}, {0, 1}, {1, 0}}, 1, 0},
        {"strip", strip(10), 1, 1},
        {"T", tee(false), 1, 2},
        {"T with a short stub", tee(true), 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceOutline outline;
        outline.setXYOffset(0, true);
        outline.setAverageWidth(c.averageWidth);
        const auto lines = skeletonOf(outline, c.loop);
        EXPECT_EQ(lines.size(), c.polylines);
        EXPECT_EQ(outline.hasSkeleton(), c.polylines > 0);
        for (const auto *line : lines)
            EXPECT_GE(line->size(), 2u);
        if (lines.size() == 2) {
            // The branch walked second starts at the junction the first passes through.
            const bool meet = holds(*lines[0], lines[1]->front()) || holds(*lines[0], lines[1]->back());
            EXPECT_TRUE(meet);
        }
    }
}

// Both ends of the strip's polyline are pulled in by the XY Offset.
TEST(SurfaceOutlineSkeletonTest, EndsTrimmedByTheXYOffset)
{
    SurfaceOutline plain;
    plain.setXYOffset(0, true);
    const auto full = skeletonOf(plain, strip(10));
    SurfaceOutline trimmed;
    trimmed.setXYOffset(0.3, true);
    const auto shorter = skeletonOf(trimmed, strip(10));
    ASSERT_EQ(full.size(), 1u);
    ASSERT_EQ(shorter.size(), 1u);
    EXPECT_NEAR(length(*full[0]) - length(*shorter[0]), 0.6, 1e-9);
    EXPECT_GT(length(*full[0]), 8);
}

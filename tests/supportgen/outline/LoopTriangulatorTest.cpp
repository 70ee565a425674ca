#include "GeometryTests2d.h"
#include "LoopTriangulator.h"
#include "OutlineLoops.h"
#include "SurfaceOutline.h"
#include "Triangle2D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

using namespace SupportGen;

namespace {

using Corners = std::array<const SkePoint *, 3>;

// The plain method for one loop, written straight from its rule: every ear scans the
// whole loop for the sharpest convex corner and then for intruders.
class PlainClipper
{
public:
    explicit PlainClipper(const std::vector<const SkePoint *> &points)
    {
        const int n = static_cast<int>(points.size());
        for (int k = 0; k < n; ++k)
            m_links.push_back({points[k], (k + 1) % n, (k + n - 1) % n, 0, false});
        for (int k = 0; k < n; ++k)
            corner(k);
    }

    std::vector<Corners> run()
    {
        std::vector<int> stack = {0};
        while (!stack.empty()) {
            const int l = stack.back();
            stack.pop_back();
            clip(l, stack);
        }
        return m_out;
    }

private:
    struct Link {
        const SkePoint *point;
        int next, previous;
        double corner;
        bool left;
    };

    const Point2D &at(int k) const { return m_links[k].point->position(); }

    void corner(int k)
    {
        const Point2D p = at(k), b = at(m_links[k].previous), a = at(m_links[k].next);
        auto unit = [](double x, double y) {
            const double q = x * x + y * y;
            return q < 1e-15 ? Point2D(0, 0) : Point2D(x / std::sqrt(q), y / std::sqrt(q));
        };
        const Point2D in = unit(p.x - b.x, p.y - b.y), out = unit(a.x - p.x, a.y - p.y);
        m_links[k].corner = -(in.x * out.x + in.y * out.y);
        m_links[k].left = in.x * out.y - in.y * out.x > 0;
    }

    int newLink(int copyOf)
    {
        m_links.push_back(m_links[copyOf]);
        return static_cast<int>(m_links.size()) - 1;
    }

    void clip(int l, std::vector<int> &stack)
    {
        const int next = m_links[l].next, previous = m_links[l].previous;
        if (next == l || m_links[next].next == l)
            return;
        if (previous == m_links[next].next) {
            m_out.push_back({m_links[l].point, m_links[next].point, m_links[previous].point});
            return;
        }
        int e = -1;
        int k = l;
        do {
            if (!m_links[k].left && (e < 0 || m_links[k].corner > m_links[e].corner))
                e = k;
            k = m_links[k].next;
        } while (k != l);
        if (e < 0)
            e = l;
        const int a = m_links[e].next, b = m_links[e].previous;
        const double r2 = 1.01 * std::max(squaredDistance2D(at(a), at(e)), squaredDistance2D(at(b), at(e)));
        int w = -1;
        double best = -1e-6;
        for (k = m_links[a].next; k != b; k = m_links[k].next) {
            const SkePoint *p = m_links[k].point;
            if (p == m_links[e].point || p == m_links[a].point || p == m_links[b].point)
                continue;
            if (squaredDistance2D(at(k), at(e)) < r2 && pointInTriangle2D(at(k), at(e), at(a), at(b), -1)) {
                const double d = pointSegmentSquaredDistance2D(at(k), at(a), at(b));
                if (d > best) {
                    best = d;
                    w = k;
                }
            }
        }
        if (w >= 0) {
            const int e2 = newLink(e), w2 = newLink(w), wp = m_links[w].previous;
            m_links[e].next = w;
            m_links[w].previous = e;
            m_links[e2].next = a;
            m_links[a].previous = e2;
            m_links[wp].next = w2;
            m_links[w2].previous = wp;
            m_links[w2].next = e2;
            m_links[e2].previous = w2;
            for (int c : {e, e2, w, w2})
                corner(c);
            stack.push_back(e);
            stack.push_back(e2);
            return;
        }
        m_links[b].next = a;
        m_links[a].previous = b;
        corner(b);
        corner(a);
        m_out.push_back({m_links[e].point, m_links[a].point, m_links[b].point});
        stack.push_back(a);
    }

    std::vector<Link> m_links;
    std::vector<Corners> m_out;
};

// A clockwise star of n points at random radii on a coarse grid, so that corners and
// distances tie often and points intrude into ears; consecutive repeats removed and
// the rightmost point first (where bridging leaves a loop's head).
std::vector<Point2D> randomStar(std::mt19937 &random, int n)
{
    std::uniform_real_distribution<double> radius(1, 10);
    std::vector<Point2D> points;
    for (int k = 0; k < n; ++k) {
        const double angle = -2 * 3.141592653589793 * k / n;
        const double r = radius(random);
        const Point2D p(std::round(r * std::cos(angle) * 2) / 2, std::round(r * std::sin(angle) * 2) / 2);
        if (points.empty() || p.x != points.back().x || p.y != points.back().y)
            points.push_back(p);
    }
    while (points.size() > 1 && points.back().x == points.front().x && points.back().y == points.front().y)
        points.pop_back();
    std::size_t right = 0;
    for (std::size_t k = 1; k < points.size(); ++k)
        if (points[k].x > points[right].x)
            right = k;
    std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(right), points.end());
    return points;
}

double regionArea(const std::vector<ClippedTriangle> &triangles)
{
    double sum = 0;
    for (const ClippedTriangle &t : triangles)
        sum -= OutlineLoops::doubleArea(t.corner[0]->position(), t.corner[1]->position(), t.corner[2]->position()) / 2;
    return sum;
}

} // namespace

// The indexed choices give the very triangles, in the very order, of the plain scan.
TEST(LoopTriangulatorTest, MatchesThePlainScanOnRandomLoops)
{
    std::mt19937 random(36);
    for (int round = 0; round < 210; ++round) {
        // Small loops, then a few large ones, where ears grow wide and clipped points
        // crowd the grid.
        const int n = round < 200 ? 4 + round % 60 : 200 * (round - 199);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(n) + " points");
        SkePointStore store;
        SkePointLink *loop = OutlineLoops::ring(randomStar(random, n), store);
        std::vector<const SkePoint *> points;
        for (const auto &p : store)
            points.push_back(p.get());
        if (points.size() < 3) {
            BaseType::deleteRing<SkePoint>(loop);
            continue;
        }
        const std::vector<Corners> expected = PlainClipper(points).run();
        const std::vector<ClippedTriangle> clipped = clipLoops({loop});
        BaseType::deleteRing<SkePoint>(loop);
        ASSERT_EQ(clipped.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(clipped[k].corner[c], expected[k][c]) << "triangle " << k << " corner " << c;
    }
}

// Square regions with square holes: the clockwise triangles cover the region less its
// holes, each hole bridged in.
TEST(LoopTriangulatorTest, BridgedHolesLeaveTheirAreaOpen)
{
    struct Case {
        std::string name;
        int holesPerSide;
    };
    for (const Case &c : std::vector<Case>{{"one hole", 1}, {"a 3 x 3 field", 3}, {"a 12 x 12 field", 12}}) {
        SCOPED_TRACE(c.name);
        SkePointStore store;
        const double side = 4.0 * c.holesPerSide;
        std::vector<SkePointLink *> loops = {OutlineLoops::ring(OutlineLoops::square(0, 0, side, true), store)};
        for (int i = 0; i < c.holesPerSide; ++i)
            for (int j = 0; j < c.holesPerSide; ++j)
                loops.push_back(OutlineLoops::ring(OutlineLoops::square(4 * i + 1, 4 * j + 1.5, 2, false), store));
        const std::vector<ClippedTriangle> clipped = clipLoops(loops);
        for (SkePointLink *l : loops)
            BaseType::deleteRing<SkePoint>(l);
        const double holes = 4.0 * c.holesPerSide * c.holesPerSide;
        EXPECT_NEAR(regionArea(clipped), side * side - holes, 1e-9);
        EXPECT_EQ(clipped.size(), store.size() - 2 + 2 * std::size_t(c.holesPerSide * c.holesPerSide));
        for (const ClippedTriangle &t : clipped) {
            const Point2D centre((t.corner[0]->position().x + t.corner[1]->position().x + t.corner[2]->position().x) / 3,
                                 (t.corner[0]->position().y + t.corner[1]->position().y + t.corner[2]->position().y) / 3);
            const double fx = std::fmod(centre.x, 4), fy = std::fmod(centre.y, 4);
            EXPECT_FALSE(fx > 1 && fx < 3 && fy > 1.5 && fy < 3.5) << "a triangle over a hole";
            EXPECT_LT(OutlineLoops::doubleArea(t.corner[0]->position(), t.corner[1]->position(), t.corner[2]->position()), 0)
                << "not clockwise";
        }
    }
}

// The outer point nearest to the hole lies behind a slot's wall: the bridge goes to the
// nearest point it can see, and no triangle covers the slot or the hole.
TEST(LoopTriangulatorTest, HoleBridgesPastAHiddenNearestPoint)
{
    SkePointStore store;
    // A 20 x 20 region with a slot from the top down to y = 2 between x = 8 and 8.5; the
    // slot's far wall has a point at (8.5, 10), nearest to the hole's rightmost point.
    std::vector<SkePointLink *> loops = {
        OutlineLoops::ring({{0, 0}, {0, 20}, {8, 20}, {8, 2}, {8.5, 2}, {8.5, 10}, {8.5, 20}, {20, 20}, {20, 0}}, store),
        OutlineLoops::ring({{7, 10}, {5, 11}, {5, 9}}, store)};
    const std::vector<ClippedTriangle> clipped = clipLoops(loops);
    for (SkePointLink *l : loops)
        BaseType::deleteRing<SkePoint>(l);
    EXPECT_NEAR(regionArea(clipped), 400 - 0.5 * 18 - 2, 1e-9);
    EXPECT_EQ(clipped.size(), std::size_t(12 - 2 + 2));
    // Points inside the slot and the hole: no clockwise triangle holds one.
    std::vector<Point2D> outside = {{5.5, 10}};
    for (double y = 2.5; y < 20; y += 0.5)
        outside.push_back({8.25, y});
    for (const ClippedTriangle &t : clipped) {
        const Point2D a = t.corner[0]->position(), b = t.corner[1]->position(), c = t.corner[2]->position();
        EXPECT_LT(OutlineLoops::doubleArea(a, b, c), 0) << "not clockwise";
        for (const Point2D &p : outside)
            EXPECT_FALSE(OutlineLoops::doubleArea(a, b, p) < 0 && OutlineLoops::doubleArea(b, c, p) < 0 &&
                         OutlineLoops::doubleArea(c, a, p) < 0)
                << "a triangle covers (" << p.x << ", " << p.y << ")";
    }
}

// Broken loops: too few points, points that are not finite, points on one line.
TEST(LoopTriangulatorTest, BrokenLoopsGiveWhatTheyCan)
{
    const double nan = std::nan("");
    struct Case {
        std::string name;
        std::vector<Point2D> points;
        std::size_t triangles;
    };
    const std::vector<Case> cases = {
        {"one point", {{0, 0}}, 0},
        {"two points", {{0, 0}, {1, 0}}, 0},
        {"a square with a NaN corner is a triangle", {{0, 0}, {0, 1}, {nan, 1}, {1, 0}}, 1},
        {"two finite points and a NaN", {{0, 0}, {nan, 1}, {1, 0}}, 0},
        {"points on one line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SkePointStore store;
        SkePointLink *loop = OutlineLoops::ring(c.points, store);
        EXPECT_EQ(clipLoops({loop}).size(), c.triangles);
        BaseType::deleteRing<SkePoint>(loop);
    }
}

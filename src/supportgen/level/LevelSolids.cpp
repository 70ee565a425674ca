/*
 * Turns eight corner positions into closed solids of 12 triangles, as raw vertex and triangle
 * records added to the caller's lists. Beams and boxes differ only in corner order and in the face
 * table matched to it; one shared template makes the records. Sloped beams take two steps: the
 * corners are computed first, without making any record, and then go through the prism call in the
 * same order.
 */
#include "LevelSolids.h"

#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>

namespace SupportGen {

namespace {

// Two beam ends closer than this in plan make a vertical post.
constexpr double VerticalBeamLimit = 0.0001;

// Prism triangles over the corners: the four sides, the bottom, the top.
constexpr int PrismFaces[12][3] = {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6},
                                   {3, 0, 4}, {3, 4, 7}, {0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}};

// Box triangles over P0 … P7: the faces at y0, x1, y1, x0, the bottom and the top.
constexpr int BoxFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {2, 4, 5}, {2, 5, 3}, {4, 6, 7}, {4, 7, 5},
                                 {6, 0, 1}, {6, 1, 7}, {0, 4, 2}, {0, 6, 4}, {1, 3, 5}, {1, 5, 7}};

template <std::size_t N>
void appendSolid(const std::array<Point3d, N> &corners, const int (&faces)[12][3], std::vector<StlVertex *> &vertices,
                 std::vector<StlTriangle *> &triangles)
{
    // Both lists grow before the first record exists, so a failure here adds nothing. A later
    // failing new leaves the part already made in the lists.
    reserveMore(vertices, N);
    reserveMore(triangles, 12);
    // Faces index this array rather than the list, which may already hold other solids' vertices.
    std::array<StlVertex *, N> made{};
    for (std::size_t i = 0; i < N; ++i)
        made[i] = appendVertex(vertices, corners[i]);
    for (const auto &f : faces)
        appendTriangle(triangles, made[f[0]], made[f[1]], made[f[2]]);
}

} // namespace

StlVertex *appendVertex(std::vector<StlVertex *> &vertices, const Point3d &p)
{
    reserveMore(vertices, 1);
    auto *v = new StlVertex(p);
    vertices.push_back(v);
    return v;
}

void appendTriangle(std::vector<StlTriangle *> &triangles, StlVertex *a, StlVertex *b, StlVertex *c)
{
    reserveMore(triangles, 1);
    triangles.push_back(new StlTriangle(nullptr, a, b, c));
}

bool isVerticalBeam(const Point3d &low, const Point3d &high)
{
    // Each axis is tested alone: offsets of 0.00008 in both x and y still count as vertical,
    // though the plan distance is about 0.00011.
    return std::fabs(high.x - low.x) < VerticalBeamLimit && std::fabs(high.y - low.y) < VerticalBeamLimit;
}

std::array<Point3d, 8> slopedBeamCorners(const Point3d &low, const Point3d &high, double halfWidth, double thickness,
                                         double rise)
{
    // A post keeps these axes, as a plan length near zero gives no usable direction.
    Point3d d(1, 0, 0), n(0, 1, 0);
    double halfLength = halfWidth;
    if (!isVerticalBeam(low, high)) {
        const double dx = high.x - low.x, dy = high.y - low.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        d = Point3d(dx / length, dy / length, 0);
        n = Point3d(-d.y, d.x, 0);
        // Example: dx 3, dy 4, thickness 0.8 and rise 2 give length 5 and halfLength 1; a section
        // 2 long on a slope of 2/5 is 0.8 thick vertically. A slanted beam needs rise above zero.
        halfLength = length * (thickness * 0.5) / rise;
    }
    std::array<Point3d, 8> c;
    // n is d turned left, so c0 to c3 run counter-clockwise seen from above, as PrismFaces
    // expects.
    c[0] = low - d * halfLength - n * halfWidth;
    c[1] = c[0] + d * (2 * halfLength);
    c[2] = c[1] + n * (2 * halfWidth);
    c[3] = c[2] - d * (2 * halfLength);
    // Same order again, so each upper corner c[i + 4] pairs with c[i] in the side faces.
    c[4] = high - d * halfLength - n * halfWidth;
    c[5] = c[4] + d * (2 * halfLength);
    c[6] = c[5] + n * (2 * halfWidth);
    c[7] = c[6] - d * (2 * halfLength);
    return c;
}

void appendPrism(const std::array<Point3d, 8> &corners, std::vector<StlVertex *> &vertices,
                 std::vector<StlTriangle *> &triangles)
{
    appendSolid(corners, PrismFaces, vertices, triangles);
}

void appendBox(const Point3d &min, const Point3d &max, std::vector<StlVertex *> &vertices,
               std::vector<StlTriangle *> &triangles)
{
    // Even places lie at min.z and odd ones at max.z, unlike a prism's corners, so the two face
    // tables cannot be exchanged.
    const std::array<Point3d, 8> corners{Point3d(min.x, min.y, min.z), Point3d(min.x, min.y, max.z),
                                         Point3d(max.x, min.y, min.z), Point3d(max.x, min.y, max.z),
                                         Point3d(max.x, max.y, min.z), Point3d(max.x, max.y, max.z),
                                         Point3d(min.x, max.y, min.z), Point3d(min.x, max.y, max.z)};
    appendSolid(corners, BoxFaces, vertices, triangles);
}

} // namespace SupportGen

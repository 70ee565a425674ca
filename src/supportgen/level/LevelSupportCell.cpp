#include "LevelSupportCell.h"

#include "LevelSolids.h"
#include "OwnedRecords.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>
#include <stdexcept>

// A cell's column is a frustum of 21-vertex rings, the angle stepping by a stored tenth of
// pi; the post and the braces are prisms from the column's head up into the beams.

namespace SupportGen {

namespace {

constexpr double ColumnAngleStep = 0.3141592653;
constexpr double ColumnAngleEnd = 6.283185306;
// The braces reach this far into the column below and twice as far into the beams above.
constexpr double BraceOverlap = 0.001;
// A crossing this far outside the table still gets its brace.
constexpr double BraceReach = 0.001;

// The eight crossings around (x, y) after the cell's own, from +x counter-clockwise.
constexpr int BraceSteps[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

bool braceTargetInTable(double x, double y, const LevelSupportCellParams &p)
{
    return p.originX - BraceReach <= x && x <= p.originX + p.sizeX + BraceReach && p.originY - BraceReach <= y &&
           y <= p.originY + p.sizeY + BraceReach;
}

// A ring's cap, walked from both ends inwards; upwards faces up, otherwise down.
void appendCap(const std::vector<StlVertex *> &ring, bool upwards, std::vector<StlTriangle *> &triangles)
{
    const auto add = [&](StlVertex *a, StlVertex *b, StlVertex *c) {
        if (upwards)
            appendTriangle(triangles, a, b, c);
        else
            appendTriangle(triangles, a, c, b);
    };
    const int n = static_cast<int>(ring.size());
    int j = 1, i = n - 2, m = n - 1;
    while (j < i) {
        add(ring[j - 1], ring[j], ring[m]);
        add(ring[j], ring[i], ring[m]);
        --m;
        ++j;
        --i;
    }
    if (i == j)
        add(ring[j - 1], ring[j], ring[j + 1]);
}

} // namespace

LevelSupportCell::~LevelSupportCell()
{
    clear();
}

void LevelSupportCell::clear()
{
    deleteRecords(triangles);
    deleteRecords(vertices);
}

void LevelSupportCell::build(const LevelSupportCellParams &p)
{
    clear();
    buildColumn(p.topRadius, p.bottomRadius);
    buildBraces(p);
}

void LevelSupportCell::buildColumn(double topRadius, double bottomRadius)
{
    // The angle advances by adding the step, as the ring's last vertex depends on it.
    std::vector<double> angles{0};
    for (double angle = ColumnAngleStep; angle < ColumnAngleEnd; angle += ColumnAngleStep)
        angles.push_back(angle);
    const auto makeRing = [&](const Point3d &centre, double radius) {
        std::vector<StlVertex *> ring;
        for (double angle : angles)
            ring.push_back(appendVertex(vertices, Point3d(centre.x + radius * std::cos(angle),
                                                          centre.y + radius * std::sin(angle), centre.z)));
        return ring;
    };
    const std::vector<StlVertex *> topRing = makeRing(top, topRadius);
    const std::vector<StlVertex *> bottomRing = makeRing(bottom, bottomRadius);
    for (std::size_t k = 1; k < angles.size(); ++k) {
        appendTriangle(triangles, bottomRing[k - 1], bottomRing[k], topRing[k]);
        appendTriangle(triangles, bottomRing[k - 1], topRing[k], topRing[k - 1]);
    }
    appendTriangle(triangles, topRing.back(), bottomRing.back(), bottomRing.front());
    appendTriangle(triangles, topRing.back(), bottomRing.front(), topRing.front());
    appendCap(topRing, true, triangles);
    appendCap(bottomRing, false, triangles);
}

void LevelSupportCell::buildBraces(const LevelSupportCellParams &p)
{
    const double halfWidth = p.beamWidth * 0.5;
    const double rise = p.braceTopZ - top.z;
    const Point3d low(top.x, top.y, top.z - BraceOverlap);
    for (const auto &step : BraceSteps) {
        const Point3d high(x + step[0] * p.spaceX, y + step[1] * p.spaceY, p.braceTopZ + BraceOverlap);
        if (!braceTargetInTable(high.x, high.y, p))
            continue;
        if (!isVerticalBeam(low, high) && !(rise > 0))
            throw std::domain_error("a level-support brace would not rise to the beams");
        appendPrism(slopedBeamCorners(low, high, halfWidth, p.beamHeight, rise), vertices, triangles);
    }
}

void LevelSupportCell::collectTriangles(std::vector<StlTriangle *> &out, bool take)
{
    handRecords(triangles, out, take);
}

void LevelSupportCell::collectVertices(std::vector<StlVertex *> &out, bool take)
{
    handRecords(vertices, out, take);
}

} // namespace SupportGen

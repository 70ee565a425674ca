#include "LevelSupport.h"

#include "LevelSolids.h"
#include "ParallelLoop.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

// The solid pieces of a flat table, and the weld that joins the pieces of the perforated
// plate into one surface.
//
// The weld merges a vertex into the first vertex before it, in (x, y, z) order, that lies
// at its place (StlVertex::isAt: within 1e-6 per axis and 1e-12 squared), provided that
// one is kept. Copies of one position made by different sums differ by rounding, so a
// match may sit several places back, behind vertices of another y at an x a few 1e-14
// smaller; the search therefore sweeps every earlier vertex within 1e-6 in x. The sorted
// list falls into runs of one x, each ordered by y then z: a vertex looks in its own run
// and the runs just before it by a binary search on y. The searches run on the cores;
// deciding which matches are kept, and moving the triangles, follows the order.

namespace SupportGen {

namespace {

constexpr double WeldReach = 1e-6;
constexpr std::uint32_t NoMatch = 0xffffffffu;

struct WeldEntry
{
    double x, y, z;
    StlVertex *vertex;
    std::uint32_t place; // in the list given, which breaks ties
};

bool weldOrderBefore(const WeldEntry &a, const WeldEntry &b)
{
    if (a.x != b.x)
        return a.x < b.x;
    if (a.y != b.y)
        return a.y < b.y;
    if (a.z != b.z)
        return a.z < b.z;
    return a.place < b.place;
}

// The list in weld order, with the start of each run of one x.
struct WeldOrder
{
    std::vector<WeldEntry> entries;
    std::vector<std::uint32_t> runOf;    // entry → its run
    std::vector<std::uint32_t> runStart; // run → first entry; one more entry, the end
};

WeldOrder sortForWeld(const std::vector<StlVertex *> &verts)
{
    WeldOrder order;
    order.entries.resize(verts.size());
    Parallel::forEach(verts.size(), [&](std::size_t i) {
        StlVertex *v = verts[i];
        order.entries[i] = {v->x, v->y, v->z, v, static_cast<std::uint32_t>(i)};
    });
    std::sort(order.entries.begin(), order.entries.end(), weldOrderBefore);
    order.runOf.resize(order.entries.size());
    for (std::size_t i = 0; i < order.entries.size(); ++i) {
        if (i == 0 || order.entries[i].x != order.entries[i - 1].x)
            order.runStart.push_back(static_cast<std::uint32_t>(i));
        order.runOf[i] = static_cast<std::uint32_t>(order.runStart.size() - 1);
    }
    order.runStart.push_back(static_cast<std::uint32_t>(order.entries.size()));
    return order;
}

// The first entry before i at i's place that `eligible` accepts; NoMatch when none.
template <typename Eligible>
std::uint32_t firstMatchBefore(const WeldOrder &order, std::size_t i, Eligible eligible)
{
    const WeldEntry &e = order.entries[i];
    const Point3d here(e.x, e.y, e.z);
    std::uint32_t run = order.runOf[i];
    while (run > 0 && order.entries[order.runStart[run - 1]].x >= e.x - WeldReach)
        --run;
    for (; run <= order.runOf[i]; ++run) {
        const auto begin = order.entries.begin() + order.runStart[run];
        const auto end = order.entries.begin() + std::min<std::size_t>(order.runStart[run + 1], i);
        auto it = std::lower_bound(begin, end, e.y - WeldReach,
                                   [](const WeldEntry &a, double y) { return a.y < y; });
        for (; it != end && it->y <= e.y + WeldReach; ++it) {
            const auto at = static_cast<std::uint32_t>(it - order.entries.begin());
            if (StlVertex::isAt(here, Point3d(it->x, it->y, it->z)) && eligible(at))
                return at;
        }
    }
    return NoMatch;
}

// Each entry's target: itself when kept, else the first kept entry before it at its place.
std::vector<std::uint32_t> weldTargets(const WeldOrder &order)
{
    const std::size_t n = order.entries.size();
    std::vector<std::uint32_t> first(n);
    Parallel::forEach(
        n, [&](std::size_t i) { first[i] = firstMatchBefore(order, i, [](std::uint32_t) { return true; }); }, 8);
    std::vector<std::uint32_t> target(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t t = first[i];
        if (t != NoMatch && target[t] != t)
            t = firstMatchBefore(order, i, [&](std::uint32_t at) { return target[at] == at; });
        target[i] = t == NoMatch ? static_cast<std::uint32_t>(i) : t;
    }
    return target;
}

// v's triangles take `into` in its place; those left with two corners at one place are
// flagged deleted. v itself is left for the caller to delete.
void moveWeldedTriangles(StlVertex *v, StlVertex *into)
{
    for (std::uint32_t k = 0; k < v->triangleCount(); ++k) {
        StlTriangle *t = v->triangleAt(k);
        for (int slot = 0; slot < 3; ++slot) {
            if (t->vertex(slot) != v)
                continue;
            t->setVertex(slot, into);
            into->addTriangle(t);
        }
        if (t->hasCoincidentVertices())
            t->setDeleted(true);
    }
}

// The ring's corners over the inner and outer rectangles, by corner number F0 … F15.
constexpr int FrameFaces[32][3] = {
    {0, 1, 5},    {0, 5, 4},    {1, 2, 6},    {1, 6, 5},    {2, 3, 7},    {2, 7, 6},    {3, 0, 4},   {3, 4, 7},
    {8, 13, 9},   {8, 12, 13},  {9, 14, 10},  {9, 13, 14},  {10, 15, 11}, {10, 14, 15}, {11, 12, 8}, {11, 15, 12},
    {0, 8, 9},    {9, 1, 0},    {1, 9, 10},   {10, 2, 1},   {2, 10, 11},  {11, 3, 2},   {3, 11, 8},  {8, 0, 3},
    {4, 13, 12},  {13, 4, 5},   {5, 14, 13},  {14, 5, 6},   {6, 15, 14},  {15, 6, 7},   {7, 12, 15}, {12, 7, 4}};

// A box's triangles, for the estimate.
constexpr double BoxTriangles = 12;

} // namespace

void LevelSupport::buildBeams()
{
    const double zt = (tableHeight - thickness - 0.001) + 0.001;
    const double zb = zt - beamHeight;
    double y = originY;
    for (int k = 0; k < lineCountY; ++k, y += spaceY)
        appendBox(Point3d(originX, y, zb), Point3d(originX + sizeX, y + beamWidth, zt), vertices, triangles);
    for (int i = 0; i < lineCountX; ++i) {
        const double x = originX + i * spaceX;
        appendBox(Point3d(x, originY, zb), Point3d(x + beamWidth, originY + sizeY, zt), vertices, triangles);
    }
}

void LevelSupport::buildSolidTop()
{
    appendBox(Point3d(originX, originY, tableHeight - thickness - 0.001),
              Point3d(originX + sizeX, originY + sizeY, tableHeight), vertices, triangles);
}

void LevelSupport::addFrame(const Point3d &origin, const Point3d &size, double wallX, double wallY,
                            std::vector<StlTriangle *> &tris, std::vector<StlVertex *> &verts)
{
    const double ox = origin.x, oy = origin.y, oz = origin.z;
    const double sx = size.x, sy = size.y, top = origin.z + size.z;
    const Point3d outer[4] = {{ox, oy, 0}, {ox + sx, oy, 0}, {ox + sx, oy + sy, 0}, {ox, oy + sy, 0}};
    const Point3d inner[4] = {{ox + wallX, oy + wallY, 0},
                              {ox + sx - wallX, oy + wallY, 0},
                              {ox + sx - wallX, oy + sy - wallY, 0},
                              {ox + wallX, oy + sy - wallY, 0}};
    // Made straight into verts in its order, F8 … F15 then F0 … F7.
    verts.clear();
    verts.reserve(16);
    StlVertex *f[16];
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < 4; ++i)
            f[8 + 4 * level + i] = appendVertex(verts, Point3d(inner[i].x, inner[i].y, level ? top : oz));
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < 4; ++i)
            f[4 * level + i] = appendVertex(verts, Point3d(outer[i].x, outer[i].y, level ? top : oz));
    reserveMore(tris, 32);
    for (const auto &face : FrameFaces)
        appendTriangle(tris, f[face[0]], f[face[1]], f[face[2]]);
}

void LevelSupport::addSlopedBeam(const Point3d &a, const Point3d &b, std::vector<StlVertex *> &verts,
                                 std::vector<StlTriangle *> &tris)
{
    const double rise = b.z - a.z;
    if (!isVerticalBeam(a, b) && !(rise > 0))
        throw std::domain_error("a sloped level-support beam must rise from its first point to its second");
    verts.clear();
    verts.reserve(8);
    appendPrism(slopedBeamCorners(a, b, beamWidth * 0.5, beamHeight, rise), verts, tris);
}

void LevelSupport::weldVertices(std::vector<StlVertex *> &verts)
{
    if (verts.empty())
        return;
    const WeldOrder order = sortForWeld(verts);
    const std::vector<std::uint32_t> target = weldTargets(order);
    // The triangles move first: that may allocate, and until it is done verts still holds
    // every vertex.
    for (std::size_t i = 0; i < target.size(); ++i)
        if (target[i] != i)
            moveWeldedTriangles(order.entries[i].vertex, order.entries[target[i]].vertex);
    verts.clear();
    for (std::size_t i = 0; i < target.size(); ++i) {
        StlVertex *v = order.entries[i].vertex;
        if (target[i] == i) {
            v->setIndex(static_cast<int>(verts.size()));
            verts.push_back(v);
        } else {
            delete v;
        }
    }
}

double LevelSupport::estimateBeamsAndTop(const LevelGridPlan &plan) const
{
    const double beams = (plan.x.intervals + 1 + plan.y.intervals + 1) * BoxTriangles;
    return beams + (hasPerforatedTop() ? estimatePerforatedTop(plan.beamWidth) : BoxTriangles);
}

} // namespace SupportGen

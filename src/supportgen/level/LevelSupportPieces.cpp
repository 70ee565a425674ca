#include "LevelSupport.h"

#include "LevelRecords.h"
#include "LevelSolids.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

// The solid pieces of a flat table, and the weld of made vertices (LevelRecords.h tells
// how positions are welded).

namespace SupportGen {

namespace {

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

LevelSoup frameSoup(const Point3d &origin, const Point3d &size, double wallX, double wallY)
{
    const double ox = origin.x, oy = origin.y, oz = origin.z;
    const double sx = size.x, sy = size.y, top = origin.z + size.z;
    const Point2D outer[4] = {{ox, oy}, {ox + sx, oy}, {ox + sx, oy + sy}, {ox, oy + sy}};
    const Point2D inner[4] = {
        {ox + wallX, oy + wallY}, {ox + sx - wallX, oy + wallY}, {ox + sx - wallX, oy + sy - wallY}, {ox + wallX, oy + sy - wallY}};
    // Positions in the frame's vertex order, F8 … F15 then F0 … F7.
    LevelSoup frame;
    for (const Point2D *ring : {inner, outer})
        for (double z : {oz, top})
            for (int i = 0; i < 4; ++i)
                frame.positions.emplace_back(ring[i].x, ring[i].y, z);
    const auto place = [](int corner) { return static_cast<std::uint32_t>(corner < 8 ? corner + 8 : corner - 8); };
    for (const auto &f : FrameFaces)
        frame.faces.push_back({place(f[0]), place(f[1]), place(f[2])});
    return frame;
}

void LevelSupport::addFrame(const Point3d &origin, const Point3d &size, double wallX, double wallY,
                            std::vector<StlTriangle *> &tris, std::vector<StlVertex *> &verts)
{
    verts.clear();
    makeLevelRecords(frameSoup(origin, size, wallX, wallY), false, verts, tris);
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
    std::vector<Point3d> positions(verts.size());
    for (std::size_t i = 0; i < verts.size(); ++i)
        positions[i] = verts[i]->position();
    const LevelWeld weld = weldPositions(positions);
    std::vector<StlVertex *> kept;
    kept.reserve(verts.size());
    // The triangles move first: that may allocate, and until it is done verts still holds
    // every vertex.
    for (std::size_t r = 0; r < weld.order.size(); ++r)
        if (weld.target[r] != r)
            moveWeldedTriangles(verts[weld.order[r]], verts[weld.order[weld.target[r]]]);
    for (std::size_t r = 0; r < weld.order.size(); ++r) {
        StlVertex *v = verts[weld.order[r]];
        if (weld.target[r] == r) {
            v->setIndex(static_cast<int>(kept.size()));
            kept.push_back(v);
        }
    }
    for (std::size_t r = 0; r < weld.order.size(); ++r)
        if (weld.target[r] != r)
            delete verts[weld.order[r]];
    verts.swap(kept);
}

double LevelSupport::estimateBeamsAndTop(const LevelGridPlan &plan) const
{
    const double beams = (plan.x.intervals + 1 + plan.y.intervals + 1) * BoxTriangles;
    return beams + (hasPerforatedTop() ? estimatePerforatedTop(plan.beamWidth) : BoxTriangles);
}

} // namespace SupportGen

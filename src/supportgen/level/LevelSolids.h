#pragma once

#include "LevelRecords.h"
#include "Point3d.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

class StlTriangle;
class StlVertex;

// The closed solids a level table is assembled from, made of new records appended to the
// caller's lists. Every triangle is wound counter-clockwise seen from outside and made with
// no owner; it lists itself in its three vertices. A list is grown before a record is made,
// so that a record once made is always in a list and an allocation failure leaks nothing.
namespace SupportGen {

// Room for n more entries; the capacity still grows geometrically.
template <typename Record>
void reserveMore(std::vector<Record *> &records, std::size_t n)
{
    const std::size_t needed = records.size() + n;
    if (needed > records.capacity())
        records.reserve(std::max(needed, 2 * records.capacity()));
}

// Appends the source's records to out; with take the source lets go of them.
template <typename Record>
void handRecords(std::vector<Record *> &source, std::vector<Record *> &out, bool take)
{
    out.insert(out.end(), source.begin(), source.end());
    if (take)
        source.clear();
}

// A new vertex at p, appended.
StlVertex *appendVertex(std::vector<StlVertex *> &vertices, const Point3d &p);
// A new triangle (a, b, c), appended.
void appendTriangle(std::vector<StlTriangle *> &triangles, StlVertex *a, StlVertex *b, StlVertex *c);

// The eight corners of a beam of width 2 · halfWidth from a horizontal rectangle around
// `low` (at low.z) to one around `high` (at high.z), lower rectangle c0 … c3, upper c4 … c7.
// Its sections are 2 · hl long along the plan direction d, hl = L · thickness / 2 / rise for
// a plan length L, so that the beam is `thickness` thick measured vertically; when the two
// centres lie within 0.0001 in x and y it is a square post (d = x, hl = halfWidth).
std::array<Point3d, 8> slopedBeamCorners(const Point3d &low, const Point3d &high, double halfWidth, double thickness,
                                         double rise);
// Whether low and high are a vertical post's ends for slopedBeamCorners.
bool isVerticalBeam(const Point3d &low, const Point3d &high);

// The prism over two horizontal rectangles c0 … c3 (below) and c4 … c7 (above): its 12
// triangles appended to triangles, then c0 … c7 to vertices.
void appendPrism(const std::array<Point3d, 8> &corners, std::vector<StlVertex *> &vertices,
                 std::vector<StlTriangle *> &triangles);

// The box between min and max: 8 vertices and 12 triangles, the faces at min.y, max.x,
// max.y, min.x, the bottom and the top.
void appendBox(const Point3d &min, const Point3d &max, std::vector<StlVertex *> &vertices,
               std::vector<StlTriangle *> &triangles);

// The ring between the box at origin of the given size and the box inset by wallX and
// wallY, both as high: 16 positions, the inner eight first (F8 … F15, then F0 … F7 of the
// outer box, each four at the bottom then four at the top, counter-clockwise from the
// origin's corner), and 32 faces: outer walls, inner walls, bottom ring, top ring.
LevelSoup frameSoup(const Point3d &origin, const Point3d &size, double wallX, double wallY);

} // namespace SupportGen

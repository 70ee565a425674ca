#pragma once

#include "Point3d.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class StlTriangle;
class StlVertex;

// Large level-table pieces (the perforated plate) are laid out as positions and corner
// numbers first and made into records afterwards, in bulk and on the cores; the weld is
// worked out on the positions, so that only the vertices it keeps are ever made.
namespace SupportGen {

// Positions and triangles over them, by position number, each wound outwards.
struct LevelSoup
{
    std::vector<Point3d> positions;
    std::vector<std::array<std::uint32_t, 3>> faces;
};

// The weld of a list of positions. Sorted by x, then y, then z (ties by place in the list),
// each position goes to the first one before it in that order at its place (within 1e-6
// per axis and 1e-12 squared, as StlVertex::isAt) that is kept itself; a position without
// one is kept. order[r] is the place of the r-th position in sorted order, target[r] the
// sorted rank of the position it goes to (r itself when kept).
struct LevelWeld
{
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> target;
};
LevelWeld weldPositions(const std::vector<Point3d> &positions);

// The soup welded: the kept positions in sorted order, the faces over them.
LevelSoup weldedSoup(const LevelSoup &soup);

// Room for nv more vertices and nt more triangles at the ends of the lists, as unmade pool
// blocks written into them; the caller makes a record in every block (placement new with a
// constructor that does not throw) before anything else can fail. Throws std::bad_alloc
// with the lists as they were.
void takeLevelRecordBlocks(std::size_t nv, std::size_t nt, std::vector<StlVertex *> &vertices,
                           std::vector<StlTriangle *> &triangles);

// A vertex per position and a triangle per face appended to the lists, made on the cores;
// every vertex lists its triangles in face order. With welded, the vertices are numbered
// by their place among the new ones and a triangle with two corners at one place gets
// the deleted flag. Throws std::bad_alloc; every record made is then in a list.
void makeLevelRecords(const LevelSoup &soup, bool welded, std::vector<StlVertex *> &vertices,
                      std::vector<StlTriangle *> &triangles);

} // namespace SupportGen

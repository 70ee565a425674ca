#pragma once

#include "CellGrid.h"
#include "Point3d.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct SupportFacet;

namespace SupportGen {

// Turns the zero-thickness flat pieces of a support (the branches of a star column and
// its ring, and every other flat kind) into closed solids for the export. Each triangle
// gives a front face, its corners moved by their offsets, and a back face moved the other
// way; side faces close the rim along the border edges of the sheet.
//
// A border edge is one that a single triangle uses once the corners take their offsets:
// two corners are one when their positions agree and their offsets agree up to sign (a
// piece facing the other way in the same plane continues the sheet). So branches that
// meet at a column's axis, each moved along its own normal, stay apart as solids of their
// own. A corner lying inside another triangle's edge (within Reach) first splits that edge,
// so that a piece touching part of an edge closes only the rest of it. The split triangle's
// front and back then take the corners inside its edges as corners of their own (a fan
// from the triangle's centroid), so that the solid meets its neighbours and its own sides
// corner to corner and reads back closed.
//
// Facets come triangle by triangle in the order added: the front (normal N; corners 0, 1,
// 2 moved forward), the back (-N; corners 2, 1, 0 moved back), then two side facets with
// the zero normal, (a+, a-, b-) and (a+, b-, b+), for each border part a-b of edge 0
// (corner 0 to 1), edge 1 and edge 2, in order along the edge. A split triangle's front
// is its fan (centroid, p, q) over the boundary in corner order, its back the fan over the
// boundary reversed.
class SheetThickener
{
public:
    // Corners whose positions lie this close, and whose offsets lie this close up to sign,
    // are one corner; a corner this close to an edge lies on it.
    static constexpr double Reach = 1e-6;

    // One triangle of the sheet: its corners, the offset each corner's front takes, and
    // the triangle's unit normal.
    void addTriangle(const Point3d (&corners)[3], const Point3d (&offsets)[3], const Point3d &normal);
    std::size_t triangleCount() const { return m_normals.size(); }

    // Appends the facets of every triangle added and forgets the triangles, also when it
    // throws std::bad_alloc for want of memory; the facets appended until then stay in
    // `out`.
    void exportFacets(std::vector<SupportFacet *> &out);

private:
    // A stretch of a triangle's edge between two corners, at parameters from and to of
    // the edge (0 at its first corner).
    struct EdgePart
    {
        std::uint32_t low, high; // the welded corners at its ends, lower one first
        std::uint32_t edge;      // 3 x triangle + edge slot
        double from, to;
        bool border;
    };

    static std::uint32_t nextCorner(std::uint32_t corner) { return corner - corner % 3 + (corner + 1) % 3; }
    void weldCorners();
    void wholeEdges();
    // Cuts the border edges at the corners inside them; false when there are none.
    bool splitBorderEdges();
    void collectCandidates();
    void findStops(std::uint32_t edge);
    void appendEdgeParts(std::uint32_t edge);
    void findBorderParts();
    // The whole edges' border flags: kept from the last sheet when its corners welded
    // alike (columns of one shape), else found and kept for the next sheet.
    bool keepsLastBorders();
    void findWholeBorderParts();
    void appendTriangleFacets(std::vector<SupportFacet *> &out, std::uint32_t triangle,
                              std::size_t &part) const;
    void appendSplitFaces(std::vector<SupportFacet *> &out, std::uint32_t triangle, std::size_t part,
                          const Point3d (&front)[3], const Point3d (&back)[3]) const;
    void clear();

    std::vector<Point3d> m_corners; // three per triangle
    std::vector<Point3d> m_offsets;
    std::vector<Point3d> m_normals;
    std::vector<std::uint32_t> m_weld; // the welded corner of each corner
    std::vector<EdgePart> m_parts;     // in edge order, then along each edge
    // An end of a border edge, its position kept beside it for the search.
    struct Candidate
    {
        Point3d position;
        std::uint32_t corner;
    };

    // Scratch of the passes, kept for the next sheet.
    CellGrid m_cells;                 // the corners, for the weld
    std::vector<Candidate> m_candidates;
    CellGrid m_candidateCells;        // the candidates by their number in m_candidates
    double m_stopCell = 1;            // the cell size of m_candidateCells
    std::vector<std::pair<double, std::uint32_t>> m_stops;
    std::vector<EdgePart> m_splitParts;
    std::vector<std::uint8_t> m_borderEnd;                         // per corner
    std::vector<std::uint32_t> m_partSlots;                        // parts by their ends, hashed
    std::vector<std::uint32_t> m_lastWeld;   // the last sheet's m_weld found anew
    std::vector<std::uint8_t> m_lastBorders; // and its whole edges' border flags
};

} // namespace SupportGen

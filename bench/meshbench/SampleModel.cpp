#include "SampleModel.h"

#include "FileHandling.h"
#include "FileHandlingFactory.h"
#include "StlObject.h"

#include <memory>
#include <utility>

namespace {

constexpr double CellSize = 5.0; // mm
constexpr int Columns = 8;       // along x
constexpr int Rows = 8;          // along z
constexpr int Depth = 4;         // cells along y

// The bracket's side profile in the x-z plane, bottom row first: a plate, a wall at the left,
// an arm at the top reaching over the plate, and a hook hanging from the arm's end.
constexpr const char *Profile[Rows] = {
    "########", //  0 -  5 mm: plate
    "#.......", //  5 - 10 mm: wall
    "#.......",
    "#.......",
    "#.......",
    "#.......",
    "#...#...", // 30 - 35 mm: wall and hook
    "#####...", // 35 - 40 mm: arm
};

bool isFilled(const int cell[3])
{
    const int column = cell[0];
    const int depth = cell[1];
    const int row = cell[2];
    if (column < 0 || column >= Columns || row < 0 || row >= Rows || depth < 0 || depth >= Depth)
        return false;
    return Profile[row][column] == '#';
}

// The two triangles of a cell face that looks into an empty neighbour, counter-clockwise seen
// from outside; the face lies on the grid, so neighbouring faces share their corners.
void appendFace(std::vector<StlFacetRecord> &facets, const int cell[3], int axis, int side)
{
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    // Corner offsets in (u, v), counter-clockwise about +axis.
    int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (side < 0)
        std::swap(corners[1], corners[3]);
    float points[4][3];
    for (int c = 0; c < 4; ++c) {
        int grid[3] = {cell[0], cell[1], cell[2]};
        grid[axis] += side > 0 ? 1 : 0;
        grid[u] += corners[c][0];
        grid[v] += corners[c][1];
        for (int k = 0; k < 3; ++k)
            points[c][k] = static_cast<float>(grid[k] * CellSize);
    }
    float normal[3] = {0, 0, 0};
    normal[axis] = static_cast<float>(side);
    const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto &triangle : triangles) {
        StlFacetRecord facet{normal[0], normal[1], normal[2]};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                facet[3 + 3 * c + k] = points[triangle[c]][k];
        facets.push_back(facet);
    }
}

} // namespace

std::vector<StlFacetRecord> bracketFacets()
{
    std::vector<StlFacetRecord> facets;
    for (int row = 0; row < Rows; ++row)
        for (int depth = 0; depth < Depth; ++depth)
            for (int column = 0; column < Columns; ++column) {
                int cell[3] = {column, depth, row};
                if (!isFilled(cell))
                    continue;
                for (int axis = 0; axis < 3; ++axis)
                    for (int side : {-1, 1}) {
                        int neighbour[3] = {cell[0], cell[1], cell[2]};
                        neighbour[axis] += side;
                        if (!isFilled(neighbour))
                            appendFace(facets, cell, axis, side);
                    }
            }
    return facets;
}

bool writeBracketModel(const QString &path)
{
    std::vector<StlFacetRecord> facets = bracketFacets();
    std::vector<float *> records;
    records.reserve(facets.size());
    for (StlFacetRecord &facet : facets)
        records.push_back(facet.data());
    StlObject object;
    if (object.loadTriangles(records, true) != 1)
        return false;
    const std::unique_ptr<FileHandling> handler(FileHandlingFactory::create(path, &object));
    return handler && handler->saveBinaryFile() == 1;
}

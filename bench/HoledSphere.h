#pragma once

#include "MeshShapes.h"

#include <vector>

// The cell of each facet of MeshShapes::uvSphereFacets(slices, stacks), in its order:
// band i from the north pole, slice j, and whether it is the second facet of the cell
// (the first exists when i > 0, the second when i < stacks - 1).
struct SphereCell
{
    int band;
    int slice;
    bool second;
};

inline std::vector<SphereCell> uvSphereCells(int slices, int stacks)
{
    std::vector<SphereCell> cells;
    cells.reserve(2 * std::size_t(slices) * std::size_t(stacks - 1));
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            if (i > 0)
                cells.push_back({i, j, false});
            if (i < stacks - 1)
                cells.push_back({i, j, true});
        }
    return cells;
}

// The facets of the sphere whose cell `drop` refuses, in order.
template <typename Drop>
std::vector<StlFacetRecord> uvSphereWithout(int slices, int stacks, Drop drop)
{
    const std::vector<StlFacetRecord> sphere = MeshShapes::uvSphereFacets(slices, stacks);
    const std::vector<SphereCell> cells = uvSphereCells(slices, stacks);
    std::vector<StlFacetRecord> kept;
    kept.reserve(sphere.size());
    for (std::size_t k = 0; k < sphere.size(); ++k)
        if (!drop(cells[k]))
            kept.push_back(sphere[k]);
    return kept;
}

// The input of the hole-fill stage: the 1,000,000-triangle UV sphere of the import
// benchmarks (MeshShapes::uvSphereFacets(1000, 501)) with the five bands of triangles
// nearest its north pole removed (9,000 triangles, one hole of 1,000 edges) and 1,000
// small square holes, one cell of two triangles each, spread over the rest so that no two
// touch: 989,000 triangles.
inline std::vector<StlFacetRecord> holedSphereFacets()
{
    constexpr int Slices = 1000, Stacks = 501, CapBands = 5;
    return uvSphereWithout(Slices, Stacks, [](const SphereCell &c) {
        const int i = c.band, j = c.slice;
        // 40 bands by 25 slices of cells, every other band shifted by half a step.
        const bool small = i >= 20 && (i - 20) % 11 == 0 && (i - 20) / 11 < 40 && j % 40 == ((i - 20) / 11 % 2) * 20;
        return i < CapBands || small;
    });
}

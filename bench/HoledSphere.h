#pragma once

#include "MeshShapes.h"

#include <vector>

// The input of the hole-fill stage: the 1,000,000-triangle UV sphere of the import
// benchmarks (MeshShapes::uvSphereFacets(1000, 501)) with the five bands of triangles
// nearest its north pole removed (9,000 triangles, one hole of 1,000 edges) and 1,000
// small square holes, one cell of two triangles each, spread over the rest so that no two
// touch: 989,000 triangles.
inline std::vector<StlFacetRecord> holedSphereFacets()
{
    constexpr int Slices = 1000, Stacks = 501, CapBands = 5;
    const std::vector<StlFacetRecord> sphere = MeshShapes::uvSphereFacets(Slices, Stacks);
    // The facets of band i, slice j: the first of the cell (when i > 0), then the second
    // (when i < Stacks - 1), band after band, as uvSphereFacets lists them.
    std::vector<bool> removed(sphere.size(), false);
    std::size_t index = 0;
    for (int i = 0; i < Stacks; ++i)
        for (int j = 0; j < Slices; ++j) {
            // 40 bands by 25 slices of cells, every other band shifted by half a step.
            const bool small = i >= 20 && (i - 20) % 11 == 0 && (i - 20) / 11 < 40
                               && j % 40 == ((i - 20) / 11 % 2) * 20;
            const bool drop = i < CapBands || small;
            if (i > 0)
                removed[index++] = drop;
            if (i < Stacks - 1)
                removed[index++] = drop;
        }
    std::vector<StlFacetRecord> kept;
    kept.reserve(sphere.size());
    for (std::size_t k = 0; k < sphere.size(); ++k)
        if (!removed[k])
            kept.push_back(sphere[k]);
    return kept;
}

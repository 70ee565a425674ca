#pragma once

// The floor of a support export: taking and filling facet blocks of the export's size, one
// memAlloc block each, as the export's contract asks, and nothing else.
#include "PointHelpers.h"
#include "SupportFacet.h"

#include <cstddef>
#include <vector>

// Appends count new blocks to facets, each filled with its own number.
inline void appendFilledFacetBlocks(std::vector<SupportFacet *> &facets, std::size_t count)
{
    for (std::size_t f = 0; f < count; ++f) {
        auto *facet = static_cast<SupportFacet *>(memAlloc(sizeof(SupportFacet)));
        const float v = float(f);
        for (float &c : facet->normal)
            c = v;
        for (auto &corner : facet->corners)
            for (float &c : corner)
                c = v;
        facets.push_back(facet);
    }
}

#pragma once

#include "MeshShapes.h"

#include <vector>

// The input of the reduction stage: the closed torus of MeshShapes::torus with 1000 rings
// of 500 quads, 1,000,000 triangles, every vertex in six, as an STL file lists it.
inline std::vector<StlFacetRecord> reductionTorusFacets()
{
    return MeshShapes::facetsOf(MeshShapes::torus(1000, 500));
}

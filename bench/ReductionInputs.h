#pragma once

#include "MeshShapes.h"

#include <vector>

// The inputs of the reduction stage, as STL files list them.

// The closed torus of MeshShapes::torus with 1000 rings of 500 quads: 1,000,000
// triangles, every vertex in six.
inline std::vector<StlFacetRecord> reductionTorusFacets()
{
    return MeshShapes::facetsOf(MeshShapes::torus(1000, 500));
}

// The 1,000,000-triangle UV sphere of the import benchmarks (sphereStlFor): its poles are
// fans of 1,000 triangles.
inline std::vector<StlFacetRecord> reductionSphereFacets() { return MeshShapes::uvSphereFacets(1000, 501); }

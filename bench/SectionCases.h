#pragma once

#include "BenchSupport.h"
#include "MeshShapes.h"
#include "StlFixtureWriter.h"

#include <QByteArray>

#include <string>
#include <vector>

// The meshes of the plane-section benchmark, as binary STL, so that this program and the
// peer read the same bytes; each is cut by the plane z = z.
struct SectionCase {
    std::string name;
    double z;
    QByteArray stl;
};

// 10,000 disjoint 1 mm cubes, 2 mm apart in a 100 × 100 grid on z = 0.
inline QByteArray cubeGridStl()
{
    std::vector<StlFacetRecord> facets;
    facets.reserve(120000);
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) {
            const std::vector<StlFacetRecord> cube = MeshShapes::cubeFacets(1.0, {2.0 * i, 2.0 * j, 0});
            facets.insert(facets.end(), cube.begin(), cube.end());
        }
    return binaryStl(facets);
}

// 400 spheres of radius 5 and 2,500 triangles (26 bands of 50 slices), 7 mm apart in a
// 20 × 20 grid: each cuts into its neighbours, so their sections cross.
inline QByteArray overlappingSpheresStl()
{
    MeshShape shape;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            MeshShapes::append(shape, MeshShapes::sphere({7.0 * i, 7.0 * j, 0}, 5, 26, 50));
    return binaryStl(MeshShapes::facetsOf(shape));
}

inline SectionCase sectionCase(int which)
{
    switch (which) {
    case 0:
        return {"sphere", 10, sphereStlFor(1000000)};
    case 1:
        return {"cube_grid", 0.5, cubeGridStl()};
    case 2:
        return {"overlapping_spheres", 0.5, overlappingSpheresStl()};
    default:
        // The million-triangle torus around z, cut above its middle: two loops, one kept.
        return {"torus", 5, binaryStl(MeshShapes::facetsOf(MeshShapes::torus(1000, 500)))};
    }
}

constexpr int SectionCaseCount = 4;

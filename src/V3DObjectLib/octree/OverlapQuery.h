#pragma once

#include "Matrix4d.h"

#include <vector>

class StlTriangle;

// Another object's triangles to be tested against a mesh (StlObject::findOverlapsWith):
// where they stand in the mesh's frame (placement maps their corners there) and how near
// counts as touching. The search appends the mesh's triangles that come that near to
// found and empties triangles.
struct OverlapQuery
{
    std::vector<StlTriangle *> triangles; // not owned
    Matrix4d placement;
    double tolerance = 0;
    std::vector<StlTriangle *> found;
};

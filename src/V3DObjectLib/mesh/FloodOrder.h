#pragma once

#include <cstdint>
#include <vector>

class StlObject;
class StlTriangle;

// The order in which a mesh grows from a seed when it is built one triangle at a time,
// as the repairs and hole fills build it.

// The live triangles of the object breadth first across their edges, starting from
// each triangle not reached yet in triangle-array order.
std::vector<StlTriangle *> trianglesInFloodOrder(const StlObject &object);

// Builds, in target (an object without vertices), the vertices of source at the same
// positions and then the triangles of source listed in order, one buildTopology call
// each. Returns the number of triangles built.
std::uint32_t rebuildInOrder(const StlObject &source, const std::vector<StlTriangle *> &order, StlObject &target);

// rebuildInOrder with source's triangles in flood order.
std::uint32_t rebuildInFloodOrder(const StlObject &source, StlObject &target);

#pragma once

#include <array>

class StlObject;

// Mesh smoothing as a table of per-pass operations that the runner applies a number of
// times. Entries 0 and 1 move vertices towards their neighbours (VertexSmoothing.h),
// entries 2 to 4 make triangles follow filtered normals (TriangleSmoothing.h), entries 5
// and 6 do nothing. With markedOnly set an entry works only around the marked triangles.
using MeshOperation = void (*)(StlObject &object, bool markedOnly);

constexpr int MeshOperationCount = 7;

const std::array<MeshOperation, MeshOperationCount> &meshOperationTable();

// Runs entry index `passes` times, then gives the object the extents it had before (scaled
// about its box centre), collapses the live triangles with an area below 1e-8 and
// recomputes the normals of the valid triangles. True when it did so.
//
// False, with nothing changed, for an index outside 0-6 or negative passes. False when an
// entry throws (memory ran out): the passes stop, the vertices keep the positions reached,
// and the box and the normals are recomputed to match them.
bool runMeshOperation(StlObject &object, int index, int passes, bool markedOnly);

#pragma once

#include <string>

class StlObject;

// Checks the pointer web of a mesh and returns its first few violations, one a line; an
// empty text means the mesh is consistent. Every operation that edits a mesh must leave
// these true:
// - the triangle and vertex arrays hold no null entry and each record's index is its
//   position; the live count equals the number of triangles not deleted;
// - a live triangle has three distinct vertices that list it; once edges exist, its edge
//   in slot i joins vertex slots i and i + 1, is not Retired and lists it;
// - a vertex lists each live triangle at most once, and only live triangles that use it;
// - an edge that is not Retired lists only triangles that name it, each once, and its
//   kind agrees with its triangle count (0 Retired, 1 Border, 2 Regular or Crease, more
//   NonManifold);
// - once shells exist, they partition the live triangles: each live triangle is listed
//   by exactly the shell it points at, which is not removed, and each shell's triangle
//   and marked counts are those of its live triangles.
// Soft-deleted triangles may stay in vertex, edge and shell lists: undo restores them.
std::string checkMeshConsistency(const StlObject &object);

#pragma once

class StlObject;

// The vertex entries of the smoothing table. Each visits the object's vertices in index
// order, once per call, and moves them in place: a later vertex sees the new positions of
// the earlier ones. With markedOnly only vertices with a live marked triangle move.
// Triangle normals are left to the runner. A vertex never takes a non-finite coordinate.

// Every valid vertex moves by 0.6 of the way to the mean of its live neighbours.
void smoothVerticesUniform(StlObject &object, bool markedOnly);
// Every vertex moves by 3 / (4A) × Σ (cot α + cot β)(v_j − v), A being the area of its
// live triangles, α and β the angles opposite the edge to neighbour v_j in the first
// two live triangles of that edge. An edge with one live triangle adds nothing, and
// neither does an edge beside a sliver, whose cotangent has no finite value; a vertex
// without area stays.
void smoothVerticesCotangent(StlObject &object, bool markedOnly);

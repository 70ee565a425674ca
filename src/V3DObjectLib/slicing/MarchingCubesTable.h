#pragma once

#include <cstdint>

// The classic marching-cubes triangle table (Lorensen and Cline, 1987, in the widely
// published 256-row form). A cube's corners are numbered 0 to 3 counter-clockwise on
// the lower face seen from above (0 at the lowest x and y), 4 to 7 above them; bit k of
// the mask is set when corner k lies inside. Edges 0 to 3 join corners 0-1, 1-2, 2-3 and
// 3-0, edges 4 to 7 the same on the upper face, edges 8 to 11 corners 0-4, 1-5, 2-6 and
// 3-7. Row m holds up to five triangles of edge numbers, ended by -1; listed in this
// order a triangle faces the inside corners, so callers wind it the other way round.
// Neighbouring cubes agree on every shared face, so the surface closes.
extern const std::int8_t MarchingCubesTriangles[256][16];

#pragma once

#include <cstdint>

class OffsetGrid;

// A gap between two intervals of a ray that holds no grid node is invisible to the rays
// that cross it: they sample the solid only at the nodes, where both sides are material.
// Left open, its two interval ends become two walls facing each other inside one cell,
// so that parts closer than the grid can see are wrapped apart. Shrink wrap closes every
// such gap (the two intervals become one) after casting, making the three ray families
// agree. Hollowing must not: the inner wall of two near parts would bridge the space
// between them.
//
// For a merged grid (mergeIntervals): every ray's intervals sorted and apart. Returns the
// number of gaps closed.
std::uint64_t closeGapsBetweenNodes(OffsetGrid &grid);

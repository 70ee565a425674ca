#pragma once

#include "VertexKey.h"

#include <cstddef>
#include <vector>

// Sorts corner records by position: ascending x, then y, then z, compared as floats (-0
// and +0 are equal); the corner number takes no part and equal positions come in any
// order. Large lists are sorted on the available cores, which needs a second list as
// large as the first while it runs; lists of 2^32 records or more are not taken.
void sortCorners(std::vector<VertexKey> &corners);

// Tests lower the count from which lists and buckets are radix sorted (2^14), so that a
// list of some thousands takes every way a large one takes; 0 restores it. Applies to the
// whole program.
void setCornerRadixSortFromForTests(std::size_t records);

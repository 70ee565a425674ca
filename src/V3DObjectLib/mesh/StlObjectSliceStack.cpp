#include "StlObject.h"

// Slice objects hold their layers in a slice stack instead of triangles. Until the
// slice stack is part of the library an object holds none.

void StlObject::releaseSliceStack() { m_sliceStack = nullptr; }

#include "StlObject.h"

// Hole loops are traced by the hole diagnosis, which owns their record. Until it is
// part of the library an object holds no hole loops.

void StlObject::releaseHoleLoops() { m_holes.clear(); }

int StlObject::validHoleCount() const { return 0; }

int StlObject::updateBadContours() { return 0; }

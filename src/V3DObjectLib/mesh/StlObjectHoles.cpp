#include "StlObject.h"

#include "HoleLoop.h"

// The hole list is filled by the hole diagnosis; the object owns the loops in it.

void StlObject::releaseHoleLoops()
{
    for (HoleLoop *loop : m_holes)
        delete loop;
    m_holes.clear();
}

int StlObject::validHoleCount() const { return 0; }

int StlObject::updateBadContours() { return 0; }

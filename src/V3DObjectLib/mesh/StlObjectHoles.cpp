#include "StlObject.h"

#include "HoleLoop.h"

#include <algorithm>

// The hole list is filled by the hole diagnosis; the object owns the loops in it.

void StlObject::releaseHoleLoops()
{
    for (HoleLoop *loop : m_holes)
        delete loop;
    m_holes.clear();
}

int StlObject::validHoleCount() const
{
    return static_cast<int>(
        std::count_if(m_holes.begin(), m_holes.end(), [](const HoleLoop *loop) { return loop->isValid(); }));
}

int StlObject::updateBadContours()
{
    checkBadContours();
    return 0;
}

#pragma once

#include "Perforator.h"

class StlObject;

// The hole of the perforator benchmark and its peer: radius 5 along z through the centre of
// the bench sphere (radius 50), from its top down through the whole of it.
inline void aimSphereHole(Perforator &perforator, StlObject &object)
{
    perforator.setObject(&object);
    perforator.setPosition({0, 0, 50});
    perforator.setDirection({0, 0, -1});
    perforator.setLength(100);
    perforator.setBaseRadius(5);
    perforator.setTopRadius(5);
}

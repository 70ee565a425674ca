#pragma once

#include "MeshShapes.h"
#include "StlObject.h"

#include <memory>

// The bench's sphere of a million triangles (radius 50 mm, MeshShapes::sphere with 501
// bands of 1000 slices) as the cutting stages find it: edges, shells, box, measures and
// octree.
inline std::unique_ptr<StlObject> preparedMillionTriangleSphere()
{
    auto object = std::make_unique<StlObject>();
    MeshShapes::addShape(*object, MeshShapes::sphere({}, 50, 501, 1000));
    object->buildEdges(false);
    object->buildShells(false);
    object->updateBoundingBox(true);
    object->computeAreaAndVolume();
    object->rebuildOctree();
    return object;
}

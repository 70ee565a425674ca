#pragma once

#include "MemoryStream.h"
#include "MeshShapes.h"
#include "StlFixtureWriter.h"
#include "StlObject.h"
#include "StlShell.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Meshes for the diagnostics tests, built the way an import builds them: a binary STL
// read and welded, then edges, shells and the mesh octree.
namespace DiagnosticsFixtures {

class DiagnosedObject : public StlObject
{
public:
    using StlObject::m_boundingBoxMax;
    using StlObject::m_boundingBoxMin;
    using StlObject::m_octree;
    using StlObject::m_octreeCellSize;
    using StlObject::m_octreeOrigin;
    using StlObject::m_octreeSize;
};

inline void importInto(StlObject &object, const MeshShape &shape, bool withOctree = true)
{
    if (shape.faces.empty())
        return;
    MemoryStream stream(binaryStl(MeshShapes::facetsOf(shape)));
    EXPECT_EQ(object.readBinaryStl(stream), 1);
    object.buildEdges(false);
    object.buildShells(false);
    if (withOctree)
        object.rebuildOctree();
}

inline std::unique_ptr<DiagnosedObject> imported(const MeshShape &shape, bool withOctree = true)
{
    auto object = std::make_unique<DiagnosedObject>();
    importInto(*object, shape, withOctree);
    return object;
}

// The shapes joined into one.
inline MeshShape joined(const std::vector<MeshShape> &parts)
{
    MeshShape shape;
    for (const MeshShape &part : parts)
        MeshShapes::append(shape, part);
    return shape;
}

// The box without the two triangles of its top: a cup open upwards.
inline MeshShape openCup(const Point3d &min, const Point3d &max)
{
    MeshShape cup = MeshShapes::box(min, max);
    cup.faces.erase(cup.faces.begin() + 2, cup.faces.begin() + 4);
    return cup;
}

// The shell whose box's lower corner lies nearest to min, or null without shells.
inline const StlShell *shellAt(const StlObject &object, const Point3d &min)
{
    const StlShell *nearest = nullptr;
    for (const StlShell *shell : object.shells())
        if (!nearest || shell->boxMin().squaredDistance(min) < nearest->boxMin().squaredDistance(min))
            nearest = shell;
    return nearest;
}

} // namespace DiagnosticsFixtures

#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <gtest/gtest.h>

#include <vector>

// The soft-deleted triangles leave the triangle array, and an undo can still bring them back.

TEST(TriangleCompaction, DeletedEntriesLeaveAndComeBackOnRestore)
{
    StlObject object;
    MeshShapes::buildImported(object, MeshShapes::subdividedCube(2, 2));
    ASSERT_EQ(object.triangleCount(), 48u);
    // An undo list holds the triangles a pass soft-deleted.
    std::vector<StlTriangle *> removed;
    for (std::uint32_t i : {0u, 5u, 6u, 47u}) {
        removed.push_back(object.triangleAt(i));
        object.removeTriangle(object.triangleAt(i), true);
    }
    std::vector<StlTriangle *> live;
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i)
        if (!object.triangleAt(i)->isDeleted())
            live.push_back(object.triangleAt(i));

    object.compactTriangles();
    EXPECT_EQ(object.triangleCount(), 44u);
    EXPECT_EQ(object.liveTriangleCount(), 44u);
    // The live ones in their former order, numbered by their places.
    EXPECT_EQ(std::vector<StlTriangle *>(object.triangleArray(), object.triangleArray() + 44), live);
    EXPECT_EQ(checkMeshConsistency(object), "");
    // Compacting again changes nothing.
    object.compactTriangles();
    EXPECT_EQ(object.triangleCount(), 44u);

    // The undo restores two: they are back in the array, the mesh whole again where they were.
    EXPECT_EQ(object.restoreTriangle(removed[0]), 1);
    EXPECT_EQ(object.undeleteTriangle(removed[3]), 1);
    EXPECT_EQ(object.triangleCount(), 46u);
    EXPECT_EQ(object.triangleAt(44), removed[0]);
    EXPECT_EQ(object.triangleAt(45), removed[3]);
    EXPECT_EQ(object.liveTriangleCount(), 46u);

    // Deleted and compacted once more: the records aside are freed with the mesh, once
    // each (the sanitizers see a double free or a leak).
    object.removeTriangle(removed[0], true);
    object.compactTriangles();
    EXPECT_EQ(object.triangleCount(), 45u);
}

/*
 * Tests the passes that turn triangles round or refresh their stored normals, on cubes and a
 * sphere whose outward side is known. A shape is imported, one pass runs, and outwardCount then
 * tells from the stored normals how many live triangles face out, next to the object's own
 * inverted count. Two of the passes also fill a list of shells and a list of triangles, and the
 * tests check which of the two a flip is entered in. Each test ends with the consistency check,
 * since a flip must leave the mesh's links intact.
 */
#include "MeshConsistency.h"
#include "RepairFixtures.h"
#include "SliceStack.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace RepairFixtures;

namespace {

// Live triangles whose stored normal points away from the centre of their shell's box
// (every shape here is convex).
int outwardCount(const StlObject &o)
{
    int outward = 0;
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        const StlTriangle *t = o.triangleAt(i);
        Point3d n, c;
        t->getNormal(n);
        t->centroid(c);
        const Point3d centre = (t->shell()->boxMin() + t->shell()->boxMax()) * 0.5;
        // A zero normal gives a dot product of 0 and so does not count as outward.
        if (!t->isDeleted() && n.dot(c - centre) > 0)
            ++outward;
    }
    return outward;
}

// Swapping the last two corners turns (a, b, c) into (a, c, b), which reverses the winding and
// keeps the first corner. The range must lie within the shape's faces; the shape is a copy, so the
// caller's stays as it was.
MeshShape withFacesReversed(MeshShape shape, std::size_t first, std::size_t count)
{
    for (std::size_t f = first; f < first + count; ++f)
        std::swap(shape.faces[f][1], shape.faces[f][2]);
    return shape;
}

const MeshShape centredCube = MeshShapes::cube(1, {-0.5, -0.5, -0.5});

} // namespace

TEST(FixNormals, TurnsBackWhatFacesInwardAndListsItForTheUndo)
{
    struct Case
    {
        const char *name;
        MeshShape shape;
        std::size_t flippedShells;
        std::size_t flippedTriangles;
    };
    const MeshShape sphere = MeshShapes::sphere({}, 10, 8, 12);
    // A flip belongs in one list only: a shell turned whole is entered once as a shell, with none
    // of its 12 triangles in the other list.
    const Case cases[] = {
        {"a reversed patch", withFacesReversed(sphere, 20, 5), 0, 5},
        {"a shell reversed whole", MeshShapes::reversed(centredCube), 1, 0},
        {"nothing reversed", centredCube, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto o = imported(c.shape);
        // Cleared first, so that the flag found set below was set by the pass.
        o->setNormalsChecked(false);
        std::deque<StlShell *> shells;
        std::deque<StlTriangle *> triangles;
        EXPECT_EQ(o->fixNormals(&shells, &triangles), 0);
        EXPECT_EQ(shells.size(), c.flippedShells);
        EXPECT_EQ(triangles.size(), c.flippedTriangles);
        EXPECT_EQ(o->invertedTriangleCount(), 0);
        EXPECT_EQ(outwardCount(*o), static_cast<int>(o->liveTriangleCount()));
        EXPECT_TRUE(o->isNormalsChecked());
        EXPECT_TRUE(o->isBadEdgesChecked());
        EXPECT_EQ(checkMeshConsistency(*o), "");
    }
}

TEST(InvertAll, FlipsEveryShellAndTwiceIsNoChange)
{
    auto o = imported(centredCube);
    o->setModified(false);
    EXPECT_EQ(o->invertAll(), 0);
    EXPECT_TRUE(o->isModified());
    EXPECT_EQ(outwardCount(*o), 0);
    EXPECT_EQ(o->invertedTriangleCount(), 12);
    o->invertAll();
    EXPECT_EQ(outwardCount(*o), 12);
    EXPECT_EQ(o->invertedTriangleCount(), 0);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

// The second cube spans 2 to 3 on each axis and so stays a shell of its own.
TEST(InvertMarkedShells, AWhollyMarkedShellIsListedWholeTheOthersByTriangle)
{
    MeshShape two = centredCube;
    MeshShapes::append(two, MeshShapes::cube(1, {2, 2, 2}));
    auto o = imported(two);
    ASSERT_EQ(o->shells().size(), 2u);
    StlShell *whole = const_cast<StlShell *>(DiagnosticsFixtures::shellAt(*o, {-0.5, -0.5, -0.5}));
    StlShell *partly = const_cast<StlShell *>(DiagnosticsFixtures::shellAt(*o, {2, 2, 2}));
    whole->setMarked(true);
    partly->triangles()[0]->setMarked(true);
    partly->triangles()[1]->setMarked(true);

    std::deque<StlShell *> shells;
    std::deque<StlTriangle *> triangles;
    EXPECT_EQ(o->invertMarkedShells(&shells, &triangles), 0);
    EXPECT_EQ(shells, std::deque<StlShell *>{whole});
    EXPECT_EQ(triangles.size(), 2u);
    EXPECT_EQ(whole->markedCount(), 0);
    // Of 24 triangles, 12 were turned with the whole cube and 2 singly, which leaves 10.
    EXPECT_EQ(partly->markedCount(), 0);
    // The wholly marked cube faces inward now, the other cube lost two triangles' worth.
    EXPECT_EQ(outwardCount(*o), 10);
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

// A stored zero normal has to survive the pass, and an object with a slice stack is passed over
// entirely, which the result 0 and the still stale normal show.
TEST(RecomputeNormals, RefreshesStaleNormalsAndLeavesZeroOnesAndSliceObjects)
{
    auto o = imported(centredCube);
    StlTriangle *stale = o->triangleAt(0);
    StlTriangle *zero = o->triangleAt(1);
    Point3d fresh;
    stale->getNormal(fresh);
    stale->setNormal({1, 0, 0});
    zero->setNormal({0, 0, 0});
    EXPECT_EQ(o->recomputeNormals(), 1);
    Point3d n;
    stale->getNormal(n);
    EXPECT_TRUE(n.isSame(fresh));
    zero->getNormal(n);
    EXPECT_EQ(n, Point3d(0, 0, 0));

    stale->setNormal({1, 0, 0});
    o->setSliceStack(new SliceStack);
    EXPECT_EQ(o->recomputeNormals(), 0);
    stale->getNormal(n);
    EXPECT_EQ(n, Point3d(1, 0, 0));
    EXPECT_EQ(checkMeshConsistency(*o), "");
}

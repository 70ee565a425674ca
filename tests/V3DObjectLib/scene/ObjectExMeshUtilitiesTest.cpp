/*
 * Exercises the parts of a scene object's mesh work that run without any drawing, on small
 * box-shaped meshes whose counts can be worked out by hand. Several tests share one pattern: build
 * a mesh, run the diagnostics where an answer depends on them, then compare the object with a
 * virtual copy of it. The copies hold no shells of their own, so what they report has to come from
 * the source. Tables of steps or cases drive the longer tests, and in the point-picking table each
 * row builds on the one before.
 */
#include "CalcTestObjects.h"
#include "PickFixtures.h"

#include "MeshConsistency.h"
#include "SliceStack.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

// The mesh utilities of a scene object that need no view: picked and highlighted points,
// flagged holes, the fixed state, shells and their marks, emptying and the window query.

namespace {

// Runs calculation slot 0 and blocks until it has finished, so the caller can read the results at
// once. The fixed state and the window query below both depend on what it leaves behind.
void diagnose(ObjectEx &object)
{
    object.startCalcThread(0, true);
    object.waitForCalcThreads();
}

} // namespace

TEST(ObjectExMeshUtilities, ThreePickedPoints)
{
    auto object = importedObject(MeshShapes::cube(2));
    StlVertex *const a = object->vertices()[0], *const b = object->vertices()[1], *const c = object->vertices()[2];
    // Each step: the vertex under the mouse (null for none), force, the answer, the points
    // held afterwards and how many have been handed out.
    struct Step
    {
        const char *name;
        StlVertex *hover;
        bool force;
        bool taken;
        int held;
        std::size_t handedOut;
    };
    // The rows are one continuous sequence, so their order matters. Forcing a brings the held
    // count to 1, a again leaves it at 1, b makes it 2, and c completes the triple: three points
    // go out and the held count falls back to 0. That is why the last row is refused again without
    // force.
    const Step steps[] = {
        {"nothing under the mouse, none held", nullptr, true, false, 0, 0},
        {"a first point needs force", a, false, false, 0, 0},
        {"forced, the first point", a, true, true, 1, 0},
        {"nothing under the mouse, one held", nullptr, false, true, 1, 0},
        {"the same point again counts once", a, false, true, 1, 0},
        {"a second point", b, false, true, 2, 0},
        {"the second again", b, true, true, 2, 0},
        {"the third hands all three out", c, false, true, 0, 3},
        {"again a first point needs force", c, false, false, 0, 3},
    };
    // Declared outside the loop because the hand-out column counts its total size: the last row
    // still expects 3 although its call adds nothing.
    std::vector<StlVertex *> points;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // Must be set anew for each step, since a point that is taken clears the hover point.
        object->setPickedPoint(s.hover);
        EXPECT_EQ(object->addPickedPoint(s.force, points), s.taken);
        EXPECT_EQ(object->pickedPointCount(), s.held);
        EXPECT_EQ(points.size(), s.handedOut);
        if (s.taken && s.hover)
            EXPECT_EQ(object->m_hoverPoint, nullptr);
    }
    // The points come out in the order they were picked.
    EXPECT_EQ(points, (std::vector<StlVertex *>{a, b, c}));
}

TEST(ObjectExMeshUtilities, BorderVerticesOnceInBorderOrder)
{
    std::unique_ptr<SceneTestObject> object = cubeWithTwoHoles();
    // Flags a pass left would hide a vertex; the collection starts from clear ones.
    for (StlVertex *v : object->vertices())
        v->setFlags(0);
    object->collectBorderVertices();
    // Built by first appearance along the border edges, end 0 before end 1. The linear search
    // drops the repeats while keeping that order, which a sorted set would lose.
    std::vector<StlVertex *> expected;
    for (const StlEdge *e : object->borderEdges())
        for (int k = 0; k < 2; ++k)
            if (std::find(expected.begin(), expected.end(), e->vertex(k)) == expected.end())
                expected.push_back(e->vertex(k));
    EXPECT_EQ(object->highlightPoints(), expected);
    // Two holes with eight boundary vertices each, 2 × 8 = 16. Neighbouring edges share a vertex,
    // so without the check for repeats there would be 32.
    EXPECT_EQ(expected.size(), 16u);
    for (const StlVertex *v : object->vertices())
        EXPECT_EQ(v->flags(), 0);

    // A copy collects its source's.
    std::unique_ptr<ObjectEx> copy(object->createVirtualCopy(1));
    // Emptied first, so that the list compared below can only come from the copy's call.
    object->clearHighlightPoints();
    copy->collectBorderVertices();
    EXPECT_EQ(object->highlightPoints(), expected);
}

TEST(ObjectExMeshUtilities, FlaggedHolesAreFilledAndTheirPointsKept)
{
    std::unique_ptr<SceneTestObject> object = cubeWithTwoHoles();
    // Not traced yet: the fill traces them first.
    object->setHolesChecked(false);
    std::vector<StlTriangle *> added;
    std::vector<StlShell *> newShells, removedShells;
    EXPECT_EQ(object->fillFlaggedHoles(&added, &newShells, &removedShells), 0);
    EXPECT_FALSE(added.empty());
    // Collecting the border edges afresh finds none, so both holes are really closed and not
    // merely marked as done.
    EXPECT_EQ(object->collectBorderEdges(), 0);
    // A null entry before each hole's eight boundary points.
    const std::vector<StlVertex *> &points = object->holeFillResult();
    EXPECT_EQ(std::count(points.begin(), points.end(), nullptr), 2);
    // Two holes of one null and eight points each: 2 × (1 + 8) = 18.
    EXPECT_EQ(points.size(), 18u);
    EXPECT_EQ(points.front(), nullptr);
    EXPECT_EQ(checkMeshConsistency(*object), "");
    object->clearHoleFillResult();
    EXPECT_TRUE(object->holeFillResult().empty());
}

TEST(ObjectExMeshUtilities, FixedOnlyWithEveryCountAtZero)
{
    auto clean = importedAs<CountedObject>(MeshShapes::cube(2));
    diagnose(*clean);
    // Starts from the opposite state, so the true below has to come from the update.
    clean->setFixed(false);
    clean->updateFixedState();
    EXPECT_TRUE(clean->isFixed());
    // The loop number is cast to the enumeration, so its values must run from 0 without gaps up to
    // CountKinds.
    for (int count = 0; count < CountedObject::CountKinds; ++count) {
        SCOPED_TRACE(count);
        clean->force(static_cast<CountedObject::Count>(count), 1);
        clean->updateFixedState();
        EXPECT_FALSE(clean->isFixed());
        clean->force(static_cast<CountedObject::Count>(count), -1);
    }

    // A real overlap: a box standing on the big one's top, face on face.
    MeshShape both = MeshShapes::box({0, 0, 0}, {3, 3, 3});
    // The small box starts at z = 3, exactly where the big one ends, so the two share the square
    // from (1, 1) to (2, 2) and neither enters the other.
    MeshShapes::append(both, MeshShapes::box({1, 1, 3}, {2, 2, 4}));
    auto stacked = importedObject(both);
    diagnose(*stacked);
    ASSERT_GT(stacked->overlapCount(), 0);
    // Rules out intersections as the reason for the mesh not being fixed.
    ASSERT_EQ(stacked->intersectionCount(), 0);
    stacked->updateFixedState();
    EXPECT_FALSE(stacked->isFixed());

    // A copy is fixed as its source is.
    std::unique_ptr<ObjectEx> copy(stacked->createVirtualCopy(1));
    // Deliberately the opposite of the source's state: the update has to overwrite it.
    copy->setFixed(true);
    copy->updateFixedState();
    EXPECT_FALSE(copy->isFixed());
}

TEST(ObjectExMeshUtilities, ShellsCountedShownAndMarked)
{
    MeshShape twoBoxes = MeshShapes::box({0, 0, 0}, {1, 1, 1});
    MeshShapes::append(twoBoxes, MeshShapes::box({3, 0, 0}, {4, 1, 1}));
    auto object = importedObject(twoBoxes);
    ASSERT_EQ(object->shellCount(), 2);
    std::unique_ptr<ObjectEx> copy(object->createVirtualCopy(1));
    EXPECT_EQ(copy->shellCount(), 2);
    // The qualified call reads the copy's own base-class list, which stays empty; the count of 2
    // above therefore comes from the source.
    EXPECT_EQ(copy->StlObject::shells().size(), 0u);

    // The second argument decides whether the shells follow: with false the object is hidden but
    // its shells stay visible, with true they are hidden too.
    object->setVisible(false, false);
    EXPECT_FALSE(object->isVisible());
    EXPECT_TRUE(object->shells()[0]->isVisible());
    object->setVisible(false, true);
    EXPECT_FALSE(object->shells()[1]->isVisible());
    EXPECT_EQ(object->showAllShells(), 0);
    EXPECT_TRUE(object->shells()[0]->isVisible() && object->shells()[1]->isVisible());

    StlShell *first = object->shells()[0];
    StlShell *second = object->shells()[1];
    struct Case
    {
        const char *name;
        bool markFirst;
        int markedOfSecond; // triangles
        bool all;
        std::size_t wholeShells;
        std::size_t triangles;
    };
    // Each box has 12 triangles, 24 together. Marking five of the second shell's twelve changes
    // neither count from the row before, because only a completely marked shell makes a
    // difference. With both marked the answer is true and both lists stay empty.
    const Case cases[] = {
        {"nothing marked", false, 0, false, 0, 24},
        {"the first shell marked", true, 0, false, 1, 12},
        {"the first and part of the second", true, 5, false, 1, 12},
        {"both marked", true, 12, true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Marks persist on the shells, so each case has to start from none.
        object->unmarkAllShells();
        if (c.markFirst)
            first->setMarked(true);
        // The count must not exceed the shell's 12 triangles, or the range would run past the end.
        // Taking all 12 marks the second shell triangle by triangle, and that has to count the
        // same as marking it whole.
        StlShell::TriangleList part(second->triangles().begin(), second->triangles().begin() + c.markedOfSecond);
        second->setMarkedTriangles(part, true);
        EXPECT_EQ(object->allShellsMarked(), c.all);
        EXPECT_EQ(copy->allShellsMarked(), c.all);
        std::vector<StlShell *> shells;
        std::vector<StlTriangle *> triangles;
        EXPECT_EQ(copy->collectShellsByMark(shells, triangles), c.all);
        EXPECT_EQ(shells.size(), c.wholeShells);
        EXPECT_EQ(triangles.size(), c.triangles);
    }

    // Without shells the answer is false, not a vacuous true.
    ObjectEx empty;
    std::vector<StlShell *> shells;
    std::vector<StlTriangle *> triangles;
    EXPECT_FALSE(empty.allShellsMarked());
    EXPECT_FALSE(empty.collectShellsByMark(shells, triangles));
}

TEST(ObjectExMeshUtilities, ClearMeshEmptiesAPartBuiltMesh)
{
    auto object = std::make_unique<SceneTestObject>();
    object->setSliceStack(new SliceStack);
    // Adds the shape straight to the object instead of importing it, which leaves the mesh part
    // built.
    MeshShapes::addShape(*object, MeshShapes::cube(2));
    ASSERT_EQ(object->liveTriangleCount(), 12u);
    object->clearMesh();
    EXPECT_EQ(object->triangleCount(), 0u);
    // The capacity has to fall to 0 as well, not just the number of entries.
    EXPECT_EQ(object->triangleCapacity(), 0u);
    EXPECT_EQ(object->liveTriangleCount(), 0u);
    EXPECT_TRUE(object->vertices().empty());
    // The slice stack is not part of the mesh and survives the clearing.
    EXPECT_TRUE(object->hasSliceStack());

    // A mesh with edges and shells loses them too rather than keep pointers to nothing.
    auto built = importedObject(MeshShapes::cube(2));
    built->clearMesh();
    EXPECT_EQ(built->edgeCount(), 0u);
    EXPECT_TRUE(built->shells().empty());
    EXPECT_EQ(checkMeshConsistency(*built), "");
}

// The tools' vertex lists point into the mesh, so emptying the mesh empties them too.
TEST(ObjectExMeshUtilities, ClearMeshForgetsTheVerticesTheToolsHold)
{
    auto open = importedObject(MeshShapes::cubeWithHole());
    open->collectBorderVertices();
    // Has to stop the test on failure: the next line takes the front element, which is undefined
    // for an empty list.
    ASSERT_FALSE(open->highlightPoints().empty());
    open->setPickedPoint(open->highlightPoints().front());
    open->clearMesh();
    EXPECT_TRUE(open->highlightPoints().empty());
    EXPECT_TRUE(open->borderPolylines().empty());
    EXPECT_TRUE(open->holeFillResult().empty());
    EXPECT_EQ(open->pickedPointCount(), 0);
}

TEST(ObjectExMeshUtilities, WindowQueryThroughTheTransform)
{
    auto source = importedObject(MeshShapes::cube(2));
    // Gives the corners of a 1 × 1 window at z = 5 in order around it: (0.5, 0.5) leads to (1.5,
    // 0.5), (1.5, 1.5) and (0.5, 1.5). The returned vector is a temporary, so its data pointer is
    // valid only until the end of the full expression that uses it.
    const auto windowAt = [](double x0, double y0) {
        return std::vector<Point3d>{{x0, y0, 5}, {x0 + 1, y0, 5}, {x0 + 1, y0 + 1, 5}, {x0, y0 + 1, 5}};
    };
    EXPECT_FALSE(source->intersectBox(windowAt(0.5, 0.5).data(), {0, 0, 1})) << "no octree yet";
    // Has to come before the table, since the query finds nothing until the diagnostics have run.
    diagnose(*source);
    std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    Matrix4d moved;
    moved.translate({10, 0, 0});
    ASSERT_TRUE(copy->setTransformMatrix(moved.m));

    struct Case
    {
        const char *name;
        // Borrowed from the owners above, which must outlive the table.
        const ObjectEx *object;
        std::vector<Point3d> window;
        Point3d direction;
        bool hit;
    };
    // The windows lie above the cube and (0, 0, 1) points away from it, yet they hit, so the
    // direction acts as a line and not as a one-way ray. For the copy, moved by 10 in x, a window
    // from 10.5 to 11.5 corresponds to 0.5 to 1.5 on the source and hits, while one from 0.5
    // corresponds to -9.5 and misses.
    const Case cases[] = {
        {"over the source", source.get(), windowAt(0.5, 0.5), {0, 0, 1}, true},
        {"beside the source", source.get(), windowAt(2.5, 0.5), {0, 0, 1}, false},
        {"over the source, seen from the side", source.get(), windowAt(0.5, 0.5), {1, 0, 0}, false},
        {"a window around the whole cube", source.get(),
         {{-1, -1, 5}, {3, -1, 5}, {3, 3, 5}, {-1, 3, 5}}, {0, 0, 1}, true},
        {"a turned window over an edge", source.get(), {{2, 0.5, 5}, {2.5, 1, 5}, {2, 1.5, 5}, {1.5, 1, 5}},
         {0, 0, 1}, true},
        {"over the copy", copy.get(), windowAt(10.5, 0.5), {0, 0, 1}, true},
        {"where the source is, through the copy", copy.get(), windowAt(0.5, 0.5), {0, 0, 1}, false},
        {"a zero direction", source.get(), windowAt(0.5, 0.5), {0, 0, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.object->intersectBox(c.window.data(), c.direction), c.hit);
    }
}

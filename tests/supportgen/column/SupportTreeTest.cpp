/*
 * Builds small support trees over box-shaped objects and checks their points, solids, marks and
 * parameters. Contacts go in first, placeMergePoint derives the merge point, the base point and
 * one knee per contact from them, and build turns those points into triangle groups: one per
 * contact in contact order, then the column. Tests that look at geometry run in that order, while
 * tests of points alone stop before build. Marking, deleting and hit testing then work on the
 * built tree, and exported meshes are read back to check that the solids are closed.
 */
#include "SupportTree.h"

#include "ColumnFixtures.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportFacet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using SupportGen::SlaTriangle;

namespace {

// An object 100 wide whose underside lies at z = 10 over nothing.
std::unique_ptr<StlObject> overhang()
{
    return objectOfBoxes({{{-48, -10, 10}, {52, 10, 20}}});
}

// The same overhang over a floor whose top lies at floorTop.
std::unique_ptr<StlObject> overhangOverFloor(double floorTop)
{
    // The second box spans -20 to 20 in x and y, so it lies under the merge points used with it
    // and the column ends on it instead of on the platform.
    return objectOfBoxes({{{-48, -10, 10}, {52, 10, 20}}, {{-20, -20, 0}, {20, 20, floorTop}}});
}

// Compares each coordinate on its own, so the tolerance bounds the error per axis and not the
// distance between the points.
void expectPoint(const Point3d &actual, const Point3d &expected, double tolerance = 1e-8)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Collects by pointer: a vertex shared by several triangles counts once, while two separate
// vertices at the same spot count twice.
std::set<const SlaVertex *> verticesOf(const SupportTree &tree)
{
    std::set<const SlaVertex *> vertices;
    for (const auto &group : tree.groups())
        for (const SlaTriangle *t : group)
            for (int i = 0; i < 3; ++i)
                vertices.insert(t->vertex(i));
    return vertices;
}

// An empty group answers true, here and in groupUnmarked, so the answer means something only for a
// group that has triangles.
bool groupMarked(const SupportTree &tree, std::size_t group)
{
    for (const SlaTriangle *t : tree.groups()[group])
        if (!t->isMarked())
            return false;
    return true;
}

// This is not the negation of groupMarked: a group with mixed marks fails both, so a half-marked
// branch passes neither check.
bool groupUnmarked(const SupportTree &tree, std::size_t group)
{
    for (const SlaTriangle *t : tree.groups()[group])
        if (t->isMarked())
            return false;
    return true;
}

// Goes through exportTriangles and not through groups(), so the facet and shell counts describe
// the exported mesh.
ReadBack exported(const SupportTree &tree)
{
    std::vector<SupportFacet *> facets;
    tree.exportTriangles(facets);
    return readBack(facets);
}

// The tree of two contacts 4 apart under the overhang, placed and built.
struct TwoContactTree
{
    // Declared before the tree, which is given a raw pointer to it: members are destroyed in
    // reverse order, so the object outlives the tree.
    std::unique_ptr<StlObject> object = overhang();
    SupportTree tree;
    TwoContactTree()
    {
        tree.setObject(object.get());
        tree.addContactPoint({0, 0, 10});
        tree.addContactPoint({4, 0, 10});
        // The merge point depends on both contacts, so it is placed only once they are in; build
        // then needs the placed points.
        tree.placeMergePoint();
        tree.build();
    }
};

TEST(SupportTreeTest, TwoContactsMergeAtTheSteepestSlopeAndBuildThreeClosedTubes)
{
    TwoContactTree t;
    const SupportTree &tree = t.tree;
    // Each contact is 2 away from the middle, and a branch falls by 0.83909963, the tangent of 40
    // degrees, per unit of horizontal distance: 10 - 2 * 0.83909963 = 8.32180074.
    expectPoint(tree.mergePoint(), {2, 0, 8.32180074});
    expectPoint(tree.basePoint(), {2, 0, 0});
    ASSERT_EQ(tree.knees().size(), 2u);
    // The expected knees are rounded to four decimals, hence the wider tolerance. Each lies 0.625
    // along the branch from its contact: 0.4788 across and 0.4017 down.
    expectPoint(tree.knees()[0], {0.4788, 0, 9.5983}, 1e-4);
    expectPoint(tree.knees()[1], {3.5212, 0, 9.5983}, 1e-4);
    ASSERT_EQ(tree.groups().size(), 3u);
    EXPECT_EQ(tree.groups()[0].size(), 176u);
    EXPECT_EQ(tree.groups()[1].size(), 176u);
    EXPECT_EQ(tree.groups()[2].size(), 116u);
    // A closed tube with no hole through it has half as many vertices as triangles, plus two: 90
    // for each branch and 60 for the column. The sum of 240 shows that the three solids share no
    // vertices.
    EXPECT_EQ(verticesOf(tree).size(), 240u);
    // The column's top ring covers the branch ends above the merge point.
    double top = -1;
    for (const SlaTriangle *triangle : tree.groups()[2])
        for (int i = 0; i < 3; ++i)
            top = std::max(top, triangle->vertexPosition(i)->z);
    // 0.4 is the branch base radius and 0.8660254 the sine of 60 degrees, so the ring reaches
    // about 0.3464 above the merge point.
    EXPECT_NEAR(top, 8.32180074 + 0.4 * 0.8660254, 1e-8);

    const ReadBack r = exported(tree);
    EXPECT_EQ(r.facets, 468u);
    EXPECT_EQ(r.shells, 3u);
    expectClosedSolids(r);
}

TEST(SupportTreeTest, MergePointAndKneesFromTheContacts)
{
    struct Case
    {
        const char *name;
        std::vector<Point3d> contacts;
        double floorTop; // -1: no floor
        Point3d merge;
        double base;
        Point3d firstKnee;
    };
    // In the first case the slope alone would give 1.5 - 1.678 = -0.178, so the lower limit of 1
    // applies. One contact has no slope to follow: the merge point is halfway at (10 + 0) / 2 = 5
    // and the knee at (10 + 5) / 2 = 7.5. Over a floor at 3 the base sinks 0.1 into it, so the
    // merge point is at (10 + 2.9) / 2 = 6.45. With the floor at 9 the slope's 8.32 would lie
    // below the surface, which gives (10 + 8.9) / 2 = 9.45.
    const Case cases[] = {
        {"a merge point below 1 is raised to 1", {{0, 0, 1.5}, {4, 0, 1.5}}, -1, {2, 0, 1}, 0, {}},
        {"one contact: merge halfway down, knee three quarters up", {{3, 4, 10}}, -1, {3, 4, 5}, 0, {3, 4, 7.5}},
        {"one contact over a floor", {{3, 4, 10}}, 3, {3, 4, 6.45}, 2.9, {3, 4, 8.225}},
        {"an object surface above the slope: halfway to the base", {{0, 0, 10}, {4, 0, 10}}, 9, {2, 0, 9.45}, 8.9, {}},
        {"a contact 0.7 from the merge point: knee halfway", {{0, 0, 10}, {1.4, 0, 10}}, -1,
         {0.7, 0, 10 - 0.7 * 0.83909963}, 0, {0.35, 0, 10 - 0.35 * 0.83909963}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto object = c.floorTop < 0 ? overhang() : overhangOverFloor(c.floorTop);
        SupportTree tree;
        tree.setObject(object.get());
        for (const Point3d &contact : c.contacts)
            tree.addContactPoint(contact);
        tree.placeMergePoint();
        expectPoint(tree.mergePoint(), c.merge);
        expectPoint(tree.basePoint(), {c.merge.x, c.merge.y, c.base});
        ASSERT_EQ(tree.knees().size(), c.contacts.size());
        // A case that leaves firstKnee empty has z = 0 there and skips the comparison.
        if (c.firstKnee.z != 0)
            expectPoint(tree.knees()[0], c.firstKnee);
    }
}

// The size limit comes from the object: at width 1 it is 0.2, so 0.15 stays and the five values of
// 0.3 are replaced. Without an object the same six values pass. A too deep inside value is capped
// and not reset: with a tip radius of 0.3, 1.5 becomes 2 * 0.3 = 0.6.
TEST(SupportTreeTest, ValidationReplacesRadiiOutOfRange)
{
    struct Case
    {
        const char *name;
        double width; // 0: no object
        double values[6];
        double expected[6];
    };
    // inside object, teeth tip, teeth base, branch base, column tip, column base
    const Case cases[] = {
        {"object 1 wide: every radius above 0.2 replaced", 1, {0.15, 0.3, 0.3, 0.3, 0.3, 0.3},
         {0.15, 0.25, 0.35, 0.4, 0.5, 0.65}},
        {"no object: no size limit", 0, {0.15, 0.3, 0.3, 0.3, 0.3, 0.3}, {0.15, 0.3, 0.3, 0.3, 0.3, 0.3}},
        {"no object: too small and out of order", 0, {0.005, 0.001, 0.2, 0.1, 0.05, 0.01},
         {0.1, 0.25, 0.35, 0.4, 0.5, 0.65}},
        {"inside deeper than twice the tip radius", 0, {1.5, 0.3, 0.4, 0.4, 0.5, 0.6}, {0.6, 0.3, 0.4, 0.4, 0.5, 0.6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Width 0 leaves the pointer null, and the tree is then given a null object.
        const auto object = c.width > 0 ? objectOfBoxes({{{0, 0, 0}, {c.width, 1, 1}}}) : nullptr;
        SupportTree tree;
        tree.setObject(object.get());
        tree.setInsideObject(c.values[0]);
        tree.setTeethTipRadius(c.values[1]);
        tree.setTeethBaseRadius(c.values[2]);
        tree.setBranchBaseRadius(c.values[3]);
        tree.setColumnTipRadius(c.values[4]);
        tree.setColumnBaseRadius(c.values[5]);
        tree.validateParameters();
        const double actual[6] = {tree.insideObject(),     tree.teethTipRadius(),  tree.teethBaseRadius(),
                                  tree.branchBaseRadius(), tree.columnTipRadius(), tree.columnBaseRadius()};
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(actual[i], c.expected[i]) << "value " << i;
    }
}

// With nothing below, the base point drops to z = 0 and the merge point lies halfway, at 6 / 2 =
// 3. Snapping has no surface to go to and must leave the contact where it is.
TEST(SupportTreeTest, FirstContactWithoutAnObjectStandsOnThePlatform)
{
    SupportTree tree;
    tree.addContactPoint({1, 2, 6});
    tree.placeMergePoint();
    expectPoint(tree.mergePoint(), {1, 2, 3});
    expectPoint(tree.basePoint(), {1, 2, 0});
    tree.snapContactsToObject();
    expectPoint(tree.contacts()[0], {1, 2, 6});
}

// Reflection takes a distance d along u to 2 * 5 - d: 8 becomes 2, 3 becomes 7 and 5 stays.
TEST(SupportTreeTest, MirrorReflectsPointsOnBothSidesOfThePlane)
{
    const Point3d centre{1, 2, 0};
    const Point3d u{std::cos(0.5), std::sin(0.5), 0};
    struct Case
    {
        const char *name;
        double along;
        double expected;
    };
    // The plane lies 5 along u from the centre.
    const Case cases[] = {
        {"beyond the plane: across it, as the preview shows", 8, 2},
        {"behind the plane", 3, 7},
        {"on the plane", 5, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SupportTree tree;
        tree.addContactPoint(centre + u * c.along + Point3d{0, 0, 10});
        // The merge point is written through the returned reference, at another height than the
        // contact, so a mirror that skipped it or changed z would show.
        tree.mergePoint() = centre + u * c.along + Point3d{0, 0, 5};
        // The normal passed in has length 3, so a formula that relied on a unit normal would put
        // the points in the wrong place.
        tree.mirror(centre + u * 5, u * 3);
        expectPoint(tree.contacts()[0], centre + u * c.expected + Point3d{0, 0, 10});
        expectPoint(tree.mergePoint(), centre + u * c.expected + Point3d{0, 0, 5});
    }
}

// The control points come in a fixed order: contact, knee, merge point, base point.
// collectControlPoints replaces what the vector held, which is why index 0 gives the new position
// after each call.
TEST(SupportTreeTest, TranslateAndRotateMoveEveryPoint)
{
    SupportTree tree;
    tree.addContactPoint({1, 0, 10});
    tree.placeMergePoint();
    tree.translate(2, 3);
    std::vector<Point3d> points;
    tree.collectControlPoints(points);
    ASSERT_EQ(points.size(), 4u);
    expectPoint(points[0], {3, 3, 10});
    expectPoint(points[1], {3, 3, 7.5});
    expectPoint(points[2], {3, 3, 5});
    expectPoint(points[3], {3, 3, 0});
    // A quarter turn takes (x, y) to (-y, x), so (3, 3) becomes (-3, 3) and, after the second
    // turn, (-3, -3). The heights stay, and an all-zero first argument turns the points the same
    // way as {0, 0, 2}.
    tree.transformPoints({0, 0, 2}, 3.141592653589793 / 2);
    tree.collectControlPoints(points);
    expectPoint(points[0], {-3, 3, 10});
    expectPoint(points[3], {-3, 3, 0});
    tree.transformPoints({}, 3.141592653589793 / 2);
    tree.collectControlPoints(points);
    expectPoint(points[0], {-3, -3, 10});

    std::vector<Point3d *> refs;
    tree.collectControlPointRefs(refs);
    ASSERT_EQ(refs.size(), 4u);
    // These are the addresses of the tree's own points, so a write through them moves the tree's
    // handles.
    EXPECT_EQ(refs[2], &tree.mergePoint());
    EXPECT_EQ(refs[3], &tree.basePoint());
}

TEST(SupportTreeTest, SnappedContactBendsItsBranchIntoAClosedMitredTube)
{
    // The underside above the left contact lies 0.5 higher.
    const auto object = objectOfBoxes({{{-48, -10, 10.5}, {1, 10, 20}}, {{1, -10, 10}, {52, 10, 20}}});
    SupportTree tree;
    tree.setObject(object.get());
    tree.addContactPoint({0, 0, 10});
    tree.addContactPoint({4, 0, 10});
    tree.placeMergePoint();
    // Copied before snapping, so that the later comparison shows the knee stayed while its contact
    // moved.
    const Point3d knee = tree.knees()[0];
    tree.snapContactsToObject();
    // A snapped contact ends 0.1 inside the surface above it: 10.5 + 0.1 on the left and 10 + 0.1
    // on the right.
    expectPoint(tree.contacts()[0], {0, 0, 10.6});
    expectPoint(tree.contacts()[1], {4, 0, 10.1});
    expectPoint(tree.knees()[0], knee);
    tree.build();
    ASSERT_EQ(tree.groups().size(), 3u);
    // The raised contact and the unmoved knee no longer line up with the merge point, yet the bent
    // branch has the same 176 triangles as a straight one.
    EXPECT_EQ(tree.groups()[0].size(), 176u);
    const ReadBack r = exported(tree);
    EXPECT_EQ(r.facets, 468u);
    EXPECT_EQ(r.shells, 3u);
    expectClosedSolids(r);
}

TEST(SupportTreeTest, MarkingTogglesBranchesAndTheWholeTree)
{
    TwoContactTree t;
    SupportTree &tree = t.tree;
    // At x = 0.9 the axis of the first branch is at 10 - 0.9 * 0.83909963 = 9.245, so z = 9.2 is
    // well inside the tube.
    const Point3d onColumn{2, 0, 4}, onFirstBranch{0.9, 0, 9.2}, nowhere{20, 0, 4};

    EXPECT_FALSE(tree.markAtPoint(nowhere));
    EXPECT_TRUE(tree.markAtPoint(onColumn));
    for (std::size_t g = 0; g < 3; ++g)
        EXPECT_TRUE(groupMarked(tree, g));
    EXPECT_TRUE(tree.markAtPoint(onColumn));
    for (std::size_t g = 0; g < 3; ++g)
        EXPECT_TRUE(groupUnmarked(tree, g));

    // A branch toggles alone; the column is unmarked with it.
    tree.markAll();
    EXPECT_TRUE(tree.markAtPoint(onFirstBranch));
    EXPECT_TRUE(groupUnmarked(tree, 0));
    EXPECT_TRUE(groupMarked(tree, 1));
    EXPECT_TRUE(groupUnmarked(tree, 2));

    // First branch unmarked, second marked: the branches swap, the column stays.
    tree.toggleMarks();
    EXPECT_TRUE(groupMarked(tree, 0));
    EXPECT_TRUE(groupUnmarked(tree, 1));
    EXPECT_TRUE(groupUnmarked(tree, 2));
    tree.unmarkAll();
    // With both branches unmarked the toggle marks them and the column too, unlike the swap above,
    // which left the column unmarked.
    tree.toggleMarks();
    for (std::size_t g = 0; g < 3; ++g)
        EXPECT_TRUE(groupMarked(tree, g));
}

// deleteMarked answers false while part of the tree remains and true once the whole tree is gone,
// so the result tells a caller whether there is still a tree to keep.
TEST(SupportTreeTest, DeletingABranchOrTheWholeTree)
{
    TwoContactTree branch;
    branch.tree.markAtPoint({3.1, 0, 9.2});
    EXPECT_FALSE(branch.tree.deleteMarked());
    ASSERT_EQ(branch.tree.contacts().size(), 1u);
    expectPoint(branch.tree.contacts()[0], {0, 0, 10});
    EXPECT_EQ(branch.tree.knees().size(), 1u);
    EXPECT_EQ(branch.tree.groups().size(), 2u);
    // No build runs after the deletion: the branch and column that remain are exported as they
    // were, 176 + 116 = 292 facets.
    const ReadBack r = exported(branch.tree);
    EXPECT_EQ(r.facets, 176u + 116u);
    expectClosedSolids(r);

    TwoContactTree whole;
    whole.tree.markAtPoint({2, 0, 4});
    EXPECT_TRUE(whole.tree.deleteMarked());
    EXPECT_TRUE(whole.tree.contacts().empty());
    EXPECT_TRUE(whole.tree.knees().empty());
    EXPECT_TRUE(whole.tree.groups().empty());
    EXPECT_FALSE(whole.tree.hitTest({2, 0, 4}, 0.1));
}

TEST(SupportTreeTest, HitTestWidensEveryConeByTheTolerance)
{
    TwoContactTree t;
    struct Case
    {
        const char *name;
        Point3d point;
        double tolerance;
        bool hit;
    };
    // The point beside the foot is 0.65 from the axis in both cases, so the tolerance alone
    // decides. The last point is about 1.48 above the merge point, where the branches have already
    // spread apart.
    const Case cases[] = {
        {"beside the column foot, wide tolerance", {2.65, 0, 0.05}, 0.1, true},
        {"beside the column foot, narrow tolerance", {2.65, 0, 0.05}, 0.01, false},
        {"below the foot within the tolerance", {2, 0, -0.05}, 0.1, true},
        {"inside a tooth", {0.1, 0, 9.9}, 0, true},
        {"between the branches above the merge point", {2, 0, 9.8}, 0.01, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.tree.hitTest(c.point, c.tolerance), c.hit);
    }
}

// Coincident handles give directions of zero length, and normalising one would divide by zero and
// spread NaN through the vertices.
TEST(SupportTreeTest, HandlesDraggedOntoEachOtherGiveNoNaN)
{
    TwoContactTree t;
    SupportTree &tree = t.tree;
    tree.basePoint() = tree.mergePoint();
    tree.addContactPoint(tree.mergePoint());
    tree.placeMergePoint();
    tree.mergePoint() = tree.contacts()[2];
    tree.basePoint() = tree.mergePoint();
    tree.clearGeometry();
    tree.build();
    // Three contacts give three branch groups and the column at index 3. The third contact
    // coincides with the merge point, so its group is empty but still present, which keeps group
    // indexes equal to contact indexes.
    ASSERT_EQ(tree.groups().size(), 4u);
    EXPECT_TRUE(tree.groups()[2].empty());
    for (const SlaVertex *v : verticesOf(tree))
        EXPECT_TRUE(std::isfinite(v->position()->x) && std::isfinite(v->position()->y)
                    && std::isfinite(v->position()->z));
    // The column stands upright on its base point.
    double low = 1e9, high = -1e9;
    for (const SlaTriangle *triangle : tree.groups()[3])
        for (int i = 0; i < 3; ++i) {
            low = std::min(low, triangle->vertexPosition(i)->z);
            high = std::max(high, triangle->vertexPosition(i)->z);
        }
    // Base and merge point are at one height, so all that remains of the column is the rise of its
    // top ring above the merge point.
    EXPECT_NEAR(high - low, tree.branchBaseRadius() * 0.8660254, 1e-9);
    tree.markAll();
    tree.toggleMarks();
    EXPECT_TRUE(tree.markAtPoint({0, 0, 10}));
    const ReadBack r = exported(tree);
    EXPECT_EQ(r.facets, 2 * 176u + 116u);
    expectClosedSolids(r);
}

TEST(SupportTreeTest, BadValuesChangeNothingAndAreLogged)
{
    using Setter = int (SupportTree::*)(double);
    using Getter = double (SupportTree::*)() const;
    struct Field
    {
        const char *name;
        Setter set;
        Getter get;
    };
    const Field fields[] = {
        {"inside object", &SupportTree::setInsideObject, &SupportTree::insideObject},
        {"teeth tip radius", &SupportTree::setTeethTipRadius, &SupportTree::teethTipRadius},
        {"teeth base radius", &SupportTree::setTeethBaseRadius, &SupportTree::teethBaseRadius},
        {"branch base radius", &SupportTree::setBranchBaseRadius, &SupportTree::branchBaseRadius},
        {"column tip radius", &SupportTree::setColumnTipRadius, &SupportTree::columnTipRadius},
        {"column base radius", &SupportTree::setColumnBaseRadius, &SupportTree::columnBaseRadius},
    };
    const double inf = std::numeric_limits<double>::infinity();
    SupportTree tree;
    tree.basePoint() = {0, 0, 5};
    for (const Field &f : fields) {
        SCOPED_TRACE(f.name);
        const double before = (tree.*f.get)();
        for (double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, -1.0}) {
            // A new capture for each value, so the single expected line belongs to this call
            // alone.
            LogCapture log;
            EXPECT_EQ((tree.*f.set)(bad), -1);
            EXPECT_EQ((tree.*f.get)(), before);
            EXPECT_EQ(log.linesWith("refused"), 1);
        }
    }
    EXPECT_DOUBLE_EQ(tree.basePoint().z, 5);
    // A raised base point keeps its depth in the object below.
    EXPECT_EQ(tree.setInsideObject(0.3), 0);
    // The depth grows from 0.1 to 0.3, so the base point sinks by the difference: 5 - 0.2 = 4.8.
    EXPECT_DOUBLE_EQ(tree.basePoint().z, 4.8);
}

TEST(SupportTreeTest, CopyKeepsTheObjectParametersAndPointsButNoGeometry)
{
    TwoContactTree t;
    t.tree.setColumnBaseRadius(0.9);
    const SupportTree copy(t.tree);
    EXPECT_EQ(copy.contacts().size(), 2u);
    ASSERT_EQ(copy.knees().size(), 2u);
    expectPoint(copy.knees()[1], t.tree.knees()[1]);
    expectPoint(copy.mergePoint(), t.tree.mergePoint());
    EXPECT_EQ(copy.columnBaseRadius(), 0.9);
    EXPECT_TRUE(copy.groups().empty());
    std::vector<SupportFacet *> facets;
    copy.exportTriangles(facets);
    EXPECT_TRUE(facets.empty());

    // A copy of a copy that has no geometry: build makes its three groups from the copied points,
    // without another placeMergePoint.
    SupportTree moved(copy);
    moved.updateBaseHeight();
    moved.build();
    EXPECT_EQ(moved.groups().size(), 3u);
}

} // namespace

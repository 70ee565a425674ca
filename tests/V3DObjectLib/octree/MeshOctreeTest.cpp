/*
 * Checks an octree of mesh triangles and vertices, first alone and then through the mesh object
 * that owns one. Calls that place or search items get the cube's corner and side from the caller,
 * so one tree must be used with the same cube throughout. Build tests look at which leaves hold an
 * item, at array sizes and at depth counters. Query tests use small hand-filled trees with cell
 * faces at known places, or a sphere where the tree's answer must equal a scan over the whole
 * mesh. The records belong to mesh objects; the tree holds pointers to them.
 */
#include "MeshFixtures.h"
#include "MeshOctree.h"
#include "MeshTestSupport.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using MeshFixtures::OctreeObject;

namespace {

// Start value for queries that keep a minimum: larger than any distance or height in these tests,
// so finding it unchanged afterwards means that nothing was hit.
constexpr double NoHit = 999999999999;
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

using Cell = MeshOctree::Cell;

// Returns the leaves whose triangle array contains t, each with its corner and side, in the order
// collectLeaves visits them. The comparison is by pointer, and a leaf that lists t twice still
// gives one entry. An empty result means that no leaf holds t.
std::vector<Cell> leavesHolding(const MeshOctree &root, const Point3d &corner, double side, const StlTriangle *t)
{
    std::vector<Cell> leaves, holding;
    root.collectLeaves(corner, side, leaves);
    for (const Cell &c : leaves)
        if (std::count(c.node->triangles(), c.node->triangles() + c.node->triangleCount(), t))
            holding.push_back(c);
    return holding;
}

// The same search over the vertex arrays. It looks for this very record, so another vertex at the
// same position does not count.
std::vector<Cell> leavesHolding(const MeshOctree &root, const Point3d &corner, double side, const StlVertex *v)
{
    std::vector<Cell> leaves, holding;
    root.collectLeaves(corner, side, leaves);
    for (const Cell &c : leaves)
        if (std::count(c.node->vertices(), c.node->vertices() + c.node->vertexCount(), v))
            holding.push_back(c);
    return holding;
}

// Counts the node itself and all nodes below it, so a root without children gives 1. Inner nodes
// may have empty child slots, which are skipped.
int countNodes(const MeshOctree &node)
{
    int n = 1;
    for (int i = 0; i < 8; ++i)
        if (node.child(i))
            n += countNodes(*node.child(i));
    return n;
}

// Returns the largest stored depth counter in the subtree, not the measured number of levels. The
// two can differ, because nodes made by triangle insertion or by findOrAddVertex start their
// counter at 0.
int deepestCounter(const MeshOctree &node)
{
    int deepest = node.depth();
    for (int i = 0; i < 8; ++i)
        if (node.child(i))
            deepest = std::max(deepest, deepestCounter(*node.child(i)));
    return deepest;
}

// A tree over the cube [-4, 4]^3 with leaves of side 2 (cell size 3), filled by hand;
// its records belong to `mesh`. Cell faces lie at -4, -2, 0, 2 and 4.
struct HandTree
{
    // Declared before the root, so it is destroyed after it: the records outlive the tree that
    // points to them.
    OctreeObject mesh;
    MeshOctree root;
    const Point3d corner{-4, -4, -4};
    const double side = 8;
    // The sides 8 and 4 are above the cell size and get halved; 2 is below it and becomes a leaf.
    const double cell = 3;

    // The mesh has no octree of its own here, so the triangle must be put into the root
    // explicitly. The result of the insertion is not passed on; a test that cares has to look for
    // the triangle in the leaves.
    StlTriangle *add(const Point3d &a, const Point3d &b, const Point3d &c, std::uint32_t surface = 0,
                     StlShell *shell = nullptr)
    {
        StlTriangle *t = mesh.addTriangle(shell, a, b, c);
        t->setSurfaceNumber(surface);
        root.insertTriangle(cell, corner, side, t);
        return t;
    }

    // The box's triangles and vertices, in a shell of their own.
    StlShell *addBox(const Point3d &min, const Point3d &max)
    {
        // Remembers where the new box starts, so that a second box does not insert the first one's
        // triangles again.
        const std::uint32_t first = mesh.triangleCount();
        StlShell *shell = MeshFixtures::addBox(mesh, min, max);
        for (std::uint32_t i = first; i < mesh.triangleCount(); ++i)
            root.insertTriangle(cell, corner, side, mesh.triangleAt(i));
        // Goes over the whole mesh, older vertices included; the lookup keeps those already in the
        // tree from being inserted twice. A vertex within the lookup tolerance of a stored one is
        // left out as well.
        for (StlVertex *v : mesh.vertices())
            if (!root.findVertex(corner, side, v->position()))
                root.insert(cell, corner, side, v);
        return shell;
    }
};

// --- building and upkeep -------------------------------------------------------------

TEST(MeshOctreeBuildTest, NewNodeIsAnEmptyStoredLeaf)
{
    const MeshOctree node;
    EXPECT_TRUE(node.isLeaf());
    EXPECT_TRUE(node.isStored());
    EXPECT_EQ(node.depth(), 0);
    EXPECT_EQ(node.searchState(), 0);
    EXPECT_EQ(node.parent(), nullptr);
    // The counts are unsigned, so a sum of 0 shows in one check that all four are 0.
    EXPECT_EQ(node.vertexCount() + node.vertexCapacity() + node.triangleCount() + node.triangleCapacity(), 0u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(node.child(i), nullptr);
}

// With a cell face at x = 0, the vertex could belong to [-2, 0] or [0, 2] in x. Insertion picks
// one cell only, so the lookup has to make up for it by also searching across a nearby face.
TEST(MeshOctreeBuildTest, VertexOnAFaceGoesToTheLowerCellAndIsFoundFromBothSides)
{
    HandTree tree;
    StlVertex *v = tree.mesh.addVertex({0, 1, 1});
    ASSERT_EQ(tree.root.insert(tree.cell, tree.corner, tree.side, v), 1);

    const std::vector<Cell> holding = leavesHolding(tree.root, tree.corner, tree.side, v);
    ASSERT_EQ(holding.size(), 1u);
    EXPECT_DOUBLE_EQ(holding[0].corner.x + holding[0].side, 0.0); // the cell below x = 0
    EXPECT_DOUBLE_EQ(holding[0].side, 2.0);
    // Two halvings, 8 to 4 to 2, and insert counts the depth on the way down.
    EXPECT_EQ(holding[0].node->depth(), 2);

    // The first point falls into the cell that holds the vertex and the second into the cell above
    // x = 0, which does not hold it. Both are 0.5e-6 away and match; the third is 2e-6 away and
    // does not.
    EXPECT_EQ(tree.root.findVertex(tree.corner, tree.side, {-0.5e-6, 1, 1}), v);
    EXPECT_EQ(tree.root.findVertex(tree.corner, tree.side, {0.5e-6, 1, 1}), v);
    EXPECT_EQ(tree.root.findVertex(tree.corner, tree.side, {2e-6, 1, 1}), nullptr);
}

// Refusal has to leave no trace: no item stored and no child created. The row with a cube of side
// 1 and cell size 2 makes the root itself the target leaf, so the bad coordinate must be caught
// there without any descent.
TEST(MeshOctreeBuildTest, UnusableVerticesAndCubesAreRefused)
{
    struct Case
    {
        const char *name;
        Point3d point;
        double cell;
        double side;
        // False only for the finite point just outside the cube: there the root stops being a leaf
        // before the point is found to fit no child. The triangle check is skipped for that row,
        // because a triangle with one corner 2e-6 outside still reaches into the cube.
        bool rootStaysLeaf; // also: a triangle there is refused
    };
    const Case cases[] = {
        {"beyond the root by 2e-6", {4 + 2e-6, 1, 1}, 3, 8, false},
        {"NaN coordinate", {NaN, 1, 1}, 3, 8, true},
        {"infinite coordinate", {1, Inf, 1}, 3, 8, true},
        {"negative infinite coordinate", {1, 1, -Inf}, 3, 8, true},
        {"NaN coordinate, root smaller than the cell", {NaN, -3.5, -3.5}, 2, 1, true},
        {"cell size 0", {1, 1, 1}, 0, 8, true},
        {"NaN cell size", {1, 1, 1}, NaN, 8, true},
        {"infinite side", {1, 1, 1}, 3, Inf, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OctreeObject mesh;
        MeshOctree root;
        const Point3d corner{-4, -4, -4};
        EXPECT_EQ(root.insert(c.cell, corner, c.side, mesh.addVertex(c.point)), -1);
        // Starts as true, so the check below proves that a refused call writes false and does not
        // just leave the flag alone.
        bool created = true;
        EXPECT_EQ(root.findOrAddVertex(c.cell, corner, c.side, c.point, created), nullptr);
        EXPECT_FALSE(created);
        if (c.rootStaysLeaf) {
            EXPECT_EQ(root.insertTriangle(c.cell, corner, c.side,
                                          mesh.addTriangle(nullptr, c.point, {1, 2, 1}, {2, 1, 1})),
                      -1);
        }
        EXPECT_EQ(root.isLeaf(), c.rootStaysLeaf);
        // Even where the root is no longer a leaf it has no children: a refused vertex creates no
        // nodes on its way.
        EXPECT_EQ(countNodes(root), 1);
        EXPECT_EQ(root.vertexCount() + root.triangleCount(), 0u);
    }
}

// Runs both outcomes of findOrAddVertex: a point within the tolerance of a stored vertex returns
// that vertex, and a free point gives a new record that later lookups must return.
TEST(MeshOctreeBuildTest, FindOrAddVertexFindsOrStoresInTheLeaf)
{
    HandTree tree;
    StlVertex *existing = tree.mesh.addVertex({1, 1, 1});
    tree.root.insert(tree.cell, tree.corner, tree.side, existing);

    bool created = true;
    // The point is 0.5e-6 off in z, inside the tolerance, so the stored vertex comes back and
    // nothing is created.
    EXPECT_EQ(tree.root.findOrAddVertex(tree.cell, tree.corner, tree.side, {1, 1, 1 + 0.5e-6}, created), existing);
    EXPECT_FALSE(created);

    // The new vertex is not in the mesh's list, so the test takes ownership of it. Its y = 2 lies
    // on a cell face, which also checks that a vertex stored there is found again.
    std::unique_ptr<StlVertex> added(
        tree.root.findOrAddVertex(tree.cell, tree.corner, tree.side, {-3, 2, 0.5}, created));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(added->position().distance({-3, 2, 0.5}), 0);
    EXPECT_EQ(tree.root.findVertex(tree.corner, tree.side, {-3, 2, 0.5}), added.get());
    EXPECT_EQ(tree.root.findOrAddVertex(tree.cell, tree.corner, tree.side, {-3, 2, 0.5}, created), added.get());
    EXPECT_FALSE(created);

    // Nodes made on the way by insert count their depth; by findOrAddVertex they start at 0.
    EXPECT_EQ(leavesHolding(tree.root, tree.corner, tree.side, existing)[0].node->depth(), 2);
    // This vertex has negative x and the other positive x, so their paths part directly below the
    // root and share no node whose counter insert had already set.
    EXPECT_EQ(leavesHolding(tree.root, tree.corner, tree.side, added.get())[0].node->depth(), 0);

    // x = 5 is outside the cube, which ends at 4: the answer is null and the flag is cleared.
    EXPECT_EQ(tree.root.findOrAddVertex(tree.cell, tree.corner, tree.side, {5, 0, 0}, created), nullptr);
    EXPECT_FALSE(created);
}

// Neighbouring triangles must share one record per corner, otherwise a mesh built through the tree
// would come apart at cell faces. The second half repeats this for corners lying exactly on the
// root's middle face.
TEST(MeshOctreeBuildTest, CornersAreFoundAcrossFacesAndCells)
{
    // Every corner of every cube triangle is the one vertex record there.
    OctreeObject cube;
    buildCube(cube);
    cube.buildOctree();
    for (std::uint32_t i = 0; i < cube.triangleCount(); ++i)
        for (int k = 0; k < 3; ++k) {
            const StlVertex *v = cube.triangleAt(i)->vertex(k);
            EXPECT_EQ(cube.findVertex(v->position()), v);
        }

    // A second box touching the first at x = 1, the root's middle face: its four
    // corners there are the first box's vertices, the other four are new.
    OctreeObject boxes;
    MeshFixtures::addBox(boxes, {0, 0, 0}, {1, 1, 1});
    boxes.buildOctreeOver({0, 0, 0}, {2, 1, 1});
    // The rest of the test depends on x = 1 being the root's middle face, so a cube placed
    // differently stops it here.
    ASSERT_DOUBLE_EQ(boxes.cubeCorner().x + boxes.cubeSide() / 2, 1.0);
    int found = 0;
    std::vector<std::unique_ptr<StlVertex>> created;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose x, y and z. Even values of i give x = 1, the four corners shared
        // with the first box; odd values give x = 2, the four new ones.
        const Point3d p{(i & 1) ? 2.0 : 1.0, (i & 2) ? 1.0 : 0.0, (i & 4) ? 1.0 : 0.0};
        bool isNew = false;
        StlVertex *v = boxes.octree()->findOrAddVertex(boxes.cellSize(), boxes.cubeCorner(), boxes.cubeSide(), p, isNew);
        ASSERT_NE(v, nullptr);
        if (isNew) {
            // Vertices made by the tree are not listed in the mesh, so they are kept here until
            // the end of the test.
            created.emplace_back(v);
            EXPECT_EQ(boxes.findVertex(p), v);
        } else {
            ++found;
            // Looking the vertex up by its own index shows that the tree returned a record of the
            // mesh and not a copy at the same place.
            EXPECT_EQ(v, boxes.vertexAt(static_cast<std::uint32_t>(v->index())));
            EXPECT_DOUBLE_EQ(v->x, 1.0);
        }
    }
    EXPECT_EQ(found, 4);
    EXPECT_EQ(created.size(), 4u);
}

// Unlike a vertex, which insertion puts into the lower cell only, a triangle lying in a face
// belongs to the cells on both sides. This one lies in x = 0 with y and z from 0.5 to 1.5, so it
// touches no other face and exactly two leaves hold it.
TEST(MeshOctreeBuildTest, TriangleInTheFacePlaneOfTwoCellsIsStoredOnBothSides)
{
    HandTree tree;
    StlTriangle *t = tree.add({0, 0.5, 0.5}, {0, 1.5, 0.5}, {0, 0.5, 1.5});
    const std::vector<Cell> holding = leavesHolding(tree.root, tree.corner, tree.side, t);
    ASSERT_EQ(holding.size(), 2u);
    EXPECT_DOUBLE_EQ(holding[0].corner.x, -2.0);
    EXPECT_DOUBLE_EQ(holding[1].corner.x, 0.0);
    for (const Cell &c : holding)
        EXPECT_EQ(c.node->depth(), 0); // made by triangle insertion
}

// Checks the limit of 350 triangles for a leaf: the 350th still fits, and the next one makes the
// leaf hand everything to its children and free its own arrays.
TEST(MeshOctreeBuildTest, LeafSplitsAtItsThreeHundredAndFiftyFirstTriangle)
{
    // The root is smaller than the cell size, so it is the leaf that fills up. The
    // triangles keep clear of the middle planes, so each lands in one child.
    OctreeObject mesh;
    MeshOctree root;
    const Point3d corner{0, 0, 0};
    std::vector<StlTriangle *> triangles;
    for (int i = 0; i < 8 && triangles.size() < 360; ++i)
        for (int j = 0; j < 8 && triangles.size() < 360; ++j)
            for (int k = 0; k < 6 && triangles.size() < 360; ++k) {
                // The grid has 8 x 8 x 6 = 384 places, of which 360 are used. Next to the middle
                // plane x = 0.5, column 3 spans 0.4125 to 0.4325 and column 4 starts at 0.5375; in
                // z, layers 2 and 3 lie at 0.383 and 0.55. No triangle can therefore be counted in
                // two children.
                const Point3d p{(i + 0.3) / 8, (j + 0.3) / 8, (k + 0.3) / 6};
                triangles.push_back(mesh.addTriangle(nullptr, p, p + Point3d(0.02, 0, 0), p + Point3d(0, 0.02, 0)));
            }
    // Lies on the middle face in x but off those in y and z, so exactly two of the eight children
    // touch it.
    StlVertex *onMiddleFace = mesh.addVertex({0.5, 0.25, 0.25});
    ASSERT_EQ(root.insert(2, corner, 1, onMiddleFace), 1);

    for (int n = 0; n < 350; ++n)
        ASSERT_EQ(root.insertTriangle(2, corner, 1, triangles[n]), 1);
    EXPECT_TRUE(root.isLeaf());
    EXPECT_EQ(root.triangleCount(), 350u);
    // The array grows in blocks of 15, and 24 blocks give the 360 places that 350 triangles need.
    EXPECT_EQ(root.triangleCapacity(), 360u);

    root.insertTriangle(2, corner, 1, triangles[350]);
    EXPECT_FALSE(root.isLeaf());
    // An inner node keeps no items: the split moves them down and releases both arrays, capacity
    // included.
    EXPECT_EQ(root.triangleCount() + root.triangleCapacity() + root.vertexCount() + root.vertexCapacity(), 0u);
    std::uint32_t inChildren = 0;
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(root.child(i), nullptr);
        EXPECT_TRUE(root.child(i)->isLeaf());
        EXPECT_EQ(root.child(i)->depth(), 1);
        inChildren += root.child(i)->triangleCount();
    }
    // The 350 old triangles and the new one, each in one child. A triangle lost in the split or
    // stored twice would change the sum.
    EXPECT_EQ(inChildren, 351u);
    // A vertex on the face between two children is held by both.
    EXPECT_EQ(leavesHolding(root, corner, 1, onMiddleFace).size(), 2u);
    // Children 0 and 4 meet at x = 0.5 in the low halves of y and z, so the x half counts 4 in the
    // child index. Splitting gives the vertex to both, whereas inserting into an already split
    // node picks the lower one.
    EXPECT_EQ(root.child(0)->vertexCount(), 1u);
    EXPECT_EQ(root.child(4)->vertexCount(), 1u);

    // Later triangles go to the children.
    root.insertTriangle(2, corner, 1, triangles[351]);
    EXPECT_EQ(leavesHolding(root, corner, 1, triangles[351]).size(), 1u);
}

// Triangles that cannot be separated would make a leaf split without end, so the depth limit has
// to stop it. The 351st insertion splits the root, the 370th reaches depth 20, and the last 30
// only lengthen the array.
TEST(MeshOctreeBuildTest, CrowdedLeafSplitsDownToDepthTwentyAndThenGrows)
{
    // 400 triangles at one place, away from every cell face at every depth: each
    // insertion past 350 splits the crowded leaf one level deeper until depth 20.
    OctreeObject mesh;
    MeshOctree root;
    // One third is never a binary fraction, so no halving of the unit cube puts a face on it. At
    // depth 20 the nearest face is still about 3e-7 away, far more than the triangles' size of
    // 1e-9.
    const Point3d p{1.0 / 3, 1.0 / 3, 1.0 / 3};
    StlVertex *a = mesh.addVertex(p);
    StlVertex *b = mesh.addVertex(p + Point3d(1e-9, 0, 0));
    StlVertex *c = mesh.addVertex(p + Point3d(0, 1e-9, 0));
    for (int n = 0; n < 400; ++n)
        root.insertTriangle(2, {0, 0, 0}, 1, mesh.addTriangle(nullptr, a, b, c));

    std::vector<Cell> leaves;
    root.collectLeaves({0, 0, 0}, 1, leaves);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].node->depth(), MeshOctree::MaxSplitDepth);
    EXPECT_EQ(leaves[0].node->triangleCount(), 400u);
    // The tree is a single chain, the root and one node for each of the 20 levels: empty siblings
    // are not created.
    EXPECT_EQ(countNodes(root), MeshOctree::MaxSplitDepth + 1);
    EXPECT_EQ(deepestCounter(root), MeshOctree::MaxSplitDepth);
}

TEST(MeshOctreeBuildTest, EveryLeafHoldsExactlyTheTrianglesOverlappingItsCube)
{
    // Long slivers across many leaves, small triangles inside one cell, and triangles
    // lying in cell faces or touching them at a corner: a triangle is in a leaf exactly
    // when the full box test says it overlaps the leaf's cube.
    HandTree tree;
    // The seed is fixed, but the order in which the compiler evaluates the three draws of a point
    // is not, so the points can differ between platforms. The check does not depend on particular
    // points.
    std::mt19937 random{11};
    // Stops at 3.9 so that the largest offset added below, 0.1, does not carry a corner past the
    // cube's side at 4.
    std::uniform_real_distribution<double> u(-3.9, 3.9);
    std::vector<StlTriangle *> triangles;
    for (int n = 0; n < 40; ++n) {
        const Point3d a(u(random), u(random), u(random));
        const Point3d b(u(random), u(random), u(random));
        // Two corners lie close together and the third is anywhere in the cube, which makes a thin
        // triangle crossing many cells. Its bounding box overlaps many cells that it does not
        // touch, so insertion by bounding box alone would fail here.
        triangles.push_back(tree.add(a, b, b + Point3d(0.05, -0.03, 0.02)));
    }
    for (int n = 0; n < 40; ++n) {
        const Point3d a(u(random), u(random), u(random));
        triangles.push_back(tree.add(a, a + Point3d(0.1, 0, 0), a + Point3d(0, 0.1, 0.1)));
    }
    const std::vector<std::vector<Point3d>> onFaces = {
        {{-3.5, 0, -3.5}, {3.5, 0, -3.5}, {0, 0, 3.5}},  // in the face plane y = 0
        {{2, 2, 2}, {2.5, 2.5, 2}, {2, 2.5, 2.5}},       // a corner on a cell corner
        {{-4, -4, -4}, {4, -4, -4}, {-4, 4, -4}},        // in the cube's own face
        {{-1, -1, 0.5}, {1, 1, 0.5}, {1, -1, 0.5}},      // across a cell edge
    };
    for (const std::vector<Point3d> &f : onFaces)
        triangles.push_back(tree.add(f[0], f[1], f[2]));

    std::vector<Cell> leaves;
    tree.root.collectLeaves(tree.corner, tree.side, leaves);
    ASSERT_FALSE(leaves.empty());
    for (const Cell &c : leaves) {
        // A set makes the lookups quick but hides a triangle listed twice in the same leaf; this
        // test checks membership only.
        const std::set<const StlTriangle *> held(c.node->triangles(), c.node->triangles() + c.node->triangleCount());
        // The equality works both ways: a leaf that lacks an overlapping triangle fails, and so
        // does a leaf holding one that does not reach its cube.
        for (const StlTriangle *t : triangles)
            EXPECT_EQ(held.count(t) == 1, t->overlapsBox(c.corner, c.side))
                << "leaf at " << c.corner.x << "," << c.corner.y << "," << c.corner.z << " side " << c.side;
    }
    // Every cell a long sliver crosses is a leaf holding it.
    EXPECT_GT(leavesHolding(tree.root, tree.corner, tree.side, triangles.front()).size(), 1u);
}

// The two trees have the same nodes, and every leaf the same triangles in the same order
// in an array of the same size.
void expectSameTree(const MeshOctree &a, const MeshOctree &b, const std::string &path = "root")
{
    // Adds the path from the root to a failure message, since the same check runs at each node.
    SCOPED_TRACE(path);
    ASSERT_EQ(a.isLeaf(), b.isLeaf());
    EXPECT_EQ(a.depth(), b.depth());
    // Must stop on a difference: the comparison of the arrays below reads as many entries from the
    // second as the first has. Vertices are not compared at all.
    ASSERT_EQ(a.triangleCount(), b.triangleCount());
    EXPECT_EQ(a.triangleCapacity(), b.triangleCapacity());
    EXPECT_TRUE(std::equal(a.triangles(), a.triangles() + a.triangleCount(), b.triangles()));
    for (int i = 0; i < 8; ++i) {
        // A failed ASSERT leaves only the current call, so the parent goes on with its remaining
        // children.
        ASSERT_EQ(a.child(i) == nullptr, b.child(i) == nullptr) << "child " << i;
        if (a.child(i))
            expectSameTree(*a.child(i), *b.child(i), path + "/" + std::to_string(i));
    }
}

// Inserting a list may not change the result, not even the order within a leaf or the array sizes,
// as later code may depend on the order. The one-by-one tree serves as the reference.
TEST(MeshOctreeBuildTest, InsertingAListGivesTheTreeOfInsertingOneByOne)
{
    // Each case fills two trees alike with `before`, then one takes `list` triangle by
    // triangle and the other as one list. Leaves receiving many long slivers, a leaf
    // that splits part way through the list, a crowd that splits down to the deepest
    // level, and triangles the tree refuses.
    struct Case
    {
        const char *name;
        Point3d corner;
        double side;
        double cell;
        // Creates the triangles in the mesh it is given and sorts them into the two lists; it does
        // not touch the trees.
        std::function<void(OctreeObject &, std::vector<StlTriangle *> &before, std::vector<StlTriangle *> &list)> fill;
    };
    const auto slivers = [](OctreeObject &mesh, std::vector<StlTriangle *> &before, std::vector<StlTriangle *> &list) {
        std::mt19937 random{5};
        std::uniform_real_distribution<double> u(-3.9, 3.9);
        for (int n = 0; n < 30; ++n) {
            const Point3d a(u(random), u(random), u(random));
            before.push_back(mesh.addTriangle(nullptr, a, a + Point3d(0.1, 0, 0), a + Point3d(0, 0.1, 0)));
        }
        // A fan of long slivers from one short edge, as the wall of a hole is cut.
        for (int n = 0; n < 60; ++n) {
            // The tip moves from -0.5 to about 0.48 while the short edge stays, so the slivers
            // share many leaves near the edge and fan out above it.
            const double x = -0.5 + n / 60.0;
            list.push_back(mesh.addTriangle(nullptr, {-0.5, -3.8, 0.3}, {0.5, -3.8, 0.3}, {x, 3.8, -0.2}));
        }
        list.push_back(mesh.addTriangle(nullptr, {-2, -2, 0}, {2, -2, 0}, {0, 2, 0})); // in cell faces
        // A null entry and a triangle with a NaN corner must be skipped within a list just as they
        // are when inserted alone.
        list.push_back(nullptr);
        list.push_back(mesh.addTriangle(nullptr, {NaN, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    };
    // Builds a case from two numbers: how many triangles are already in the tree and how many come
    // as the list. With 340 and 20, the tenth of the list fills the leaf to 350, the eleventh
    // splits it, and the remaining nine must go to the children. With 300 and 50 the leaf ends
    // exactly at 350 and must not split.
    const auto filling = [](int already, int more) {
        return [already, more](OctreeObject &mesh, std::vector<StlTriangle *> &before, std::vector<StlTriangle *> &list) {
            for (int n = 0; n < already + more; ++n) {
                // Turns n into a place in an 8 x 8 x 6 grid, x running fastest. Up to 384
                // triangles get places of their own, clear of the middle planes.
                const Point3d p{(n % 8 + 0.3) / 8, (n / 8 % 8 + 0.3) / 8, (n / 64 % 6 + 0.3) / 6};
                StlTriangle *t = mesh.addTriangle(nullptr, p, p + Point3d(0.02, 0, 0), p + Point3d(0, 0.02, 0));
                (n < already ? before : list).push_back(t);
            }
        };
    };
    // Nothing is inserted beforehand, so the whole descent to the depth limit happens within one
    // list call.
    const auto crowd = [](OctreeObject &mesh, std::vector<StlTriangle *> &, std::vector<StlTriangle *> &list) {
        const Point3d p{1.0 / 3, 1.0 / 3, 1.0 / 3};
        StlVertex *a = mesh.addVertex(p);
        StlVertex *b = mesh.addVertex(p + Point3d(1e-9, 0, 0));
        StlVertex *c = mesh.addVertex(p + Point3d(0, 1e-9, 0));
        for (int n = 0; n < 400; ++n)
            list.push_back(mesh.addTriangle(nullptr, a, b, c));
    };
    const Case cases[] = {
        {"long slivers through many leaves", {-4, -4, -4}, 8, 3, slivers},
        {"a leaf that splits part way", {0, 0, 0}, 1, 2, filling(340, 20)},
        {"a leaf that fills to the limit", {0, 0, 0}, 1, 2, filling(300, 50)},
        {"a crowd down to the deepest level", {0, 0, 0}, 1, 2, crowd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OctreeObject mesh;
        std::vector<StlTriangle *> before, list;
        c.fill(mesh, before, list);
        MeshOctree oneByOne, asList;
        // Both trees get the same start in the same way, so a difference found later can only come
        // from how the list was inserted.
        for (StlTriangle *t : before) {
            oneByOne.insertTriangle(c.cell, c.corner, c.side, t);
            asList.insertTriangle(c.cell, c.corner, c.side, t);
        }
        for (StlTriangle *t : list)
            oneByOne.insertTriangle(c.cell, c.corner, c.side, t);
        asList.insertTriangles(c.cell, c.corner, c.side, list);
        expectSameTree(oneByOne, asList);
    }
}

// Threads may finish in any order, yet the tree must come out with the same nodes, the same order
// in the leaves and the same capacities as the serial one. The reference is the serial list
// insert, which the test before this one compares with single insertions.
TEST(MeshOctreeBuildTest, InsertingOnTheCoresGivesTheTreeOfTheSerialInsert)
{
    // Lists large enough for the cores (with one thread both inserts are serial): a fine
    // sphere into an empty tree and into one that already holds its lower half, a sphere
    // crossing the cube's faces with a crowd that splits its leaf down to the deepest
    // level, and refused triangles among them.
    struct Case
    {
        const char *name;
        int rings;
        int segments;
        Point3d centre;
        bool lowerHalfFirst;
        bool crowdAndRefused;
    };
    const Case cases[] = {
        {"a fine sphere, empty tree", 60, 120, {0.1, -0.2, 0.3}, false, false},
        {"the upper half into a tree with the lower half", 60, 120, {0.1, -0.2, 0.3}, true, false},
        {"across the cube's faces, a crowd and refused triangles", 40, 80, {3.5, 3.5, -3.5}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OctreeObject mesh;
        MeshFixtures::addSphere(mesh, c.centre, 1.5, c.rings, c.segments);
        std::vector<StlTriangle *> before, list;
        // Runs before the crowd is added, so that those triangles enter the list only through the
        // insertions below.
        for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
            StlTriangle *t = mesh.triangleAt(i);
            Point3d centroid;
            // With lowerHalfFirst, triangles whose centroid lies below the sphere's centre are
            // inserted first. Those at the equator then meet leaves that exist already and hold
            // neighbours.
            t->centroid(centroid);
            (c.lowerHalfFirst && centroid.z < c.centre.z ? before : list).push_back(t);
        }
        if (c.crowdAndRefused) {
            const Point3d p{-1.0 / 3, 1.0 / 3, 1.0 / 3};
            StlVertex *a = mesh.addVertex(p);
            StlVertex *b = mesh.addVertex(p + Point3d(1e-9, 0, 0));
            StlVertex *d = mesh.addVertex(p + Point3d(0, 1e-9, 0));
            // Spreads the crowd through the list, one at every seventh place, so that it cannot
            // end up in one block of the work. The position must exist at each step: for n = 399
            // it is 2793, so the sphere has to supply at least 2394 triangles.
            for (int n = 0; n < 400; ++n)
                list.insert(list.begin() + 7 * n, mesh.addTriangle(nullptr, a, b, d));
            list.insert(list.begin() + 100, nullptr);
            list.push_back(mesh.addTriangle(nullptr, {NaN, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        }
        const Point3d corner{-4, -4, -4};
        MeshOctree serial, onCores;
        for (StlTriangle *t : before) {
            // Cell size 0.3 halves the side of 8 five times, down to leaves of 0.25, which gives
            // many small leaves to work on.
            serial.insertTriangle(0.3, corner, 8, t);
            onCores.insertTriangle(0.3, corner, 8, t);
        }
        serial.insertTriangles(0.3, corner, 8, list);
        onCores.insertTrianglesOnCores(0.3, corner, 8, list);
        expectSameTree(serial, onCores);
    }
}

// Pins the growth steps, which decide the memory used by a tree with very many leaves: vertices
// get 5 places and then 4 more, triangles 15 at a time.
TEST(MeshOctreeBuildTest, ArraysGrowInSmallSteps)
{
    OctreeObject mesh;
    MeshOctree leaf;
    const std::uint32_t vertexCapacities[] = {5, 5, 5, 5, 5, 9};
    for (std::uint32_t expected : vertexCapacities) {
        // Adding directly to a leaf reports success as 0, whereas insert returns 1. Nor does it
        // compare positions: all six vertices lie at the same point and each is stored.
        ASSERT_EQ(leaf.addVertex(mesh.addVertex({0, 0, 0})), 0);
        EXPECT_EQ(leaf.vertexCapacity(), expected);
    }
    StlTriangle *t = mesh.addTriangle(nullptr, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    for (int n = 1; n <= 16; ++n) {
        // The same triangle is added 16 times and counted 16 times, so keeping duplicates out is
        // up to the caller.
        ASSERT_EQ(leaf.addTriangle(t), 0);
        EXPECT_EQ(leaf.triangleCapacity(), n <= 15 ? 15u : 30u);
    }
}

TEST(MeshOctreeBuildTest, ClearingALeafFreesTheArraysOfItsType)
{
    struct Case
    {
        int type;
        bool verticesKept;
        bool trianglesKept;
    };
    const Case cases[] = {{MeshOctree::ClearAll, false, false},
                          {MeshOctree::ClearVertices, false, true},
                          {MeshOctree::ClearTriangles, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        OctreeObject mesh;
        MeshOctree leaf;
        leaf.addVertex(mesh.addVertex({0, 0, 0}));
        leaf.addTriangle(mesh.addTriangle(nullptr, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        leaf.clearItems(c.type);
        // Compares a condition with the expected flag, so one line covers both outcomes: where the
        // array is kept, its count and its capacity must be untouched.
        EXPECT_EQ(leaf.vertexCount() == 1 && leaf.vertexCapacity() == 5, c.verticesKept);
        // Freed means that the capacity is 0 too; an emptied array that kept its memory would fail
        // here.
        EXPECT_EQ(leaf.vertexCount() + leaf.vertexCapacity() == 0, !c.verticesKept);
        EXPECT_EQ(leaf.triangleCount() == 1 && leaf.triangleCapacity() == 15, c.trianglesKept);
        EXPECT_EQ(leaf.triangleCount() + leaf.triangleCapacity() == 0, !c.trianglesKept);
        EXPECT_TRUE(leaf.isLeaf());
    }
}

// On an inner node the type makes no difference: the children are deleted with all they hold. The
// node does not turn back into a leaf, which leaves a tree with one node and no leaves, so lookups
// find nothing until something is inserted again.
TEST(MeshOctreeBuildTest, ClearingAnInnerNodeDeletesTheWholeSubtree)
{
    OctreeObject cube;
    buildCube(cube);
    cube.buildOctree();
    MeshOctree &root = *cube.octree();
    ASSERT_FALSE(root.isLeaf());

    root.clearItems(MeshOctree::ClearVertices); // triangles go too
    EXPECT_FALSE(root.isLeaf());
    EXPECT_EQ(countNodes(root), 1);
    int leaves = 0;
    // countLeaves adds to the number it is given, so the caller sets it to 0 first.
    root.countLeaves(leaves);
    EXPECT_EQ(leaves, 0);
    EXPECT_EQ(cube.findVertex({0, 0, 0}), nullptr);

    // A later insertion makes children again.
    root.insertTriangle(cube.cellSize(), cube.cubeCorner(), cube.cubeSide(), cube.triangleAt(0));
    EXPECT_GT(countNodes(root), 1);
}

TEST(MeshOctreeBuildTest, CloneMapsItemsByIndexWithExactArrays)
{
    OctreeObject source, copy;
    // Two meshes built alike, so the same index names the same triangle or vertex in both. The
    // clone relies on that when it swaps the source's pointers for the copy's.
    MeshFixtures::addSphere(source, {0, 0, 0}, 10, 6, 8);
    MeshFixtures::addSphere(copy, {0, 0, 0}, 10, 6, 8);
    source.buildOctree();
    // Gives the source nodes a state other than 0; otherwise the check that the clone starts at 0
    // would prove nothing.
    source.octree()->setSearchState(source.cubeCorner(), source.cubeSide(), 3, true);
    source.cloneOctreeInto(copy);
    ASSERT_NE(copy.octree(), nullptr);

    // A std::function, because the lambda has to call itself by name. It walks both trees together
    // and stops in a node whose structure or counts differ, before it reads arrays of unequal
    // length.
    std::function<void(const MeshOctree &, const MeshOctree &)> compare = [&](const MeshOctree &from,
                                                                              const MeshOctree &to) {
        ASSERT_EQ(to.isLeaf(), from.isLeaf());
        EXPECT_EQ(to.isStored(), from.isStored());
        EXPECT_EQ(to.depth(), 0);
        EXPECT_EQ(to.searchState(), 0);
        ASSERT_EQ(to.vertexCount(), from.vertexCount());
        ASSERT_EQ(to.triangleCount(), from.triangleCount());
        // The source's arrays grow in blocks and usually have room to spare; the copies are
        // allocated to the exact count.
        EXPECT_EQ(to.vertexCapacity(), to.vertexCount());
        EXPECT_EQ(to.triangleCapacity(), to.triangleCount());
        for (std::uint32_t i = 0; i < from.vertexCount(); ++i)
            EXPECT_EQ(to.vertices()[i], copy.vertexAt(static_cast<std::uint32_t>(from.vertices()[i]->index())));
        for (std::uint32_t i = 0; i < from.triangleCount(); ++i)
            EXPECT_EQ(to.triangles()[i], copy.triangleAt(static_cast<std::uint32_t>(from.triangles()[i]->index())));
        for (int i = 0; i < 8; ++i) {
            ASSERT_EQ(to.child(i) != nullptr, from.child(i) != nullptr);
            if (to.child(i)) {
                // The parent must be the copied node; a pointer taken over from the source would
                // lead back into the other tree.
                EXPECT_EQ(to.child(i)->parent(), &to);
                compare(*from.child(i), *to.child(i));
            }
        }
    };
    compare(*source.octree(), *copy.octree());
    EXPECT_EQ(copy.octree()->parent(), nullptr);
}

// A triangle is purged only if it is deleted and also in state 1, so each of the four covers one
// combination. For vertices the flag value 1 alone decides.
TEST(MeshOctreeBuildTest, PurgeDropsDeletedTrianglesAndVerticesInStateOne)
{
    OctreeObject mesh;
    MeshOctree leaf;
    std::vector<StlTriangle *> t;
    for (int i = 0; i < 4; ++i) {
        t.push_back(mesh.addTriangle(nullptr, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
        leaf.addTriangle(t.back());
    }
    t[1]->setDeleted(true);
    t[1]->setPassState(1); // purged
    t[2]->setDeleted(true); // deleted, state 0: kept
    t[3]->setPassState(1);  // live, state 1: kept
    std::vector<StlVertex *> v;
    for (int i = 0; i < 3; ++i) {
        v.push_back(mesh.addVertex({0, 0, 0}));
        leaf.addVertex(v.back());
    }
    v[1]->setFlags(1);

    leaf.purgeDeleted();
    ASSERT_EQ(leaf.triangleCount(), 3u);
    // The last entry moves into the gap, so t[3] now stands before t[2]. Purging does not keep the
    // order within a leaf.
    EXPECT_EQ(std::vector<StlTriangle *>(leaf.triangles(), leaf.triangles() + 3),
              (std::vector<StlTriangle *>{t[0], t[3], t[2]}));
    ASSERT_EQ(leaf.vertexCount(), 2u);
    EXPECT_EQ(std::vector<StlVertex *>(leaf.vertices(), leaf.vertices() + 2), (std::vector<StlVertex *>{v[0], v[2]}));
    // The array keeps its 15 places; purging lowers only the count.
    EXPECT_EQ(leaf.triangleCapacity(), 15u);
}

TEST(MeshOctreeBuildTest, SearchStateIsSetOnTheNodeOrTheWholeTree)
{
    OctreeObject cube;
    buildCube(cube);
    cube.buildOctree();
    MeshOctree &root = *cube.octree();
    std::vector<Cell> leaves;
    root.collectLeaves(cube.cubeCorner(), cube.cubeSide(), leaves);
    int counted = 0;
    root.countLeaves(counted);
    EXPECT_EQ(counted, static_cast<int>(leaves.size()));

    // Without the last argument set, only the node itself changes, which the untouched first leaf
    // shows.
    root.setSearchState(cube.cubeCorner(), cube.cubeSide(), 5, false);
    EXPECT_EQ(root.searchState(), 5);
    EXPECT_EQ(leaves[0].node->searchState(), 0);
    // 9 mod 8 = 1: callers must not expect states above 7 to come back as they were.
    root.setSearchState(cube.cubeCorner(), cube.cubeSide(), 9, true); // stored mod 8
    for (const Cell &c : leaves)
        EXPECT_EQ(c.node->searchState(), 1);
}

// --- queries: the edge cases -----------------------------------------------------------

TEST(MeshOctreeQueryTest, EdgeCases)
{
    // Each case is a name and a condition. The name is printed on failure, but not which part of
    // the condition was false.
    struct Case
    {
        const char *name;
        std::function<bool()> holds;
    };
    const Point3d c{-4, -4, -4};
    const std::vector<Case> cases = {
        {"an empty leaf keeps every start value",
         [&] {
             const MeshOctree leaf;
             // Each query gets its usual start value and must leave it alone when the leaf is
             // empty, since in a real search the same variable carries the best result from one
             // leaf to the next.
             double best = 5;
             StlTriangle *t = nullptr;
             leaf.nearestTriangle(c, 8, {0, 0, 0}, best, t);
             double ray = 1e15;
             leaf.rayHit(c, 8, {0, 0, 0}, {0, 0, 1}, ray);
             double line = 7;
             StlVertex *v = nullptr;
             leaf.closestVertexToLine(c, 8, {0, 0, 0}, {0, 0, 1}, line, v);
             double lowest = NoHit, down = NoHit, up = -1, edge = -1, foot = 3;
             leaf.lowestSurfaceHeightAt(c, 8, {0, 0, 0}, 1, lowest);
             leaf.downFacingHitAbove(c, 8, {0, 0, 0}, down);
             leaf.upFacingHitBetween(c, 8, {0, 0, 0}, 10, up);
             leaf.hitsWithinRadius(c, 8, 0, {0, 0, 0}, 1, 10, edge);
             Point3d hit, footPoint;
             leaf.nearestFootPoint(c, 8, 1, {0, 0, 0}, foot, footPoint);
             bool found = false;
             double nearSquared = NoHit;
             std::vector<double> heights;
             std::set<StlTriangle *> hits;
             // The comma operator near the end runs heightsAbove first and then asks whether its
             // list stayed empty, so the call fits into the one expression.
             return best == 5 && !t && ray == 1e15 && line == 7 && !v && lowest == NoHit && down == NoHit && up == -1
                    && edge == -1 && foot == 3 && leaf.closestTriangle(c, 8, {0, 0, 0}) == 0
                    && !leaf.findVertex(c, 8, {0, 0, 0}) && !leaf.projectsIntoTriangle(c, 8, {0, 0, 0}, 1)
                    && !leaf.lineMeetsMesh(c, 8, {0, 0, 0}, {0, 0, 1}, 1)
                    && !leaf.segmentHitOnSurface(c, 8, 1, {0, 0, -5}, {0, 0, 5}, 0, hit)
                    && !leaf.rayBlocked({9, 9, 9}, 1, {0, 0, -5}, {0, 0, 1}, c, 8, false)
                    && !leaf.collectRayHits(c, 8, {0, 0, -5}, {0, 0, 1}, &hits)
                    && !leaf.triangleNearSegment(c, 8, {0, 0, 0}, {0, 0, 1}, nullptr, t, hit, found, nearSquared)
                    && nearSquared == NoHit && (leaf.heightsAbove(c, 8, nullptr, {0, 0, -5}, heights), heights.empty());
         }},
        {"an empty leaf still shows its cell to the square and polygon tests",
         [&] {
             // These two tests look at cells and not at their contents, so an empty leaf still
             // counts. A square is given by its size and lower corner: from 3.5 with size 1 it
             // reaches into the cube, from 4.5 it starts beyond the face at 4.
             const MeshOctree leaf;
             Point3d square[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
             const std::vector<Point3d *> polygon = {&square[0], &square[1], &square[2], &square[3]};
             return leaf.overlapsSquare(1, 3.5f, 3.5f, 8, c) && !leaf.overlapsSquare(1, 4.5f, 0, 8, c)
                    && leaf.leafInPolygon(c, 8, polygon, {0, 0, 1});
         }},
        {"lineMeetsMesh refuses a zero dominant component or a zero step",
         [&] {
             HandTree tree;
             tree.add({0, 0, 1}, {2, 0, 1}, {0, 2, 1});
             return !tree.root.lineMeetsMesh(c, 8, {0.5, 0.5, 0}, {0, 0, 0}, 0.5)
                    && !tree.root.lineMeetsMesh(c, 8, {0.5, 0.5, 0}, {0, 0, 1}, 0)
                    && tree.root.lineMeetsMesh(c, 8, {0.5, 0.5, 0}, {0, 0, 1}, 0.5);
         }},
        {"lineMeetsMesh marches from the lower face, wherever the start lies on the line",
         [&] {
             HandTree tree;
             tree.add({0, 0, 1}, {2, 0, 1}, {0, 2, 1});
             return tree.root.lineMeetsMesh(c, 8, {0.5, 0.5, -4}, {0, 0, 1}, 0.5)
                    && tree.root.lineMeetsMesh(c, 8, {0.5, 0.5, 3.9}, {0, 0, -1}, 0.5)
                    && !tree.root.lineMeetsMesh(c, 8, {3, 3, -4}, {0, 0, 1}, 0.5);
         }},
        {"closestTriangle answers from the first leaf that has a surface triangle",
         [&] {
             // The point lies just beyond x = 0; the cell below is visited first and
             // holds only the farther surface triangle (1); the nearer (2) lies beyond.
             HandTree tree;
             // Reaches from x = -1 to 0.1 and so lies on both sides of the face x = 0. From the
             // test point it is 0.8 away in z.
             tree.add({-1, 0, 0.2}, {0.1, 0, 0.2}, {0.1, 2, 0.2}, 1);
             // Starts at x = 0.0003, just past the face, so the cell below does not hold it. It is
             // only 0.5 away from the point, yet the first call answers 1, since the search ends
             // at the first leaf with an answer. At x = 1, beyond the end of triangle 1, the
             // answer is 2.
             tree.add({0.0003, 0, 1.5}, {1.5, 0, 1.5}, {0.0003, 2, 1.5}, 2);
             const Point3d p{0.0005, 0.5, 1};
             return tree.root.closestTriangle(c, 8, p) == 1 && tree.root.closestTriangle(c, 8, {1, 0.5, 1}) == 2;
         }},
        {"overlapsSquare takes a node smaller than the square at once",
         [&] {
             // Only the cell [-2, 0]^3 exists below the root's first child [-4, 0]^3.
             HandTree tree;
             // The square of size 5 from -8.5 ends at -3.5: it overlaps the child [-4, 0] of side
             // 4 but not the leaf [-2, 0]. The square from -3.5 to -2.5 is smaller than that
             // child, so the search goes on down and finds no leaf.
             tree.root.insert(3, c, 8, tree.mesh.addVertex({-1, -1, -1}));
             // The first child is smaller than the square and overlaps it, though no
             // leaf lies under the square; a smaller square there descends and misses.
             return tree.root.overlapsSquare(5, -8.5f, -8.5f, 8, c) && !tree.root.overlapsSquare(1, -3.5f, -3.5f, 8, c)
                    && tree.root.overlapsSquare(1, -1.5f, -1.5f, 8, c);
         }},
        {"a point on a cell face is looked for on both sides",
         [&] {
             // The triangle lies in x = 0.5 only; the point sits on the face x = 0.
             HandTree tree;
             StlTriangle *wall = tree.add({0.5, 0.5, 0.5}, {0.5, 1.5, 0.5}, {0.5, 0.5, 1.5});
             double best = 1;
             StlTriangle *t = nullptr;
             tree.root.nearestTriangle(c, 8, {0, 0.7, 0.7}, best, t);
             // The leaf count is part of the proof: only the cell above x = 0 holds the wall, so
             // finding it means that the search did not stay in the lower cell.
             return leavesHolding(tree.root, c, 8, wall).size() == 1 && t == wall && std::fabs(best - 0.5) < 1e-12;
         }},
        {"lowestSurfaceHeightAt takes heights down to -1e-6 and no lower",
         [&] {
             HandTree tree;
             tree.add({0, 0, -0.5e-6}, {2, 0, -0.5e-6}, {0, 2, -0.5e-6}, 3);
             tree.add({0, 0, -2e-6}, {2, 0, -2e-6}, {0, 2, -2e-6}, 4);
             tree.add({0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 5);
             double three = NoHit, four = NoHit, six = NoHit;
             tree.root.lowestSurfaceHeightAt(c, 8, {0.5, 0.5, 3}, 3, three);
             tree.root.lowestSurfaceHeightAt(c, 8, {0.5, 0.5, 3}, 4, four);
             tree.root.lowestSurfaceHeightAt(c, 8, {0.5, 0.5, 3}, 6, six);
             return std::fabs(three + 0.5e-6) < 1e-15 && four == NoHit && six == NoHit;
         }},
        {"hitsWithinRadius ignores steep and down-facing triangles and the excluded surface",
         [&] {
             // Each triangle has an edge along x = 0.7, 0.2 from the point in plan.
             const Point3d p{0.5, 0.5, 5};
             // Fills a new tree for each call, so the triangles of one variant cannot affect the
             // next. The result -1 is the start value, meaning no hit.
             auto best = [&](const std::function<void(HandTree &)> &fill, std::uint32_t excluded) {
                 HandTree tree;
                 fill(tree);
                 double b = -1;
                 tree.root.hitsWithinRadius(c, 8, excluded, p, 0.3, 10, b);
                 return b;
             };
             // Rises by 2 over a width of 0.3, which leaves a normal with a z part of about 0.15:
             // it faces up, but too steeply to count.
             auto steep = [](HandTree &t) { t.add({0.7, 0, 1}, {1.0, 0, 3}, {0.7, 2, 1}, 1); };
             // The same plan as the flat one with two corners swapped, which turns the normal to
             // -z.
             auto down = [](HandTree &t) { t.add({0.7, 0, 1}, {0.7, 2, 1}, {2, 0, 1}, 1); };
             auto flat = [](HandTree &t) { t.add({0.7, 0, 1}, {2, 0, 1}, {0.7, 2, 1}, 1); };
             // With surface 1 excluded the flat triangle is ignored; with surface 2 excluded it
             // counts, and the result is its height, 1.
             return best(steep, 0) == -1 && best(down, 0) == -1 && best(flat, 1) == -1 && best(flat, 2) == 1;
         }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(test.holds());
    }
}

// --- queries against brute force ---------------------------------------------------

class SphereQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MeshFixtures::addSphere(sphere, {1, 2, 3}, 10, 24, 48);
        sphere.buildOctree();
        root = sphere.octree();
    }

    std::vector<StlTriangle *> allTriangles() const
    {
        return std::vector<StlTriangle *>(sphere.triangleArray(), sphere.triangleArray() + sphere.triangleCount());
    }

    // A point in a cube around the sphere's centre. With a spread of 14 and a radius of 10, points
    // fall both inside and outside the sphere.
    Point3d randomPoint(double spread)
    {
        std::uniform_real_distribution<double> u(-spread, spread);
        return Point3d(1, 2, 3) + Point3d(u(random), u(random), u(random));
    }

    Point3d randomDirection()
    {
        // Three independent normal draws have no preferred direction, so after normalizing the
        // directions are spread evenly over the sphere. Uniform draws would favour the corners of
        // a cube.
        std::normal_distribution<double> g;
        Point3d d(g(random), g(random), g(random));
        d.normalize();
        return d;
    }

    OctreeObject sphere;
    MeshOctree *root = nullptr;
    // A new fixture is made for each test, so each one starts from the same seed whatever ran
    // before it.
    std::mt19937 random{7};
};

TEST_F(SphereQueryTest, NearestTriangleAgreesWithAFullScan)
{
    for (int n = 0; n < 300; ++n) {
        Point3d dir = randomDirection();
        // Lies 8.5 to 11.5 from the centre, at most 1.5 off the sphere, which keeps it within the
        // search limit of 2.
        const Point3d p = Point3d(1, 2, 3) + dir * (10 + std::uniform_real_distribution<double>(-1.5, 1.5)(random));
        double best = 2;
        StlTriangle *found = nullptr;
        root->nearestTriangle(sphere.cubeCorner(), sphere.cubeSide(), p, best, found);

        double scanBest = 2;
        StlTriangle *scanFound = nullptr;
        for (StlTriangle *t : allTriangles()) {
            // The plane's distance counts only where the point projects into the triangle. Near an
            // edge there may be no such triangle, and then both searches must come up empty.
            const double d = std::fabs(t->normal()->dot(p - t->vertex(0)->position()));
            if (d < scanBest && t->containsProjection(p)) {
                scanBest = d;
                scanFound = t;
            }
        }
        // Compared exactly, without a tolerance: the tree may only leave out triangles, so its
        // arithmetic for the winner must match the scan's. Which triangle won is not compared, as
        // two can be equally near.
        ASSERT_EQ(best, scanBest) << n;
        ASSERT_EQ(found != nullptr, scanFound != nullptr) << n;
    }
}

TEST_F(SphereQueryTest, RayHitAgreesWithAFullScan)
{
    for (int n = 0; n < 300; ++n) {
        const Point3d start = randomPoint(14);
        const Point3d dir = randomDirection();
        double best = 1e15;
        root->rayHit(sphere.cubeCorner(), sphere.cubeSide(), start, dir, best);

        double scanBest = 1e15;
        for (StlTriangle *t : allTriangles()) {
            Point3d h;
            // The negative sign matters: hits count when they lie behind the start, against dir,
            // by more than 1e-6. A caller who wants hits ahead has to pass the opposite direction.
            if (t->intersectLine(start, dir, h) && (h - start).dot(dir) < -1e-6)
                scanBest = std::min(scanBest, h.distance(start));
        }
        // Rays that miss the sphere are covered as well: both values then stay at 1e15.
        ASSERT_EQ(best, scanBest) << n;
    }
}

TEST_F(SphereQueryTest, ClosestVertexToLineAgreesWithAFullScan)
{
    for (int n = 0; n < 300; ++n) {
        const Point3d p = randomPoint(14);
        const Point3d dir = randomDirection();
        double best = NoHit;
        StlVertex *found = nullptr;
        root->closestVertexToLine(sphere.cubeCorner(), sphere.cubeSide(), p, dir, best, found);

        double scanBest = NoHit;
        for (const StlVertex *v : sphere.vertices())
            scanBest = std::min(scanBest, pointLineSquaredDistance(p, v->position(), dir));
        // A closest vertex exists for any line, however far away it is, so null would mean that
        // cells were skipped wrongly.
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(best, scanBest) << n;
    }
}

TEST_F(SphereQueryTest, RaysFromInsideHitOnceAndThroughTheSphereTwice)
{
    for (int n = 0; n < 50; ++n) {
        const Point3d dir = randomDirection();
        std::set<StlTriangle *> fromCentre, through;
        EXPECT_TRUE(root->collectRayHits(sphere.cubeCorner(), sphere.cubeSide(), {1, 2, 3}, dir, &fromCentre));
        EXPECT_EQ(fromCentre.size(), 1u);
        // Starts 12 from the centre on a sphere of radius 10, so the ray enters after about 2 and
        // leaves after about 22. Here hits count along dir, the other way round from rayHit.
        const Point3d outside = Point3d(1, 2, 3) - dir * 12;
        root->collectRayHits(sphere.cubeCorner(), sphere.cubeSide(), outside, dir, &through);
        // A triangle held by several leaves may be met more than once; the set keeps it single.
        EXPECT_EQ(through.size(), 2u);
        // Without a set the call only answers whether there is a hit.
        EXPECT_TRUE(root->collectRayHits(sphere.cubeCorner(), sphere.cubeSide(), outside, dir, nullptr));
        EXPECT_FALSE(root->collectRayHits(sphere.cubeCorner(), sphere.cubeSide(), outside, dir * -1, nullptr));
    }
}

// --- queries on boxes --------------------------------------------------------------------

TEST(MeshOctreeQueryTest, VerticalQueriesOnABox)
{
    HandTree tree;
    tree.addBox({0, 0, 0}, {1, 1, 1});
    const Point3d c = tree.corner;

    double below = NoHit, inside = NoHit;
    // The result is the height of the hit, not the way to it: from z = -2 the bottom gives 0. In
    // plan, (0.3, 0.6) lies on neither diagonal of the unit square, so the line crosses one
    // triangle per face whichever way the faces are split.
    tree.root.downFacingHitAbove(c, 8, {0.3, 0.6, -2}, below);
    // From inside the box only the top lies above, and it faces up, so there is no hit.
    tree.root.downFacingHitAbove(c, 8, {0.3, 0.6, 0.5}, inside);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(inside, NoHit);

    double top = -1, underTop = -1;
    tree.root.upFacingHitBetween(c, 8, {0.3, 0.6, 0}, 5, top);
    // The range ends at 0.9, below the top at 1, so the start value stays.
    tree.root.upFacingHitBetween(c, 8, {0.3, 0.6, 0}, 0.9, underTop);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(underTop, -1);
}

TEST(MeshOctreeQueryTest, SegmentRaisedByTheLiftAgainstASurface)
{
    HandTree tree;
    tree.add({0, 0, 1}, {2, 0, 1}, {0, 2, 1}, 2);
    Point3d hit;
    ASSERT_TRUE(tree.root.segmentHitOnSurface(tree.corner, 8, 2, {0.5, 0.5, 3}, {0.5, 0.5, -3}, 0, hit));
    EXPECT_NEAR(hit.distance({0.5, 0.5, 1}), 0, 1e-12);
    // The segment raised by 0.5 meets the surface where the unraised one is at 0.5.
    ASSERT_TRUE(tree.root.segmentHitOnSurface(tree.corner, 8, 2, {0.5, 0.5, 3}, {0.5, 0.5, -3}, 0.5, hit));
    EXPECT_NEAR(hit.distance({0.5, 0.5, 0.5}), 0, 1e-12);
    EXPECT_FALSE(tree.root.segmentHitOnSurface(tree.corner, 8, 3, {0.5, 0.5, 3}, {0.5, 0.5, -3}, 0, hit));
    // The segment ends at z = 2, above the surface at 1: its extension would hit, but the segment
    // does not.
    EXPECT_FALSE(tree.root.segmentHitOnSurface(tree.corner, 8, 2, {0.5, 0.5, 3}, {0.5, 0.5, 2}, 0, hit));
}

TEST(MeshOctreeQueryTest, BlockedRaysSkipTheExcludedCellAndWithTheFaceFlagItsNeighbours)
{
    HandTree tree;
    tree.addBox({0, 0, 0}, {1, 1, 1});
    const Point3d c = tree.corner, start{0.3, 0.6, -3}, up{0, 0, 1};
    // The bottom face lies in the cells [0, 2]^3 and [0, 2]^2 x [-2, 0].
    EXPECT_TRUE(tree.root.rayBlocked({9, 9, 9}, 2, start, up, c, 8, false));
    // Excluding [0, 2]^3 is not enough, since the cell below z = 0 holds the bottom too. With the
    // flag set, that neighbour across the face is skipped as well and the ray gets through.
    EXPECT_TRUE(tree.root.rayBlocked({0, 0, 0}, 2, start, up, c, 8, false));
    EXPECT_FALSE(tree.root.rayBlocked({0, 0, 0}, 2, start, up, c, 8, true));
    EXPECT_FALSE(tree.root.rayBlocked({9, 9, 9}, 2, start, up * -1, c, 8, false));

    // Deleted triangles still block; the ray-hit collection skips them.
    for (std::uint32_t i = 0; i < tree.mesh.triangleCount(); ++i)
        tree.mesh.triangleAt(i)->setDeleted(true);
    EXPECT_TRUE(tree.root.rayBlocked({9, 9, 9}, 2, start, up, c, 8, false));
    std::set<StlTriangle *> hits;
    EXPECT_FALSE(tree.root.collectRayHits(c, 8, start, up, &hits));
}

TEST(MeshOctreeQueryTest, HitsBehindAStartAndFeetOfPerpendiculars)
{
    HandTree tree;
    tree.addBox({0, 0, 0}, {1, 1, 1});
    StlTriangle *top = nullptr;
    // Picks the one top triangle above the test point, facing up and containing the point in plan.
    // The query needs it as the triangle to leave out.
    for (std::uint32_t i = 0; i < tree.mesh.triangleCount(); ++i)
        if (tree.mesh.triangleAt(i)->normal()->z > 0.5 && tree.mesh.triangleAt(i)->containsXY({0.3, 0.6, 0}))
            top = tree.mesh.triangleAt(i);
    ASSERT_NE(top, nullptr);

    StlTriangle *behind = nullptr;
    Point3d hit;
    bool found = false;
    double bestSquared = NoHit;
    // Searches from the top back through the box, against the direction given. The start lies on
    // the top itself, which is why that triangle is excluded; the bottom follows at distance 1.
    EXPECT_TRUE(tree.root.triangleNearSegment(tree.corner, 8, {0.3, 0.6, 1}, {0, 0, 1}, top, behind, hit, found,
                                              bestSquared));
    ASSERT_NE(behind, nullptr);
    EXPECT_LT(behind->normal()->z, -0.5);
    EXPECT_NEAR(hit.distance({0.3, 0.6, 0}), 0, 1e-12);
    EXPECT_NEAR(bestSquared, 1, 1e-12);

    double footSquared = NoHit;
    Point3d foot;
    tree.root.nearestFootPoint(tree.corner, 8, 1, {0.3, 0.6, 0.8}, footSquared, foot);
    // The top is 0.2 away, and 0.2 squared is 0.04. The nearest side wall, x = 0, is 0.3 away and
    // gives 0.09, so the top wins.
    EXPECT_NEAR(footSquared, 0.04, 1e-12);
    EXPECT_NEAR(foot.distance({0.3, 0.6, 1}), 0, 1e-12);
}

TEST(MeshOctreeQueryTest, SquaresAndPolygonsSeeTheCellsOfABox)
{
    HandTree tree;
    tree.addBox({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(tree.root.overlapsSquare(0.5, 0.2f, 0.2f, 8, tree.corner));
    EXPECT_FALSE(tree.root.overlapsSquare(0.5, -3.5f, -3.5f, 8, tree.corner));

    // Covers only part of the box's top, from 0.5 to 1.5, which is enough because the polygon is
    // tested against the leaf cell. The second polygon lies over [-4, -2], where the box has made
    // no leaves.
    Point3d around[4] = {{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}, {0.5, 1.5, 0}};
    Point3d aside[4] = {{-3.5, -3.5, 0}, {-2.5, -3.5, 0}, {-2.5, -2.5, 0}, {-3.5, -2.5, 0}};
    EXPECT_TRUE(tree.root.leafInPolygon(tree.corner, 8, {&around[0], &around[1], &around[2], &around[3]}, {0, 0, 1}));
    EXPECT_FALSE(tree.root.leafInPolygon(tree.corner, 8, {&aside[0], &aside[1], &aside[2], &aside[3]}, {0, 0, 1}));
    EXPECT_FALSE(tree.root.leafInPolygon(tree.corner, 8, {}, {0, 0, 1}));
}

TEST(MeshOctreeQueryTest, TrianglesAboveAPointPerShell)
{
    HandTree tree;
    StlShell *lower = tree.addBox({0, 0, 0}, {1, 1, 1});
    StlShell *upper = tree.addBox({0, 0, 2}, {1, 1, 3});
    connectEdges(tree.mesh);
    const Point3d c = tree.corner;

    // The bottom lies on a cell face, in the leaves on both sides: it may come twice.
    std::vector<double> heights;
    tree.root.heightsAbove(c, 8, lower, {0.3, 0.6, -1}, heights);
    // Sorting comes first, as std::unique removes only neighbouring duplicates.
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    EXPECT_EQ(heights, (std::vector<double>{0, 1}));
    heights.clear();
    tree.root.heightsAbove(c, 8, lower, {0.3, 0.6, 0.5}, heights);
    EXPECT_EQ(heights, (std::vector<double>{1}));

    std::vector<TriangleHeight> records;
    tree.root.trianglesAbove(c, 8, upper, {0.3, 0.6, 0.5}, records);
    // The second call finds the same two triangles and must not add them again, unlike
    // heightsAbove, which may list a height twice.
    tree.root.trianglesAbove(c, 8, upper, {0.3, 0.6, 0.5}, records); // nothing new
    ASSERT_EQ(records.size(), 2u);
    for (const TriangleHeight &r : records)
        EXPECT_EQ(r.triangle->shell(), upper);

    std::map<StlTriangle *, StlShell *> set;
    tree.root.triangleSetAbove(c, 8, {0.3, 0.6, -1}, set);
    // Not limited to a shell: a bottom and a top triangle from each of the two boxes.
    EXPECT_EQ(set.size(), 4u);
    for (const auto &entry : set)
        EXPECT_EQ(entry.second, entry.first->shell());
}

TEST(MeshOctreeQueryTest, VerticalCrossingOnAnEdgeCountsOnlyBetweenSidesFacingAlike)
{
    // A wedge lying along y with its sharp edge at x = 0.2, z = 1: an up-facing upper
    // side and a down-facing lower side, each two triangles split along its diagonal
    // (y - 0.2 = (x - 0.2) / 1.6 in plan). It lies inside the leaf [0, 2]^3.
    HandTree tree;
    StlShell *wedge = tree.mesh.newShell();
    StlVertex *a0 = tree.mesh.addVertex({0.2, 0.2, 1}), *a1 = tree.mesh.addVertex({0.2, 1.2, 1});
    StlVertex *b0 = tree.mesh.addVertex({1.8, 0.2, 1.8}), *b1 = tree.mesh.addVertex({1.8, 1.2, 1.8});
    StlVertex *c0 = tree.mesh.addVertex({1.8, 0.2, 0.2}), *c1 = tree.mesh.addVertex({1.8, 1.2, 0.2});
    // Two triangles for the upper side, two for the lower, two for the back at x = 1.8 and one for
    // each end. The back and the ends are vertical, so a vertical line crosses only the two
    // slanted sides.
    StlVertex *faces[8][3] = {{a0, b0, b1}, {a0, b1, a1}, {a0, a1, c1}, {a0, c1, c0},
                              {b0, c0, c1}, {b0, c1, b1}, {a0, c0, b0}, {a1, b1, c1}};
    for (auto &f : faces)
        tree.root.insertTriangle(tree.cell, tree.corner, tree.side, tree.mesh.addTriangle(wedge, f[0], f[1], f[2]));
    // A crossing on an edge is judged by the triangles on its two sides, so the edges have to be
    // connected before the queries.
    connectEdges(tree.mesh);

    // Returns the heights sorted but with duplicates left in. The wedge lies within one leaf, so a
    // value that comes twice means two triangles and not one triangle met in two leaves.
    auto heightsUnder = [&](const Point3d &p) {
        std::vector<double> h;
        tree.root.heightsAbove(tree.corner, 8, wedge, p, h);
        std::sort(h.begin(), h.end());
        return h;
    };
    auto setUnder = [&](const Point3d &p) {
        std::map<StlTriangle *, StlShell *> s;
        tree.root.triangleSetAbove(tree.corner, 8, p, s);
        return s.size();
    };
    auto expectHeights = [](const std::vector<double> &found, const std::vector<double> &expected) {
        // Must stop on unequal sizes, because the loop reads both lists by the same index. It
        // leaves only this lambda, and the test goes on.
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], expected[i], 1e-12);
    };
    // Under the sharp edge the two sides face apart: no crossing at all.
    EXPECT_TRUE(heightsUnder({0.2, 0.7, -3}).empty());
    EXPECT_EQ(setUnder({0.2, 0.7, -3}), 0u);
    // Under the diagonals both halves of each side count.
    expectHeights(heightsUnder({1.0, 0.7, -3}), {0.6, 0.6, 1.4, 1.4});
    // At x = 1 the sides are halfway along, at 1 - 0.4 and 1 + 0.4. The set counts triangles, two
    // for each side, since the line runs through both diagonals.
    EXPECT_EQ(setUnder({1.0, 0.7, -3}), 4u);
    // Elsewhere one crossing per side.
    expectHeights(heightsUnder({1.4, 0.4, -3}), {0.4, 1.6});
    EXPECT_EQ(setUnder({1.4, 0.4, -3}), 2u);
}

// --- the mesh object's queries --------------------------------------------------------

TEST(MeshOctreeObjectTest, WithoutAnOctreeEveryQueryAnswersNothing)
{
    OctreeObject object;
    buildCube(object);
    StlShell *shell = nullptr;
    std::vector<StlVertex *> near;
    std::vector<TriangleHeight> records;
    std::set<StlTriangle *> hits;
    std::vector<StlTriangle *> found;
    // One variable passed to several queries and checked at the end, so a query that wrote to it
    // without a tree would show up.
    double distance = 5;
    Point3d hit, p{0.5, 0.5, 0.5}, d{0, 0, 1};
    bool flag = false;
    StlVertex *vertex = nullptr;
    double step = 0.1;
    EXPECT_EQ(object.insertVertexIntoOctree(object.vertexAt(0)), 0);
    EXPECT_EQ(object.findVertex({0, 0, 0}), nullptr);
    EXPECT_EQ(object.nearestTriangle(p, p, distance), nullptr);
    EXPECT_FALSE(object.segmentHit(p, p + d, distance));
    EXPECT_FALSE(object.collectNear(near, p));
    EXPECT_FALSE(object.steppedSegmentHit(p, d, step));
    EXPECT_EQ(object.collectTrianglesAbove(shell, p, records), 0);
    EXPECT_EQ(object.verticalHitInShell(p, shell), -1);
    EXPECT_EQ(object.downFacingHitAbove(p), -1);
    EXPECT_EQ(object.distanceToSurface(p, 5), -1);
    EXPECT_EQ(object.hitsWithinRadius(0, p, 1, 5), -1);
    EXPECT_FALSE(object.segmentHitInShell(shell, p, p + d, 5, hit));
    EXPECT_FALSE(object.triangleNearSegment(object.triangleAt(0), p, found, hit, flag));
    object.closestVertexToLine(p, d, distance, vertex);
    EXPECT_EQ(vertex, nullptr);
    EXPECT_EQ(object.hitsAbove(p, hits), 0);
    EXPECT_EQ(object.nearestSurfacePoint(p, d, 1), -1);
    EXPECT_EQ(distance, 5);
    EXPECT_TRUE(near.empty() && records.empty() && hits.empty() && found.empty());
    // Upkeep calls must also cope with a missing tree, and cloning from an object without one
    // leaves the target without one.
    object.purgeOctree();
    object.deleteOctree();
    OctreeObject other;
    object.cloneOctreeInto(other);
    EXPECT_EQ(other.octree(), nullptr);
}

TEST(MeshOctreeObjectTest, WallThicknessIsMeasuredBackThroughTheWall)
{
    OctreeObject slab;
    MeshFixtures::addBox(slab, {0, 0, 0}, {4, 4, 0.5});
    slab.buildOctree();

    // From above the slab, looking down: onto the top, then back through to the bottom.
    Point3d p{1.3, 2.1, 0.9}, d{0, 0, -1};
    // p and d are both input and output: the point moves 0.4 down onto the top, the direction
    // becomes the top's normal, and the thickness is then measured from there, against that
    // normal, to the bottom.
    EXPECT_NEAR(slab.nearestSurfacePoint(p, d, 1), 0.5, 1e-12);
    EXPECT_NEAR(p.distance({1.3, 2.1, 0.5}), 0, 1e-12);
    EXPECT_EQ(d.z, 1); // the top's normal

    // Nothing within the radius, or the tree being rebuilt: no answer.
    Point3d far{1.3, 2.1, 3}, down{0, 0, -1};
    EXPECT_EQ(slab.nearestSurfacePoint(far, down, 1), -1);
    slab.setOctreeBusy(true);
    // A new start point, because the first call moved p onto the surface.
    Point3d again{1.3, 2.1, 0.9};
    EXPECT_EQ(slab.nearestSurfacePoint(again, down, 1), -1);
    double radius = 1;
    EXPECT_EQ(slab.nearestTriangle(again, again, radius), nullptr);
    slab.setOctreeBusy(false);
    StlTriangle *nearest = slab.nearestTriangle(again, again, radius);
    ASSERT_NE(nearest, nullptr);
    // The radius passes the limit in and the distance out: from 0.9 down to the top at 0.5.
    EXPECT_NEAR(radius, 0.4, 1e-12);
}

TEST(MeshOctreeObjectTest, ForwardedQueriesOnTwoBoxes)
{
    OctreeObject object;
    StlShell *lower = MeshFixtures::addBox(object, {0, 0, 0}, {1, 1, 1});
    StlShell *upper = MeshFixtures::addBox(object, {0, 0, 2}, {1, 1, 3});
    connectEdges(object);
    object.buildOctree();
    const Point3d under{0.3, 0.6, -1};

    // Returns heights, so 0 is a valid hit on the lower box's bottom; only -1 means that nothing
    // was found.
    EXPECT_EQ(object.downFacingHitAbove(under), 0);
    EXPECT_EQ(object.downFacingHitAbove({0.3, 0.6, 1.5}), 2);
    EXPECT_EQ(object.downFacingHitAbove({0.3, 0.6, 4}), -1);
    // The lower box's top, at distance 1, answers. The top of the upper box at z = 3 would be
    // beyond the limit of 2.5.
    EXPECT_EQ(object.distanceToSurface({0.3, 0.6, 0}, 2.5), 1);
    // A distance this time, and in either direction: from 1.75 the upper box's bottom at 2 is 0.25
    // above, and the lower box's top at 1 is 0.75 below.
    EXPECT_EQ(object.verticalHitInShell({0.3, 0.6, 1.75}, upper), 0.25);
    EXPECT_EQ(object.verticalHitInShell({0.3, 0.6, 1.75}, lower), 0.75);
    EXPECT_EQ(object.verticalHitInShell({5, 5, 5}, lower), -1);

    std::set<StlTriangle *> hits;
    // The return value only says that something was hit; the four triangles are in the set.
    EXPECT_EQ(object.hitsAbove(under, hits), 1);
    EXPECT_EQ(hits.size(), 4u);
    std::vector<TriangleHeight> records;
    // The return value is not the number of records: it is 0 although two are added.
    EXPECT_EQ(object.collectTrianglesAbove(upper, under, records), 0);
    EXPECT_EQ(records.size(), 2u);

    double distance = 10;
    EXPECT_TRUE(object.segmentHit({0.3, 0.6, 5}, {0.3, 0.6, -5}, distance));
    // The distance along the segment from z = 5 to the upper box's top at 3, overwriting the limit
    // of 10.
    EXPECT_NEAR(distance, 2, 1e-12);
    Point3d hit;
    EXPECT_TRUE(object.segmentHitInShell(lower, {0.3, 0.6, 5}, {0.3, 0.6, -5}, 10, hit));
    EXPECT_NEAR(hit.z, 1, 1e-12);
    // The lower box's top is 4 away from the start. The limit of 10 above allows that, 3.5 does
    // not.
    EXPECT_FALSE(object.segmentHitInShell(lower, {0.3, 0.6, 5}, {0.3, 0.6, -5}, 3.5, hit));

    double step = 0.25;
    EXPECT_TRUE(object.steppedSegmentHit({0.5, 0.5, 0}, {0, 0, 1}, step));
    EXPECT_FALSE(object.steppedSegmentHit({9, 9, 0}, {0, 0, 1}, step));

    std::vector<StlVertex *> near;
    EXPECT_TRUE(object.collectNear(near, {1, 1, 1}));
    EXPECT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->position().distance({1, 1, 1}), 0);

    double lineDistance = NoHit;
    StlVertex *closest = nullptr;
    object.closestVertexToLine({1.1, 1.1, 0}, {0, 0, 1}, lineDistance, closest);
    ASSERT_NE(closest, nullptr);
    // A squared distance: 0.1 * 0.1 + 0.1 * 0.1 = 0.02.
    EXPECT_NEAR(lineDistance, 0.02, 1e-12);
    EXPECT_EQ(closest->x, 1);

    // The line from a point on the lower box's top along that triangle's normal
    // meets the lower box's bottom behind it.
    double radius = 0.5;
    StlTriangle *top = object.nearestTriangle({0.3, 0.6, 1.1}, {}, radius);
    ASSERT_NE(top, nullptr);
    std::vector<StlTriangle *> found;
    bool flag = false;
    EXPECT_TRUE(object.triangleNearSegment(top, {0.3, 0.6, 1}, found, hit, flag));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->shell(), lower);
    EXPECT_NEAR(hit.z, 0, 1e-12);
}

TEST(MeshOctreeObjectTest, UpkeepThroughTheObject)
{
    OctreeObject object;
    MeshFixtures::addBox(object, {0, 0, 0}, {1, 1, 1});
    object.buildOctree();

    // Appended triangles and inserted vertices enter the tree.
    StlTriangle *extra = object.addTriangle(nullptr, {0.2, 0.2, 0.5}, {0.8, 0.2, 0.5}, {0.2, 0.8, 0.5});
    EXPECT_FALSE(leavesHolding(*object.octree(), object.cubeCorner(), object.cubeSide(), extra).empty());
    StlVertex *loose = object.addVertex({0.5, 0.5, 0.25});
    // Adding a vertex to the mesh does not enter it into the tree, unlike a triangle; that takes
    // the explicit call that follows.
    EXPECT_EQ(object.findVertex({0.5, 0.5, 0.25}), nullptr);
    EXPECT_EQ(object.insertVertexIntoOctree(loose), 1);
    EXPECT_EQ(object.findVertex({0.5, 0.5, 0.25}), loose);

    // Purging drops a deleted triangle in state 1 and a vertex in state 1.
    extra->setDeleted(true);
    // Both marks are needed for the triangle: deleted alone, it would stay in the leaves.
    extra->setPassState(1);
    loose->setFlags(1);
    object.purgeOctree();
    EXPECT_TRUE(leavesHolding(*object.octree(), object.cubeCorner(), object.cubeSide(), extra).empty());
    EXPECT_EQ(object.findVertex({0.5, 0.5, 0.25}), nullptr);

    // A copy of the mesh gets a copy of the tree; the original's can go.
    OctreeObject copy;
    MeshFixtures::addBox(copy, {0, 0, 0}, {1, 1, 1});
    // The target already has a tree of its own when it receives the clone.
    copy.buildOctreeOver({0, 0, 0}, {1, 1, 1});
    // The clone finds its records by index. The purge above has removed the extra triangle and the
    // loose vertex, whose counterparts the copy's mesh does not have.
    object.cloneOctreeInto(copy);
    // Deleting the original first shows that the copy stands on nodes of its own. The lookup then
    // returns the copy's vertex 7, not the original's.
    object.deleteOctree();
    EXPECT_EQ(object.octree(), nullptr);
    EXPECT_EQ(copy.findVertex({1, 1, 1}), copy.vertexAt(7));
}

} // namespace

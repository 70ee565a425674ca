/*
 * Checks how a HoleLoop owns, builds, cleans and measures its ring of HoleNodes. Building places
 * nodes on vertices, rebuildFrom reloads the node list from the links and drops repeats, the node
 * updates cut spikes and classify corners, and computeCenterAndNormal derives centre, normal, area
 * and validity. Corners are judged either by vertex normals, which need the triangles of a grid
 * mesh, or by a normal passed in, for which free vertices are enough. Live node counts taken
 * before and after show whether nodes leak.
 */
#include "HoleLoopFixtures.h"
#include "MeshShapes.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double Pi = 3.141592653589793;

// The flat grid [0, 4]^2 in z = 0 facing +z: every vertex normal is +z.
class GridLoopTest : public ::testing::Test
{
protected:
    void SetUp() override { MeshShapes::addShape(object, MeshShapes::grid(4)); }
    // The grid has 4 cells and so 5 vertices a side, stored row by row: (2, 1) is vertex 2 + 5 * 1
    // = 7.
    StlVertex *at(int i, int j) { return object.vertexAt(std::uint32_t(i + 5 * j)); }

    StlObject object;
};

TEST(HoleLoopRecordTest, NewLoopIsValidEmptyAndUnmeasured)
{
    StlObject owner;
    HoleLoop loop(&owner);
    EXPECT_TRUE(loop.isValid());
    EXPECT_FALSE(loop.isPlanar());
    EXPECT_FALSE(loop.preferMarked());
    EXPECT_EQ(loop.owner(), &owner);
    EXPECT_EQ(loop.normal(), nullptr);
    EXPECT_EQ(loop.center(), nullptr);
    EXPECT_TRUE(loop.isEmpty());
    EXPECT_EQ(loop.nodeCount(), 0u);
    EXPECT_EQ(loop.firstNode(), nullptr);
    EXPECT_EQ(loop.cursor(), nullptr);
    EXPECT_EQ(loop.area(), 0.0);
    // A spread cannot be negative, so -1 marks the value as not measured yet.
    EXPECT_EQ(loop.cachedNormalExtent(), -1.0);
    EXPECT_TRUE(loop.shells().empty());
}

TEST(HoleLoopRecordTest, SetNormalTwiceKeepsTheLastOne)
{
    HoleLoop loop(nullptr);
    loop.setNormal({1, 0, 0});
    const Point3d *first = loop.normal();
    loop.setNormal({0, 0, 1});
    ASSERT_NE(loop.normal(), nullptr);
    EXPECT_EQ(loop.normal(), first); // replaced in place, never a second normal
    EXPECT_EQ(loop.normal()->z, 1.0);
    EXPECT_EQ(loop.normal()->x, 0.0);
}

TEST(HoleLoopRecordTest, NodeStartsAloneConvexityUnknownWithoutShare)
{
    StlVertex v(1, 2, 3);
    HoleNode node(&v);
    EXPECT_EQ(node.point(), &v);
    EXPECT_EQ(node.next(), nullptr);
    EXPECT_EQ(node.prev(), nullptr);
    EXPECT_EQ(node.cosine(), 0.0);
    // Reflex is the starting value, together with cosine 0; neither says anything about the corner
    // until the node is updated.
    EXPECT_TRUE(node.isReflex());
    EXPECT_EQ(node.attachment(), nullptr);
    EXPECT_EQ(node.shareCount(), 0);
    node.addShare();
    node.addShare();
    EXPECT_EQ(node.shareCount(), 2);
    HoleNode copy(&v);
    // The attachment is the counter itself, not its value: the share added through the copy raises
    // the count from 2 to 3 for the first node too.
    copy.setAttachment(node.attachment());
    copy.addShare();
    EXPECT_EQ(node.shareCount(), 3); // the copies of a bridge end share one counter
}

TEST(HoleLoopRecordTest, DeleteChainAndReleaseFreeEachNodeOnce)
{
    FreeVertices vertices;
    const std::size_t before = liveNodes();
    {
        HoleLoop loop(nullptr);
        auto *lone = new HoleNode(vertices.add(0, 0));
        // Linked to itself the node is a closed ring of one. The loop never held it, yet
        // deleteChain frees it and leaves the loop empty.
        lone->linkTo(lone);
        loop.deleteChain(lone);
        EXPECT_EQ(liveNodes(), before);
        EXPECT_TRUE(loop.isEmpty());
    }
    std::vector<HoleNode *> kept;
    {
        HoleLoop loop(nullptr);
        loop.buildFromPoints(vertices.add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
        // The pointers are copied out first, because releaseNodes empties the loop's list and the
        // nodes would otherwise be out of reach.
        kept.assign(loop.nodes().begin(), loop.nodes().end());
        loop.releaseNodes();
        EXPECT_TRUE(loop.isEmpty());
    }
    EXPECT_EQ(liveNodes(), before + 4); // the destroyed loop deleted none of them
    HoleLoop adopter(nullptr);
    // The links between the nodes survived the release, so one node is enough to collect the whole
    // ring. The adopter now owns all four and has to free them.
    adopter.rebuildFrom(kept.front());
    EXPECT_EQ(adopter.nodeCount(), 4u);
    adopter.deleteChain(adopter.firstNode());
    EXPECT_EQ(liveNodes(), before);
}

TEST(HoleLoopRecordTest, LooseTriangleNeedsThreeDistinctPoints)
{
    FreeVertices vertices;
    StlVertex *a = vertices.add(0, 0), *b = vertices.add(1, 0), *c = vertices.add(0, 1);
    StlVertex *nearA = vertices.add(0.0000005, 0);
    std::vector<StlTriangle *> list;
    // The point nearA is another vertex object but lies just 5e-7 from a, which counts as the same
    // point. The list size of 1 after the next call shows that this refusal added nothing.
    EXPECT_EQ(makeLooseTriangle(a, nearA, c, list), nullptr);
    StlTriangle *t = makeLooseTriangle(a, b, c, list);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(t->vertex(0), a);
    EXPECT_EQ(t->vertex(2), c);
    EXPECT_EQ(t->shell(), nullptr);
    EXPECT_EQ(a->triangleCount(), 0u); // the vertices do not list it
    ASSERT_NE(t->normal(), nullptr);
    EXPECT_NEAR(t->normal()->z, 1.0, 1e-12);
    // The list holds plain pointers and no shell or vertex knows the triangle, so the test has to
    // free it.
    delete t;
}

// --- building -----------------------------------------------------------------------

TEST_F(GridLoopTest, BuiltCornersFollowTheTurnAboutTheVertexNormals)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, int>> corners;
        std::vector<bool> reflex;
    };
    // A corner is convex when it turns left about +z. At (1, 1) of the L the ring arrives with
    // (-1, 0) and leaves with (0, 1): the cross product is -1 * 1 - 0 * 0 = -1, a right turn,
    // hence reflex.
    const std::vector<Case> cases = {
        {"flat triangle", {{0, 0}, {2, 0}, {0, 2}}, {false, false, false}},
        {"counter-clockwise square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {false, false, false, false}},
        {"clockwise square", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, {true, true, true, true}},
        // Node 0 is convex; the notch at (1, 1) is the only reflex corner.
        {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {false, false, false, true, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<StlVertex *> chain;
        for (auto [i, j] : c.corners)
            chain.push_back(at(i, j));
        HoleLoop loop(&object);
        loop.buildFromEdges(chain);
        ASSERT_EQ(loop.nodeCount(), chain.size());
        EXPECT_EQ(checkLoopConsistency(loop), "");
        EXPECT_EQ(ringOf(loop), chain);
        for (std::size_t k = 0; k < chain.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(loop.nodes()[k]->isReflex(), c.reflex[k]);
        }
    }
}

TEST_F(GridLoopTest, BuiltCosinesAreTheInteriorAngles)
{
    HoleLoop triangle(&object);
    // The angles are about 63.4 degrees at (0, 0), 45 at (3, 0) and 71.6 at (1, 2). A cosine taken
    // between edge directions instead of the two sides of the corner would give exterior angles,
    // which add up to 360.
    triangle.buildFromEdges(std::vector<StlVertex *>{at(0, 0), at(3, 0), at(1, 2)});
    double sum = 0;
    for (HoleNode *n : triangle.nodes())
        sum += std::acos(n->cosine()) * 180 / Pi;
    EXPECT_NEAR(sum, 180.0, 1e-9);

    HoleLoop square(&object);
    square.buildFromEdges(std::vector<StlVertex *>{at(1, 1), at(3, 1), at(3, 3), at(1, 3)});
    for (HoleNode *n : square.nodes())
        EXPECT_NEAR(n->cosine(), 0.0, 1e-12);
}

TEST(HoleLoopBuildTest, FewerThanThreeVerticesLeaveTheLoopAsItWas)
{
    FreeVertices vertices;
    HoleLoop loop(nullptr);
    // Two vertices cannot enclose an area, so the call is ignored. The single vertex further down
    // is ignored the same way and must not clear the square already built.
    loop.buildFromEdges(vertices.add({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_TRUE(loop.isEmpty());
    const std::vector<StlVertex *> square = vertices.add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    loop.buildFromPoints(square);
    loop.buildFromPoints(std::vector<StlVertex *>{square[0]});
    EXPECT_EQ(ringOf(loop), square);
    // Unlike buildFromEdges, buildFromPoints does not classify the corners: cosine and reflex flag
    // keep their starting values until an update runs.
    for (HoleNode *n : loop.nodes()) {
        EXPECT_EQ(n->cosine(), 0.0);
        EXPECT_TRUE(n->isReflex());
    }
}

// --- reloading the node list ----------------------------------------------------------

TEST(HoleLoopRebuildTest, RepeatsAreDroppedAndDegenerateRingsEmptied)
{
    FreeVertices vertices;
    StlVertex *a = vertices.add(0, 0), *b = vertices.add(1, 0), *c = vertices.add(1, 1), *d = vertices.add(0, 1);
    struct Case
    {
        const char *name;
        std::vector<StlVertex *> ring;
        std::vector<StlVertex *> expected;
    };
    // Neighbours on the same vertex are merged, with the last and the first node counting as
    // neighbours too. In A,B,B,A one B goes, then the closing A, which leaves A,B; fewer than
    // three nodes are no hole, so the ring is emptied.
    const std::vector<Case> cases = {
        {"A,A,B,C,A keeps A,B,C", {a, a, b, c, a}, {a, b, c}},
        {"A,B,A empties", {a, b, a}, {}},
        {"A,B,C,A keeps A,B,C (four nodes)", {a, b, c, a}, {a, b, c}},
        {"A,B,B,A empties (three nodes left)", {a, b, b, a}, {}},
        {"A,B,B,C,C,D keeps A,B,C,D", {a, b, b, c, c, d}, {a, b, c, d}},
        {"one vertex only empties", {a, a, a, a}, {}},
        {"plain ring stays", {a, b, c, d}, {a, b, c, d}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const std::size_t before = liveNodes();
        {
            HoleLoop loop(nullptr);
            loop.buildFromPoints(k.ring);
            // The start node belongs to the loop itself, so reloading must not free the old ring
            // before it has been walked.
            loop.rebuildFrom(loop.firstNode());
            EXPECT_EQ(ringOf(loop), k.expected);
            EXPECT_EQ(loop.nodeCount(), k.expected.size());
            EXPECT_EQ(checkLoopConsistency(loop), "");
            // Dropped nodes are freed at once, not left to the destructor.
            EXPECT_EQ(liveNodes(), before + k.expected.size());
        }
        EXPECT_EQ(liveNodes(), before);
    }
}

TEST(HoleLoopRebuildTest, AnOpenChainIsClosedBackToTheStart)
{
    FreeVertices vertices;
    HoleLoop loop(nullptr);
    std::vector<StlVertex *> chain = vertices.add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // The chain is linked by hand and its last node gets no next, so rebuildFrom meets an open end
    // instead of coming back to the start.
    HoleNode *first = new HoleNode(chain[0]);
    HoleNode *last = first;
    for (std::size_t k = 1; k < chain.size(); ++k) {
        auto *n = new HoleNode(chain[k]);
        last->linkTo(n);
        last = n;
    }
    loop.rebuildFrom(first);
    EXPECT_EQ(ringOf(loop), chain);
    EXPECT_EQ(checkLoopConsistency(loop), "");
}

// --- node updates ------------------------------------------------------------------

TEST(HoleLoopUpdateTest, SpikesAreCutAndBackAndForthRingsCollapse)
{
    FreeVertices vertices;
    StlVertex *a = vertices.add(0, 0), *b = vertices.add(2, 0), *c = vertices.add(3, 0), *d = vertices.add(1, 2);
    const Point3d up(0, 0, 1);
    {
        SCOPED_TRACE("A,B,C,B,D updated at C");
        HoleLoop loop(nullptr);
        loop.buildFromPoints(std::vector<StlVertex *>{a, b, c, b, d});
        // Both neighbours of C stand on B, so the ring runs out to C and straight back. C and one
        // of the two B nodes go, and the other B is returned as the place to go on from.
        HoleNode *survivor = loop.nodes()[2]->updateWithNormal(up);
        ASSERT_NE(survivor, nullptr);
        EXPECT_EQ(survivor->point(), b);
        // Reloading from the survivor makes it node 0, so the ring reads B, D, A instead of
        // starting at A.
        loop.rebuildFrom(survivor);
        EXPECT_EQ(ringOf(loop), (std::vector<StlVertex *>{b, d, a}));
        EXPECT_EQ(checkLoopConsistency(loop), "");
    }
    for (int at : {0, 2}) {
        SCOPED_TRACE(at == 0 ? "A,B,C,B updated at A" : "A,B,C,B updated at C");
        HoleLoop loop(nullptr);
        loop.buildFromPoints(std::vector<StlVertex *>{a, b, c, b});
        // A and C both have B on either side. Cutting the spike would leave just two nodes, so the
        // single node reports null and leaves the links alone; emptying the ring is left to the
        // loop's own update.
        EXPECT_EQ(loop.nodes()[std::size_t(at)]->updateWithNormal(up), nullptr);
        EXPECT_EQ(checkLoopConsistency(loop), ""); // nothing changed
        // Counted while the loop still holds its four nodes, so a full collapse shows as four
        // fewer.
        const std::size_t before = liveNodes();
        EXPECT_EQ(loop.updateNodesWithNormal(up), 0);
        EXPECT_TRUE(loop.isEmpty());
        EXPECT_EQ(liveNodes(), before - 4);
    }
}

TEST(HoleLoopUpdateTest, UpdateNodesCountsTheConvexCornersOfTheFinalRing)
{
    FreeVertices vertices;
    // A counter-clockwise square with a spike out of its first side.
    StlVertex *a = vertices.add(0, 0), *m = vertices.add(2, 0), *tip = vertices.add(2, -3);
    StlVertex *b = vertices.add(4, 0), *c = vertices.add(4, 4), *d = vertices.add(0, 4);
    HoleLoop loop(nullptr);
    // The spike runs from m down to the tip and back to m. After the cut, four right angles and
    // the straight corner at m remain, which gives the count of 5. The ring then begins at the
    // surviving m, not at a.
    loop.buildFromPoints(std::vector<StlVertex *>{a, m, tip, m, b, c, d});
    // Against a given normal a straight corner (m after the cut) counts as convex.
    EXPECT_EQ(loop.updateNodesWithNormal({0, 0, 1}), 5);
    EXPECT_EQ(ringOf(loop), (std::vector<StlVertex *>{m, b, c, d, a}));
    EXPECT_EQ(checkLoopConsistency(loop), "");
}

TEST(HoleLoopUpdateTest, NearlyStraightCornersAreReflexAgainstVertexNormals)
{
    StlObject object;
    MeshShapes::addShape(object, MeshShapes::grid(4));
    auto at = [&](int i, int j) { return object.vertexAt(std::uint32_t(i + 5 * j)); };
    HoleLoop loop(&object);
    // (2, 0) lies on the straight side from (0, 0) to (4, 0).
    loop.buildFromPoints(std::vector<StlVertex *>{at(0, 0), at(2, 0), at(4, 0), at(4, 4), at(0, 4)});
    // Five nodes but four convex corners: against vertex normals the straight corner at (2, 0) is
    // reflex, the opposite of what a given normal yields. Its cosine is -1, an angle of 180
    // degrees.
    EXPECT_EQ(loop.updateNodes(), 4);
    EXPECT_TRUE(loop.nodes()[1]->isReflex());
    EXPECT_NEAR(loop.nodes()[1]->cosine(), -1.0, 1e-12);
}

// --- centre, normal, area and validity ------------------------------------------------

TEST(HoleLoopMeasureTest, SquareHasItsNormalCentreAndArea)
{
    FreeVertices vertices;
    HoleLoop loop(nullptr);
    loop.buildFromPoints(vertices.add({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}}));
    loop.computeCenterAndNormal();
    ASSERT_NE(loop.normal(), nullptr);
    ASSERT_NE(loop.center(), nullptr);
    EXPECT_NEAR(loop.normal()->z, 1.0, 1e-12);
    EXPECT_NEAR(loop.center()->x, 1.0, 1e-12);
    EXPECT_NEAR(loop.center()->y, 1.0, 1e-12);
    EXPECT_NEAR(loop.center()->z, 1.0, 1e-12);
    EXPECT_NEAR(loop.area(), 4.0, 1e-12);
    EXPECT_TRUE(loop.isPlanar());
    EXPECT_FALSE(loop.isValid()); // no bordering shells known
    // The distance from the centre (1, 1) to a corner of the square.
    EXPECT_NEAR(loop.maxRadius(), std::sqrt(2.0), 1e-12);
}

TEST(HoleLoopMeasureTest, ValidityWeighsTheAreaAgainstTheBorderingShells)
{
    struct Case
    {
        const char *name;
        double length; // of a length × 1 rectangle
        double shellArea;
        int shells;
        bool valid;
    };
    // The loop is valid while 1.5 times its area is below the summed area of its shells: 1.5 * 6 =
    // 9 is under 10, 1.5 * 7 = 10.5 is not. The 5 + 5 rows show that the shells are added up and
    // not compared one by one.
    const std::vector<Case> cases = {
        {"area 6 against 10", 6, 10, 1, true},
        {"area 7 against 10", 7, 10, 1, false},
        {"area 7 against 5 + 5", 7, 5, 2, false},
        {"area 6 against 5 + 5", 6, 5, 2, true},
        {"no shells", 1, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreeVertices vertices;
        // Declared before the loop, which keeps pointers to the shells, so that they outlive it.
        StlShell shells[2];
        HoleLoop loop(nullptr);
        for (int s = 0; s < c.shells; ++s) {
            shells[s].setArea(c.shellArea);
            loop.addShell(&shells[s]);
        }
        loop.buildFromPoints(vertices.add({{0, 0, 0}, {c.length, 0, 0}, {c.length, 1, 0}, {0, 1, 0}}));
        loop.computeCenterAndNormal();
        EXPECT_NEAR(loop.area(), c.length, 1e-12);
        EXPECT_EQ(loop.isValid(), c.valid);
    }
}

// A saddle's rim: the fan from one node measured it 0.79, from the next 5.33, so whether
// it was a valid hole hung on where the loop began. Its vector area, 4, is the same from
// every node.
TEST(HoleLoopMeasureTest, ANonPlanarRimHasOneAreaFromEveryNode)
{
    const std::vector<Point3d> saddle = {{0, 0, 0}, {1, 0, 0.5}, {2, 0, 0},  {2, 1, -0.5},
                                         {2, 2, 0}, {1, 2, 0.5}, {0, 2, 0}, {0, 1, -0.5}};
    struct Case
    {
        // The limit for an area of 4 is 1.5 * 4 = 6, and the two shell areas lie just either side
        // of it.
        double shellArea;
        bool valid;
    };
    // Valid while 1.5 times the area stays under the shell's.
    for (const Case &c : {Case{6.1, true}, Case{5.9, false}}) {
        for (std::size_t start = 0; start < saddle.size(); ++start) {
            SCOPED_TRACE(testing::Message() << "shell area " << c.shellArea << ", from node " << start);
            // Rotates the rim so that it begins at the node start: the tail comes first, then the
            // nodes before it. The shape and the direction stay the same.
            std::vector<Point3d> rim(saddle.begin() + std::ptrdiff_t(start), saddle.end());
            rim.insert(rim.end(), saddle.begin(), saddle.begin() + std::ptrdiff_t(start));
            FreeVertices vertices;
            StlShell shell;
            shell.setArea(c.shellArea);
            HoleLoop loop(nullptr);
            loop.addShell(&shell);
            loop.buildFromPoints(vertices.add(rim));
            loop.computeCenterAndNormal();
            // Seen along z the rim is a 2 × 2 square, and the parts of the vector area along x and
            // y cancel, so its length is 4.
            EXPECT_NEAR(loop.area(), 4.0, 1e-12);
            EXPECT_EQ(loop.isValid(), c.valid);
        }
    }
}

TEST(HoleLoopMeasureTest, DegenerateLoopsAreNeverValid)
{
    FreeVertices vertices;
    StlShell shell;
    // Far more than the area rule asks for: a degenerate area of 0 would pass it, so the loop has
    // to be rejected for its shape.
    shell.setArea(100);
    struct Case
    {
        const char *name;
        std::vector<Point3d> points;
    };
    const std::vector<Case> cases = {
        {"two nodes", {{0, 0, 0}, {1, 0, 0}}},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HoleLoop loop(nullptr);
        loop.addShell(&shell);
        std::vector<StlVertex *> chain = vertices.add(c.points);
        if (chain.size() < 3) {
            // Two-node rings come only from cuts: made by hand.
            auto *p = new HoleNode(chain[0]), *q = new HoleNode(chain[1]);
            p->linkTo(q);
            q->linkTo(p);
            loop.rebuildFrom(p);
        } else {
            // Builds a ring of four nodes on one line: enough nodes, but no area and so no usable
            // normal.
            loop.buildFromPoints(chain);
        }
        loop.computeCenterAndNormal();
        EXPECT_FALSE(loop.isValid());
        EXPECT_EQ(checkLoopConsistency(loop), "");
    }
}

TEST(HoleLoopMeasureTest, ANonPlanarLoopIsFlaggedSo)
{
    FreeVertices vertices;
    HoleLoop loop(nullptr);
    // A saddle: the square's corners alternately up and down.
    loop.buildFromPoints(vertices.add({{0, 0, 0}, {2, 0, 1}, {2, 2, 0}, {0, 2, 1}}));
    loop.computeCenterAndNormal();
    EXPECT_FALSE(loop.isPlanar());
    // The mean height of the corners: (0 + 1 + 0 + 1) / 4 = 0.5.
    EXPECT_NEAR(loop.center()->z, 0.5, 1e-12);
}

} // namespace

/*
 * Checks how hole loops are cut into triangles ear by ear: which corner is chosen as the tip, the
 * triangles that result, and what happens to split, bridged, clockwise or degenerate rings. The
 * tests build a loop from vertices, usually through planarLoop, and most then let fillQueue repeat
 * one clipping step until no loop is left. A step may return a piece split off the loop, and that
 * piece joins the queue. Results are judged by triangle count, summed area and normals, and leaks
 * by comparing liveNodes before and after. Loose triangles belong to the test, while those made
 * inside an object are left to it.
 */
#include "HoleLoopFixtures.h"
#include "FillFixtures.h"
#include "MeshConsistency.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Runs flat steps until the queue of loops is empty; returns the number of steps.
template <typename Step>
int fillQueue(HoleLoop *first, Step step, int limit = 1000)
{
    // The queue owns its loops: the caller hands over first with a raw pointer and must not touch
    // it afterwards. The front loop is stepped again and again until it is empty, so a piece split
    // off waits at the back until the loops before it are finished.
    std::vector<HoleLoop *> queue{first};
    int steps = 0;
    while (!queue.empty() && steps < limit) {
        HoleLoop *loop = queue.front();
        HoleLoop *piece = step(*loop);
        ++steps;
        // Emptiness is the only sign that a loop is finished. A step that makes no triangle but
        // returns a piece leaves the loop in the queue for another turn.
        if (loop->isEmpty()) {
            queue.erase(queue.begin());
            delete loop;
        }
        if (piece)
            queue.push_back(piece);
    }
    // Loops remain here only when the limit stopped the run. Freeing them keeps the node counts
    // meaningful even then, and the returned step count equals the limit, which the callers'
    // bounds on steps turn into a failure.
    for (HoleLoop *loop : queue)
        delete loop;
    return steps;
}

// Sums areas without regard to facing, so two triangles wound opposite ways add up rather than
// cancel. Compared with the area of the polygon, the sum exposes overlaps and gaps that a triangle
// count alone would miss.
double totalArea(const std::vector<StlTriangle *> &triangles)
{
    double sum = 0;
    for (StlTriangle *t : triangles)
        sum += t->area();
    return sum;
}

// A shell of the object for the loop, and a reference triangle in it on the first three
// vertices that no vertex lists.
std::unique_ptr<StlTriangle> shellAndReference(FillObject &object, HoleLoop &loop, const std::vector<StlVertex *> &v)
{
    // The object holds the shell through m_shells and the loop refers to the same one. The
    // returned reference triangle is not added to the object, so it does not show up in the
    // object's triangle counts. Callers declare it after the object, and it is therefore destroyed
    // first.
    auto *shell = new StlShell(&object);
    object.m_shells.push_back(shell);
    loop.addShell(shell);
    auto reference = std::make_unique<StlTriangle>(shell, v[0], v[1], v[2]);
    // Takes the reference back off the vertices, so that no corner keeps a pointer to it once the
    // caller's unique_ptr lets go. The loop runs over the whole of v, including vertices that are
    // not corners of the triangle.
    for (StlVertex *corner : v)
        corner->removeTriangle(reference.get());
    return reference;
}

// For triangles that no object owns. Clearing the vector afterwards leaves no dangling pointers
// behind for a later use of the same list.
void deleteAll(std::vector<StlTriangle *> &triangles)
{
    for (StlTriangle *t : triangles)
        delete t;
    triangles.clear();
}

} // namespace

TEST(EarChoiceTest, ChoosersTakeTheSharpestConvexCornerWithTheirFlagPreference)
{
    struct Case
    {
        const char *name;
        std::vector<double> cosines;
        std::vector<bool> reflex;
        std::vector<int> flags;
        int best, markedFirst, unmarkedFirst;
    };
    const std::vector<Case> cases = {
        {"sharpest convex wins", {0, 0.2, 0.5, -0.3}, {0, 0, 0, 0}, {0, 0, 0, 0}, 2, 2, 2},
        {"ties keep the earlier node", {0.1, 0.4, 0.4, 0.1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 1, 1},
        {"reflex never wins", {0, 0.9, 0.3, -0.2}, {0, 1, 0, 0}, {0, 0, 0, 0}, 2, 2, 2},
        {"node 0 when no other is convex", {0.9, 0.5, 0.5, 0.5}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0, 0, 0},
        {"a reflex node 0 gives way", {0.9, -0.8, 0.5, 0.5}, {1, 0, 1, 1}, {0, 0, 0, 0}, 1, 1, 1},
        {"flagged corner first", {0, 0.1, 0.7, 0.2}, {0, 0, 0, 0}, {0, 1, 0, 0}, 2, 1, 2},
        {"flag ignored past 120 degrees", {0, -0.6, 0.3, 0.2}, {0, 0, 0, 0}, {0, 1, 0, 0}, 2, 2, 2},
        // Node 0 is where the walk starts, not a node it visits: its flag is not looked at.
        {"a flagged node 0 is passed over", {0.5, 0.2, 0.3, 0.1}, {0, 0, 0, 0}, {1, 0, 0, 1}, 0, 3, 0},
        {"unflagged corners do not displace a reflex node 0", {0.9, 0.2, 0.1, -0.9}, {1, 0, 0, 0}, {0, 0, 1, 0}, 1, 2,
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreeVertices vertices;
        HoleLoop loop(nullptr);
        loop.buildFromPoints(vertices.add({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
        // Cosines, reflex marks and flags are set by hand, so the square's real geometry plays no
        // part and updateNodes must not run here, as it would replace the values from the table.
        // The flags sit on the vertex, not on the node.
        for (std::size_t i = 0; i < 4; ++i) {
            loop.nodes()[i]->setCosine(c.cosines[i]);
            loop.nodes()[i]->setReflex(c.reflex[i]);
            loop.nodes()[i]->point()->setFlags(c.flags[i]);
        }
        EXPECT_EQ(loop.bestEar(), loop.nodes()[c.best]);
        EXPECT_EQ(loop.bestEarMarkedFirst(), loop.nodes()[c.markedFirst]);
        EXPECT_EQ(loop.bestEarUnmarkedFirst(), loop.nodes()[c.unmarkedFirst]);
        // With the preference switched on, bestEar has to give the same answer as the marked-first
        // chooser on the same nodes.
        loop.setPreferMarked(true);
        EXPECT_EQ(loop.bestEar(), loop.nodes()[c.markedFirst]);
    }
    HoleLoop empty(nullptr);
    EXPECT_EQ(empty.bestEar(), nullptr);
    EXPECT_EQ(empty.bestEarUnmarkedFirst(), nullptr);
}

// Fixes the exact triangles, their sequence and the order of their corners: slot 0 is the tip,
// slot 1 its next node and slot 2 its previous one. A change in tie-breaking or in where the loop
// restarts shows up here even if the area stays right.
TEST(TriangulateTest, LoopsBecomeTrianglesInTipNextPrevOrder)
{
    struct Case
    {
        const char *name;
        std::vector<Point3d> ring;
        std::vector<std::array<int, 3>> triangles; // indices into ring
    };
    // In the square all cosines are 0, so node 0 is the tip and gives {0, 1, 3}. What remains is
    // 1, 2, 3, restarted at 3, whose next is 1 and previous is 2, giving {3, 1, 2}. In the
    // pentagon nodes 2 and 4 tie for sharpest at a cosine of about -0.055 and node 2 goes first.
    const std::vector<Case> cases = {
        {"square: node 0 wins the tie, the loop restarts at node 3",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {{0, 1, 3}, {3, 1, 2}}},
        {"three nodes: node 0, next, prev", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}}},
        {"pentagon", {{0, 0, 0}, {2, 0, 0}, {3, 1.5, 0}, {1, 3, 0}, {-1, 1.5, 0}},
         {{2, 3, 1}, {1, 3, 0}, {0, 3, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreeVertices vertices;
        const std::vector<StlVertex *> v = vertices.add(c.ring);
        auto *loop = planarLoop(nullptr, v);
        std::vector<StlTriangle *> triangles;
        fillQueue(loop, [&triangles](HoleLoop &l) { return l.triangulate(triangles); });
        ASSERT_EQ(triangles.size(), c.triangles.size());
        for (std::size_t k = 0; k < triangles.size(); ++k) {
            SCOPED_TRACE(k);
            for (int slot = 0; slot < 3; ++slot)
                EXPECT_EQ(triangles[k]->vertex(slot), v[c.triangles[k][slot]]);
            // The rings run counter-clockwise seen from +z, so tip, next, prev must give a normal
            // along +z as well.
            EXPECT_GT(triangles[k]->normal()->z, 0.999);
        }
        deleteAll(triangles);
    }
}

// Rings without area must still come to an end within a few steps, leave only triangles of zero
// area and free their nodes. The first two cases have no usable winding to take a normal from. The
// third gets one by hand, so that it fails for its shape and not for a missing normal.
TEST(TriangulateTest, DegenerateLoopsAreGivenUpWithoutLeaks)
{
    const std::size_t before = liveNodes();
    struct Case
    {
        const char *name;
        std::vector<Point3d> ring;
        bool withNormal;
    };
    const std::vector<Case> cases = {
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, false},
        {"coincident", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, false},
        {"repeated vertices back and forth", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreeVertices vertices;
        std::vector<StlVertex *> v = vertices.add(c.ring);
        // Equal coordinates alone would give two separate vertices. Pointing slot 3 at the record
        // of slot 1 makes the ring pass through the same vertex twice.
        if (std::string(c.name) == "repeated vertices back and forth")
            v[3] = v[1];
        auto *loop = new HoleLoop(nullptr);
        loop->buildFromPoints(v);
        if (c.withNormal)
            loop->setNormal({0, 0, 1});
        loop->updateNodes();
        std::vector<StlTriangle *> triangles;
        const int steps = fillQueue(loop, [&triangles](HoleLoop &l) { return l.triangulate(triangles); });
        EXPECT_LE(steps, 3);
        EXPECT_DOUBLE_EQ(totalArea(triangles), 0.0);
        deleteAll(triangles);
    }
    // Two-node and empty loops are emptied at once.
    FreeVertices vertices;
    // A two-node ring is linked by hand in both directions before rebuildFrom takes it over, as
    // the walk around the loop needs a closed ring.
    auto *a = new HoleNode(vertices.add(0, 0));
    auto *b = new HoleNode(vertices.add(1, 0));
    a->linkTo(b);
    b->linkTo(a);
    HoleLoop pair(nullptr);
    pair.rebuildFrom(a);
    ASSERT_EQ(pair.nodeCount(), 2u);
    std::vector<StlTriangle *> none;
    EXPECT_EQ(pair.triangulate(none), nullptr);
    EXPECT_TRUE(pair.isEmpty());
    HoleLoop empty(nullptr);
    EXPECT_EQ(empty.triangulate(none), nullptr);
    EXPECT_TRUE(none.empty());
    // The pair loop is still in scope here, so its two nodes must have been freed by triangulate
    // itself and not by the destructor.
    EXPECT_EQ(liveNodes(), before);
}

// A normal opposed to the winding makes all corners reflex, which would leave no ear to clip. The
// fill must still give n - 2 = 3 triangles for the five nodes. Their area is 4 for the square plus
// 1 for the triangle below it, whose base is 2 and height 1.
TEST(TriangulateTest, ClockwiseLoopIsReevaluatedWithItsOwnWindingAndFilled)
{
    FreeVertices vertices;
    // Clockwise about the +z normal it is given: every corner reflex.
    auto *loop = new HoleLoop(nullptr);
    loop->buildFromPoints(vertices.add({{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}, {1, -1, 0}}));
    loop->computeCenterAndNormal();
    loop->setNormal({0, 0, 1});
    loop->updateNodesWithNormal({0, 0, 1});
    for (HoleNode *n : loop->nodes())
        EXPECT_TRUE(n->isReflex());
    std::vector<StlTriangle *> triangles;
    fillQueue(loop, [&triangles](HoleLoop &l) { return l.triangulate(triangles); });
    EXPECT_EQ(triangles.size(), 3u);
    EXPECT_NEAR(totalArea(triangles), 5.0, 1e-9);
    deleteAll(triangles);
}

// The ear at node 0 would be (0,0), (3,0), (0,3), and (1,1) lies inside it because 1 + 1 < 3. So
// the step makes no triangle and cuts the ring along the diagonal from node 0 to node 3 instead.
// Both ends appear in both rings, so the 6 nodes become 4 + 4.
TEST(TriangulateTest, CornerInsideTheEarSplitsTheLoopAlongTheDiagonal)
{
    FreeVertices vertices;
    // An L: the reflex corner (1, 1) lies inside the ear at node 0.
    const std::vector<StlVertex *> v =
        vertices.add({{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}});
    std::unique_ptr<HoleLoop> loop(planarLoop(nullptr, v));
    std::vector<StlTriangle *> triangles;
    std::unique_ptr<HoleLoop> piece(loop->triangulate(triangles));
    EXPECT_TRUE(triangles.empty());
    ASSERT_NE(piece, nullptr);
    // Each side starts at its copy of the corner, where its node updates left it.
    EXPECT_EQ(ringOf(*loop), (std::vector<StlVertex *>{v[3], v[4], v[5], v[0]}));
    EXPECT_EQ(ringOf(*piece), (std::vector<StlVertex *>{v[3], v[0], v[1], v[2]}));
    EXPECT_EQ(checkLoopConsistency(*loop), "");
    EXPECT_EQ(checkLoopConsistency(*piece), "");
    // The piece has to carry the normal and the planar mark of the loop it came from, since its
    // next step judges corners by them.
    ASSERT_NE(piece->normal(), nullptr);
    EXPECT_EQ(piece->normal()->z, 1.0);
    EXPECT_TRUE(piece->isPlanar());
}

TEST(TriangulateTest, BridgedIslandIsFilledAroundWithoutCrossingTheBridge)
{
    const std::size_t before = liveNodes();
    FreeVertices vertices;
    auto *outer = planarLoop(nullptr, vertices.add({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}));
    // The island's boundary runs the other way round.
    HoleLoop inner(nullptr);
    inner.buildFromPoints(vertices.add({{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}));
    // The coordinate written to v by extremeNode goes on to mergeInnerLoop with the node, so the
    // two calls must stay in this order.
    double v = 0;
    HoleNode *innerNode = inner.extremeNode(1, v);
    ASSERT_TRUE(outer->mergeInnerLoop(&inner, innerNode, v));
    // The bridge gives its two end nodes new neighbours, so angles and reflex marks have to be
    // measured again before clipping. The ring now has 4 + 4 nodes plus a second copy of each
    // bridge end, 10 in all, hence 10 - 2 = 8 triangles covering 16 - 4 = 12.
    outer->updateNodes();
    ASSERT_EQ(outer->nodeCount(), 10u);
    std::vector<StlTriangle *> triangles;
    fillQueue(outer, [&triangles](HoleLoop &l) { return l.triangulate(triangles); });
    EXPECT_EQ(triangles.size(), 8u);
    EXPECT_NEAR(totalArea(triangles), 12.0, 1e-9);
    for (StlTriangle *t : triangles) {
        Point3d c;
        t->centroid(c);
        EXPECT_FALSE(c.x > 1 && c.x < 3 && c.y > 1 && c.y < 3) << c.x << "," << c.y;
        EXPECT_GT(t->normal()->z, 0.999);
    }
    deleteAll(triangles);
    // The inner loop is still alive at this point, so the count only matches if the merge left it
    // without nodes of its own.
    EXPECT_EQ(liveNodes(), before);
}

// Runs the same octagon through five ways of clipping. Whatever the route, 8 nodes give 6
// triangles facing +z, and with radius 2 the area is 8 * 0.5 * 2 * 2 * sin(45 degrees) = 8 *
// sqrt(2). Each triangle must also have ended up in a shell.
TEST(EarClipVariantsTest, EachVariantFillsAnOctagonWithItsOwnTriangles)
{
    struct Case
    {
        const char *name;
        int variant;
    };
    const std::vector<Case> cases = {{"clipEarInMesh", 0}, {"fillRecursive", 1}, {"clipEarIntoShell", 2},
                                     {"clipEarForTriangle", 3}, {"clipEarAt", 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FillObject object;
        std::vector<StlVertex *> v;
        for (int k = 0; k < 8; ++k) {
            const double a = k * 3.141592653589793 / 4;
            v.push_back(object.newVertex({2 * std::cos(a), 2 * std::sin(a), 0}));
        }
        auto *loop = planarLoop(&object, v);
        const std::unique_ptr<StlTriangle> reference = shellAndReference(object, *loop, v);
        std::vector<StlTriangle *> made, shellTriangles;
        std::vector<StlShell *> newShells, removedShells;
        fillQueue(loop, [&](HoleLoop &l) -> HoleLoop * {
            switch (c.variant) {
            case 0: return l.fill(&made, &newShells, &removedShells);
            case 1: return l.fillRecursive();
            case 2: return l.clipEarIntoShell(shellTriangles);
            case 3: return l.clipEarForTriangle(*reference);
            default: return l.clipEarAt(l.bestEar(), 1, &made, &newShells, &removedShells);
            }
        });
        EXPECT_EQ(object.liveTriangleCount(), 6u);
        double area = 0;
        for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
            StlTriangle *t = object.triangleAt(i);
            area += t->area();
            Point3d n;
            t->getNormal(n);
            EXPECT_GT(n.z, 0.999);
            EXPECT_NE(t->shell(), nullptr);
        }
        EXPECT_NEAR(area, 8 * std::sqrt(2.0), 1e-9);
        // These two variants report what they made. The six triangles may add only one shell
        // between them, so later ears must join the shell that is already there.
        if (c.variant == 0 || c.variant == 4) {
            EXPECT_EQ(made.size(), 6u);
            EXPECT_EQ(newShells.size(), 1u);
            EXPECT_TRUE(removedShells.empty());
        }
        if (c.variant == 2) {
            EXPECT_EQ(shellTriangles.size(), 6u);
        }
        if (c.variant == 0 || c.variant == 4) {
            EXPECT_EQ(checkMeshConsistency(object), "");
        }
    }
}

TEST(EarClipVariantsTest, RecursiveFillFlagsSplitVerticesAsPreferredTips)
{
    FillObject object;
    std::vector<StlVertex *> v = {object.newVertex({0, 0, 0}), object.newVertex({2, 0, 0}),
                                  object.newVertex({2, 2, 0}), object.newVertex({0, 2, 0})};
    // Starting from 2 rather than 0 shows that the fill overwrites old flags: a corner it passed
    // by would still hold 2 at the end instead of 1.
    for (StlVertex *corner : v)
        corner->setFlags(2);
    auto *loop = planarLoop(&object, v);
    fillQueue(loop, [](HoleLoop &l) { return l.fillRecursive(); });
    EXPECT_EQ(object.liveTriangleCount(), 2u);
    for (StlVertex *corner : v)
        EXPECT_EQ(corner->flags(), 1);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

// The other loop stands on the same vertices but has its own nodes, so the refusal must rest on
// the node belonging to the loop, not on its vertex. A null node is refused in the same way.
TEST(EarClipVariantsTest, ClipEarAtANodeOfAnotherLoopChangesNothing)
{
    FillObject object;
    std::vector<StlVertex *> v = {object.newVertex({0, 0, 0}), object.newVertex({2, 0, 0}),
                                  object.newVertex({2, 2, 0}), object.newVertex({0, 2, 0})};
    std::unique_ptr<HoleLoop> loop(planarLoop(&object, v));
    std::unique_ptr<HoleLoop> other(planarLoop(&object, v));
    std::vector<StlTriangle *> made;
    EXPECT_EQ(loop->clipEarAt(other->firstNode(), 1, &made, nullptr, nullptr), nullptr);
    EXPECT_EQ(loop->clipEarAt(nullptr, 1, &made, nullptr, nullptr), nullptr);
    EXPECT_EQ(loop->nodeCount(), 4u);
    EXPECT_TRUE(made.empty());
    // At its own node the cursor moves on past the ear.
    EXPECT_EQ(loop->clipEarAt(loop->nodes()[1], 1, &made, nullptr, nullptr), nullptr);
    // One call makes both triangles: clipping node 1 leaves three nodes, which are closed at once
    // and empty the loop.
    EXPECT_EQ(made.size(), 2u);
    EXPECT_TRUE(loop->isEmpty());
    EXPECT_EQ(loop->cursor(), nullptr);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

// Runs seven rings that visit a vertex more than once through five fills each. Every combination
// must finish and free its nodes; the area is compared only where the table gives one. The island
// is the triangle 4, 5, 6 with area 0.5, so its ring should cover 16 - 0.5 = 15.5, while a bridge
// to a point or a segment takes nothing away from 16.
TEST(EarClipVariantsTest, RingsWithRepeatedVerticesEndWithEveryNodeFreedOnce)
{
    // Rings by index into the points; a repeated index is the same vertex record.
    const std::vector<Point3d> points = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {2, 2, 0}, {3, 2, 0}, {2, 3, 0}};
    struct Case
    {
        const char *name;
        std::vector<int> ring;
        double area; // of a sound fill; negative where the ring has none
        // The recursive fill splits at bridge copies without the winding test (it is
        // given the simple rings of the reduction): its area is only checked where no
        // island needs the test.
        bool needsWinding = false;
    };
    const std::vector<Case> cases = {
        {"bridge to a single point", {0, 1, 2, 4, 2, 3}, 16},
        {"bridge to a segment", {0, 1, 2, 4, 5, 4, 2, 3}, 16},
        // As mergeInnerLoop builds it: from the island's extreme node on x to the nearest
        // outer node beyond it, the island running the other way round.
        {"bridge to an island", {0, 1, 5, 4, 6, 5, 1, 2, 3}, 15.5, true},
        {"bridge to an island the same way round", {0, 1, 5, 6, 4, 5, 1, 2, 3}, -1},
        {"two bridges to one vertex", {0, 4, 1, 2, 4, 3}, -1},
        {"back and forth", {0, 1, 2, 1}, 0},
        {"bow tie", {0, 1, 4, 2, 3, 4}, -1},
    };
    for (const Case &c : cases) {
        for (int variant = 0; variant < 5; ++variant) {
            SCOPED_TRACE(std::string(c.name) + " / variant " + std::to_string(variant));
            const std::size_t before = liveNodes();
            {
                FillObject object;
                const std::vector<StlVertex *> v = object.verticesAt(points);
                std::vector<StlVertex *> ring;
                for (int i : c.ring)
                    ring.push_back(v[std::size_t(i)]);
                auto *loop = new HoleLoop(&object);
                loop->buildFromPoints(ring);
                loop->setNormal({0, 0, 1});
                loop->setPlanar(true);
                loop->updateNodes();
                const std::unique_ptr<StlTriangle> reference = shellAndReference(object, *loop, v);
                std::vector<StlTriangle *> loose, made;
                const int steps = fillQueue(loop, [&](HoleLoop &l) -> HoleLoop * {
                    // The numbers do not match those of the octagon test: here 0 is triangulate, 3
                    // is clipEarIntoShell and clipEarAt is not run.
                    switch (variant) {
                    case 0: return l.triangulate(loose);
                    case 1: return l.fill(&made, nullptr, nullptr);
                    case 2: return l.fillRecursive();
                    case 3: return l.clipEarIntoShell(made);
                    default: return l.clipEarForTriangle(*reference);
                    }
                });
                // Well below the limit of 1000 in fillQueue, so passing means the queue ran empty
                // and was not cut short.
                EXPECT_LT(steps, 100);
                // Variant 0 puts its triangles in loose and the others put theirs in the object,
                // so adding both sums serves all five. Triangles marked deleted still occupy a
                // slot in the object and must be skipped.
                double area = totalArea(loose);
                for (std::uint32_t i = 0; i < object.triangleCount(); ++i)
                    if (!object.triangleAt(i)->isDeleted())
                        area += object.triangleAt(i)->area();
                if (c.area >= 0 && !(variant == 2 && c.needsWinding)) {
                    EXPECT_NEAR(area, c.area, 1e-9);
                }
                deleteAll(loose);
            }
            // Checked after the inner block closes, when the object and the reference triangle are
            // gone as well.
            EXPECT_EQ(liveNodes(), before);
        }
    }
}

// The annulus has 24 triangles and two rims. Filling the rims must empty the shell's loop list and
// hand back loose triangles without touching the mesh, so the object still counts 24 afterwards.
TEST(ProcessHoleLoopsTest, EveryTracedLoopOfAShellIsTriangulatedAndDestroyed)
{
    const std::size_t before = liveNodes();
    {
        FillObject object;
        buildMesh(object, MeshShapes::annulus(5, 10, 12));
        object.traceShellHoles();
        StlShell *shell = object.shells().front();
        ASSERT_EQ(shell->holeLoops().size(), 2u);
        std::vector<StlTriangle *> triangles;
        shell->processHoleLoops(triangles);
        EXPECT_TRUE(shell->holeLoops().empty());
        // Each rim of 12 points becomes 10 loose triangles: the inner disk and the outer
        // one, the latter facing the other way as the outer rim runs.
        EXPECT_EQ(triangles.size(), 20u);
        // Area of a regular twelve-gon of radius 1: 0.5 * 12 * sin(30 degrees) = 3. Scaled by the
        // squared radii 25 and 100, the two fills come to 75 + 300 = 375.
        const double disk = 0.5 * 12 * std::sin(3.141592653589793 / 6);
        EXPECT_NEAR(totalArea(triangles), disk * (25 + 100), 1e-9);
        for (StlTriangle *t : triangles)
            EXPECT_EQ(t->shell(), nullptr);
        EXPECT_EQ(object.liveTriangleCount(), 24u);
        deleteAll(triangles);
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
    EXPECT_EQ(liveNodes(), before);
}

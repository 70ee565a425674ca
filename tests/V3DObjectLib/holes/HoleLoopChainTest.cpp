/*
 * Cuts a planar hole loop with a chain of vertices: an open chain splits the loop in two, and a
 * closed one inside it is tied in with a bridge while its interior comes back as a second loop.
 * The loop under test is changed in place, and the other region is returned as a new loop that the
 * test owns; null means that nothing was split off. Both results run counter-clockwise about the
 * +z normal, except that the outer loop follows an inner contour the other way. Expected rings are
 * written as x,y pairs in the order the loop visits them.
 */
#include "HoleLoopFixtures.h"
#include "StlObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Ring = std::vector<std::string>;
using Chain = HoleLoop::Chain;

// An outline in z = 0 with normal +z, its vertices flagged 2 as the outline split does.
struct Outline
{
    explicit Outline(const std::vector<Point3d> &points)
    {
        corners = vertices.add(points);
        loop.buildFromPoints(corners);
        loop.setNormal({0, 0, 1});
        loop.setVerticesFlag(2);
    }
    StlVertex *add(double x, double y) { return vertices.add(x, y, 0); }
    Chain chain(const std::vector<std::pair<double, double>> &points)
    {
        Chain c;
        for (auto [x, y] : points)
            c.push_back(add(x, y));
        return c;
    }

    // Declared before the loop and so destroyed after it, as the loop's nodes refer to these
    // vertices.
    FreeVertices vertices;
    std::vector<StlVertex *> corners;
    HoleLoop loop{nullptr};
};

const std::vector<Point3d> Triangle = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
const std::vector<Point3d> Square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

std::size_t nodesAt(const HoleLoop &loop, const StlVertex *v)
{
    // Compares vertex pointers, not coordinates: two vertices at one place count as different, and
    // one vertex held by two nodes counts twice.
    std::size_t n = 0;
    for (StlVertex *w : ringOf(loop))
        n += w == v;
    return n;
}

// --- open chains -------------------------------------------------------------------------

TEST(HoleLoopChainTest, AnOpenChainAcrossACornerCutsTheCornerOff)
{
    Outline o(Triangle);
    // (2, 0) lies on the bottom edge and (2, 2) on the slanted one, so both ends fall inside an
    // edge. The outline follows the chain forwards, the returned piece follows it backwards, and
    // their areas 6 and 2 add up to the triangle's 8.
    Chain chain = o.chain({{2, 0}, {2, 2}});
    std::unique_ptr<HoleLoop> corner(o.loop.splitByChain(chain));
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(ringXY(o.loop), (Ring{"2,0", "2,2", "0,4", "0,0"}));
    EXPECT_EQ(ringXY(*corner), (Ring{"2,2", "2,0", "4,0"}));
    for (const HoleLoop *loop : {&o.loop, corner.get()}) {
        EXPECT_EQ(checkLoopConsistency(*loop), "");
        EXPECT_EQ(nodesAt(*loop, chain.front()), 1u); // two new nodes, one per end
        EXPECT_EQ(nodesAt(*loop, chain.back()), 1u);
    }
    ASSERT_NE(corner->normal(), nullptr);
    EXPECT_EQ(corner->normal()->z, 1.0);
}

TEST(HoleLoopChainTest, AChainFromACornerToTheOppositeEdgeMakesTwoTriangles)
{
    Outline o(Triangle);
    // One end is an existing corner, so each loop needs a node of its own on it, while (2, 2) is
    // new to both.
    Chain chain{o.corners[0], o.add(2, 2)};
    std::unique_ptr<HoleLoop> other(o.loop.splitByChain(chain));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ringXY(o.loop), (Ring{"0,0", "2,2", "0,4"}));
    EXPECT_EQ(ringXY(*other), (Ring{"2,2", "0,0", "4,0"}));
    EXPECT_EQ(nodesAt(o.loop, o.corners[0]), 1u);
    EXPECT_EQ(nodesAt(*other, o.corners[0]), 1u);
    EXPECT_EQ(checkLoopConsistency(*other), "");
}

TEST(HoleLoopChainTest, AChainWithBothEndsOnOneEdgeCutsOutANotch)
{
    Outline o(Square);
    // Both ends lie on the bottom edge. The outline goes round the notch over (4, 3), and the
    // notch closes straight from (2, 0) to (6, 0); the areas are 94 and 6.
    Chain chain = o.chain({{2, 0}, {4, 3}, {6, 0}});
    std::unique_ptr<HoleLoop> notch(o.loop.splitByChain(chain));
    ASSERT_NE(notch, nullptr);
    EXPECT_EQ(ringXY(o.loop), (Ring{"2,0", "4,3", "6,0", "10,0", "10,10", "0,10", "0,0"}));
    EXPECT_EQ(ringXY(*notch), (Ring{"6,0", "4,3", "2,0"}));
    EXPECT_EQ(checkLoopConsistency(o.loop), "");
    EXPECT_EQ(checkLoopConsistency(*notch), "");
}

TEST(HoleLoopChainTest, ATwoPointChainOnAnEdgeOnlyInsertsItsPoints)
{
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "far end first" : "near end first");
        Outline o(Triangle);
        // Both directions must give the same ring: the points are inserted by their position along
        // the edge, 1 before 3, and not in chain order.
        Chain chain = reversed ? o.chain({{3, 0}, {1, 0}}) : o.chain({{1, 0}, {3, 0}});
        EXPECT_EQ(o.loop.splitByChain(chain), nullptr);
        EXPECT_EQ(ringXY(o.loop), (Ring{"0,0", "1,0", "3,0", "4,0", "0,4"}));
        EXPECT_EQ(checkLoopConsistency(o.loop), "");
    }
}

TEST(HoleLoopChainTest, DegenerateChainsSplitNothing)
{
    struct Case
    {
        const char *name;
        int kind;
    };
    const std::vector<Case> cases = {
        {"one vertex", 0}, {"coincident ends", 1}, {"ends at one place", 2}, {"loop without normal", 3},
        {"both ends at one corner", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outline o(Triangle);
        StlVertex *m = o.add(2, 2);
        Chain chain;
        // Kind 1 has the same vertex at both ends, kind 2 two different vertices at one position.
        // Kind 3 uses a chain that does split this triangle in the first test, so that only the
        // missing normal can stop it.
        if (c.kind == 0)
            chain = {m};
        else if (c.kind == 1)
            chain = {m, o.add(1, 1), m};
        else if (c.kind == 2)
            chain = {m, o.add(1, 1), o.add(2, 2)};
        else if (c.kind == 3)
            chain = {o.add(2, 0), m};
        else
            chain = {o.corners[1], o.add(1, 1), o.corners[1]};
        HoleLoop bare(nullptr);
        HoleLoop &loop = c.kind == 3 ? bare : o.loop;
        if (c.kind == 3)
            loop.buildFromPoints(o.corners);
        EXPECT_EQ(loop.splitByChain(chain), nullptr);
        EXPECT_EQ(ringXY(loop), (Ring{"0,0", "4,0", "0,4"}));
    }
}

// --- closed chains -------------------------------------------------------------------------

TEST(HoleLoopChainTest, AClosedChainInsideIsBridgedToTheNearestVisibleNode)
{
    Outline o(Square);
    Chain chain = o.chain({{4, 4}, {6, 4}, {6, 6}, {4, 6}});
    chain.push_back(chain.front());
    std::unique_ptr<HoleLoop> inner(o.loop.addClosedChain(chain));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(ringXY(*inner), (Ring{"4,4", "6,4", "6,6", "4,6"})); // with the normal
    // From the bridge end (10, 10) across to the extreme vertex (6, 6), round the chain
    // against the normal, and back.
    EXPECT_EQ(ringXY(o.loop), (Ring{"10,10", "6,6", "6,4", "4,4", "4,6", "6,6", "10,10", "0,10", "0,0", "10,0"}));
    EXPECT_EQ(checkLoopConsistency(o.loop), "");
    EXPECT_EQ(checkLoopConsistency(*inner), "");
    const HoleLoop::NodeList &ring = o.loop.nodes();
    // The share count marks bridge ends: both copies of (10, 10) carry it, but of the two copies
    // of (6, 6) only the one at index 1 does.
    EXPECT_EQ(ring[0]->shareCount(), 1);
    EXPECT_EQ(ring[1]->shareCount(), 1);
    EXPECT_EQ(ring[6]->shareCount(), 1);
    EXPECT_EQ(ring[0]->attachment(), ring[6]->attachment()); // both copies of the bridge end
    EXPECT_EQ(ring[5]->shareCount(), 0);

    // A second chain never ends its bridge on a node that already ends one.
    Chain second = o.chain({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    second.push_back(second.front());
    std::unique_ptr<HoleLoop> secondInner(o.loop.addClosedChain(second));
    ASSERT_NE(secondInner, nullptr);
    EXPECT_EQ(checkLoopConsistency(o.loop), "");
    // 10 nodes before, 4 for the chain and 2 for the copies at the bridge ends make 16.
    EXPECT_EQ(o.loop.nodeCount(), 16u);
    int ends = 0;
    for (HoleNode *n : o.loop.nodes()) {
        EXPECT_LE(n->shareCount(), 1);
        ends += n->shareCount();
    }
    EXPECT_EQ(ends, 6); // two copies of each bridge end, one of each extreme vertex
    EXPECT_EQ(nodesAt(o.loop, second[2]), 2u);
}

TEST(HoleLoopChainTest, AClosedChainThroughAnOutlineVertexHangsOffIt)
{
    // Either way the chain is wound, it hangs off the corner against the normal and the
    // inner region runs with it.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "wound clockwise" : "wound counter-clockwise");
        Outline o(Square);
        StlVertex *p = o.add(3, 1), *q = o.add(1, 3);
        // The chain starts and ends on the outline's own corner, which makes a bridge unnecessary.
        // Afterwards the outer loop visits that corner twice: 4 + 3 = 7 nodes.
        Chain chain{o.corners[0], reversed ? q : p, reversed ? p : q, o.corners[0]};
        std::unique_ptr<HoleLoop> inner(o.loop.addClosedChain(chain));
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(ringXY(o.loop), (Ring{"0,0", "1,3", "3,1", "0,0", "10,0", "10,10", "0,10"}));
        EXPECT_EQ(ringXY(*inner), (Ring{"0,0", "3,1", "1,3"}));
        for (HoleNode *n : o.loop.nodes())
            EXPECT_EQ(n->shareCount(), 0); // no bridge
        EXPECT_EQ(checkLoopConsistency(o.loop), "");
        EXPECT_EQ(checkLoopConsistency(*inner), "");
        ASSERT_NE(inner->normal(), nullptr);
    }
}

TEST(HoleLoopChainTest, DegenerateClosedChainsCutNothing)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<double, double>> points;
        bool close;
    };
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"two distinct vertices", {{4, 4}, {6, 4}}, true},
        {"not closed", {{4, 4}, {6, 4}, {6, 6}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Outline o(Square);
        Chain chain = o.chain(c.points);
        // Turns two points into A, B, A, B, A: closed and five entries long, yet with only two
        // distinct vertices and so no area.
        if (c.close) {
            chain.push_back(chain.front());
            chain.push_back(chain[1]);
            chain.push_back(chain.front());
        }
        const std::size_t before = liveNodes();
        EXPECT_EQ(o.loop.addClosedChain(chain), nullptr);
        EXPECT_EQ(o.loop.bridgeInnerContour(chain), nullptr);
        EXPECT_EQ(ringXY(o.loop), (Ring{"0,0", "10,0", "10,10", "0,10"}));
        EXPECT_EQ(liveNodes(), before);
    }
}

TEST(HoleLoopChainTest, ABridgeCrossingTheOutlineEndsOnANewVertexOfTheOwner)
{
    // A notch from the right wall with its tip at (7, 5): the bridge from the chain's
    // extreme vertex (6, 6) to the nearest usable node (20, 4) crosses the notch's upper
    // edge, where the bridge ends instead.
    StlObject owner;
    FreeVertices vertices;
    std::vector<StlVertex *> outline =
        vertices.add({{0, 0, 0}, {20, 0, 0}, {20, 4, 0}, {7, 5, 0}, {20, 8, 0}, {20, 20, 0}, {0, 20, 0}});
    // An owner is needed here, as the vertex made at the crossing is added to its list; the
    // outline and chain vertices stay with FreeVertices.
    HoleLoop loop(&owner);
    loop.buildFromPoints(outline);
    loop.setNormal({0, 0, 1});
    Chain chain;
    for (StlVertex *v : vertices.add({{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}}))
        chain.push_back(v);
    chain.push_back(chain.front());
    const std::size_t verticesBefore = owner.vertices().size();
    std::unique_ptr<HoleLoop> inner(loop.bridgeInnerContour(chain));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(checkLoopConsistency(loop), "");
    ASSERT_EQ(owner.vertices().size(), verticesBefore + 1);
    StlVertex *made = owner.vertices().back();
    // The bridge y = 6 - (x - 6) / 7 meets the notch edge y = 5 + 3 (x - 7) / 13 where 34 x = 316,
    // so x = 158 / 17, about 9.294, and y is about 5.529.
    EXPECT_NEAR(made->x, 158.0 / 17, 1e-9);
    EXPECT_NEAR(made->y, 6 - (158.0 / 17 - 6) / 7, 1e-9);
    // 7 outline nodes, 1 for the new vertex, 4 for the chain and 2 second copies of the bridge
    // ends: 14.
    EXPECT_EQ(ringXY(loop), (Ring{"9.29412,5.52941", "6,6", "6,4", "4,4", "4,6", "6,6", "9.29412,5.52941", "20,8",
                                  "20,20", "0,20", "0,0", "20,0", "20,4", "7,5"}));
    EXPECT_EQ(nodesAt(loop, made), 2u);
}

} // namespace

#include "WallPost.h"

#include "WallFixtures.h"

#include <gtest/gtest.h>

#include <string>

using SupportGen::BaseLinePoint;
using SupportGen::PostLadder;
using SupportGen::WallLattice;
using SupportGen::WallPost;

namespace {

// The default lattice: slope 45, link 1, diamond height 1, w 3, beam 1. At a first
// junction the pieces are hv = 0.7071, then an opening of gap1 = 2w + dh - 2hv = 5.586 and
// a node band of gap2 = dh + 2hv = 2.414, in turn.
const WallLattice Lattice(45, 1, 1, 3, 1);
constexpr double BaseHeight = 2.95;
const double Hv = Lattice.halfVertical;
const double Gap1 = 2 * 3 + 1 - 2 * Hv, Gap2 = 1 + 2 * Hv;

// The line's first point at x 0 and its first junction at x 0.5, with their heights.
struct StartPost
{
    StartPost(double top, double bottom) : StartPost(top, bottom, top, bottom) {}
    StartPost(double headTop, double headBottom, double junctionTop, double junctionBottom)
    {
        head.setTopZ(headTop);
        head.setBottomZ(headBottom);
        junction.setTopZ(junctionTop);
        junction.setBottomZ(junctionBottom);
        post.buildStartPost(&head, &junction);
    }

    BaseLinePoint head{{0, 0}};
    BaseLinePoint junction{{0.5, 0}};
    EmittedTriangles out;
    WallPost post{out.list, Lattice, BaseHeight};
};

::testing::AssertionResult sameHeights(const std::vector<double> &got, const std::vector<double> &want)
{
    bool same = got.size() == want.size();
    for (std::size_t i = 0; same && i < want.size(); ++i)
        same = std::fabs(got[i] - want[i]) < 1e-6;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(got) << " for " << ::testing::PrintToString(want);
}

// The post is one sheet; its border is its flagged edges plus the junction side where the
// lattice goes on (the sides beside openings are flagged).
void expectPostSheet(const std::vector<SupportGen::SlaTriangle *> &triangles)
{
    const auto border = expectOneSheet(triangles);
    for (const auto &edge : flaggedEdges(triangles))
        EXPECT_EQ(border.count(edge), 1u);
}

} // namespace

// A start post on the platform: a quad when the junction's top beam lies below
// max(hv, b); else divided at the lattice's heights, with the top beam's bottom as an entry
// only where the ladder ends in an opening (inside a node band it merges with the beam).
TEST(WallPostTest, StartPostOnThePlatform)
{
    struct Case
    {
        const char *name;
        double top;
        std::vector<double> ladder;
        std::size_t triangles;
    };
    const Case cases[] = {
        {"top beam below max(hv, b)", 0.9, {0, 1.9}, 2},
        {"ending in an opening", 5, {0, 1, 5, 6}, 0},
        {"ending in a node band", 7.5, {0, 1, Hv + Gap1, 8.5}, 0},
        {"ending in the next opening", 9.5, {0, 1, Hv + Gap1, Hv + Gap1 + Gap2, 9.5, 10.5}, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        StartPost p(k.top, -1);
        EXPECT_TRUE(sameHeights(columnHeights(p.junction), k.ladder));
        EXPECT_TRUE(sameHeights(columnHeights(p.head), k.ladder)) << "the outer side steps up with the ladder";
        if (k.triangles) {
            EXPECT_EQ(p.out.list.size(), k.triangles);
        }
        expectPostSheet(p.out.list);
        // The sides beside openings are outlined: from the bottom beam's top to the first
        // node band, and from the last band to the top beam.
        const auto flagged = flaggedEdges(p.out.list);
        std::size_t junctionSides = 0;
        for (const auto &edge : flagged)
            junctionSides += edge.first->column() == &p.junction && edge.second->column() == &p.junction;
        EXPECT_EQ(junctionSides, (k.ladder.size() - 2) / 2) << "one per opening";
    }
}

// On the object, a junction whose top beam comes within 0.001 of its bottom beam gets the
// body in the middle third of the gap between object and surface, as the band panels do.
TEST(WallPostTest, ShortColumnsTakeTheMiddleThird)
{
    StartPost p(4, 5.5);
    const double third = (2 * BaseHeight + 4 - 5.5) / 3;
    EXPECT_TRUE(sameHeights(columnHeights(p.junction), {5.5 - BaseHeight + third, 4 + BaseHeight - third}));
    EXPECT_TRUE(sameHeights(columnHeights(p.head), {5.5 - BaseHeight + third, 4 + BaseHeight - third}));
    expectPostSheet(p.out.list);
}

// The foot of both columns is made one: a platform column beside one on the object takes
// its bottom, and the ladder starts at the bottom beam's bottom.
TEST(WallPostTest, StartPostOnTheObject)
{
    StartPost p(12, -1, 12, 4);
    EXPECT_DOUBLE_EQ(p.head.bottomZ(), 4);
    const std::vector<double> ladder = columnHeights(p.junction);
    ASSERT_GE(ladder.size(), 3u);
    EXPECT_DOUBLE_EQ(ladder.front(), 3);
    EXPECT_DOUBLE_EQ(ladder.back(), 13);
    EXPECT_TRUE(sameHeights(columnHeights(p.head), ladder));
    expectPostSheet(p.out.list);
}

// A ladder keeps strictly increasing: a height within 1e-6 of the one before is that one;
// one below it (pieces overlapping at the column) goes in its place, and the sides it
// splits no longer border an opening.
TEST(WallPostTest, LadderStaysStrictlyIncreasing)
{
    PostLadder ladder;
    ladder.append(0, false);
    ladder.append(1, false);
    ladder.append(2, true);
    ladder.append(2 + 5e-7, false);
    ladder.append(1.5, true);
    ladder.append(3, false);
    EXPECT_TRUE(sameHeights(ladder.heights(), {0, 1, 1.5, 2, 3}));
    EXPECT_FALSE(ladder.openingBelow(2));
    EXPECT_FALSE(ladder.openingBelow(3));
}

// End posts over the whole cell: at every end distance, near the region limits of the
// lattice's phase too, and for both variants, the ladder at E is strictly increasing, keeps
// the heights where pieces meet E, and the post is one sheet. A thick link makes the
// opening gaps negative near the limits, where the appends would otherwise turn back.
TEST(WallPostTest, EndPostsOverTheWholeCell)
{
    const WallLattice thick(45, 2.4, 0.2, 3, 1);
    for (const WallLattice &lattice : {Lattice, thick}) {
        const double w = lattice.cellLength, hl = lattice.halfLink;
        std::vector<double> distances;
        for (double d = 0; d <= w; d += 0.125)
            distances.push_back(d);
        for (const double limit : {hl, w - hl})
            for (const double near : {-0.0011, -0.001, -0.0005, 0.0, 0.0005, 0.001, 0.0011})
                distances.push_back(limit + near);
        for (const double e : distances)
            for (const bool variantA : {true, false}) {
                SCOPED_TRACE("e " + std::to_string(e) + (variantA ? " A" : " B"));
                BaseLinePoint end{{0, 0}}, last{{0.5, 0}};
                end.setTopZ(14);
                last.setTopZ(14);
                EmittedTriangles out;
                WallPost post(out.list, lattice, BaseHeight);
                variantA ? post.buildEndPostA(&end, &last, e) : post.buildEndPostB(&end, &last, e);
                const std::vector<double> ladder = columnHeights(end);
                for (std::size_t i = 1; i < ladder.size(); ++i)
                    EXPECT_GT(ladder[i], ladder[i - 1] + PostLadder::SameHeight);
                expectPostSheet(out.list);
            }
    }
}

// A post whose junction side meets the lattice only at the beams has the two strip
// triangles of one quad, outlined all round but on the junction side.
TEST(WallPostTest, StripOfTwoEntriesIsAQuad)
{
    BaseLinePoint outer{{0, 0}}, junction{{1, 0}};
    EmittedTriangles out;
    WallPost post(out.list, Lattice, BaseHeight);
    PostLadder ladder;
    ladder.append(0, false);
    ladder.append(3, false);
    post.emitPostStrip(ladder, 0, 3, &outer, &junction);
    ASSERT_EQ(out.list.size(), 2u);
    EXPECT_EQ(flaggedEdges(out.list).size(), 3u);
    PostLadder single;
    single.append(0, false);
    post.emitPostStrip(single, 0, 3, &outer, &junction);
    EXPECT_EQ(out.list.size(), 2u) << "a ladder of one entry emits nothing";
    expectPostSheet(out.list);
}

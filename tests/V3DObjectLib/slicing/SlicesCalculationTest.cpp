/*
 * Checks the code that cuts a triangle mesh with a horizontal plane and links the resulting
 * segments into chains. A test builds a mesh, cuts it through Cut, looks at the loose segments,
 * then links them and looks at the chains' closure, direction and links. Segments are raw pointers
 * with one owner at a time: Cut until they are released, the chain list afterwards. Linking is
 * also compared with a slow reference walk on random, bow-tie and sphere input, where the order in
 * which segments are picked decides the result.
 */
#include "SliceFixtures.h"

#include "MeshTestSupport.h"
#include "SegmentChain.h"
#include "SegmentContourList.h"
#include "SliceSegment.h"
#include "SlicesCalculation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// The float nearest to 1e-7, widened to double, so it lies slightly above the double 1e-7.
const double Eps = double(1e-7f);

// The segments of a cut, deleted with the fixture unless handed to chains.
struct Cut
{
    std::vector<SliceSegment *> segments;
    int result = 0;
    double minXY[2] = {0, 0};
    double maxXY[2] = {0, 0};

    // The constructor does the cutting, so a temporary Cut can be checked in one expression; its
    // segments live until that expression ends.
    Cut(const StlObject &object, double z, double eps = Eps)
    {
        result = SlicesCalculation::intersectZPlane(object.triangleArray(), object.triangleCount(), z, segments,
                                                    minXY, maxXY, eps);
    }
    ~Cut()
    {
        for (SliceSegment *s : segments)
            delete s;
    }
    // Links the segments into chains, which take them over.
    int linkInto(SegmentContourList &chains, double z, StlObject *owner = nullptr)
    {
        // Ownership leaves this object before linking, so the destructor finds an empty vector and
        // cannot delete what the chains now hold. Checks on segments must therefore come before
        // this call.
        const std::vector<SliceSegment *> handed = release();
        return SlicesCalculation::linkSegments(handed, z, owner, chains);
    }
    std::vector<SliceSegment *> release()
    {
        std::vector<SliceSegment *> out;
        out.swap(segments);
        return out;
    }
};

// Each call makes three vertices of its own, even where triangles touch. Neighbours built this way
// share positions but no vertex objects, so their segments can only be joined by coordinates.
StlTriangle *addTriangle(StlObject &object, const Point3d &a, const Point3d &b, const Point3d &c)
{
    auto *va = new StlVertex(a), *vb = new StlVertex(b), *vc = new StlVertex(c);
    object.vertices().push_back(va);
    object.vertices().push_back(vb);
    object.vertices().push_back(vc);
    auto *t = new StlTriangle(nullptr, va, vb, vc);
    object.appendTriangle(t);
    return t;
}

// Twice the signed area of a closed chain, from its segment starts.
double chainArea(const SegmentChain &chain)
{
    double sum = 0;
    for (std::size_t k = 0; k < chain.size(); ++k) {
        const Point2D &p = chain.segment(k)->start, &q = chain.segment(k)->end;
        sum += p.x * q.y - q.x * p.y;
    }
    // With the halving this is the area itself, positive for a counter-clockwise chain. The unit
    // square's four terms are 0, 1, 1 and 0, which gives 2 / 2 = 1.
    return sum / 2;
}

// The chaining walk as written: rescan after every take.
std::vector<std::vector<SliceSegment *>> plainChains(const std::vector<SliceSegment *> &segments)
{
    const std::size_t n = segments.size();
    std::vector<bool> available(n, true);
    std::vector<std::vector<SliceSegment *>> chains;
    for (std::size_t seed = 0; seed < n; ++seed) {
        if (!available[seed])
            continue;
        available[seed] = false;
        std::deque<SliceSegment *> list{segments[seed]};
        // Restarting the scan after each take means the lowest free index that fits either end
        // always wins. The walk stops when a whole scan takes nothing.
        for (bool took = true; took;) {
            took = false;
            // Starting after the seed loses nothing: every lower index has already been a seed or
            // been taken by an earlier chain.
            for (std::size_t j = seed + 1; j < n && !took; ++j) {
                if (!available[j])
                    continue;
                // The back is tried before the front, so a segment that fits both ends is
                // appended. Swapping the two tests would change the expected order.
                if (pointsClose(segments[j]->start, list.back()->end, 1e-15)) {
                    list.push_back(segments[j]);
                    took = true;
                } else if (pointsClose(segments[j]->end, list.front()->start, 1e-15)) {
                    list.push_front(segments[j]);
                    took = true;
                }
                if (took)
                    available[j] = false;
            }
        }
        chains.emplace_back(list.begin(), list.end());
    }
    return chains;
}

// Takes over the segments, which end up in the local chain list. A failing ASSERT leaves only this
// function, so the caller goes on with its next input.
void expectSameChainsAsThePlainWalk(std::vector<SliceSegment *> segments)
{
    // Worked out before linking, while the segments are still untouched and owned by nobody else.
    const auto expected = plainChains(segments);
    SegmentContourList chains(true);
    ASSERT_EQ(SlicesCalculation::linkSegments(segments, 1.5, nullptr, chains), int(expected.size()));
    ASSERT_EQ(chains.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SegmentChain &chain = *chains.chain(i);
        ASSERT_EQ(chain.size(), expected[i].size()) << "chain " << i;
        // Compares pointers rather than coordinates, because the inputs can hold several segments
        // with equal ends and the exact one picked matters.
        for (std::size_t k = 0; k < chain.size(); ++k)
            ASSERT_EQ(chain.segment(k), expected[i][k]) << "chain " << i << " segment " << k;
        // Closing uses 1e-6, far looser than the 1e-15 used for linking, so a chain can count as
        // closed although its two ends were too far apart to link.
        const bool closes = chain.size() > 2 && pointsClose(chain.firstStart(), chain.lastEnd(), 1e-6);
        EXPECT_EQ(chain.isOpen(), !closes) << "chain " << i;
        EXPECT_EQ(chain.z, 1.5);
        if (closes) {
            EXPECT_EQ(chain.segment(0)->prev, chain.segment(chain.size() - 1));
        } else {
            EXPECT_EQ(chain.segment(0)->prev, nullptr);
            EXPECT_EQ(chain.segment(chain.size() - 1)->next, nullptr);
        }
    }
}

} // namespace

TEST(SlicesCalculation, ClassifiesTheContactOfATriangle)
{
    StlObject object;
    struct Case
    {
        const char *name;
        Point3d a, b, c;
        PlaneContact code;
    };
    // The plane is z = 0. The last point of the "in the plane" row lies 5e-8 above it, within Eps,
    // and so still counts as on it. Bottom and top edges share one code here; telling them apart
    // is left to the cut itself.
    const Case cases[] = {
        {"above", {0, 0, 1}, {1, 0, 1}, {0, 1, 2}, PlaneContact::None},
        {"below", {0, 0, -1}, {1, 0, -1}, {0, 1, -2}, PlaneContact::None},
        {"through the lowest vertex", {0, 0, 0}, {1, 0, 1}, {0, 1, 2}, PlaneContact::Point},
        {"through the highest vertex", {0, 0, -2}, {1, 0, -1}, {0, 1, 0}, PlaneContact::Point},
        {"across", {0, 0, -1}, {1, 0, 1}, {0, 1, 2}, PlaneContact::Segment},
        {"across through the middle vertex", {0, 0, -1}, {1, 0, 0}, {0, 1, 2}, PlaneContact::Segment},
        {"in the plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 5e-8}, PlaneContact::InPlane},
        {"bottom edge in the plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, PlaneContact::EdgeInPlane},
        {"top edge in the plane", {0, 0, 0}, {1, 0, -1}, {0, 1, 0}, PlaneContact::EdgeInPlane},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Point2D a, b;
        EXPECT_EQ(SlicesCalculation::classify(*addTriangle(object, c.a, c.b, c.c), 0, Eps, a, b), c.code);
    }
}

TEST(SlicesCalculation, CutsWhatItShouldOnce)
{
    struct Case
    {
        const char *name;
        int build; // 0 flat triangle, 1 unit cube, 2 tetrahedron
        double z;
        std::size_t segments;
    };
    // An edge lying in the plane counts only for a triangle that rises from it. At z = 0 the
    // cube's four walls each have one such triangle, giving 4 segments; at z = 1 the walls hang
    // below the plane and give none. Halfway up, all 8 wall triangles are crossed. Faces lying in
    // the plane and single touching points add nothing.
    const Case cases[] = {
        {"flat triangle in the plane", 0, 1, 0},
        {"cube cut at its bottom face", 1, 0, 4},
        {"cube cut at its top face", 1, 1, 0},
        {"cube cut through its middle", 1, 0.5, 8},
        {"plane through the tetrahedron's apex", 2, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject object;
        if (c.build == 0) {
            addTriangle(object, {0, 0, 1}, {1, 0, 1}, {0, 1, 1});
        } else if (c.build == 1) {
            buildCube(object);
        } else {
            // The base is listed clockwise as seen from above, so that it faces down and out of
            // the solid like the other three faces.
            addTriangle(object, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
            addTriangle(object, {0, 0, 0}, {1, 0, 0}, {0.3, 0.3, 1});
            addTriangle(object, {1, 0, 0}, {0, 1, 0}, {0.3, 0.3, 1});
            addTriangle(object, {0, 1, 0}, {0, 0, 0}, {0.3, 0.3, 1});
        }
        Cut cut(object, c.z);
        EXPECT_EQ(cut.result, 0);
        EXPECT_EQ(cut.segments.size(), c.segments);
        if (c.build != 1 || cut.segments.empty())
            continue;
        // The outline of the unit square, once, as one counter-clockwise ring.
        EXPECT_EQ(cut.minXY[0], 0);
        EXPECT_EQ(cut.minXY[1], 0);
        EXPECT_EQ(cut.maxXY[0], 1);
        EXPECT_EQ(cut.maxXY[1], 1);
        SegmentContourList chains(true);
        // Both cube cuts that give segments must join into a single ring, whether it has 4 or 8
        // segments. Passing the object here is what the owner check below relies on.
        ASSERT_EQ(cut.linkInto(chains, c.z, &object), 1);
        EXPECT_FALSE(chains.chain(0)->isOpen());
        EXPECT_EQ(chains.chain(0)->owner(), &object);
        EXPECT_DOUBLE_EQ(chainArea(*chains.chain(0)), 1);
        for (std::size_t k = 0; k < chains.chain(0)->size(); ++k)
            EXPECT_NE(chains.chain(0)->segment(k)->triangle, nullptr);
    }
}

TEST(SlicesCalculation, ClosedMeshesGiveCounterClockwiseOutersAndClockwiseHoles)
{
    StlObject sphere;
    buildUvSphere(sphere, 40, 21);
    StlObject torus;
    buildFlatTorus(torus, 48, 24);
    // Ring direction follows from the way the triangles face, so the sign checks below mean
    // something only if both meshes face outward.
    ASSERT_GT(signedVolume(sphere), 0);
    ASSERT_GT(signedVolume(torus), 0);

    Cut sphereCut(sphere, 10.3);
    SegmentContourList sphereChains(true);
    ASSERT_EQ(sphereCut.linkInto(sphereChains, 10.3), 1);
    EXPECT_FALSE(sphereChains.chain(0)->isOpen());
    EXPECT_GT(chainArea(*sphereChains.chain(0)), 0);

    Cut torusCut(torus, 0.7);
    SegmentContourList torusChains(true);
    ASSERT_EQ(torusCut.linkInto(torusChains, 0.7), 2);
    // The order of the two chains is not fixed by the test, so the outer ring is found by its
    // larger absolute area and only then checked for its sign.
    const double a0 = chainArea(*torusChains.chain(0)), a1 = chainArea(*torusChains.chain(1));
    EXPECT_FALSE(torusChains.chain(0)->isOpen());
    EXPECT_FALSE(torusChains.chain(1)->isOpen());
    // The outer ring is the larger one.
    EXPECT_GT(std::max(std::fabs(a0), std::fabs(a1)) == std::fabs(a0) ? a0 : a1, 0);
    EXPECT_LT(std::max(std::fabs(a0), std::fabs(a1)) == std::fabs(a0) ? a1 : a0, 0);
}

TEST(SlicesCalculation, SegmentsStartingOnABorderEdgeAreFlagged)
{
    // One open triangle: every edge is a border edge, and the cut starts on one.
    StlObject object;
    // The vertices lie at heights 0, 1 and 2. The plane at 0.5 crosses the first edge halfway, at
    // (1, 0), and the edge from the first to the third vertex a quarter of the way up, at (0,
    // 0.5).
    addTriangle(object, {0, 0, 0}, {2, 0, 1}, {0, 2, 2});
    connectEdges(object);
    Cut cut(object, 0.5);
    ASSERT_EQ(cut.segments.size(), 1u);
    EXPECT_EQ(cut.result, 2);
    EXPECT_EQ(cut.segments[0]->borderStart, 1);
    EXPECT_EQ(cut.segments[0]->triangle, object.triangleAt(0));

    // Without edges there is no border to find.
    StlObject bare;
    addTriangle(bare, {0, 0, 0}, {2, 0, 1}, {0, 2, 2});
    Cut bareCut(bare, 0.5);
    EXPECT_EQ(bareCut.result, 0);
    EXPECT_EQ(bareCut.segments[0]->borderStart, 0);
}

TEST(SlicesCalculation, SkipsDeletedDegenerateAndNonFiniteCuts)
{
    StlObject object;
    buildCube(object);
    object.triangleAt(4)->setDeleted(true); // a wall triangle at y = 0
    Cut cut(object, 0.5);
    // One of the 8 wall triangles is deleted, which leaves 7 segments.
    EXPECT_EQ(cut.segments.size(), 7u);

    StlObject sliver;
    // At height 0.5 the two crossed edges are at x = 0 and x = 2.5e-8. That is closer together
    // than Eps, so no segment is made.
    addTriangle(sliver, {0, 0, 0}, {0, 0, 1}, {1e-7, 0, 2});
    EXPECT_TRUE(Cut(sliver, 0.5).segments.empty());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The same object gave 7 segments with finite arguments, so an empty result here comes from
    // the height or tolerance passed in.
    EXPECT_TRUE(Cut(object, nan).segments.empty());
    EXPECT_TRUE(Cut(object, inf).segments.empty());
    EXPECT_TRUE(Cut(object, 0.5, nan).segments.empty());
    EXPECT_EQ(Cut(object, 0.5, inf).result, 0);

    std::vector<SliceSegment *> none;
    // With a count of zero, a null triangle array and null bounds are accepted.
    EXPECT_EQ(SlicesCalculation::intersectZPlane(nullptr, 0, 0.5, none, nullptr, nullptr, Eps), 0);
}

TEST(SlicesCalculation, LinksFewSegments)
{
    SegmentContourList chains(true);
    std::vector<SliceSegment *> none;
    EXPECT_EQ(SlicesCalculation::linkSegments(none, 0, nullptr, chains), 0);

    std::vector<SliceSegment *> one{new SliceSegment({0, 0}, {1, 0})};
    ASSERT_EQ(SlicesCalculation::linkSegments(one, 2, nullptr, chains), 1);
    EXPECT_TRUE(chains.chain(0)->isOpen());
    EXPECT_EQ(chains.chain(0)->z, 2);

    // There and back: two segments never make a closed chain.
    std::vector<SliceSegment *> two{new SliceSegment({0, 0}, {1, 0}), new SliceSegment({1, 0}, {0, 0})};
    // The return value counts the chains added by this call, not those in the list, which still
    // holds the chain from the call before. The new one is therefore chain 1.
    ASSERT_EQ(SlicesCalculation::linkSegments(two, 2, nullptr, chains), 1);
    EXPECT_TRUE(chains.chain(1)->isOpen());
    EXPECT_EQ(chains.chain(1)->size(), 2u);
}

TEST(SlicesCalculation, LinkingMatchesThePlainWalk)
{
    // Ends drawn from a few values, some within 1e-15 of each other and some just
    // beyond, so that many segments meet at each point (non-manifold) and the
    // tolerance decides.
    const double values[] = {0, 4e-16, -4e-16, 1, std::nextafter(1.0, 2.0), 1 + 1.2e-15, 3, 1e9,
                             std::nextafter(1e9, 2e9)};
    std::mt19937 random(26);
    // Closeness is not transitive among these values: 1 and 1 + 1.2e-15 are too far apart to link,
    // yet the double just after 1 is close to both. The two values near 1e9 differ by about
    // 1.2e-7, too much to link but near enough to close a chain.
    std::uniform_int_distribution<int> pick(0, int(std::size(values)) - 1);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        // Sizes run from 1 to 60, so single segments and pairs, which can never close, are covered
        // too.
        const int n = 1 + trial % 60;
        std::vector<SliceSegment *> segments;
        for (int i = 0; i < n; ++i)
            segments.push_back(new SliceSegment({values[pick(random)], values[pick(random)]},
                                                {values[pick(random)], values[pick(random)]}));
        expectSameChainsAsThePlainWalk(segments);
    }

    // A bow tie: two squares sharing a corner, their segments in a shuffled order.
    std::vector<SliceSegment *> bowTie{
        new SliceSegment({1, 1}, {2, 1}), new SliceSegment({0, 0}, {1, 0}), new SliceSegment({2, 2}, {1, 2}),
        new SliceSegment({1, 0}, {1, 1}), new SliceSegment({1, 2}, {1, 1}), new SliceSegment({0, 1}, {0, 0}),
        new SliceSegment({2, 1}, {2, 2}), new SliceSegment({1, 1}, {0, 1})};
    // Two segments end and two start at (1, 1), so the index order decides. The first segment
    // takes (1, 0)-(1, 1) at its front, and the walk goes on until all eight form one closed chain
    // that passes the corner twice.
    expectSameChainsAsThePlainWalk(bowTie);

    // A sliced sphere's segments, shuffled.
    StlObject sphere;
    buildUvSphere(sphere, 60, 31);
    Cut cut(sphere, -7.25);
    // Released because the helper's chains take the segments over; otherwise cut would delete them
    // a second time.
    std::vector<SliceSegment *> shuffled = cut.release();
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    expectSameChainsAsThePlainWalk(shuffled);
}

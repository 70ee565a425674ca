#include "MeshOperationsFixtures.h"

#include "HoleLoop.h"
#include "IntersectionRecord.h"
#include "MeshConsistency.h"
#include "MeshTestSupport.h"
#include "NearPairRecord.h"
#include "TriangleAngles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace {

// The horizontal triangle A (0, 0, 0), B (2, 0, 0), C (1, 2, 0) facing +z, area 2; at
// y = 0.5 it spans x from 0.25 to 1.75.
const std::vector<Point3d> Flat = {{0, 0, 0}, {2, 0, 0}, {1, 2, 0}};

// Flat as triangle 0 and the given triangle as triangle 1, each in a shell of its own.
struct CrossingPair
{
    TestObject object;

    explicit CrossingPair(const std::vector<Point3d> &second)
    {
        std::vector<Point3d> corners = Flat;
        corners.insert(corners.end(), second.begin(), second.end());
        buildMesh(object, corners, {{0, 1, 2}, {3, 4, 5}});
    }

    StlTriangle *flat() const { return object.triangleAt(0); }
    StlTriangle *other() const { return object.triangleAt(1); }
    IntersectionRecord *flatRecord() const { return flat()->intersections(); }
};

bool joinedByEdge(const StlVertex *a, const StlVertex *b) { return a->edgeTo(b) != nullptr; }

TEST(CutRecordTest, SegmentKindFromTheLocationCodes)
{
    struct Case
    {
        int a, b, kind;
    };
    const Case cases[] = {
        {0, 0, 0},  {-1, 0, 0}, {4, 0, 1}, {0, 6, 2}, {4, 6, 3}, {1, 2, 3},
        {1, 5, 3},  // vertex 0 and the edge opposite it cross the inside
        {1, 4, 5},  {6, 1, 5}, {2, 5, 5}, {5, 5, 5}, {3, 6, 5}, {3, 4, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(IntersectionRecord::segmentKind(c.a, c.b), c.kind);
    }
}

TEST(CutRecordTest, CrossingTrianglesAreListedOnceAndForgotten)
{
    CrossingPair pair({{5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
    StlTriangle *t = pair.flat();
    t->addIntersectingTriangle(pair.other());
    t->addIntersectingTriangle(pair.other());
    ASSERT_TRUE(t->hasIntersectionRecord());
    EXPECT_EQ(t->intersections()->triangleCount(), 1u);
    EXPECT_EQ(t->intersections()->addTriangle(pair.other()), 1);
    EXPECT_TRUE(t->isRecordedIntersection(pair.other()));
    pair.other()->addIntersectingTriangle(t);
    t->withdrawFromIntersections();
    EXPECT_FALSE(pair.other()->isRecordedIntersection(t));
    t->forgetIntersectingTriangle(pair.other());
    EXPECT_EQ(t->intersections()->triangleCount(), 0u);
    EXPECT_EQ(checkMeshConsistency(pair.object), "");
}

TEST(CutRecordTest, RecordedCrossings)
{
    struct Case
    {
        const char *name;
        std::vector<Point3d> other;
        bool recorded;
        int flatKind;  // -1: no segment
        int otherKind; // -1: no segment
        std::size_t lonePoints;
    };
    const Case cases[] = {
        // Side view an X: both sections run from boundary to boundary of both.
        {"X-cross", {{-0.5, 0.5, -1.5}, {2.5, 0.5, -1.5}, {1, 0.5, 1.5}}, true, 3, 3, 0},
        // A small fin through the middle: inside the flat one, across the fin.
        {"pierced", {{0.8, 0.5, -1}, {1.2, 0.5, -1}, {1, 0.5, 1}}, true, 0, 3, 0},
        // Its lowest corner 5e-7 above the plane is moved onto it.
        {"near vertex", {{1, 0.5, 5e-7}, {1.6, 0.5, -1}, {0.6, 0.5, 1}}, true, 0, 3, 0},
        // One edge of the fin passes exactly through corner C: a touch at one point.
        {"touch at a corner", {{0, 2, -1}, {2, 2, 1}, {0, 2, 1}}, false, -1, -1, 1},
        {"apart", {{5, 0, -1}, {6, 0, -1}, {5, 0, 1}}, false, -1, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrossingPair pair(c.other);
        std::vector<VertexPairRecord> lone;
        EXPECT_EQ(pair.flat()->recordIntersectionWith(pair.other(), lone), c.recorded);
        EXPECT_EQ(lone.size(), c.lonePoints);
        const IntersectionRecord *here = pair.flat()->intersections();
        const IntersectionRecord *there = pair.other()->intersections();
        if (c.flatKind < 0) {
            EXPECT_TRUE(!here || here->segmentCount() == 0);
            EXPECT_TRUE(!there || there->segmentCount() == 0);
        } else {
            ASSERT_TRUE(here && there);
            ASSERT_EQ(here->segmentCount(), 1u);
            ASSERT_EQ(there->segmentCount(), 1u);
            EXPECT_EQ(here->segmentAt(0)->kind, c.flatKind);
            EXPECT_EQ(there->segmentAt(0)->kind, c.otherKind);
            // One pair of end records, shared by both segments.
            EXPECT_EQ(here->segmentAt(0)->start, there->segmentAt(0)->start);
            EXPECT_EQ(here->segmentAt(0)->start->z, 0);
            EXPECT_EQ(here->segmentAt(0)->end->z, 0);
        }
        EXPECT_EQ(checkMeshConsistency(pair.object), "");
    }
    CrossingPair near({{1, 0.5, 5e-7}, {1.6, 0.5, -1}, {0.6, 0.5, 1}});
    std::vector<VertexPairRecord> lone;
    near.flat()->recordIntersectionWith(near.other(), lone);
    EXPECT_EQ(near.object.vertexAt(3)->z, 0);
}

// The flat triangle replaced along its segments: the pieces cover it and share the cut.
TEST(CutRecordTest, CrossedTriangleIsReplacedByPiecesAlongTheCut)
{
    struct Case
    {
        const char *name;
        std::vector<Point3d> other;
    };
    const Case cases[] = {
        {"X-cross", {{-0.5, 0.5, -1.5}, {2.5, 0.5, -1.5}, {1, 0.5, 1.5}}},
        {"pierced", {{0.8, 0.5, -1}, {1.2, 0.5, -1}, {1, 0.5, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrossingPair pair(c.other);
        std::vector<VertexPairRecord> lone;
        ASSERT_TRUE(pair.flat()->recordIntersectionWith(pair.other(), lone));
        const IntersectionSegment cut = *pair.flatRecord()->segmentAt(0);
        EXPECT_TRUE(pair.flat()->removeResolved());
        EXPECT_TRUE(pair.flat()->isDeleted());
        EXPECT_FALSE(pair.flat()->hasIntersectionRecord());
        EXPECT_GT(pair.object.triangleCount(), 3u);
        EXPECT_TRUE(joinedByEdge(cut.start, cut.end));
        EXPECT_NEAR(liveTriangleArea(pair.object) - pair.other()->area(), 2, 1e-9);
        pair.other()->deleteIntersectionRecord();
        EXPECT_EQ(checkMeshConsistency(pair.object), "");
    }
}

TEST(CutRecordTest, CutsMarkTheirEdgesNonManifold)
{
    CrossingPair pair({{-0.5, 0.5, -1.5}, {2.5, 0.5, -1.5}, {1, 0.5, 1.5}});
    std::vector<VertexPairRecord> lone;
    ASSERT_TRUE(pair.flat()->recordIntersectionWith(pair.other(), lone));
    const IntersectionSegment cut = *pair.flatRecord()->segmentAt(0);
    // No octree here, so no remapping: it would find no vertex and add new ones.
    EXPECT_TRUE(pair.flat()->splitByIntersections(false));
    StlEdge *e = cut.start->edgeTo(cut.end);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind(), EdgeKind::NonManifold);
    EXPECT_EQ(e->triangleCount(), 2u);
    // The part separation that stops at the mark gives the edge its kind by count again.
    e->setKind(EdgeKind::Regular);
    // A deleted triangle or one without a record is left alone.
    EXPECT_TRUE(pair.flat()->splitByIntersections(false));
    pair.other()->deleteIntersectionRecord();
    EXPECT_EQ(checkMeshConsistency(pair.object), "");
}

// A record of the flat triangle filled by hand: segments between the object's vertices
// at the given points.
struct HandRecord
{
    TestObject object;
    StlTriangle *owner = nullptr;

    HandRecord()
    {
        buildMesh(object, Flat, {{0, 1, 2}});
        owner = object.triangleAt(0);
    }

    // One vertex per position (the object has no octree to find them).
    StlVertex *at(const Point3d &p)
    {
        for (StlVertex *v : made)
            if (v->position().isSame(p))
                return v;
        made.push_back(object.findOrAddVertex(p));
        return made.back();
    }

    std::vector<StlVertex *> made;

    void add(const Point3d &a, const Point3d &b, int codeA, int codeB)
    {
        auto *s = new IntersectionSegment{at(a), at(b), std::uint8_t(codeA > 0), std::uint8_t(codeB > 0), 0};
        owner->addIntersectionSegment(s, codeA, codeB);
    }

    IntersectionRecord &record() { return *owner->intersections(); }
};

TEST(CutRecordTest, ResolvingSegments)
{
    struct Seg
    {
        Point3d a, b;
    };
    struct Case
    {
        const char *name;
        std::vector<Seg> in;
        std::vector<Seg> out; // in list order
    };
    const Point3d p{0.5, 0.5, 0}, q{1, 0.5, 0}, t{1.25, 0.5, 0}, s{1.5, 0.5, 0};
    const Case cases[] = {
        {"duplicate", {{p, q}, {p, q}}, {{p, q}}},
        {"same edge reversed", {{p, q}, {q, p}}, {{p, q}}},
        {"collinear from one start: the longer is shortened", {{p, q}, {p, s}}, {{p, q}, {q, s}}},
        {"the longer first", {{p, s}, {p, q}}, {{q, s}, {p, q}}},
        {"same start, opposite ways: kept", {{q, s}, {q, p}}, {{q, s}, {q, p}}},
        {"same end", {{p, s}, {q, s}}, {{p, q}, {q, s}}},
        {"X's end is Y's start, Y running back over X", {{q, s}, {s, p}}, {{q, s}, {q, p}}},
        {"X's start is Y's end, Y the shorter", {{q, s}, {t, q}}, {{t, s}, {t, q}}},
        {"not collinear: kept", {{p, q}, {p, {1, 1, 0}}}, {{p, q}, {p, {1, 1, 0}}}},
        {"crossing inside: both split at one vertex",
         {{{0.5, 0.5, 0}, {1.5, 0.5, 0}}, {{1, 0.25, 0}, {1, 1, 0}}},
         {{{0.5, 0.5, 0}, {1, 0.5, 0}}, {{1, 0.25, 0}, {1, 0.5, 0}}, {{1, 0.5, 0}, {1.5, 0.5, 0}}, {{1, 0.5, 0}, {1, 1, 0}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HandRecord hand;
        for (const Seg &seg : c.in)
            hand.add(seg.a, seg.b, 0, 0);
        EXPECT_TRUE(hand.record().resolveSegments());
        std::vector<std::pair<Point3d, Point3d>> got;
        for (int i = 0; i < hand.record().segmentCount(); ++i)
            got.emplace_back(hand.record().segmentAt(i)->start->position(), hand.record().segmentAt(i)->end->position());
        ASSERT_EQ(got.size(), c.out.size());
        // Order-independent comparison: every expected segment is present once.
        for (const Seg &want : c.out) {
            const auto found = std::find_if(got.begin(), got.end(), [&](const auto &g) {
                return g.first.isSame(want.a) && g.second.isSame(want.b);
            });
            EXPECT_NE(found, got.end()) << want.a.x << "," << want.a.y << " -> " << want.b.x << "," << want.b.y;
            if (found != got.end())
                got.erase(found);
        }
        EXPECT_EQ(checkMeshConsistency(hand.object), "");
    }
}

TEST(CutRecordTest, CrossingSplitSharesOneVertexAndSetsThePieceKinds)
{
    HandRecord hand;
    // Kind 3 across the triangle (edge 2 to edge 1) and a kind-0 stub crossing it.
    hand.add({0.25, 0.5, 0}, {1.75, 0.5, 0}, 6, 5);
    hand.add({1, 0.25, 0}, {1, 1, 0}, 0, 0);
    ASSERT_TRUE(hand.record().resolveSegments());
    ASSERT_EQ(hand.record().segmentCount(), 4u);
    const StlVertex *middle = hand.record().segmentAt(0)->end;
    EXPECT_TRUE(middle->position().isSame({1, 0.5, 0}));
    int kinds[4] = {};
    for (int i = 0; i < 4; ++i) {
        const IntersectionSegment *s = hand.record().segmentAt(i);
        EXPECT_TRUE(s->start == middle || s->end == middle);
        kinds[i] = s->kind;
    }
    EXPECT_EQ(kinds[0], 1); // the kind-3 segment up to the crossing
    EXPECT_EQ(kinds[2], 2); // and from it
    EXPECT_EQ(kinds[1], 0);
    EXPECT_EQ(kinds[3], 0);
}

TEST(CutRecordTest, ResolvingIsBoundedOnATangle)
{
    HandRecord hand;
    // A fan of nearly collinear, crossing segments: the comparisons restart after every
    // split, and the bound ends the pass either way.
    for (int i = 0; i < 12; ++i) {
        const double y = 0.3 + 0.01 * i;
        hand.add({0.3, y, 0}, {1.7, 0.9 - 0.01 * i, 0}, 0, 0);
    }
    hand.record().resolveSegments();
    EXPECT_LE(hand.record().segmentCount(), 252u);
}

TEST(CutRecordTest, KindFiveSegmentOnlyDividesTheOutline)
{
    HandRecord hand;
    // Along edge 0 (A-B), strictly inside it.
    hand.add({0.5, 0, 0}, {1.5, 0, 0}, 4, 4);
    EXPECT_EQ(hand.record().segmentAt(0)->kind, 5);
    hand.record().buildOutline();
    EXPECT_EQ(hand.record().segmentCount(), 0u);
    ASSERT_EQ(hand.record().loopCount(), 1u);
    std::vector<StlVertex *> ring;
    hand.record().loopAt(0)->collectPoints(ring);
    ASSERT_EQ(ring.size(), 5u);
    EXPECT_EQ(ring[0], hand.owner->vertex(0));
    EXPECT_TRUE(ring[1]->position().isSame({0.5, 0, 0}));
    EXPECT_TRUE(ring[2]->position().isSame({1.5, 0, 0}));
    EXPECT_EQ(ring[3], hand.owner->vertex(1));
}

TEST(CutRecordTest, PunchedHoleIsBridgedAndBothPiecesAreFilled)
{
    HandRecord hand;
    const Point3d square[4] = {{0.9, 0.4, 0}, {1.1, 0.4, 0}, {1.1, 0.6, 0}, {0.9, 0.6, 0}};
    for (int i = 0; i < 4; ++i)
        hand.add(square[i], square[(i + 1) % 4], 0, 0);
    hand.object.removeTriangle(hand.owner, true);
    ASSERT_TRUE(hand.record().retriangulate());
    hand.owner->deleteIntersectionRecord();
    EXPECT_NEAR(liveTriangleArea(hand.object), 2, 1e-9);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(joinedByEdge(hand.at(square[i]), hand.at(square[(i + 1) % 4])));
    EXPECT_EQ(checkMeshConsistency(hand.object), "");
}

// Two triangles on the diagonal (0, 0) - (2, 2) of a square, cut across it at its middle
// m: the lower one's segment lies wholly beyond the diagonal (in no piece of it), the
// upper one's runs from m inside. The lower one stays whole and meets the upper one's
// pieces at m in a T-junction: nothing of the surface goes missing.
TEST(CutRecordTest, ChainInNoPieceKeepsTheTriangleUncut)
{
    TestObject object;
    buildMesh(object, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2}, {0, 2, 3}});
    StlTriangle *lower = object.triangleAt(0), *upper = object.triangleAt(1);
    StlVertex *m = object.findOrAddVertex({1, 1, 0});
    StlVertex *inside = object.findOrAddVertex({0.6, 1.2, 0});
    lower->addIntersectionSegment(new IntersectionSegment{m, inside, 1, 0, 0}, 5, 0);
    upper->addIntersectionSegment(new IntersectionSegment{m, inside, 1, 0, 0}, 4, 0);

    EXPECT_FALSE(lower->removeResolved());
    EXPECT_FALSE(lower->isDeleted());
    EXPECT_FALSE(lower->hasIntersectionRecord());
    EXPECT_TRUE(upper->removeResolved());
    EXPECT_TRUE(upper->isDeleted());

    EXPECT_NEAR(liveTriangleArea(object), 4, 1e-9);
    // The upper pieces end at m on the lower triangle's whole edge.
    EXPECT_GT(m->triangleCount(), 0u);
    EXPECT_EQ(lower->edge(2)->triangleCount(), 1u);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

TEST(CutRecordTest, PreparingPairsNearVerticesOfCrossingTriangles)
{
    // The fin's corner (1, 0.5, 1e-5) lies within 0.00005 of the flat plane and projects
    // inside the flat triangle: a kind-2 pair.
    CrossingPair pair({{1, 0.5, 1e-5}, {1.6, 0.5, -1}, {0.6, 0.5, 1}});
    std::deque<NearPairRecord> pairs;
    EXPECT_TRUE(pair.other()->prepareIntersectionWith(pair.flat(), pairs));
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].kind, 2);
    EXPECT_EQ(pairs[0].targetTriangle, pair.flat());
    EXPECT_EQ(pairs[0].vertex->flags(), 1);

    CrossingPair apart({{5, 0, -1}, {6, 0, -1}, {5, 0, 1}});
    std::deque<NearPairRecord> none;
    EXPECT_FALSE(apart.flat()->prepareIntersectionWith(apart.other(), none));
    EXPECT_TRUE(none.empty());
}

TEST(CutRecordTest, MovingAVertexCarriesTheRecordedEndsOnItsEdges)
{
    HandRecord hand;
    // An end on edge 2 (C-A) at its middle, one on edge 0 (A-B) at a quarter.
    hand.add({0.5, 1, 0}, {0.5, 0, 0}, 6, 4);
    StlVertex *onCA = hand.record().segmentAt(0)->start, *onAB = hand.record().segmentAt(0)->end;
    // A moves from (0, 0, 0) to (0, 0, 1).
    EXPECT_EQ(hand.owner->moveIntersectionPoints(0, {0, 0, 1}), 0);
    EXPECT_DOUBLE_EQ(onCA->z, 0.5);
    EXPECT_DOUBLE_EQ(onAB->z, 0.75);

    // A triangle that degenerates along the moving corner's edges is taken out.
    TestObject sliver;
    buildMesh(sliver, {{0, 0, 0}, {1e-7, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    StlTriangle *t = sliver.triangleAt(0);
    t->makeIntersectionRecord();
    EXPECT_EQ(t->moveIntersectionPoints(0, {0, 0, 1}), -1);
    EXPECT_TRUE(t->isDeleted());
    EXPECT_EQ(sliver.liveTriangleCount(), 0u);
    EXPECT_EQ(checkMeshConsistency(hand.object), "");
    EXPECT_EQ(checkMeshConsistency(sliver), "");
}

// A curtain's triangle high on a sphere of radius 50 (near z = 45, where a step of single
// precision is about 4e-6 mm), cut from its diagonal to its right edge by the sphere's
// crossing: a chain of unevenly spaced points along a curve that bulges a little. Once
// its corner was clipped, the piece beside the chain used to be filled with slivers
// (angles to within a thousandth of a degree of 180), which single precision flattens
// into triangles of no area.
TEST(CutRecordTest, PiecesAlongAGentlyCurvedChainAreNoSlivers)
{
    const Point3d topLeft{20, 7.692308, 45.365854}, topRight{20, 10.769231, 45.365854};
    const Point3d bottomRight{20, 10.769231, 42.439024};
    struct Case
    {
        const char *name;
        int points;
        double bulge; // mm, away from the bottom-right corner, as the sphere's crossing does
    };
    const Case cases[] = {
        {"ten points bulging away from the corner", 10, 0.03},
        {"forty points bulging away from the corner", 40, 0.03},
        {"forty points bulging toward it", 40, -0.03},
        {"forty points bulging by a micrometre", 40, 0.001},
    };
    const double steps[] = {0.3, 1.7, 0.9, 0.05, 1.2, 0.6, 1.5, 0.2, 1.0, 0.8};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestObject object;
        buildMesh(object, {topLeft, topRight, bottomRight}, {{0, 1, 2}});
        StlTriangle *owner = object.triangleAt(0);
        owner->computeNormal();
        const Point3d start = (topLeft + bottomRight) * 0.5, end{20, 10.769231, 44.542146};
        const Point3d chord = end - start;
        Point3d awayFromCorner = Point3d{1, 0, 0}.cross(chord);
        awayFromCorner.normalize();
        double total = 0;
        for (int i = 0; i < c.points; ++i)
            total += steps[i % 10];
        std::vector<StlVertex *> chain{object.findOrAddVertex(start)};
        double t = 0;
        for (int i = 0; i + 1 < c.points; ++i) {
            t += steps[i % 10] / total;
            chain.push_back(object.findOrAddVertex(start + chord * t + awayFromCorner * (4 * c.bulge * t * (1 - t))));
        }
        chain.push_back(object.findOrAddVertex(end));
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            // The first end lies on edge 2 (bottom right to top left), the last on edge 1.
            const int codeStart = i == 0 ? 6 : 0, codeEnd = i + 2 == chain.size() ? 5 : 0;
            owner->addIntersectionSegment(new IntersectionSegment{chain[i], chain[i + 1], std::uint8_t(codeStart > 0),
                                                                  std::uint8_t(codeEnd > 0), 0},
                                          codeStart, codeEnd);
        }
        ASSERT_TRUE(owner->removeResolved());
        EXPECT_NEAR(liveTriangleArea(object), owner->area(), 1e-9);
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            EXPECT_TRUE(joinedByEdge(chain[i], chain[i + 1])) << "segment " << i;
        double widest = 0;
        int flattened = 0;
        for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
            const StlTriangle *piece = object.triangleAt(i);
            if (piece->isDeleted())
                continue;
            Point3d corners[3], rounded[3];
            for (int k = 0; k < 3; ++k) {
                corners[k] = piece->vertex(k)->position();
                rounded[k] = {float(corners[k].x), float(corners[k].y), float(corners[k].z)};
            }
            widest = std::max(widest, widestAngleDegrees(*piece));
            const Point3d turn = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
            if ((rounded[1] - rounded[0]).cross(rounded[2] - rounded[0]).dot(turn) <= 0)
                ++flattened;
        }
        EXPECT_LT(widest, 179);
        EXPECT_EQ(flattened, 0); // pieces whose single-precision corners lose their turn
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
}

} // namespace

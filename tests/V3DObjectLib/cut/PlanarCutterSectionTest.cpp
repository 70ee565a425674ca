#include "PlanarCutter.h"

#include "Contour3D.h"
#include "MeshFixtures.h"
#include "MeshShapes.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

const Point3d Up{0, 0, 1};

// Every triangle's section, in triangle order (the octree walk gives the same set).
void collectSection(PlanarCutter &cutter, const MeshShape &shape)
{
    StlObject object;
    MeshShapes::addShape(object, shape);
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        Point3d section[2];
        if (object.triangleAt(i)->planeSection(cutter.planePoint(), cutter.planeNormal(), section) == 2)
            cutter.addSectionSegment(section[0], section[1]);
    }
}

void traceSection(PlanarCutter &cutter)
{
    cutter.buildSegmentTree();
    cutter.resolveCrossings(cutter.segments());
    cutter.traceContours(cutter.points(), cutter.contours());
    cutter.removeNestedContours(cutter.contours());
}

// The contours of shape in the plane z = height.
std::deque<Contour3D *> &sectionAt(PlanarCutter &cutter, const MeshShape &shape, double height)
{
    cutter.setPlane({0, 0, height}, Up);
    collectSection(cutter, shape);
    traceSection(cutter);
    return cutter.contours();
}

bool isClosed(const Contour3D &c)
{
    return c.points().size() > 3 && c.points().front()->isSame(*c.points().back());
}

// The absolute shoelace area in x and y after turning the points by toPlane, an open
// contour closed by its last edge.
double areaInPlane(const Contour3D &c, const Quaterniond &toPlane)
{
    double twice = 0;
    const auto &p = c.points();
    for (std::size_t i = 0; i < p.size(); ++i) {
        Point3d a, b;
        toPlane.rotate(a, *p[i]);
        toPlane.rotate(b, *p[(i + 1) % p.size()]);
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

double areaInXY(const Contour3D &c) { return areaInPlane(c, Quaterniond()); }

MeshShape overlappingBoxes()
{
    MeshShape shape = MeshShapes::box({0, 0, 0}, {2, 2, 2});
    MeshShapes::append(shape, MeshShapes::box({1, 1, 0}, {3, 3, 2}));
    return shape;
}

// A square contour of half-width r about the origin in z = 0.
Contour3D *square(double r)
{
    const Point3d corners[] = {{-r, -r, 0}, {r, -r, 0}, {r, r, 0}, {-r, r, 0}, {-r, -r, 0}};
    auto *c = new Contour3D(corners, 5);
    c->setNormal(Up);
    c->updateBounds();
    return c;
}

} // namespace

TEST(PlanarCutterSection, ClosedCubeGivesOneClosedContour)
{
    PlanarCutter cutter;
    const auto &contours = sectionAt(cutter, MeshShapes::cube(2.0), 1.0);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_TRUE(isClosed(*contours[0]));
    EXPECT_NEAR(areaInXY(*contours[0]), 4.0, 1e-12);
    for (const PlanarCutPoint *p : cutter.points())
        EXPECT_TRUE(p->visited);
}

TEST(PlanarCutterSection, TubeKeepsItsOuterContour)
{
    PlanarCutter cutter;
    const auto &contours = sectionAt(cutter, MeshShapes::nestedCubes(3.0, 1.0, true), 1.5);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_NEAR(areaInXY(*contours[0]), 9.0, 1e-12);
}

TEST(PlanarCutterSection, OverlappingBoxesCrossAndTraceTheirUnionFirst)
{
    PlanarCutter cutter;
    const auto &contours = sectionAt(cutter, overlappingBoxes(), 1.0);
    ASSERT_EQ(contours.size(), 1u);
    const Contour3D &outline = *contours[0];
    EXPECT_TRUE(isClosed(outline));
    EXPECT_NEAR(areaInXY(outline), 7.0, 1e-12);
    // The first contour starts at the lowest start along the normal's minor axis (x).
    EXPECT_NEAR(outline.points().front()->x, 0.0, 1e-12);
}

TEST(PlanarCutterSection, PlaneThroughVerticesMergesTheirSections)
{
    // A sphere's ring of corners at z = 0: neighbouring triangles meet in those corners.
    const MeshShape sphere = MeshShapes::sphere({}, 10, 4, 12);
    PlanarCutter cutter;
    const auto &contours = sectionAt(cutter, sphere, 0.0);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_TRUE(isClosed(*contours[0]));
    EXPECT_EQ(cutter.points().size(), 12u);
}

TEST(PlanarCutterSection, DegenerateSegmentIsRetiredAndUnused)
{
    PlanarCutter cutter;
    cutter.setPlane({}, Up);
    cutter.addSectionSegment({1, 1, 0}, {1, 1 + 1e-7, 0});
    ASSERT_EQ(cutter.segments().size(), 1u);
    EXPECT_EQ(cutter.segments()[0]->retired, 1);
    EXPECT_EQ(cutter.points().size(), 1u);
    cutter.traceContours(cutter.points(), cutter.contours());
    EXPECT_TRUE(cutter.contours().empty());
}

TEST(PlanarCutterSection, PositionsStraddlingARoundingBoundaryMayStayTwoPoints)
{
    const Point3d below{0.000015 - 4e-7, 0, 0};
    const Point3d above{0.000015 + 4e-7, 0, 0};
    ASSERT_NE(PlanarCutter::pointBucket(below), PlanarCutter::pointBucket(above));
    // The square's last segment ends just across the boundary from where the first began:
    // the two ends stay apart, so the walk finds no segment there and goes back.
    PlanarCutter cutter;
    cutter.setPlane({}, Up);
    cutter.addSectionSegment(below, {2, 0, 0});
    cutter.addSectionSegment({2, 0, 0}, {2, 2, 0});
    cutter.addSectionSegment({2, 2, 0}, {0, 2, 0});
    cutter.addSectionSegment({0, 2, 0}, above);
    EXPECT_EQ(cutter.points().size(), 5u);
    traceSection(cutter);
    ASSERT_EQ(cutter.contours().size(), 1u);
    const Contour3D &contour = *cutter.contours()[0];
    ASSERT_EQ(contour.points().size(), 5u);
    EXPECT_EQ(contour.points().front()->x, below.x);
    EXPECT_EQ(contour.points().back()->x, above.x);
}

TEST(PlanarCutterSection, EqualPositionsMergeWithinATolerance)
{
    PlanarCutter cutter;
    cutter.setPlane({}, Up);
    cutter.addSectionSegment({0, 0, 0}, {1, 0, 0});
    cutter.addSectionSegment({1 + 5e-7, 0, 0}, {1, 1, 0});
    EXPECT_EQ(cutter.points().size(), 3u);
    EXPECT_EQ(cutter.points()[1]->segments.size(), 2u);
}

TEST(PlanarCutterSection, SegmentCrossedThreeTimesSplitsIntoPiecesThatDoNotOverlap)
{
    PlanarCutter cutter;
    cutter.setPlane({}, Up);
    cutter.addSectionSegment({0, 0, 0}, {4, 0, 0});
    for (double x : {1.0, 2.0, 3.0})
        cutter.addSectionSegment({x, -1, 0}, {x, 1, 0});
    cutter.buildSegmentTree();
    ASSERT_TRUE(cutter.resolveCrossings(cutter.segments()));
    double liveLengthOnAxis = 0;
    int livePiecesOnAxis = 0;
    for (const PlanarCutSegment *s : cutter.segments())
        if (!s->retired && s->start->y == 0 && s->end->y == 0) {
            liveLengthOnAxis += s->end->position().distance(s->start->position());
            ++livePiecesOnAxis;
        }
    EXPECT_EQ(livePiecesOnAxis, 4);
    EXPECT_NEAR(liveLengthOnAxis, 4.0, 1e-12);
}

TEST(PlanarCutterSection, NestedContoursGoInEveryOrder)
{
    // A ⊃ B ⊃ C: only A stays, whatever the order, and nothing is deleted twice.
    std::vector<int> order{0, 1, 2};
    do {
        SCOPED_TRACE(::testing::Message() << order[0] << order[1] << order[2]);
        const double sizes[] = {3, 2, 1};
        std::deque<Contour3D *> contours;
        for (int i : order)
            contours.push_back(square(sizes[i]));
        PlanarCutter cutter;
        cutter.setPlane({}, Up);
        EXPECT_TRUE(cutter.removeNestedContours(contours));
        ASSERT_EQ(contours.size(), 1u);
        EXPECT_EQ(contours[0]->max().x, 3);
        delete contours[0];
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(PlanarCutterSection, FewerThanTwoGiveFalse)
{
    PlanarCutter cutter;
    cutter.setPlane({}, Up);
    std::deque<Contour3D *> none;
    EXPECT_FALSE(cutter.removeNestedContours(none));
    EXPECT_FALSE(cutter.resolveCrossings(cutter.segments()));
}

TEST(PlanarCutter, NormalAlongZTurnsNothing)
{
    for (const Point3d &normal : {Point3d{0, 0, 1}, Point3d{0, 0, -3}}) {
        PlanarCutter cutter;
        cutter.setPlane({}, normal);
        Point3d turned;
        cutter.rotation().rotate(turned, {1, 2, 3});
        EXPECT_TRUE(turned.isSame({1, 2, 3}));
    }
}

TEST(PlanarCutter, TiltedPlaneTurnsItsNormalUp)
{
    PlanarCutter cutter;
    cutter.setPlane({}, {1, 1, 1});
    Point3d turned;
    cutter.rotation().rotate(turned, cutter.planeNormal());
    EXPECT_TRUE(turned.isSame(Up));
}

TEST(PlanarCutter, ClearResetsSectionDataAndBounds)
{
    PlanarCutter cutter;
    cutter.setPlane({}, Up);
    collectSection(cutter, MeshShapes::cube(100.0, {-50, -50, -50}));
    traceSection(cutter);
    cutter.clear();
    EXPECT_TRUE(cutter.points().empty());
    EXPECT_TRUE(cutter.segments().empty());
    EXPECT_TRUE(cutter.contours().empty());
    EXPECT_EQ(cutter.segmentTree(), nullptr);
    // A later small section sizes its own tree.
    collectSection(cutter, MeshShapes::cube(1.0, {0, 0, -0.5}));
    cutter.buildSegmentTree();
    EXPECT_NEAR(cutter.treeSide(), 1 + 2e-6, 1e-9);
}

// The section as a cut collects it, through the source's octree, against the per-triangle
// scan: the same segments, each triangle's mark cleared afterwards.
TEST(PlanarCutterSection, OctreeWalkCollectsTheSectionOfEveryCrossingTriangle)
{
    // Placed so that no corner of the union lies level with another: the point test of the
    // nested contours stays clear of its horizontal-edge case.
    MeshShape overlapping = MeshShapes::box({0, 0, 0}, {2, 2, 2});
    MeshShapes::append(overlapping, MeshShapes::box({1.2, 0.7, 0}, {3.2, 2.7, 2}));
    // A bar whose long sides are each crossed by three bars, four times on one segment: no
    // piece may overlap another, or it traces into a contour of its own.
    MeshShape crossedBar = MeshShapes::box({0, 0, 0}, {10, 1, 1});
    for (double x : {1.5, 3.5, 7.0})
        MeshShapes::append(crossedBar, MeshShapes::box({x, -1, 0}, {x + 0.5, 2, 1}));
    struct Case {
        const char *name;
        MeshShape shape;
        Point3d point, normal;
        std::size_t traced, kept;
        double area; // of the kept contours in the plane frame; < 0: not checked
    };
    const Case cases[] = {
        {"cube through its middle", MeshShapes::cube(2.0), {0, 0, 1}, Up, 1, 1, 4},
        {"tube: the inner contour goes", MeshShapes::nestedCubes(3.0, 1.0, true), {0, 0, 1.5}, Up, 2, 1, 9},
        {"overlapping boxes cross", overlapping, {0, 0, 1}, Up, 2, 1, 8 - 0.8 * 1.3},
        {"cube on a tilted plane: a hexagon", MeshShapes::cube(2.0), {1, 1, 1}, {1, 1, 1}, 1, 1, 3 * std::sqrt(3.0)},
        {"a bar crossed by three bars", crossedBar, {0, 0, 0.5}, Up, 4, 1, 13},
        {"torus above its middle", MeshShapes::torus(48, 24), {0, 0, 5}, Up, 2, 1, -1},
        {"plane below the cube", MeshShapes::cube(2.0), {0, 0, -1}, Up, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MeshFixtures::OctreeObject object;
        MeshShapes::addShape(object, c.shape, object.newShell());
        object.buildOctree();
        PlanarCutter cutter;
        cutter.setPlane(c.point, c.normal);
        cutter.source = &object;
        EXPECT_EQ(cutter.collectSectionContours(), c.traced);
        ASSERT_EQ(cutter.contours().size(), c.kept);
        double area = 0;
        for (const Contour3D *contour : cutter.contours()) {
            EXPECT_TRUE(isClosed(*contour));
            area += areaInPlane(*contour, cutter.rotation());
        }
        if (c.area >= 0) {
            EXPECT_NEAR(area, c.area, 1e-9);
        }
        PlanarCutter walk;
        walk.setPlane(c.point, c.normal);
        EXPECT_TRUE(object.resetOctreeForCut(walk));
        std::size_t crossing = 0;
        for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
            Point3d section[2];
            crossing += object.triangleAt(i)->planeSection(walk.planePoint(), walk.planeNormal(), section) == 2;
            EXPECT_EQ(object.triangleAt(i)->passState(), 0);
        }
        EXPECT_EQ(walk.segments().size(), crossing);
    }
}

TEST(PlanarCutterSection, NoOctreeNoSection)
{
    StlObject object;
    MeshShapes::addShape(object, MeshShapes::cube(2.0));
    PlanarCutter cutter;
    cutter.setPlane({0, 0, 1}, Up);
    EXPECT_FALSE(object.resetOctreeForCut(cutter));
    cutter.source = &object;
    EXPECT_EQ(cutter.collectSectionContours(), 0u);
    EXPECT_TRUE(cutter.segments().empty());
    EXPECT_TRUE(cutter.contours().empty());
}

// The point index against the obvious way: 256 lists scanned in order for the first equal
// point. The positions crowd rounding boundaries, where equal points may round apart and
// land in the same bucket or in different ones.
TEST(PlanarCutterSection, PointMergingMatchesAScanOfTheBuckets)
{
    std::mt19937 random(29);
    std::uniform_real_distribution<double> near(-1.6e-6, 1.6e-6);
    std::uniform_int_distribution<int> step(0, 3);
    std::vector<Point3d> positions;
    for (int i = 0; i < 4000; ++i)
        positions.push_back({(step(random) + 0.5) * 1e-5 + near(random), 3 * 1e-5 + near(random),
                             (step(random) - 1.5) * 1e-5 + near(random)});
    // Boundaries in x whose two roundings share a bucket: there equal points that round
    // apart still merge.
    std::uniform_real_distribution<double> within(-3e-6, 3e-6);
    int boundaries = 0;
    for (int k = 0; boundaries < 3; ++k) {
        const double boundary = (k + 0.5) * 1e-5;
        if (PlanarCutter::pointBucket({boundary - 4e-7, 3e-5, 0}) != PlanarCutter::pointBucket({boundary + 4e-7, 3e-5, 0}))
            continue;
        ++boundaries;
        for (int i = 0; i < 500; ++i)
            positions.push_back({boundary + near(random), 3e-5 + within(random), within(random)});
    }

    std::vector<std::vector<std::size_t>> buckets(PlanarCutter::BucketCount);
    std::vector<Point3d> made;
    std::vector<std::size_t> expected;
    for (const Point3d &p : positions) {
        std::vector<std::size_t> &bucket = buckets[std::size_t(PlanarCutter::pointBucket(p))];
        const auto equal = std::find_if(bucket.begin(), bucket.end(), [&](std::size_t q) { return made[q] == p; });
        if (equal != bucket.end()) {
            expected.push_back(*equal);
            continue;
        }
        expected.push_back(made.size());
        bucket.push_back(made.size());
        made.push_back(p);
    }

    PlanarCutter cutter;
    cutter.setPlane({}, Up);
    for (std::size_t i = 0; i + 1 < positions.size(); i += 2)
        cutter.addSectionSegment(positions[i], positions[i + 1]);
    ASSERT_EQ(cutter.points().size(), made.size());
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i + 1 < positions.size(); i += 2) {
        const PlanarCutSegment &s = *cutter.segments()[i / 2];
        mismatches += s.start != cutter.points()[expected[i]];
        mismatches += s.end != cutter.points()[expected[i + 1]];
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(positions.size() - made.size(), positions.size() / 2); // most merged with an earlier one
    EXPECT_GT(made.size(), 64u);              // and many stayed apart
}

/*
 * Checks the geometric questions a HoleLoop answers about its ring (point containment, extents,
 * nearest edge end, segment crossing, winding) and the debug dump. Most tests put corner points
 * into a PlaneLoop, which builds the ring on vertices without triangles and sets the normal by
 * hand, so the test and not a measurement chooses the plane of projection. An empty loop is asked
 * much the same questions to pin down its neutral answers. The dump tests work inside a
 * PrivateHome and read files back from disk.
 */
#include "HoleLoopFixtures.h"
#include "PrivateHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A loop over new free vertices at the points, with the given normal.
struct PlaneLoop
{
    // Node k stands on points[k], so a test can name a corner by its index in the list.
    // computeCenterAndNormal is not called, so the normal stays exactly the given one.
    explicit PlaneLoop(const std::vector<Point3d> &points, Point3d normal = {0, 0, 1}) : loop(nullptr)
    {
        nodes = vertices.add(points);
        loop.buildFromPoints(nodes);
        loop.setNormal(normal);
    }
    // Declared before the loop so that it is destroyed after it: the nodes point at these
    // vertices.
    FreeVertices vertices;
    std::vector<StlVertex *> nodes;
    HoleLoop loop;
};

const std::vector<Point3d> Square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

TEST(HoleLoopQueryTest, ContainsPointCountsBoundaryAsInsideAndRayVerticesOnce)
{
    struct Case
    {
        const char *name;
        std::vector<Point3d> ring;
        Point3d point;
        bool inside;
    };
    // A pentagon whose right tip (3, 1) lies on the ray from (1, 1); two peaks at y = 2
    // that the ray from (-1, 2) only touches.
    const std::vector<Point3d> pentagon = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}};
    const std::vector<Point3d> crown = {{0, 0, 0}, {4, 0, 0}, {3, 2, 0}, {2, 1, 0}, {1, 2, 0}};
    // The ray runs towards +x. From (1, 1) it leaves the pentagon at the tip (3, 1), where two
    // edges end: counting both would give an even number of crossings and call the point outside.
    const std::vector<Case> cases = {
        {"centre", Square, {1, 1, 0}, true},
        {"outside", Square, {3, 1, 0}, false},
        {"on an edge", Square, {1, 0, 0}, true},
        {"on a vertical edge", Square, {2, 1, 0}, true},
        {"within 1e-6 of a corner", Square, {2 + 5e-7, 2 + 5e-7, 0}, true},
        {"just beyond a corner", Square, {2 + 1e-5, 2 + 1e-5, 0}, false},
        {"vertex on the ray", pentagon, {1, 1, 0}, true},
        {"ray touching two peaks", crown, {-1, 2, 0}, false},
        {"in the crown's notch", crown, {2, 1.5, 0}, false},
        {"under the notch", crown, {2, 0.5, 0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlaneLoop p(c.ring);
        EXPECT_EQ(p.loop.containsPoint(c.point), c.inside);
    }
}

TEST(HoleLoopQueryTest, ContainsPointWorksInThePlaneOfTheNormal)
{
    // The square stood up in x = 5, normal +x: the test runs in the y-z plane.
    PlaneLoop p({{5, 0, 0}, {5, 2, 0}, {5, 2, 2}, {5, 0, 2}}, {1, 0, 0});
    EXPECT_TRUE(p.loop.containsPoint(5, 1, 1));
    EXPECT_TRUE(p.loop.containsPoint(7, 1, 1)); // off the plane, inside in projection
    EXPECT_FALSE(p.loop.containsPoint(5, 3, 1));
}

TEST(HoleLoopQueryTest, MeasuresOfASquare)
{
    PlaneLoop p({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}});
    EXPECT_NEAR(p.loop.meanEdgeLength(), 2.0, 1e-12);
    Point3d min, max;
    ASSERT_TRUE(p.loop.bounds(min, max));
    // The box is widened by 1e-6 on both sides of an axis: x runs from -1e-6 to 2 + 1e-6, hence
    // the size 2 + 2e-6 below. Even the flat z range gets a thickness this way.
    EXPECT_NEAR(min.x, -1e-6, 1e-15);
    EXPECT_NEAR(max.y, 2 + 1e-6, 1e-15);
    EXPECT_NEAR(min.z, 1 - 1e-6, 1e-15);
    EXPECT_NEAR(max.z, 1 + 1e-6, 1e-15);
    EXPECT_EQ(p.loop.boxMin().x, min.x);
    EXPECT_EQ(p.loop.boxMax().y, max.y);
    EXPECT_NEAR(p.loop.boxSize(), 2 + 2e-6, 1e-15);
    EXPECT_NEAR(p.loop.normalExtent(), 0.0, 1e-15);
    EXPECT_NEAR(p.loop.cachedNormalExtent(), 0.0, 1e-15);
    Point3d turn;
    ASSERT_TRUE(p.loop.normalFromEdges(turn));
    EXPECT_NEAR(turn.z, 1.0, 1e-12);
}

TEST(HoleLoopQueryTest, NormalExtentIsTheSpreadAlongTheNormal)
{
    // The heights along +z are 0, 1, 0 and 3, so the spread is 3 - 0 = 3.
    PlaneLoop p({{0, 0, 0}, {2, 0, 1}, {2, 2, 0}, {0, 2, 3}});
    EXPECT_NEAR(p.loop.normalExtent(), 3.0, 1e-12);
}

TEST(HoleLoopQueryTest, ExtremeNodeTakesTheFirstOfEqualNodes)
{
    PlaneLoop p({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    double value = 0;
    // Axis 0 is x: nodes 1 and 2 both reach x = 2 and the earlier one wins. On axis 1 the tie at y
    // = 2 is between nodes 2 and 3.
    EXPECT_EQ(p.loop.extremeNode(0, value), p.loop.nodes()[1]);
    EXPECT_EQ(value, 2.0);
    EXPECT_EQ(p.loop.extremeNode(1, value), p.loop.nodes()[2]);
}

TEST(HoleLoopQueryTest, NearestEdgeEndIsTheNearerEndOfTheNearestEdge)
{
    struct Case
    {
        const char *name;
        Point3d point;
        std::size_t node;
    };
    // For (0.5, -1) the foot on the bottom edge is 0.5 from node 0 and 1.5 from node 1. A tie goes
    // to the edge's end. For (3, 3) two edges are equally near, and both meet in node 2.
    const std::vector<Case> cases = {
        {"near the start of the bottom edge", {0.5, -1, 0}, 0},
        {"near its end", {1.5, -1, 0}, 1},
        {"on its middle: the end", {1, -1, 0}, 1},
        {"beyond the top right corner", {3, 3, 0}, 2},
    };
    PlaneLoop p(Square);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p.loop.nearestEdgeEnd(c.point), p.loop.nodes()[c.node]);
    }
}

TEST(HoleLoopQueryTest, SegmentsCrossInTheLoopsPlane)
{
    PlaneLoop p(Square);
    // Off the plane at different heights: only the projection counts.
    EXPECT_TRUE(p.loop.intersectsSegment({0, 0, 5}, {2, 2, 5}, {0, 2, -3}, {2, 0, 7}));
    // Parallel segments, at y = 0 and y = 1.
    EXPECT_FALSE(p.loop.intersectsSegment({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}));
}

TEST(HoleLoopQueryTest, WindingBetweenTwoNodes)
{
    // A counter-clockwise hexagon.
    const std::vector<Point3d> hexagon = {{2, 0, 0}, {4, 0, 0}, {5, 2, 0}, {4, 4, 0}, {2, 4, 0}, {1, 2, 0}};
    PlaneLoop ccw(hexagon);
    EXPECT_TRUE(ccw.loop.turnsPositively(ccw.loop.nodes()[0], ccw.loop.nodes()[4]));
    // The same points in the same order: seen against the reversed normal the ring runs clockwise,
    // so the answer flips.
    PlaneLoop cw(hexagon, {0, 0, -1});
    EXPECT_FALSE(cw.loop.turnsPositively(cw.loop.nodes()[0], cw.loop.nodes()[4]));
}

TEST(HoleLoopQueryTest, AnEmptyLoopAnswersNeutrally)
{
    HoleLoop loop(nullptr);
    loop.setNormal({0, 0, 1});
    // The sevens are sentinels: a query that fails must leave its output arguments as they were.
    Point3d min(7, 7, 7), max(7, 7, 7), turn(7, 7, 7);
    double value = 7;
    EXPECT_FALSE(loop.bounds(min, max));
    EXPECT_EQ(min.x, 7.0);
    EXPECT_FALSE(loop.containsPoint(0, 0, 0));
    EXPECT_EQ(loop.meanEdgeLength(), 0.0);
    EXPECT_EQ(loop.normalExtent(), 0.0);
    EXPECT_EQ(loop.extremeNode(0, value), nullptr);
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(loop.nearestEdgeEnd({1, 1, 1}), nullptr);
    EXPECT_FALSE(loop.intersectsSegment({0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}));
    EXPECT_FALSE(loop.normalFromEdges(turn));
    EXPECT_EQ(turn.x, 7.0);
    EXPECT_FALSE(loop.dumpToFile(0));
    EXPECT_EQ(loop.maxRadius(), 0.0);
    EXPECT_EQ(loop.updateNodes(), 0);
    EXPECT_EQ(loop.splitAtMarkedNodes(), nullptr);
    // A new loop counts as valid until it is measured, so this call is what makes the empty loop
    // invalid.
    loop.computeCenterAndNormal();
    EXPECT_FALSE(loop.isValid());
}

// --- the debug dump --------------------------------------------------------------------

QString dumpPath(int n)
{
    // Looks the folder up at each call, so a test must call it while its PrivateHome is alive.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/dump_hole_%1.dmp").arg(n);
}

TEST(HoleLoopDumpTest, AnEvenWindingIsDumpedToThePrivateDataFolder)
{
    PrivateHome home;
    ASSERT_TRUE(home.isValid());
    // In a square the part from node 0 to node 2 turns once each way.
    PlaneLoop p({{0, 0, 0}, {2, 0, 0}, {2, 2.5, 0}, {0, 2, 0}});
    // The even count gives false and, as a side effect, writes dump number 0, which is read back
    // below.
    EXPECT_FALSE(p.loop.turnsPositively(p.loop.nodes()[0], p.loop.nodes()[2]));
    QFile dump(dumpPath(0));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(dump.readAll(), QByteArray("0,0,0\n2,0,0\n2,2.5,0\n0,2,0\n"));
    EXPECT_FALSE(QFileInfo(dumpPath(0)).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("dump_hole_0.dmp")));
}

TEST(HoleLoopDumpTest, ALinkAtTheDumpNameIsNotFollowed)
{
    PrivateHome home;
    ASSERT_TRUE(home.isValid());
    const QString target = home.path() + "/target.txt";
    {
        // The inner scope closes the file, so its content is on disk before the link is made and
        // the dump is tried.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // The folder must exist before a link can be created in it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dumpPath(3)).path()));
    ASSERT_TRUE(QFile::link(target, dumpPath(3)));
    PlaneLoop p(Square);
    EXPECT_FALSE(p.loop.dumpToFile(3));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep"));
    // The same loop dumps under a free name, so the refusal above came from the link and not from
    // the loop or the folder.
    EXPECT_TRUE(p.loop.dumpToFile(4));
}

} // namespace

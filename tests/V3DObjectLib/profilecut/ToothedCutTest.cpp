/*
 * Runs the toothed cut on whole meshes and measures what is left. A test builds an object, aims a
 * cutter with setUp and calls cut, which returns the result code, the added and removed triangles
 * and, if there are result facets, the part as an object of its own. Figures are then recounted on
 * both meshes and compared with volumes worked out by hand or with the figures from before the
 * cut. The mesh consistency check closes nearly every case, whether the cut succeeded, found
 * nothing or was refused.
 */
#include "BasicCutter.h"

#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "MeshTestSupport.h"
#include "ProgressRecorder.h"
#include "RepairFixtures.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "TriangleAngles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The toothed cut of whole objects: the two parts it leaves, what it refuses, and the cuts
// that cut nothing.

namespace {

using Polygon = BasicCutter::Polygon;

// The default height of 20 puts the profile above the box of side 10 that most tests cut, so a
// cutter looking down starts outside it.
Polygon square(double x0, double y0, double x1, double y1, double z = 20)
{
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// The polygon moved along d into the plane across d through its first point, where a
// profile lies.
Polygon acrossDirection(Polygon polygon, const Point3d &d)
{
    const Point3d origin = polygon.front();
    // Moving a point along d does not change its projection along d, so the cut stays the same.
    // For d = (0, 0.2, -1) and the first point (3, -1, 20), the point (3, 3, 20) is 0.8 too far;
    // 0.8 / 1.04 = 0.769 times d is taken off, giving about (3, 2.846, 20.769). Dividing by
    // d.dot(d) lets d have any length except zero.
    for (Point3d &p : polygon)
        p -= d * ((d.dot(p) - d.dot(origin)) / d.dot(d));
    return polygon;
}

Polygon reversed(Polygon p)
{
    std::reverse(p.begin(), p.end());
    return p;
}

// What a mesh shows after the cut, counted afresh.
struct Figures
{
    // Live triangles are counted apart from all triangles, so a test can see dead ones left behind
    // as well as a changed mesh.
    std::uint32_t live = 0;
    std::uint32_t triangles = 0;
    std::uint32_t edges = 0;
    int borderEdges = 0;
    std::size_t shells = 0;
    double volume = 0;

    static Figures of(StlObject &mesh)
    {
        // Volume and border edges are recomputed first, because the values read below would
        // otherwise date from before the cut. The braces fill the fields in the order of their
        // declaration, so the two lists must be kept in step.
        mesh.computeAreaAndVolume();
        mesh.collectBorderEdges();
        return {mesh.liveTriangleCount(), mesh.triangleCount(), mesh.edgeCount(),
                mesh.badEdgeCount(),       mesh.shells().size(),  mesh.volume()};
    }
};

struct CutRun
{
    // Starts as Refused, so a run that never reached the cut cannot pass for a successful one.
    BasicCutResult result = BasicCutResult::Refused;
    std::vector<StlTriangle *> added, removed;
    std::unique_ptr<StlObject> part; // null without result facets
};

// The shells listed before a cut that are listed no more: an undo would keep them.
void releaseShellsLeft(StlObject &object, const std::vector<StlShell *> &before)
{
    // A shell still listed remains in use by the object; only those the cut took off the list are
    // released here.
    for (StlShell *shell : before)
        if (std::find(object.shells().begin(), object.shells().end(), shell) == object.shells().end())
            object.releaseShellLists(shell, false);
}

// The cut as a command runs it: reset, cut, the shells from before freed, and the part
// built from the facets by the import road.
CutRun cut(StlObject &object, BasicCutter &cutter)
{
    CutRun run;
    // A copy of the list, taken before the cut, since the cut may change the object's own list.
    const std::vector<StlShell *> before(object.shells().begin(), object.shells().end());
    // The direction, profile and clearance given in setUp survive the reset, so it can come after
    // them.
    cutter.reset();
    run.result = object.basicCut(cutter, run.added, run.removed);
    releaseShellsLeft(object, before);
    // Edges are built from the loaded triangles and shells after the edges. The part is a separate
    // object, so later checks on it do not touch the cut one.
    if (cutter.resultFacetCount() > 0) {
        run.part = std::make_unique<StlObject>();
        run.part->loadTriangles(cutter.resultFacets(), true);
        run.part->buildEdges(false);
        run.part->buildShells(false);
    }
    return run;
}

// A five-pointed star drawn in one stroke: its outline crosses itself five times.
Polygon pentagram()
{
    Polygon star;
    // Steps of 144 degrees, two fifths of a turn, visit every second corner: 90, 234, 378 and so
    // on. With radius 4 around (5, 5) the star stays within 1 to 9, inside the box.
    for (int k = 0; k < 5; ++k) {
        const double a = (90 + 144 * k) * 3.141592653589793 / 180;
        star.push_back({5 + 4 * std::cos(a), 5 + 4 * std::sin(a), 20});
    }
    return star;
}

void setUp(BasicCutter &cutter, const Point3d &direction, const Polygon &profile, double clearance = 0)
{
    // All three settings are made here, so a test that skips the cut helper still gets a fully set
    // cutter.
    cutter.setDirection(direction);
    cutter.setClearance(clearance);
    cutter.setProfile(profile);
}

void buildBox(StlObject &object, const Point3d &min = {0, 0, 0}, const Point3d &max = {10, 10, 10})
{
    MeshShapes::buildImported(object, MeshShapes::box(min, max));
}

} // namespace

TEST(ToothedCutTest, AProfileThroughABoxLeavesTwoClosedParts)
{
    // The box has no octree: the cut builds it before it looks for crossings.
    struct Case
    {
        const char *name;
        // The profile must be counter-clockwise as seen against the direction. Looking up shows
        // the square from its other side, which is why that case reverses it.
        Point3d direction;
        Polygon profile;
        double clearance;
        // The square removes 4 * 4 * 10 = 160. The slanted prism drifts by 0.2 in y per unit of
        // height: it covers y from 1 to 5 at the top of the box and from 3 to 7 at the bottom. It
        // never leaves through a side wall, so its volume is 160 too.
        double partVolume;
    } cases[] = {
        {"looking down", {0, 0, -1}, square(3, 3, 7, 7), 0, 160},
        {"looking up, the profile turned for it", {0, 0, 1}, reversed(square(3, 3, 7, 7, -20)), 0, 160},
        {"along -x", {-1, 0, 0}, {{20, 3, 3}, {20, 7, 3}, {20, 7, 7}, {20, 3, 7}}, 0, 160},
        {"slanted", {0, 0.2, -1}, acrossDirection(square(3, -1, 7, 3), {0, 0.2, -1}), 0, 160},
        {"with a clearance of 0.2", {0, 0, -1}, square(3, 3, 7, 7), 0.2, 3.6 * 3.6 * 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject box;
        buildBox(box);
        BasicCutter cutter;
        setUp(cutter, c.direction, c.profile, c.clearance);
        CutRun run = cut(box, cutter);
        ASSERT_EQ(run.result, BasicCutResult::Cut);
        EXPECT_TRUE(box.hasOctree());
        EXPECT_FALSE(run.removed.empty());
        EXPECT_FALSE(run.added.empty());
        const Figures object = Figures::of(box);
        EXPECT_EQ(object.borderEdges, 0);
        EXPECT_EQ(object.shells, 1u);
        // The object loses the full 160 even with a clearance. The part then has 3.6 * 3.6 * 10 =
        // 129.6, and the strip of 30.4 between them belongs to neither.
        EXPECT_NEAR(object.volume, 1000 - 160, 1e-6);
        ASSERT_TRUE(run.part);
        const Figures part = Figures::of(*run.part);
        EXPECT_EQ(part.borderEdges, 0);
        EXPECT_EQ(part.shells, 1u);
        EXPECT_NEAR(part.volume, c.partVolume, 1e-4); // facets in single precision
        EXPECT_EQ(checkMeshConsistency(box), "");
        EXPECT_EQ(checkMeshConsistency(*run.part), "");
    }
}

// Near the top and bottom of a sphere the curtain walls meet its surface at a shallow
// angle, and the caps there are bounded by long, gently curved crossing chains. Filled from
// one corner until that corner went, they ended in slivers with angles of 179 degrees and
// more; on a finer sphere such slivers flattened in single precision and opened the part.
TEST(ToothedCutTest, ASquareThroughACoarseSphereLeavesNoSliversAlongTheCut)
{
    StlObject sphere;
    MeshShapes::buildImported(sphere, MeshShapes::sphere({}, 50, 60, 120));
    BasicCutter cutter;
    setUp(cutter, {0, 0, -1}, square(-20, -20, 20, 20, 60));
    CutRun run = cut(sphere, cutter);
    ASSERT_EQ(run.result, BasicCutResult::Cut);
    // The widest angle is taken over the triangles reported as added, since the untouched ones say
    // nothing about how the caps were filled.
    double widest = 0;
    for (const StlTriangle *t : run.added)
        widest = std::max(widest, widestAngleDegrees(*t));
    EXPECT_LT(widest, 179);
    EXPECT_EQ(Figures::of(sphere).borderEdges, 0);
    ASSERT_TRUE(run.part);
    EXPECT_EQ(Figures::of(*run.part).borderEdges, 0);
    EXPECT_EQ(checkMeshConsistency(sphere), "");
    EXPECT_EQ(checkMeshConsistency(*run.part), "");
}

TEST(ToothedCutTest, TheCapsFaceOutOfBothPartsOnlyForACounterClockwiseProfile)
{
    // Looking down, a clockwise profile's curtain faces out of the profile: the object's
    // hole walls face into its material, which the volume shows.
    StlObject box;
    buildBox(box);
    BasicCutter cutter;
    setUp(cutter, {0, 0, -1}, reversed(square(3, 3, 7, 7)));
    CutRun run = cut(box, cutter);
    ASSERT_EQ(run.result, BasicCutResult::Cut);
    // Only a clear difference from 1000 - 160 is asked for, not a particular volume. The cut
    // itself still succeeds and leaves a consistent mesh, so a wrongly turned profile is not
    // refused.
    EXPECT_GT(std::fabs(Figures::of(box).volume - 840), 1);
    EXPECT_EQ(checkMeshConsistency(box), "");
}

TEST(ToothedCutTest, TheClearancePolygonsLieInsideOnlyForACounterClockwiseProfile)
{
    for (bool counterClockwise : {true, false}) {
        SCOPED_TRACE(counterClockwise ? "counter-clockwise" : "clockwise");
        BasicCutter cutter;
        const Polygon profile = square(0, 0, 40, 40, 0);
        setUp(cutter, {0, 0, -1}, counterClockwise ? profile : reversed(profile), 0.2);
        cutter.buildClearancePolygons();
        ASSERT_EQ(cutter.clearancePolygons().size(), 1u);
        // The offset goes to a side fixed by the winding: 40 - 2 * 0.2 = 39.6 inward for one, 40 +
        // 2 * 0.2 = 40.4 outward for the other. A clockwise profile thus makes the region larger
        // than the profile.
        const double side = counterClockwise ? 39.6 : 40.4;
        EXPECT_NEAR(std::fabs(cutter.doubledArea(cutter.clearancePolygons().front())) / 2, side * side, 1e-6);
    }
}

TEST(ToothedCutTest, ACutThatCutsNothingLeavesTheObjectAsItWas)
{
    // Around the whole box every shell would be cut off, which cuts nothing; a clearance of
    // exactly 0.001 builds no clearance polygon.
    struct Case
    {
        const char *name;
        Polygon profile;
        double clearance;
    } cases[] = {
        {"around the whole object", square(-5, -5, 15, 15), 0},
        {"around it with a clearance of 0.001", square(-5, -5, 15, 15), 0.001},
        {"beside it", square(20, 20, 30, 30), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject box;
        buildBox(box);
        // Taken before the cut, so that splits made along the curtain and not undone would show up
        // as extra triangles or edges.
        const Figures before = Figures::of(box);
        BasicCutter cutter;
        setUp(cutter, {0, 0, -1}, c.profile, c.clearance);
        CutRun run = cut(box, cutter);
        EXPECT_EQ(run.result, BasicCutResult::Nothing);
        // With a clearance of 0 or 0.001 this list stays empty, so the profile alone decides what
        // is cut.
        EXPECT_TRUE(cutter.clearancePolygons().empty());
        EXPECT_FALSE(run.part);
        EXPECT_TRUE(run.added.empty());
        EXPECT_TRUE(run.removed.empty());
        const Figures after = Figures::of(box);
        // Comparing both counts catches triangles that were replaced and left dead in the list,
        // even when the live number comes out right.
        EXPECT_EQ(after.live, before.live);
        EXPECT_EQ(after.triangles, before.triangles);
        EXPECT_EQ(after.edges, before.edges);
        EXPECT_EQ(after.shells, before.shells);
        EXPECT_EQ(after.borderEdges, 0);
        EXPECT_NEAR(after.volume, before.volume, 1e-9);
        EXPECT_EQ(checkMeshConsistency(box), "");
    }
}

TEST(ToothedCutTest, BadSettingsAreRefusedWithOneLogLineAndNoChange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Polygon tooLong;
    // The loop runs to 100000 inclusive and so makes 100001 points, one over the limit. Dividing
    // by 100001 spreads them over the full circle without repeating the first point at the end.
    for (int i = 0; i <= 100000; ++i)
        tooLong.push_back({5 + 3 * std::cos(i * 6.283185307179586 / 100001), 5 + 3 * std::sin(i * 6.283185307179586 / 100001), 20});
    // A box of side 1 with a tiny triangle 1e7 away: cells of about 10 across a box of 1e7.
    MeshShape farApart = MeshShapes::box({0, 0, 0}, {1, 1, 1});
    MeshShapes::append(farApart, {{{1e7, 0, 0}, {1e7 + 1e-3, 0, 0}, {1e7, 1e-3, 0}}, {{0, 1, 2}}});
    struct Case
    {
        const char *name;
        Point3d direction;
        Polygon profile;
        // A clearance of 2 takes the whole width of the 4 by 4 square, 4 - 2 * 2 = 0, so no part
        // would remain. The sliver has a doubled area of only 4 * 0.0001 = 0.0004 and is refused
        // like the line without any area.
        double clearance;
        MeshShape shape;
    } cases[] = {
        {"two points", {0, 0, -1}, {{3, 3, 20}, {7, 7, 20}}, 0, MeshShapes::box({0, 0, 0}, {10, 10, 10})},
        {"a back-and-forth line", {0, 0, -1}, {{3, 3, 20}, {5, 3, 20}, {7, 3, 20}, {5, 3, 20}}, 0,
         MeshShapes::box({0, 0, 0}, {10, 10, 10})},
        {"a sliver of no area", {0, 0, -1}, {{3, 3, 20}, {7, 3, 20}, {5, 3.0001, 20}}, 0,
         MeshShapes::box({0, 0, 0}, {10, 10, 10})},
        {"a zero direction", {0, 0, 0}, square(3, 3, 7, 7), 0, MeshShapes::box({0, 0, 0}, {10, 10, 10})},
        {"a direction that is not finite", {0, nan, -1}, square(3, 3, 7, 7), 0, MeshShapes::box({0, 0, 0}, {10, 10, 10})},
        {"a clearance that is not finite", {0, 0, -1}, square(3, 3, 7, 7), nan, MeshShapes::box({0, 0, 0}, {10, 10, 10})},
        {"a point that is not finite", {0, 0, -1}, {{3, 3, 20}, {7, 3, 20}, {7, nan, 20}, {3, 7, 20}}, 0,
         MeshShapes::box({0, 0, 0}, {10, 10, 10})},
        {"more than 100,000 points", {0, 0, -1}, tooLong, 0, MeshShapes::box({0, 0, 0}, {10, 10, 10})},
        {"more than 100,000 layers", {0, 0, -1}, square(-1, -1, 2, 2), 0, farApart},
        {"more than 20,000,000 curtain triangles", {0, 0, -1}, square(-1e9, -1e9, 1e9, 1e9), 1,
         MeshShapes::box({0, 0, 0}, {10, 10, 10})},
        {"a clearance that leaves no part", {0, 0, -1}, square(3, 3, 7, 7), 2, MeshShapes::box({0, 0, 0}, {10, 10, 10})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject object;
        MeshShapes::buildImported(object, c.shape);
        const Figures before = Figures::of(object);
        BasicCutter cutter;
        setUp(cutter, c.direction, c.profile, c.clearance);
        // Created after the import, so that only lines written from here on are counted, and kept
        // alive until the count is read.
        RepairFixtures::CapturedLog log;
        CutRun run = cut(object, cutter);
        EXPECT_EQ(run.result, BasicCutResult::Refused);
        // Exactly one line: a refusal has to be reported, but not once more by each check that
        // follows.
        EXPECT_EQ(log.linesWith("Toothed cut refused"), 1) << log.text;
        EXPECT_FALSE(run.part);
        const Figures after = Figures::of(object);
        EXPECT_EQ(after.triangles, before.triangles);
        EXPECT_EQ(after.edges, before.edges);
        EXPECT_EQ(after.shells, before.shells);
        EXPECT_EQ(checkMeshConsistency(object), "");
    }
}

TEST(ToothedCutTest, AnObjectWithoutAMeanEdgeLengthIsRefused)
{
    StlObject bare;
    // The shape is added directly and not through buildImported as elsewhere. The bounding box is
    // brought up to date by hand, yet the cut must still refuse and name the mean edge length in
    // the log.
    MeshShapes::addShape(bare, MeshShapes::box({0, 0, 0}, {10, 10, 10}));
    bare.updateBoundingBox(true);
    BasicCutter cutter;
    setUp(cutter, {0, 0, -1}, square(3, 3, 7, 7));
    RepairFixtures::CapturedLog log;
    std::vector<StlTriangle *> added, removed;
    EXPECT_EQ(bare.basicCut(cutter, added, removed), BasicCutResult::Refused);
    EXPECT_EQ(log.linesWith("mean edge length"), 1) << log.text;
    // Six faces of two triangles each: the refusal comes before any triangle is split.
    EXPECT_EQ(bare.triangleCount(), 12u);
    EXPECT_EQ(checkMeshConsistency(bare), "");
}

TEST(ToothedCutTest, AnEmptyShellInTheListIsPassedOver)
{
    TestObject box;
    buildBox(box);
    // Added after the import, which leaves the real shell of the box in front of it. The cut has
    // to skip the empty one and still reach the usual 1000 - 160 = 840.
    box.m_shells.push_back(new StlShell(&box));
    BasicCutter cutter;
    setUp(cutter, {0, 0, -1}, square(3, 3, 7, 7));
    CutRun run = cut(box, cutter);
    ASSERT_EQ(run.result, BasicCutResult::Cut);
    EXPECT_NEAR(Figures::of(box).volume, 840, 1e-6);
    EXPECT_EQ(checkMeshConsistency(box), "");
}

TEST(ToothedCutTest, AFlatOpenMeshAcrossTheDirectionIsCut)
{
    // The grid's box has no height: the curtain's layers are spread a cell apart around it.
    MeshShape grid = MeshShapes::grid(10);
    for (Point3d &p : grid.positions)
        p.z = 5;
    StlObject plate;
    MeshShapes::buildImported(plate, grid);
    BasicCutter cutter;
    // The sides at 3.5 and 7.5 run between the grid lines, so they split triangles and do not
    // follow existing edges.
    setUp(cutter, {0, 0, -1}, square(3.5, 3.5, 7.5, 7.5));
    CutRun run = cut(plate, cutter);
    ASSERT_EQ(run.result, BasicCutResult::Cut);
    plate.computeAreaAndVolume();
    // A flat sheet has no volume, so the area is compared: 10 * 10 less the 4 * 4 square leaves
    // 84. The part is checked with a wider tolerance because its facets are in single precision.
    EXPECT_NEAR(plate.area(), 100 - 16, 1e-6);
    ASSERT_TRUE(run.part);
    run.part->computeAreaAndVolume();
    EXPECT_NEAR(run.part->area(), 16, 1e-4);
    EXPECT_EQ(checkMeshConsistency(plate), "");
}

TEST(ToothedCutTest, AwkwardMeshesAndProfilesCutWithoutHarm)
{
    MeshShape grid = MeshShapes::grid(10);
    for (Point3d &p : grid.positions)
        p.z = 5;
    struct Case
    {
        const char *name;
        MeshShape shape;
        Polygon profile;
    } cases[] = {
        {"an open grid, one side along its edges", grid, square(3, 3.5, 7.5, 7.5)},
        {"nested cubes", MeshShapes::nestedCubes(9, 3), square(2, 2, 5, 5)},
        {"crossing spheres", MeshShapes::overlappingSpheres(5, 6, 12, 16), square(-2, -2, 2, 2)},
        {"a profile along the box's faces", MeshShapes::box({0, 0, 0}, {10, 10, 10}), square(0, 0, 10, 10)},
        {"a profile along the grid's edges", grid, square(2, 2, 8, 8)},
        {"a self-crossing profile", MeshShapes::box({0, 0, 0}, {10, 10, 10}), pentagram()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StlObject object;
        MeshShapes::buildImported(object, c.shape);
        const Figures before = Figures::of(object);
        BasicCutter cutter;
        setUp(cutter, {0, 0, -1}, c.profile);
        CutRun run = cut(object, cutter);
        // Both Cut and Nothing are accepted, since the point here is a sound mesh and not a
        // particular outcome.
        EXPECT_NE(run.result, BasicCutResult::Refused);
        if (run.result == BasicCutResult::Nothing) {
            // Triangles split along the curtain are whole again.
            const Figures after = Figures::of(object);
            EXPECT_EQ(after.live, before.live);
            EXPECT_EQ(after.triangles, before.triangles);
            EXPECT_EQ(after.edges, before.edges);
            // Compared with the count from before and not with zero, because the grid is open and
            // has border edges to begin with.
            EXPECT_EQ(after.borderEdges, before.borderEdges);
        }
        EXPECT_EQ(checkMeshConsistency(object), "");
        // A part exists only if the cut produced result facets, so its check depends on the
        // pointer.
        if (run.part) {
            EXPECT_EQ(checkMeshConsistency(*run.part), "");
        }
    }
}

TEST(ToothedCutTest, ProgressRunsFromZeroTo98OnTask49AndCloses)
{
    StlObject box;
    buildBox(box);
    BasicCutter cutter;
    setUp(cutter, {0, 0, -1}, square(3, 3, 7, 7));
    std::vector<ProgressRecorder::Report> reports;
    // This test calls basicCut directly, so it takes over the work of the cut helper: listing the
    // shells now and releasing the dropped ones afterwards.
    const std::vector<StlShell *> before(box.shells().begin(), box.shells().end());
    std::vector<StlTriangle *> added, removed;
    {
        ProgressRecorder recorder;
        ASSERT_EQ(box.basicCut(cutter, added, removed), BasicCutResult::Cut);
        // Copied while the recorder still exists. The closing report is therefore already in the
        // list when basicCut returns.
        reports = recorder.reports;
    }
    releaseShellsLeft(box, before);
    // Guards the access to the last but one report below, which would run out of range on a
    // shorter list.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front().value, 0);
    EXPECT_EQ(reports.back().value, -1);
    EXPECT_EQ(reports[reports.size() - 2].value, 98);
    // The last report is left out, because its -1 closes the progress and would break the rising
    // order; equal neighbours are allowed.
    for (std::size_t i = 1; i + 1 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].task, 49u);
        EXPECT_GE(reports[i].value, reports[i - 1].value);
    }
    EXPECT_EQ(checkMeshConsistency(box), "");
}

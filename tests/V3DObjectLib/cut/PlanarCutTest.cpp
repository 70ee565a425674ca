/*
 * Cuts meshes with a plane and checks both halves. A test describes a mesh as a MeshShape,
 * imported() turns it into an object, setUp() gives the cutter its plane and lengths, and
 * cutWith() runs the cut: the source keeps the side the normal points away from, and the new part
 * takes the other. Results are judged by volume, border edges, shells and the consistency check.
 * The CutSurface tests stop earlier and look at the surface, or the outlines it stands on, before
 * anything is split.
 */
#include "PlanarCutter.h"

#include "Contour3D.h"
#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "ProgressRecorder.h"
#include "RepairFixtures.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Planar cuts of closed meshes: the cutting surface, the split and sorting of the parts,
// the undo lists, progress and refused set-ups.

namespace {

const Point3d Up{0, 0, 1};
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Infinity = std::numeric_limits<double>::infinity();

// All zero means a plain cut. Braced values go in the order height, thickness, clearance, offset:
// {5, 2, 0.3, 0.2} asks for a tongue 5 high and set in by 2, with a gap of 0.3 along the normal
// and 0.2 at its sides.
struct Lengths
{
    double height = 0, thickness = 0, clearance = 0, offset = 0;
};

// The plane set here survives the clear() in cutWith, so one set-up serves several cuts.
void setUp(PlanarCutter &cutter, const Point3d &point, const Point3d &normal, const Lengths &lengths = {})
{
    cutter.setPlane(point, normal);
    cutter.height = lengths.height;
    cutter.thickness = lengths.thickness;
    cutter.clearance = lengths.clearance;
    cutter.offset = lengths.offset;
}

// A bare object has no name; the progress reports carry the scene object's.
class NamedObject : public StlObject
{
public:
    std::wstring nameW() const override { return L"box"; }
};

std::unique_ptr<StlObject> imported(const MeshShape &shape)
{
    auto object = std::make_unique<NamedObject>();
    MeshShapes::buildImported(*object, shape);
    // Comes after the mesh is filled, because the octree is built from its triangles.
    object->rebuildOctree();
    return object;
}

// The 40 x 40 x 20 box standing on z = 0.
MeshShape standardBox() { return MeshShapes::box({0, 0, 0}, {40, 40, 20}); }

// The prism of height 20 over the L of the square [0, 40]^2 without [20, 40]^2, its caps
// fanned from the inner corner.
MeshShape lPrism()
{
    // Counter-clockwise seen from above. The positions become 0 to 5 at z = 0 and 6 to 11 at z =
    // 20, so the upper twin of a corner is its index plus 6.
    const double xy[6][2] = {{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}};
    MeshShape shape;
    for (double z : {0.0, 20.0})
        for (const auto &p : xy)
            shape.positions.push_back({p[0], p[1], z});
    // Edges of the outline as seen from corner 3, the inner one. The two edges that meet there are
    // left out, since they would give triangles without area.
    const int fan[4][2] = {{4, 5}, {5, 0}, {0, 1}, {1, 2}};
    for (const auto &f : fan) {
        // The bottom takes each pair backwards and the top forwards, so both caps face outwards.
        shape.faces.push_back({3, f[1], f[0]});
        shape.faces.push_back({9, 6 + f[0], 6 + f[1]});
    }
    for (int i = 0; i < 6; ++i) {
        const int j = (i + 1) % 6;
        // Two triangles a side, wound to face out. Together with the caps, each edge is then
        // shared by two triangles that run along it in opposite directions, which closes the mesh.
        shape.faces.push_back({i, j, 6 + j});
        shape.faces.push_back({i, 6 + j, 6 + i});
    }
    return shape;
}

// The part exists beforehand because the cut fills an object it is given. The two lists point at
// triangles of the source, so they are of use only while the source lives.
struct Cut
{
    bool made = false;
    std::unique_ptr<StlObject> part = std::make_unique<StlObject>();
    std::deque<StlTriangle *> removed, added;
};

Cut cutWith(PlanarCutter &cutter, StlObject &source)
{
    Cut cut;
    // Drops what an earlier cut left in the cutter, so that the next object is cut on its own
    // section.
    cutter.clear();
    cut.made = source.runPlanarCut(cutter, cut.part.get(), cut.removed, cut.added);
    return cut;
}

struct Figures
{
    double volume = 0;
    int borderEdges = 0;
    std::size_t shells = 0;
    std::uint32_t live = 0;
};

Figures figuresOf(StlObject &object)
{
    // Has to run before volume() is read. The braced list below is evaluated from left to right.
    object.computeAreaAndVolume();
    return {object.volume(), object.collectBorderEdges(), object.shells().size(), object.liveTriangleCount()};
}

// The tolerance is a fraction of the expected volume: 0.002 of 16000 allows 32. No border edges
// means a closed mesh, and an empty string means that the check found nothing to report.
void expectClosedPart(StlObject &object, double volume, double relative)
{
    const Figures f = figuresOf(object);
    EXPECT_EQ(f.borderEdges, 0);
    EXPECT_NEAR(f.volume, volume, volume * relative);
    EXPECT_EQ(checkMeshConsistency(object), "");
}

// The live triangles of the object, or of the cutter's new object before the split.
std::vector<const StlTriangle *> liveTriangles(const StlObject &object)
{
    std::vector<const StlTriangle *> out;
    // Deleted triangles keep their index and are still counted by triangleCount(), hence the test.
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i)
        if (!object.triangleAt(i)->isDeleted())
            out.push_back(object.triangleAt(i));
    return out;
}

Point3d normalOf(const StlTriangle &t)
{
    Point3d n;
    t.getNormal(n);
    return n;
}

Point3d centroidOf(const StlTriangle &t)
{
    Point3d c;
    t.centroid(c);
    return c;
}

// The cutting surface alone, built into part from the source's section.
void buildSurface(PlanarCutter &cutter, StlObject &source, StlObject &part)
{
    cutter.clear();
    // These steps take the place of runPlanarCut(). The cutter needs its source before it can
    // collect the section, and the contours and the new object before it can build the surface.
    cutter.source = &source;
    cutter.newObject = &part;
    cutter.collectSectionContours();
    cutter.buildCutSurface(cutter.contours());
}

std::set<double> vertexHeights(const StlObject &object)
{
    std::set<double> heights;
    for (const StlTriangle *t : liveTriangles(object))
        for (int k = 0; k < 3; ++k)
            heights.insert(std::round(t->vertex(k)->z * 1000) / 1000);
    // Rounded to a thousandth, so that heights apart by rounding errors fall together and can be
    // compared exactly with literals such as 9.7.
    return heights;
}

} // namespace

// --- the parts of a box --------------------------------------------------------------

TEST(PlanarCut, PartsHaveTheVolumesOfTheirShapes)
{
    // The raster trace of an inset cuts a corner by about 2 mm², hence 0.2 % on the box;
    // the inset L is 36 x 16 + 16 x 36 - 16 x 16 = 896 mm². At z = 0.1 the clearance plane
    // passes under the box and the simple separation follows.
    struct Case
    {
        const char *name;
        MeshShape shape;
        double z;
        Lengths lengths;
        double source, part, relative;
        bool clearanceSurface;
    };
    // The box holds 32000. The tongue of (40 - 2 * 2)² * 5 = 6480 is gained by the source and lost
    // by the part: 22480 and 9520. With clearance the source's surface drops by 0.3 and its tongue
    // is set in 0.2 further, 1600 * 9.7 + 35.6² * 5 = 21856.8, while the part stays at 9520. A
    // thickness of 25 from both sides leaves nothing of a width of 40, so that cut is plain.
    const Case cases[] = {
        {"plain", standardBox(), 10, {}, 16000, 16000, 1e-9, false},
        {"tongue", standardBox(), 10, {5, 2, 0, 0}, 22480, 9520, 0.002, false},
        {"clearance", standardBox(), 10, {5, 2, 0.3, 0.2}, 21856.8, 9520, 0.002, true},
        {"thickness 25, no tongue", standardBox(), 10, {5, 25, 0, 0}, 16000, 16000, 1e-9, false},
        {"negative lengths are unset", standardBox(), 10, {-5, 2, -0.3, -0.2}, 16000, 16000, 1e-9, false},
        {"clearance plane missed", standardBox(), 0.1, {5, 2, 0.3, 0.2}, 160 + 6480, 31840 - 6480, 0.01, false},
        {"tongue on an L", lPrism(), 10, {5, 2, 0, 0}, 12000 + 896 * 5, 12000 - 896 * 5, 0.01, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto source = imported(c.shape);
        source->computeAreaAndVolume();
        const double whole = source->volume();
        PlanarCutter cutter;
        setUp(cutter, {0, 0, c.z}, Up, c.lengths);
        Cut cut = cutWith(cutter, *source);
        ASSERT_TRUE(cut.made);
        EXPECT_EQ(cutter.clearanceSurfaceBuilt(), c.clearanceSurface);
        expectClosedPart(*source, c.source, c.relative);
        expectClosedPart(*cut.part, c.part, c.relative);
        EXPECT_EQ(source->shells().size(), 1u);
        EXPECT_EQ(cut.part->shells().size(), 1u);
        // A clearance surface leaves a gap that belongs to neither part, 32000 - 21856.8 - 9520 =
        // 623.2 here, so the sum is compared only without one.
        if (!c.clearanceSurface) {
            EXPECT_NEAR(source->volume() + cut.part->volume(), whole, whole * 1e-6);
        }
    }
}

// Turning the normal over swaps the halves: the source now begins at z = 10 and the part ends
// there.
TEST(PlanarCut, NormalDownKeepsTheUpperHalf)
{
    auto source = imported(standardBox());
    PlanarCutter cutter;
    setUp(cutter, {0, 0, 10}, {0, 0, -1});
    Cut cut = cutWith(cutter, *source);
    ASSERT_TRUE(cut.made);
    expectClosedPart(*source, 16000, 1e-9);
    expectClosedPart(*cut.part, 16000, 1e-9);
    source->updateBoundingBox(false);
    cut.part->updateBoundingBox(false);
    EXPECT_NEAR(source->boundingBoxMin()->z, 10, 1e-9);
    EXPECT_NEAR(cut.part->boundingBoxMax()->z, 10, 1e-9);
}

TEST(PlanarCut, TiltedPlaneThroughTheCentreHalvesTheBox)
{
    // The box is symmetric about its centre, so any plane through it halves the volume;
    // a tongue only moves volume from one part to the other.
    for (const Lengths &lengths : {Lengths{}, Lengths{3, 2, 0, 0}}) {
        SCOPED_TRACE(lengths.height);
        auto source = imported(standardBox());
        PlanarCutter cutter;
        setUp(cutter, {20, 20, 10}, {0.3, -0.2, 1}, lengths);
        Cut cut = cutWith(cutter, *source);
        ASSERT_TRUE(cut.made);
        const Figures lower = figuresOf(*source), upper = figuresOf(*cut.part);
        EXPECT_EQ(lower.borderEdges, 0);
        EXPECT_EQ(upper.borderEdges, 0);
        EXPECT_NEAR(lower.volume + upper.volume, 32000, 32000 * 1e-6);
        // The tongue belongs to the source, so its volume must exceed the half by far more than
        // rounding could explain.
        if (lengths.height == 0)
            EXPECT_NEAR(lower.volume, 16000, 16000 * 1e-9);
        else
            EXPECT_GT(lower.volume, 16000 + 100);
        EXPECT_EQ(checkMeshConsistency(*source), "");
        EXPECT_EQ(checkMeshConsistency(*cut.part), "");
    }
}

TEST(PlanarCut, ShellsWhollyOnOneSideMoveWhole)
{
    // The volumes are 500, 500 and 2000. Only the third box reaches through z = 10, and it gives
    // 1000 to each side.
    MeshShape shape = MeshShapes::box({0, 0, 0}, {10, 10, 5});
    MeshShapes::append(shape, MeshShapes::box({0, 0, 15}, {10, 10, 20}));
    MeshShapes::append(shape, MeshShapes::box({20, 0, 0}, {30, 10, 20}));
    auto source = imported(shape);
    PlanarCutter cutter;
    setUp(cutter, {0, 0, 10}, Up);
    Cut cut = cutWith(cutter, *source);
    ASSERT_TRUE(cut.made);
    // The lower box stays, the upper one moves, the crossed one is cut and capped.
    expectClosedPart(*source, 500 + 1000, 1e-9);
    expectClosedPart(*cut.part, 500 + 1000, 1e-9);
    EXPECT_EQ(source->shells().size(), 2u);
    EXPECT_EQ(cut.part->shells().size(), 2u);
}

TEST(PlanarCut, UndoListsHoldTheDeletedAndTheMadeTriangles)
{
    auto source = imported(standardBox());
    // Indices below this are triangles from before the cut; the new ones are appended after them.
    const std::uint32_t before = source->triangleCount();
    PlanarCutter cutter;
    setUp(cutter, {0, 0, 10}, Up, {5, 2, 0, 0});
    Cut cut = cutWith(cutter, *source);
    ASSERT_TRUE(cut.made);
    const std::set<StlTriangle *> removed(cut.removed.begin(), cut.removed.end());
    const std::set<StlTriangle *> added(cut.added.begin(), cut.added.end());
    // Equal sizes mean that no triangle is listed twice.
    EXPECT_EQ(removed.size(), cut.removed.size());
    for (std::uint32_t i = 0; i < source->triangleCount(); ++i) {
        StlTriangle *t = source->triangleAt(i);
        if (i < before)
            EXPECT_EQ(removed.count(t), t->isDeleted() ? 1u : 0u) << "triangle " << i;
        else
            EXPECT_EQ(added.count(t), 1u) << "triangle " << i;
    }
    // With the loop above, this shows that the set holds the source's new triangles and no others,
    // such as those of the part.
    EXPECT_EQ(added.size(), source->triangleCount() - before);
    EXPECT_EQ(checkMeshConsistency(*source), "");
}

TEST(PlanarCut, SecondObjectOfOneCutterIsCutOnItsOwnSection)
{
    PlanarCutter cutter;
    setUp(cutter, {0, 0, 10}, Up);
    // Far larger than the second box, so a section left over from it would show in the second
    // part's bounds and in its volume of 4 * 4 * 10 = 160.
    auto large = imported(MeshShapes::box({-100, -100, 0}, {100, 100, 20}));
    Cut first = cutWith(cutter, *large);
    ASSERT_TRUE(first.made);
    auto small = imported(MeshShapes::box({0, 0, 0}, {4, 4, 20}));
    Cut second = cutWith(cutter, *small);
    ASSERT_TRUE(second.made);
    expectClosedPart(*small, 160, 1e-9);
    expectClosedPart(*second.part, 160, 1e-9);
    second.part->updateBoundingBox(false);
    EXPECT_NEAR(second.part->boundingBoxMin()->x, 0, 1e-9);
    EXPECT_NEAR(second.part->boundingBoxMax()->x, 4, 1e-9);
}

// Open and crossing meshes have no clear volume to compare with, so only the success of the cut
// and the structure of both meshes are checked, for a plain cut, a tongue, and a tongue with
// clearance.
TEST(PlanarCut, MeshesOfEveryKindAreCutWithoutHarm)
{
    // The boxes overlap from 1 to 2 in x and y, so the plane meets two outlines that cross each
    // other.
    MeshShape crossing = MeshShapes::box({0, 0, 0}, {2, 2, 2});
    MeshShapes::append(crossing, MeshShapes::box({1, 1, 0}, {3, 3, 2}));
    struct Case
    {
        const char *name;
        MeshShape shape;
        double z;
    };
    const Case cases[] = {
        {"open", MeshShapes::cubeWithHole(2), 0.5},
        {"crossing", crossing, 1},
        {"nested", MeshShapes::nestedCubes(3, 1, true), 1.5},
        {"sphere", MeshShapes::sphere({}, 10, 24, 48), 3},
    };
    for (const Case &c : cases)
        for (const Lengths &lengths : {Lengths{}, Lengths{0.2, 0.1, 0, 0}, Lengths{0.2, 0.1, 0.05, 0.02}}) {
            SCOPED_TRACE(c.name);
            auto source = imported(c.shape);
            PlanarCutter cutter;
            setUp(cutter, {0, 0, c.z}, Up, lengths);
            Cut cut = cutWith(cutter, *source);
            EXPECT_TRUE(cut.made);
            EXPECT_EQ(checkMeshConsistency(*source), "");
            EXPECT_EQ(checkMeshConsistency(*cut.part), "");
        }
}

TEST(PlanarCut, SphereCapsHaveTheirVolumes)
{
    auto source = imported(MeshShapes::sphere({}, 50, 100, 200));
    source->computeAreaAndVolume();
    const double whole = source->volume();
    PlanarCutter cutter;
    setUp(cutter, {0, 0, 10}, Up);
    Cut cut = cutWith(cutter, *source);
    ASSERT_TRUE(cut.made);
    const Figures lower = figuresOf(*source), upper = figuresOf(*cut.part);
    EXPECT_EQ(lower.borderEdges, 0);
    EXPECT_EQ(upper.borderEdges, 0);
    EXPECT_NEAR(lower.volume + upper.volume, whole, whole * 1e-6);
    // Caps of the exact sphere, pi h² (3r - h) / 3; the facets fall short by under 0.1 %.
    const double pi = 3.141592653589793;
    // A plane 10 above the centre of a sphere of radius 50 leaves caps of height 40 and 60, about
    // 184307 and 339292, each allowed 0.2 %.
    EXPECT_NEAR(upper.volume, pi * 40 * 40 * (150 - 40) / 3, 184306.77 * 0.002);
    EXPECT_NEAR(lower.volume, pi * 60 * 60 * (150 - 60) / 3, 339292.01 * 0.002);
    EXPECT_EQ(checkMeshConsistency(*source), "");
    EXPECT_EQ(checkMeshConsistency(*cut.part), "");
}

TEST(PlanarCut, ShellIsJudgedByItsLargestTriangle)
{
    // Each box lists a triangle of its face in the plane first; judged by that triangle's
    // centroid, which lies on the plane, no box would be below it.
    struct Case
    {
        const char *name;
        Point3d min, max;
        bool below;
    };
    const Case cases[] = {{"touching from below", {0, 0, 0}, {4, 4, 10}, true},
                          {"touching from above", {0, 0, 10}, {4, 4, 20}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MeshShape shape = MeshShapes::box(c.min, c.max);
        // Index of the first triangle of the face in the plane: the box lists its bottom from 0
        // and its top from 2. Rotating the list changes the order of the faces, not the shape.
        const int inPlane = c.below ? 2 : 0;
        std::rotate(shape.faces.begin(), shape.faces.begin() + inPlane, shape.faces.end());
        auto object = imported(shape);
        PlanarCutter cutter;
        setUp(cutter, {0, 0, 10}, Up);
        ASSERT_EQ(object->shells().size(), 1u);
        EXPECT_EQ(cutter.isShellBelowPlane(object->shells().front()), c.below);
    }
}

// --- what is refused or missed ---------------------------------------------------------

TEST(PlanarCut, MissingPlaneReportsAndLeavesTheSource)
{
    auto source = imported(standardBox());
    const Figures before = figuresOf(*source);
    PlanarCutter cutter;
    // The box ends at z = 20, so this plane passes above it.
    setUp(cutter, {0, 0, 30}, Up);
    ProgressRecorder progress;
    Cut cut = cutWith(cutter, *source);
    EXPECT_FALSE(cut.made);
    // The closing -1 is sent although the cut fails, and no stage after 5 is reported.
    EXPECT_EQ(progress.values(), (std::vector<int>{0, 5, -1}));
    ASSERT_EQ(progress.reports.size(), 3u);
    EXPECT_EQ(progress.reports[0].task, PlanarCutter::ProgressTask);
    EXPECT_EQ(progress.reports[0].text1, L"box");
    EXPECT_EQ(progress.reports[1].text1, L"box");
    const Figures after = figuresOf(*source);
    EXPECT_EQ(after.live, before.live);
    EXPECT_EQ(after.volume, before.volume);
    EXPECT_EQ(cut.part->triangleCount(), 0u);
    EXPECT_EQ(checkMeshConsistency(*source), "");
}

TEST(PlanarCut, BadSetUpIsRefusedWithOneLogLine)
{
    struct Case
    {
        const char *name;
        Point3d point, normal;
        Lengths lengths;
    };
    // Each case spoils one thing in a set-up. Values that are not finite are refused, unlike the
    // finite negative lengths of the volume test, which count as unset. An offset is accepted only
    // along with a clearance.
    const Case cases[] = {
        {"zero normal", {0, 0, 10}, {0, 0, 0}, {}},
        {"NaN normal", {0, 0, 10}, {NaN, 0, 1}, {}},
        {"infinite point", {0, Infinity, 10}, Up, {}},
        {"infinite height", {0, 0, 10}, Up, {Infinity, 2, 0, 0}},
        {"NaN clearance", {0, 0, 10}, Up, {5, 2, NaN, 0}},
        {"offset without clearance", {0, 0, 10}, Up, {5, 2, 0, 0.2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto source = imported(standardBox());
        const Figures before = figuresOf(*source);
        PlanarCutter cutter;
        setUp(cutter, c.point, c.normal, c.lengths);
        RepairFixtures::CapturedLog log;
        Cut cut = cutWith(cutter, *source);
        EXPECT_FALSE(cut.made);
        EXPECT_EQ(log.linesWith("Planar cut refused"), 1);
        const Figures after = figuresOf(*source);
        EXPECT_EQ(after.live, before.live);
        EXPECT_EQ(after.volume, before.volume);
        EXPECT_EQ(checkMeshConsistency(*source), "");
    }
}

TEST(PlanarCut, ObjectWithoutOctreeIsStillCut)
{
    auto source = std::make_unique<StlObject>();
    MeshShapes::buildImported(*source, standardBox());
    // Confirms that the object lacks the octree that imported() would have built.
    ASSERT_FALSE(source->hasOctree());
    PlanarCutter cutter;
    setUp(cutter, {0, 0, 10}, Up);
    Cut cut = cutWith(cutter, *source);
    ASSERT_TRUE(cut.made);
    expectClosedPart(*source, 16000, 1e-9);
    expectClosedPart(*cut.part, 16000, 1e-9);
}

TEST(PlanarCut, ProgressRunsThroughTheStages)
{
    auto source = imported(standardBox());
    PlanarCutter cutter;
    setUp(cutter, {0, 0, 10}, Up);
    ProgressRecorder progress;
    ASSERT_TRUE(cutWith(cutter, *source).made);
    const std::vector<int> values = progress.values();
    // Stops the test if there are too few values for the iterator ranges below.
    ASSERT_GE(values.size(), 12u);
    EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + 3), (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(std::vector<int>(values.end() - 4, values.end()), (std::vector<int>{90, 95, 99, -1}));
    for (int stage : {77, 80, 81, 83, 84, 85})
        EXPECT_NE(std::find(values.begin(), values.end(), stage), values.end()) << stage;
    // The closing -1 is left out; before it, values may repeat but not fall.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end() - 1));
    // Reports 0 and 1 are skipped because they may carry the object's name.
    for (std::size_t i = 2; i < progress.reports.size(); ++i)
        EXPECT_TRUE(progress.reports[i].text1.empty());
}

// --- the cutting surface -----------------------------------------------------------------

TEST(CutSurface, PlateReachesPastTheSectionByItsMargin)
{
    struct Case
    {
        const char *name;
        Point3d max;
        double margin;
    };
    // Sections of diagonal 10 and 100.
    const Case cases[] = {{"small", {6, 8, 20}, 0.5}, {"large", {60, 80, 20}, 1.0}};
    // The margin does not grow in step with the section: ten times the diagonal gives twice the
    // margin.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto source = imported(MeshShapes::box({0, 0, 0}, c.max));
        StlObject part;
        PlanarCutter cutter;
        setUp(cutter, {0, 0, 10}, Up);
        buildSurface(cutter, *source, part);
        EXPECT_NEAR(part.boundingBoxMin()->x, -c.margin, 1e-9);
        EXPECT_NEAR(part.boundingBoxMin()->y, -c.margin, 1e-9);
        EXPECT_NEAR(part.boundingBoxMax()->x, c.max.x + c.margin, 1e-9);
        EXPECT_NEAR(part.boundingBoxMax()->y, c.max.y + c.margin, 1e-9);
        EXPECT_EQ(vertexHeights(part), (std::set<double>{10}));
        EXPECT_EQ(checkMeshConsistency(part), "");
    }
}

TEST(CutSurface, FacesPointOutOfThePartOnTheNormalSide)
{
    // Plate and tops face against the normal, walls into the tongue.
    struct Case
    {
        const char *name;
        Point3d normal;
    };
    const Case cases[] = {{"up", Up}, {"down", {0, 0, -1}}, {"tilted", {0.3, -0.2, 1}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto source = imported(standardBox());
        StlObject part;
        PlanarCutter cutter;
        setUp(cutter, {20, 20, 10}, c.normal, {5, 2, 0, 0});
        buildSurface(cutter, *source, part);
        // Has unit length even where the normal given to setUp does not, so a dot product near 1
        // or -1 below means parallel.
        const Point3d n = cutter.planeNormal();
        int flat = 0, walls = 0;
        for (const StlTriangle *t : liveTriangles(part)) {
            const Point3d tn = normalOf(*t);
            // Triangles parallel to the plane are the plate or the top of the tongue; the others
            // count as walls.
            if (std::fabs(std::fabs(tn.dot(n)) - 1) < 1e-6) {
                ++flat;
                EXPECT_LT(tn.dot(n), 0);
            } else {
                ++walls;
                // Points from the triangle to the middle of the box. Taking out the share along n
                // leaves a direction within the plane, towards the tongue's axis, and a wall's
                // normal must agree with it.
                Point3d towardsAxis = Point3d{20, 20, 10} - centroidOf(*t);
                towardsAxis = towardsAxis - n * towardsAxis.dot(n);
                EXPECT_GT(tn.dot(towardsAxis), 0);
            }
        }
        EXPECT_GT(flat, 0);
        EXPECT_GT(walls, 0);
        // These are the four sides of the plate; a seam left open between plate, wall and top
        // would add to them.
        EXPECT_EQ(part.collectBorderEdges(), 4);
        EXPECT_EQ(checkMeshConsistency(part), "");
    }
}

TEST(CutSurface, TongueStandsOnAnInsetHole)
{
    auto source = imported(standardBox());
    StlObject part;
    PlanarCutter cutter;
    setUp(cutter, {0, 0, 10}, Up, {5, 2, 0, 0});
    buildSurface(cutter, *source, part);
    EXPECT_EQ(vertexHeights(part), (std::set<double>{10, 15}));
    // Begins inverted so that the first vertex replaces both; z plays no part.
    Point3d low{1e9, 1e9, 0}, high{-1e9, -1e9, 0};
    // The limit of 12 lies between the plate at 10 and the top at 15, so only the top is measured.
    // It spans 40 less 2 at each side, 36.
    for (const StlTriangle *t : liveTriangles(part))
        for (int k = 0; k < 3; ++k)
            if (t->vertex(k)->z > 12) {
                low = {std::min(low.x, t->vertex(k)->x), std::min(low.y, t->vertex(k)->y), 0};
                high = {std::max(high.x, t->vertex(k)->x), std::max(high.y, t->vertex(k)->y), 0};
            }
    EXPECT_NEAR(high.x - low.x, 36, 0.1);
    EXPECT_NEAR(high.y - low.y, 36, 0.1);
    // Plate, wall and top are one surface whose only border is the plate's outline.
    EXPECT_EQ(part.shells().size(), 1u);
    EXPECT_EQ(part.collectBorderEdges(), 4);
    EXPECT_EQ(checkMeshConsistency(part), "");
}

TEST(CutSurface, InsetOutlinesAreClosedAndHaveNoStraightCorners)
{
    // A wall built on an outline that does not repeat its first point misses its last
    // quad, and the tongue opens there; a corner almost on the line of its neighbours
    // leaves a sliver that the plate's triangulation passes over, a hole beside the wall.
    struct Case
    {
        const char *name;
        MeshShape shape;
        double z, inset;
    };
    const Case cases[] = {{"L", lPrism(), 10, 2}, {"sphere", MeshShapes::sphere({}, 50, 101, 200), 10, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto source = imported(c.shape);
        PlanarCutter cutter;
        setUp(cutter, {0, 0, c.z}, Up);
        cutter.source = source.get();
        cutter.collectSectionContours();
        ASSERT_EQ(cutter.contours().size(), 1u);
        std::vector<Contour3D *> insets;
        // Adds the new outlines to insets; the loop at the end deletes them.
        cutter.offsetContour(*cutter.contours().front(), insets, c.inset);
        ASSERT_EQ(insets.size(), 1u);
        const auto &points = insets.front()->points();
        // Six corners and the repeated first point make at least 7.
        ASSERT_GT(points.size(), 6u);
        EXPECT_TRUE(points.front()->isSame(*points.back()));
        EXPECT_TRUE(insets.front()->normal().isSame(Up));
        // Leaves out the repeated point. Otherwise a neighbour of corner 0 would be its own copy,
        // and the distance below would be 0.
        const std::size_t corners = points.size() - 1;
        for (std::size_t i = 0; i < corners; ++i) {
            const Point3d &before = *points[(i + corners - 1) % corners], &after = *points[(i + 1) % corners];
            // The distance is squared, so 1e-6 asks for more than 0.001 between a corner and the
            // line joining its neighbours.
            EXPECT_GT(points[i]->squaredDistanceToSegment(before, after), 1e-6) << "corner " << i;
        }
        for (Contour3D *inset : insets)
            delete inset;
    }
}

TEST(CutSurface, ClearanceSurfaceLiesBelowTheFirst)
{
    auto source = imported(standardBox());
    StlObject part;
    PlanarCutter cutter;
    setUp(cutter, {0, 0, 10}, Up, {5, 2, 0.3, 0.2});
    buildSurface(cutter, *source, part);
    EXPECT_TRUE(cutter.clearanceSurfaceBuilt());
    // Both heights of the first surface, 10 and 15, come again lower by the clearance of 0.3.
    EXPECT_EQ(vertexHeights(part), (std::set<double>{9.7, 10, 14.7, 15}));
    // The two surfaces share no edge, so each is a shell of its own.
    EXPECT_EQ(part.shells().size(), 2u);
    EXPECT_EQ(checkMeshConsistency(part), "");
}

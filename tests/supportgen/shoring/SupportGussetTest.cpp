// Before the Qt headers of the column fixtures: Qt defines `slots`, a name the segment
// tree of the outline uses.
#include "SurfaceFixtures.h"

#include "ShoringFixtures.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportGusset.h"
#include "SupportParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using SupportGen::Parameter;
using SupportGen::SlaTriangle;
using SupportGen::SupportGusset;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

using Change = std::function<void(SupportGusset &)>;

// The parameters of the gusset every test builds: tip 0.1, teeth height 1, tip width 0.3,
// base width 0.8, teeth interval 1.5, notch 2.5, XY offset 0.5, max length 15, min length
// 0, angle 45, interval 5.
void setExampleParameters(SupportGusset &g)
{
    // With teeth 1 high reaching 0.1 inside, tooth bases stand 1 - 0.1 = 0.9 off the surface they
    // support. Many expected positions below come from this 0.9.
    g.setTeethTipInside(0.1);
    g.setTeethHeight(1);
    g.setTeethTipWidth(0.3);
    g.setTeethBaseWidth(0.8);
    g.setTeethInterval(1.5);
    g.setNotch(2.5);
    g.setXYOffset(0.5);
    g.setMaxLength(15);
    g.setMinLength(0);
    g.setAngle(45);
    g.setInterval(5);
}

// One gusset at x = 0.5 across a shelf reaching 10 out over a wall as high as the shelf.
struct OneGusset
{
    // The shelf is as high as its wall, so the wall's foot lies at z = 0. The change runs after
    // the example parameters and before the build, so it overrides them and still takes effect; an
    // empty function must be skipped, since calling one throws.
    explicit OneGusset(double wallHeight = 10, const Change &change = {}, double depth = 10)
        : height(wallHeight), shelf({{0, 1, depth, wallHeight}}, wallHeight)
    {
        setExampleParameters(gusset);
        if (change)
            change(gusset);
        gusset.buildGusset({0.5, 0, height}, {1, 0, 0}, shelf.topEdge(0));
    }

    // Members are destroyed in reverse order, so the gusset goes before the shelf whose mesh edge
    // it was built from.
    double height;
    Shelf shelf;
    SupportGusset gusset;
};

// The first gusset's vertices by role, in the mesher's order: centre, top bases, wall
// bases, top tips, wall tips (two per tooth each).
struct Plate
{
    Point3d centre;
    std::vector<Point3d> topBases, wallBases, topTips, wallTips;

    std::size_t topTeeth() const { return topBases.size() / 2; }
    std::size_t wallTeeth() const { return wallBases.size() / 2; }
};

// Needs a support holding exactly one gusset, because the counts come from the whole vertex list.
// In the worked example the first wall base is vertex 11, so there are 11 - 1 = 10 top bases, and
// (41 - 1) / 2 - 10 = 10 wall bases. Callers assert the gusset count first; with none, front()
// would be undefined.
Plate plateOf(const SupportGusset &support)
{
    const std::vector<SlaVertex *> &v = support.vertices();
    const SupportGusset::TriangleGroup &triangles = support.gussets().front().triangles;
    // The notch triangle is the first one at the centre; it ends at the first wall base.
    const auto notch = std::find_if(triangles.begin(), triangles.end(),
                                    [&](const SlaTriangle *t) { return t->vertex(0) == v[0]; });
    // Subtracting 1 leaves out the centre, which is vertex 0.
    const std::size_t topBases = std::size_t(std::find(v.begin(), v.end(), (*notch)->vertex(2)) - v.begin()) - 1;
    const std::size_t wallBases = (v.size() - 1) / 2 - topBases;
    Plate plate;
    plate.centre = *v[0]->position();
    // Runs on through all four roles, so their order in the loop must match the mesher's vertex
    // order. Each tooth has as many tips as bases, which is why a leg's count serves both.
    std::size_t next = 1;
    for (auto *role : {&plate.topBases, &plate.wallBases, &plate.topTips, &plate.wallTips}) {
        const std::size_t count = role == &plate.topBases || role == &plate.topTips ? topBases : wallBases;
        for (std::size_t i = 0; i < count; ++i)
            role->push_back(*v[next++]->position());
    }
    return plate;
}

std::vector<SupportFacet *> exported(SupportGusset &support)
{
    std::vector<SupportFacet *> facets;
    support.exportGeometry(facets);
    return facets;
}

// Adds up one face of every gusset, half the cross product per triangle. Deleted gussets count
// too, so compare it with an export only while none is deleted.
double plateArea(const SupportGusset &support)
{
    double area = 0;
    for (const SupportGusset::Gusset &g : support.gussets())
        for (const SlaTriangle *t : g.triangles) {
            const Point3d a = *t->vertexPosition(0);
            area += (*t->vertexPosition(1) - a).cross(*t->vertexPosition(2) - a).length() / 2;
        }
    return area;
}

// Marks are set on triangles, but a gusset is marked as a whole, so the tests expect either none
// or all 39.
std::size_t markedCount(const SupportGusset::Gusset &g)
{
    return std::size_t(std::count_if(g.triangles.begin(), g.triangles.end(),
                                      [](const SlaTriangle *t) { return t->isMarked(); }));
}

// --- parameters ----------------------------------------------------------------------

TEST(SupportGussetTest, ParametersStartAtTheRecordsShoringValues)
{
    const SupportGusset g;
    EXPECT_EQ(g.kind(), 4);
    EXPECT_FALSE(g.isEdited());
    const struct
    {
        const char *name;
        double value;
        Parameter parameter;
    } cases[] = {
        {"thickness", g.thickness(), Parameter::VolumeThickness},
        {"xy offset", g.xyOffset(), Parameter::XYOffset},
        {"teeth tip inside", g.teethTipInside(), Parameter::ShoringSetTeethTipInside},
        {"teeth height", g.teethHeight(), Parameter::ShoringSetTeethHeight},
        {"teeth tip width", g.teethTipWidth(), Parameter::ShoringSetTeethTipWidth},
        {"teeth base width", g.teethBaseWidth(), Parameter::ShoringSetTeethBaseWidth},
        {"teeth interval", g.teethInterval(), Parameter::ShoringSetTeethInterval},
        {"max length", g.maxLength(), Parameter::MaxGussetLength},
        {"min length", g.minLength(), Parameter::MinGussetLength},
        {"notch", g.notch(), Parameter::GussetNotch},
        {"interval", g.interval(), Parameter::GussetInterval},
        {"angle", g.angle(), Parameter::GussetAngle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Compares with the parameter table rather than with literals, so a changed default needs
        // no edit here. The two literals below pin the thickness and the interval themselves.
        EXPECT_EQ(c.value, SupportGen::parameterInfo(c.parameter).defaultValue);
    }
    EXPECT_EQ(g.thickness(), 0.5);
    EXPECT_EQ(g.interval(), 5.0);
    EXPECT_EQ(g.baseDiamondWidth(), 0.0);
    EXPECT_EQ(g.beamWidth(), 0.0);
}

TEST(SupportGussetTest, AngleIsClampedToTenThroughEighty)
{
    // Infinities are clamped like any number out of range, and the setter returns 0 even when it
    // changes the value. NaN has no place in this table; the bad values test covers it at build
    // time.
    const struct
    {
        double given, stored;
    } cases[] = {{5, 10}, {10, 10}, {45, 45}, {80, 80}, {85, 80}, {-Infinity, 10}, {Infinity, 80}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        SupportGusset g;
        EXPECT_EQ(g.setAngle(c.given), 0);
        EXPECT_EQ(g.angle(), c.stored);
    }
}

// --- placement along a chain -----------------------------------------------------------

TEST(SupportGussetTest, GussetsStandAtEvenStepsInsideTheOffsets)
{
    // Places run from 0.5 after the start to 0.5, less a hair of 0.00001, before the end, and
    // share the length between evenly. A chain of 20 leaves 19, four steps of 4.75; the L of 12
    // leaves 11, two steps of 5.5, so a step can be longer than the interval of 5. A chain of 2 is
    // too short for any.
    const struct
    {
        const char *name;
        std::vector<Point3d> chain;
        std::vector<double> at; // arc lengths
    } cases[] = {
        {"2", {{0, 0, 0}, {2, 0, 0}}, {}},
        {"3.9", {{0, 0, 0}, {3.9, 0, 0}}, {0.5, 3.39999}},
        {"8", {{0, 0, 0}, {8, 0, 0}}, {0.5, 7.49999}},
        {"10.9", {{0, 0, 0}, {10.9, 0, 0}}, {0.5, 5.45, 10.39999}},
        {"20", {{0, 0, 0}, {20, 0, 0}}, {0.5, 5.25, 10, 14.75, 19.5}},
        {"20 in two segments", {{0, 0, 0}, {7, 0, 0}, {20, 0, 0}}, {0.5, 5.25, 10, 14.75, 19.5}},
        {"(0,0)-(6,0)-(6,6)", {{0, 0, 0}, {6, 0, 0}, {6, 6, 0}}, {0.5, 5.999995, 11.49999}},
        {"one point", {{0, 0, 0}}, {}},
        {"through NaN", {{0, 0, 0}, {NaN, 0, 0}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SupportGusset g;
        setExampleParameters(g);
        const HandChain chain(c.chain);
        const std::vector<SupportGusset::Place> places = g.placesAlong(chain.head());
        ASSERT_EQ(places.size(), c.at.size());
        for (std::size_t k = 0; k < places.size(); ++k) {
            // Along x, then along y on the L's second leg.
            EXPECT_NEAR(places[k].point.x + places[k].point.y, c.at[k], 0.00001);
            // The L's middle place, at 5.999995, falls just short of the corner, so it still has y
            // = 0 and the first leg's direction.
            const Point3d along = places[k].point.y > 0 ? Point3d(0, 1, 0) : Point3d(1, 0, 0);
            EXPECT_TRUE(places[k].direction.isSame(along));
        }
    }
}

// --- the gusset mesher --------------------------------------------------------------------

TEST(SupportGussetTest, WorkedExampleGivesFiveToothedRowsAndAFan)
{
    // Ten teeth of two triangles make 20. The fan from the centre adds one triangle for the notch
    // and nine per leg (five tooth bases and four gaps), 39 in all. The vertices are the centre
    // and four per tooth, 41.
    OneGusset example;
    const SupportGusset &g = example.gusset;
    ASSERT_EQ(g.gussets().size(), 1u);
    EXPECT_EQ(g.gussets().front().triangles.size(), 39u);
    EXPECT_EQ(g.vertices().size(), 41u);
    EXPECT_TRUE(g.gussets().front().point.isSame({0.5, 0, 10}));
    const Plate plate = plateOf(g);
    ASSERT_EQ(plate.topTeeth(), 5u);
    ASSERT_EQ(plate.wallTeeth(), 5u);
    // The top row runs from the notch at 2.5 to the depth less the XY offset, 10 - 0.5 = 9.5.
    // Taking off one base width leaves 6.2, which four gaps share: 1.55 each, close to the wanted
    // interval of 1.5.
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // Top bases from the wall (-y) at 9.1, tips 0.3 wide at 10.1.
        EXPECT_TRUE(plate.topBases[2 * k].isSame({0.5, -(2.5 + 1.55 * k), 9.1}));
        EXPECT_TRUE(plate.topBases[2 * k + 1].isSame({0.5, -(3.3 + 1.55 * k), 9.1}));
        EXPECT_NEAR(plate.topTips[2 * k].z, 10.1, 1e-9);
        EXPECT_NEAR(plate.topTips[2 * k].distance(plate.topTips[2 * k + 1]), 0.3, 1e-9);
        // Wall bases 0.9 out from the wall, tips 0.1 inside it.
        EXPECT_TRUE(plate.wallBases[2 * k].isSame({0.5, -0.9, 7.1 - 1.55 * k}));
        EXPECT_TRUE(plate.wallBases[2 * k + 1].isSame({0.5, -0.9, 6.3 - 1.55 * k}));
        EXPECT_NEAR(plate.wallTips[2 * k].y, 0.1, 1e-9);
        EXPECT_NEAR(plate.wallTips[2 * k + 1].y, 0.1, 1e-9);
    }
    // The centre is the midpoint of the free edge between the rows' outer ends, (-9.5, 9.1) and
    // (-0.9, 0.1) in (y, z).
    EXPECT_TRUE(plate.centre.isSame({0.5, -5.2, 4.6}));
    // The last wall tooth ends at z = 0.1, just above the wall's foot.
    EXPECT_FALSE(example.gusset.touchesPlatform());
    EXPECT_EQ(checkMeshConsistency(*example.shelf.mesh), "");
}

TEST(SupportGussetTest, WorkedExampleFlagsThePlatesOutline)
{
    OneGusset example;
    const SupportGusset::TriangleGroup &t = example.gusset.gussets().front().triangles;
    std::size_t flaggedEdges = 0, drawn = 0;
    for (const SlaTriangle *triangle : t) {
        flaggedEdges += std::size_t(triangle->flag0()) + triangle->flag1() + triangle->flag2();
        drawn += triangle->flag5();
    }
    // The outline has three edges per tooth (30), the gaps between teeth (8), the notch (1) and
    // the two halves of the free edge (2). Edges inside the plate carry no flag.
    EXPECT_EQ(flaggedEdges, 41u);
    EXPECT_EQ(drawn, 2u);
    // The two halves of the free edge end the fans, at the centre.
    EXPECT_TRUE(t[29]->flag0() && t[29]->flag5());
    EXPECT_TRUE(t[38]->flag2() && t[38]->flag5());
    // Every triangle of the plate faces one way.
    for (const SlaTriangle *triangle : t)
        EXPECT_TRUE(triangle->normal().isSame(t.front()->normal()));
}

TEST(SupportGussetTest, RowsFollowTheAngleTheLegsAndTheWall)
{
    // The wall row starts (2.5 + 0.4) * tan(angle) below the corner, the notch plus half a base
    // width: 2.9 at 45 degrees, 1.674 at 30, 5.023 at 60. Without a limit it would end at 9.9 *
    // tan(angle). A leg too short for a second tooth keeps one, as at 10 degrees, where 7 *
    // tan(10) is only 1.234.
    const struct
    {
        const char *name;
        double wallHeight;
        Change change;
        std::size_t topTeeth, wallTeeth; // 0: no gusset
        double topSpacing;
        double wallFrom, wallTo; // below the corner: the first tooth's top, the last's foot
        // Set when the wall row passes the wall's foot. At 60 degrees the teeth are 1.4155 apart,
        // and the fourth ends 10.07 below the corner on a wall of 10; the row stops with that
        // tooth. At 80 degrees the first tooth would start 16.447 down, so a wall of 10 gives no
        // gusset and one of 20 gives three wall teeth.
        bool onPlatform;
    } cases[] = {
        {"angle 45", 10, {}, 5, 5, 1.55, 2.9, 9.9, false},
        {"angle 30", 10, [](SupportGusset &g) { g.setAngle(30); }, 5, 3, 1.55, 1.674, 5.716, false},
        {"angle 60 passes the foot", 10, [](SupportGusset &g) { g.setAngle(60); }, 5, 4, 1.55, 5.023, 10.07, true},
        {"min length 8", 10, [](SupportGusset &g) { g.setMinLength(8); }, 0, 0, 0, 0, 0, false},
        {"angle 80, wall 10", 10, [](SupportGusset &g) { g.setAngle(80); }, 0, 0, 0, 0, 0, false},
        {"angle 80, wall 20", 20, [](SupportGusset &g) { g.setAngle(80); }, 5, 3, 1.55, 16.447, 20.239, true},
        {"angle 10, one wall tooth", 10, [](SupportGusset &g) { g.setAngle(10); }, 5, 1, 1.55, 0.511, 1.311, false},
        {"max length 5", 10, [](SupportGusset &g) { g.setMaxLength(5); }, 4, 4, 1.4, 2.9, 7.9, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OneGusset example(c.wallHeight, c.change);
        const SupportGusset &g = example.gusset;
        EXPECT_EQ(checkMeshConsistency(*example.shelf.mesh), "");
        // A gusset that finds no room must leave no vertices behind either. The checks further
        // down need a plate, so the case ends here.
        if (c.topTeeth == 0) {
            EXPECT_TRUE(g.gussets().empty());
            EXPECT_TRUE(g.vertices().empty());
            continue;
        }
        ASSERT_EQ(g.gussets().size(), 1u);
        const Plate plate = plateOf(g);
        EXPECT_EQ(plate.topTeeth(), c.topTeeth);
        EXPECT_EQ(plate.wallTeeth(), c.wallTeeth);
        // Bases come in pairs per tooth, so entries 0 and 2 are the starts of neighbouring teeth;
        // y falls away from the wall, which makes the difference positive. This needs at least two
        // top teeth.
        EXPECT_NEAR(plate.topBases[0].y - plate.topBases[2].y, c.topSpacing, 1e-9);
        EXPECT_NEAR(c.wallHeight - plate.wallBases.front().z, c.wallFrom, 0.001);
        EXPECT_NEAR(c.wallHeight - plate.wallBases.back().z, c.wallTo, 0.001);
        EXPECT_EQ(g.touchesPlatform(), c.onPlatform);
        // Two triangles per tooth, a fan triangle per tooth base and per gap, and one for the
        // notch: 4 * (top + wall) - 1, so 5 and 3 teeth give 31.
        EXPECT_EQ(g.gussets().front().triangles.size(), 4 * (c.topTeeth + c.wallTeeth) - 1);
    }
}

TEST(SupportGussetTest, SectionsWithoutRoomGiveNoGusset)
{
    // Shelves 10 high; the point and direction handed to the mesher.
    const struct
    {
        const char *name;
        double wallHeight, depth;
        Point3d point, direction;
        // These choose the edge handed over: the wall's foot, which has no surface beside it, or
        // none at all. Without either it is the shelf's top edge.
        bool onFoot, noEdge;
    } cases[] = {
        {"a wall that climbs", -5, 10, {0.5, 0, 10}, {1, 0, 0}, false, false},
        {"an overhang too short", 10, 2, {0.5, 0, 10}, {1, 0, 0}, false, false},
        {"no surface beside the edge", 10, 10, {0.5, 0, 0}, {1, 0, 0}, true, false},
        {"no edge", 10, 10, {0.5, 0, 10}, {1, 0, 0}, false, true},
        {"an upright direction", 10, 10, {0.5, 0, 10}, {0, 0, 1}, false, false},
        {"a point off the edge", 10, 10, {5, 0, 10}, {1, 0, 0}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shelf shelf({{0, 1, c.depth, c.wallHeight}});
        SupportGusset g;
        setExampleParameters(g);
        const StlEdge *edge = c.noEdge ? nullptr : c.onFoot ? shelf.wallFoot(0) : shelf.topEdge(0);
        g.buildGusset(c.point, c.direction, edge);
        EXPECT_TRUE(g.gussets().empty());
        EXPECT_TRUE(g.vertices().empty());
        EXPECT_EQ(checkMeshConsistency(*shelf.mesh), "");
    }
}

// --- build, bad values -----------------------------------------------------------------

TEST(SupportGussetTest, BuildPutsAGussetAtEveryPlaceAlongTheChain)
{
    // Two strips make a chain of two segments that join at x = 7. The places match those on a
    // single segment of 20, so the joint does not disturb the steps.
    Shelf shelf({{0, 7, 10, 10}, {7, 20, 10, 10}});
    SupportGusset g;
    setExampleParameters(g);
    g.build();
    EXPECT_TRUE(g.gussets().empty()) << "no chains yet";
    // The gusset gets a pointer to the shelf's own list of chains, so the shelf is declared first
    // and outlives it.
    g.setOutline(shelf.chains());
    g.build();
    const double at[] = {0.5, 5.25, 10, 14.75, 19.5};
    ASSERT_EQ(g.gussets().size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(g.gussets()[k].point.x, at[k], 0.00001);
        EXPECT_EQ(g.gussets()[k].triangles.size(), 39u);
    }
    // Gussets share no vertices: each brings its own 41.
    EXPECT_EQ(g.vertices().size(), 5 * 41u);
    g.clearGeometry();
    EXPECT_TRUE(g.gussets().empty());
    EXPECT_TRUE(g.vertices().empty());
    EXPECT_EQ(checkMeshConsistency(*shelf.mesh), "");
}

TEST(SupportGussetTest, BadValuesBuildNothingAndAreLogged)
{
    // Each case spoils one value of a set that otherwise builds. An interval of 1e-12 would ask
    // for some 1.9e13 gussets, and a teeth interval of 1e-9 for billions of teeth in a row, so
    // these are refused although they are positive and finite. A max length equal to the base
    // width of 0.8 is refused as well.
    const struct
    {
        const char *name;
        Change change;
    } cases[] = {
        {"interval 0", [](SupportGusset &g) { g.setInterval(0); }},
        {"interval negative", [](SupportGusset &g) { g.setInterval(-5); }},
        {"interval infinite", [](SupportGusset &g) { g.setInterval(Infinity); }},
        {"interval NaN", [](SupportGusset &g) { g.setInterval(NaN); }},
        {"interval leaving too many gussets", [](SupportGusset &g) { g.setInterval(1e-12); }},
        {"teeth interval 0", [](SupportGusset &g) { g.setTeethInterval(0); }},
        {"teeth interval NaN", [](SupportGusset &g) { g.setTeethInterval(NaN); }},
        {"teeth interval leaving too many teeth", [](SupportGusset &g) { g.setTeethInterval(1e-9); }},
        {"teeth base width 0", [](SupportGusset &g) { g.setTeethBaseWidth(0); }},
        {"teeth base width infinite", [](SupportGusset &g) { g.setTeethBaseWidth(Infinity); }},
        {"max length at the base width", [](SupportGusset &g) { g.setMaxLength(0.8); }},
        {"max length NaN", [](SupportGusset &g) { g.setMaxLength(NaN); }},
        {"notch NaN", [](SupportGusset &g) { g.setNotch(NaN); }},
        {"min length NaN", [](SupportGusset &g) { g.setMinLength(NaN); }},
        {"teeth height NaN", [](SupportGusset &g) { g.setTeethHeight(NaN); }},
        {"teeth tip inside NaN", [](SupportGusset &g) { g.setTeethTipInside(NaN); }},
        {"teeth tip width NaN", [](SupportGusset &g) { g.setTeethTipWidth(NaN); }},
        {"XY offset NaN", [](SupportGusset &g) { g.setXYOffset(NaN); }},
        {"thickness NaN", [](SupportGusset &g) { g.setThickness(NaN); }},
        {"angle NaN", [](SupportGusset &g) { g.setAngle(NaN); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shelf shelf({{0, 20, 10, 10}});
        SupportGusset g;
        setExampleParameters(g);
        c.change(g);
        // With a chain in place, an empty result comes from the bad value and not from a missing
        // outline.
        g.setOutline(shelf.chains());
        // Starts after the setters, so the one line counted was written by the build.
        const LogCapture log;
        g.build();
        EXPECT_TRUE(g.gussets().empty());
        EXPECT_TRUE(g.vertices().empty());
        EXPECT_EQ(log.linesWith("Shoring support"), 1);
        EXPECT_EQ(checkMeshConsistency(*shelf.mesh), "");
    }
}

// A closed solid: a block 5 deep and 12 high along x from 0 to 20, with an overhang 2
// thick reaching 10 out (towards -y) from its wall, its underside 10 up. The profile in
// (y, z) is extruded along x; its ends are fans from the inner corner.
MeshShape overhangingBlock()
{
    // Point 1, (0, 10), is the inner corner where underside and wall meet. The end fans start
    // there because the profile is not convex: a fan from point 0 would cover ground outside the
    // block.
    const double profile[6][2] = {{-10, 10}, {0, 10}, {0, 0}, {5, 0}, {5, 12}, {-10, 12}};
    MeshShape shape;
    for (const double x : {0.0, 20.0})
        for (const auto &p : profile)
            shape.positions.push_back({x, p[0], p[1]});
    // Points 0 to 5 lie at x = 0 and 6 to 11 at x = 20, so adding 6 gives the same profile point
    // at the far end. Each profile edge becomes two side triangles, and the remainder closes the
    // ring from point 5 back to 0.
    for (int i = 0; i < 6; ++i) {
        const int next = (i + 1) % 6;
        shape.faces.push_back({i, next, 6 + next});
        shape.faces.push_back({i, 6 + next, 6 + i});
    }
    // The far end lists its corners in the opposite order, so both ends face outwards. At i = 5
    // the next profile point wraps to 0, or to 6 at the far end.
    for (int i = 2; i < 6; ++i) {
        shape.faces.push_back({1, i + 1 == 6 ? 0 : i + 1, i});
        shape.faces.push_back({7, 6 + i, i + 1 == 6 ? 6 : 7 + i});
    }
    return shape;
}

TEST(SupportGussetTest, BuildFollowsTheOutlinesWallChains)
{
    ShelledMesh mesh(overhangingBlock(), false);
    ASSERT_EQ(checkMeshConsistency(mesh), "");
    // The underside and the block's bottom face down; only the underside's wall edge
    // makes a chain.
    std::unique_ptr<TestSurface> surface = surfaceOf(mesh, 0, 30);
    surface->outline()->buildWallChains();
    // Joins the chains the step before has built, so the order matters. The join leaves the single
    // chain that the gussets are then spread along.
    surface->outline()->joinWallChains();
    ASSERT_EQ(surface->outline()->wallChains()->size(), 1u);
    SupportGusset g;
    setExampleParameters(g);
    g.setOutline(surface->outline()->wallChains());
    g.build();
    ASSERT_EQ(g.gussets().size(), 5u);
    for (const SupportGusset::Gusset &gusset : g.gussets()) {
        SCOPED_TRACE(gusset.point.x);
        EXPECT_EQ(gusset.triangles.size(), 39u);
        // The chain runs with the surface on its right: top teeth under the overhang,
        // wall tips into the block.
        for (const SlaTriangle *t : gusset.triangles)
            for (int c = 0; c < 3; ++c) {
                // The bounds are the tips' reach of 0.1 into the wall at y = 0 and into the
                // underside at z = 10. Teeth on the wrong side of the chain would break them.
                EXPECT_LE(t->vertexPosition(c)->y, 0.1 + 1e-9);
                EXPECT_LE(t->vertexPosition(c)->z, 10.1 + 1e-9);
            }
    }
    std::vector<SupportFacet *> facets = exported(g);
    const ReadBack r = readBack(facets);
    EXPECT_EQ(r.facets, 5 * 160u);
    EXPECT_EQ(r.shells, 5u);
    expectClosedSolids(r);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// --- picking, marking, deleting -----------------------------------------------------------

// A chain 30 long whose first 11 hold a deep overhang and the rest one too short: gussets
// are placed at 0.5, 5.33, 10.17, 15 ... 29.5, and only the first three are built.
struct ShortenedShelf
{
    // The places share 30 - 2 * 0.5 = 29 in six steps of about 4.83. On the second strip an
    // overhang of 2 less the offset of 0.5 does not reach the notch at 2.5, so nothing is built
    // there.
    ShortenedShelf() : shelf({{0, 11, 10, 10}, {11, 30, 2, 10}})
    {
        setExampleParameters(gusset);
        gusset.setOutline(shelf.chains());
        gusset.build();
    }

    Shelf shelf;
    SupportGusset gusset;
};

TEST(SupportGussetTest, APickMarksTheBuiltGussetUnderIt)
{
    ShortenedShelf s;
    SupportGusset &g = s.gusset;
    ASSERT_EQ(g.gussets().size(), 3u);
    // The third gusset stands at 10.17, between the whole intervals 10 and 15.
    const Point3d third{g.gussets()[2].point.x + 0.1, -4, 8};
    EXPECT_TRUE(g.containsPoint(third));
    // Returns 1 for a hit, whether the mark goes on or off, and 0 for a miss.
    EXPECT_EQ(g.markAtPoint(third), 1);
    EXPECT_EQ(markedCount(g.gussets()[0]), 0u);
    EXPECT_EQ(markedCount(g.gussets()[1]), 0u);
    EXPECT_EQ(markedCount(g.gussets()[2]), 39u);
    // Where gussets were placed but none was built, and beyond the last, nothing is hit.
    for (const double x : {15.0, 20.0, 25.0, 29.5}) {
        SCOPED_TRACE(x);
        const Point3d past{x, -1, 9.5};
        EXPECT_FALSE(g.containsPoint(past));
        EXPECT_EQ(g.markAtPoint(past), 0);
    }
    // The misses above must not touch the mark set earlier.
    EXPECT_EQ(markedCount(g.gussets()[2]), 39u);
    // A second pick toggles the mark off; one out of reach in plan misses.
    EXPECT_EQ(g.markAtPoint(third), 1);
    EXPECT_EQ(markedCount(g.gussets()[2]), 0u);
    // The plate ends less than 10 out from the wall, so y = -20 is beyond it although x and z
    // match the pick that hit.
    EXPECT_FALSE(g.containsPoint({third.x, -20, 8}));
    EXPECT_EQ(checkMeshConsistency(*s.shelf.mesh), "");
}

TEST(SupportGussetTest, MarkingActsOnEveryGusset)
{
    ShortenedShelf s;
    SupportGusset &g = s.gusset;
    // One gusset is marked beforehand to show that marking all sets the marks instead of flipping
    // them: the second must stay marked.
    g.markAtPoint({g.gussets()[1].point.x, -4, 8});
    g.markAll();
    for (const SupportGusset::Gusset &gusset : g.gussets())
        EXPECT_EQ(markedCount(gusset), 39u);
    g.toggleMarks();
    for (const SupportGusset::Gusset &gusset : g.gussets())
        EXPECT_EQ(markedCount(gusset), 0u);
    g.markAtPoint({g.gussets()[0].point.x, -4, 8});
    // Flips each gusset by itself: the marked first one is cleared while the other two become
    // marked.
    g.toggleMarks();
    EXPECT_EQ(markedCount(g.gussets()[0]), 0u);
    EXPECT_EQ(markedCount(g.gussets()[1]), 39u);
    g.unmarkAll();
    for (const SupportGusset::Gusset &gusset : g.gussets())
        EXPECT_EQ(markedCount(gusset), 0u);
    EXPECT_EQ(checkMeshConsistency(*s.shelf.mesh), "");
}

TEST(SupportGussetTest, ExportWritesEachLiveGussetAsAClosedPlate)
{
    OneGusset example;
    std::vector<SupportFacet *> facets = exported(example.gusset);
    // The volume is taken before readBack receives the facets. It is positive only if the facets
    // wind outwards, so the comparison below checks their orientation as well as the size.
    const double volume = enclosedVolume(facets);
    const ReadBack r = readBack(facets);
    // Both faces of the plate have 39 triangles, and each of the 41 outline edges gets a side wall
    // of two: 78 + 82 = 160.
    EXPECT_EQ(r.facets, 160u);
    EXPECT_EQ(r.shells, 1u);
    expectClosedSolids(r);
    const double solid = plateArea(example.gusset) * example.gusset.thickness();
    EXPECT_NEAR(volume, solid, solid * 1e-4);
    EXPECT_EQ(checkMeshConsistency(*example.shelf.mesh), "");
}

// A chain of 20 over two strips of shelf puts its middle gusset at 9.999995, a hair from
// the strips' shared corners at `boundary`: the sections take those corners, up to 1e-5
// off the plate's plane, as lying in it, so the plate leans a little where they end.
TEST(SupportGussetTest, PlatesThroughCornersNearTheirPlaneExportClosed)
{
    const struct
    {
        const char *name;
        // The middle gusset stands halfway between 0.5 and 19.49999, at 9.999995. Boundaries at
        // 10, 10.000004 and 9.99999 thus lie 5e-6 ahead, 9e-6 ahead and 5e-6 behind, all within
        // the 1e-5 that counts as in the plane.
        double boundary;
        double thickness;
    } cases[] = {
        {"corners 5e-6 ahead", 10, 0.5},
        {"corners 9e-6 ahead", 10.000004, 0.5},
        {"corners 5e-6 behind", 9.99999, 0.5},
        {"corners 5e-6 ahead, thick plates", 10, 4},
        {"corners 9e-6 ahead, thick plates", 10.000004, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shelf shelf({{0, c.boundary, 10, 10}, {c.boundary, 20, 10, 10}});
        SupportGusset g;
        setExampleParameters(g);
        // Even at 4 thick the plates stay apart, as they stand about 4.75 from each other, so five
        // shells are still expected.
        g.setThickness(c.thickness);
        g.setOutline(shelf.chains());
        g.build();
        ASSERT_EQ(g.gussets().size(), 5u);
        EXPECT_NEAR(g.gussets()[2].point.x, 9.999995, 1e-9);
        // The sum covers all five plates. The lean of the middle one has to stay within the
        // relative tolerance of 1e-4 below.
        const double solid = plateArea(g) * c.thickness;
        std::vector<SupportFacet *> facets = exported(g);
        const double volume = enclosedVolume(facets);
        const ReadBack r = readBack(facets);
        EXPECT_EQ(r.shells, 5u);
        expectClosedSolids(r);
        EXPECT_NEAR(volume, solid, solid * 1e-4);
        EXPECT_EQ(checkMeshConsistency(*shelf.mesh), "");
    }
}

TEST(SupportGussetTest, DeletedGussetsLeaveTheViewAndTheExport)
{
    ShortenedShelf s;
    SupportGusset &g = s.gusset;
    g.markAtPoint({g.gussets()[1].point.x, -4, 8});
    // Deleting keeps the gusset in the list and only flags its triangles, so the indices of the
    // others do not shift. It also clears the marks and does not count as an edit.
    EXPECT_EQ(g.deleteMarked(), 0);
    EXPECT_FALSE(g.isEdited());
    EXPECT_TRUE(g.gussets()[1].triangles.front()->isDeleted());
    EXPECT_EQ(markedCount(g.gussets()[1]), 0u);
    EXPECT_FALSE(g.gussets()[0].triangles.front()->isDeleted());

    std::vector<SlaTriangle *> visible;
    g.collectVisibleTriangles(visible);
    // Only the two remaining gussets are collected, and the export below likewise writes two
    // plates of 160 facets.
    EXPECT_EQ(visible.size(), 2 * 39u);
    EXPECT_EQ(std::count(visible.begin(), visible.end(), g.gussets()[1].triangles.front()), 0);
    std::vector<SupportFacet *> facets = exported(g);
    const ReadBack r = readBack(facets);
    EXPECT_EQ(r.facets, 2 * 160u);
    EXPECT_EQ(r.shells, 2u);
    expectClosedSolids(r);
    EXPECT_TRUE(g.hasVisibleTriangles());

    // Includes the gusset already deleted; after this second deletion none of the three is left to
    // show or export.
    g.markAll();
    g.deleteMarked();
    EXPECT_FALSE(g.hasVisibleTriangles());
    // Emptied first, so that whatever it holds afterwards came from the next call.
    visible.clear();
    g.collectVisibleTriangles(visible);
    EXPECT_TRUE(visible.empty());
    EXPECT_TRUE(exported(g).empty());
    EXPECT_EQ(checkMeshConsistency(*s.shelf.mesh), "");
}

} // namespace

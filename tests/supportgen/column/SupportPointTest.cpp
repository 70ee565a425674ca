/*
 * Builds support columns over a flat ground of known height and checks their triangles, picking,
 * deleting, export and parameter limits. A test makes a Column, changes further parameters if it
 * needs to, and only then builds; marking and deleting work on the triangles that build made.
 * Exports are read back into one mesh, so that facet and shell counts show which parts were joined
 * and whether each came out closed. The last two tests set parameters on a bare SupportPoint, with
 * no ground and no build.
 */
#include "ColumnFixtures.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using SupportGen::SlaTriangle;
using SupportGen::SupportPoint;

namespace {

// A column at (10, 20) under a contact `height` up, standing on the ground given.
struct Column
{
    // The point is given this member's address. Declared first, the ground is constructed before
    // the point and destroyed after it.
    FlatGround ground;
    SupportPoint point;

    // Sets the column up without building it, so that a test can still change the branch count,
    // thickness or teeth. Type 0 is the star and 1 the cylinder; the default floor of -1 stands
    // for the platform.
    Column(double height, int type = 0, bool ring = false, double floor = -1) : ground(floor)
    {
        point.setSurface(&ground);
        point.setPosition({10, 20, height});
        point.setPointType(type);
        point.setCreateBoundary(ring);
    }
    // Clears first, so that a test can build twice: the second build starts without triangles, but
    // with the parameters as the first one left them.
    void build()
    {
        point.clearGeometry();
        point.build();
    }
    // The caller owns the facets: expectExport passes them to readBack, which frees them.
    std::vector<SupportFacet *> exported()
    {
        std::vector<SupportFacet *> facets;
        point.exportGeometry(facets);
        return facets;
    }
    // Reads the export back, checks its facet and shell counts and that it is closed.
    ReadBack expectExport(std::size_t facets, std::size_t shells)
    {
        std::vector<SupportFacet *> exportedFacets = exported();
        const ReadBack r = readBack(exportedFacets);
        EXPECT_EQ(r.facets, facets);
        EXPECT_EQ(r.shells, shells);
        expectClosedSolids(r);
        return r;
    }
    std::size_t visible()
    {
        std::vector<SlaTriangle *> shown;
        point.collectVisibleTriangles(shown);
        return shown.size();
    }
    // The height range of the column's vertices.
    std::pair<double, double> heights()
    {
        // Starting from the infinities, the first vertex sets both ends; a column without
        // triangles would give (infinity, -infinity).
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (const SlaTriangle *t : *point.triangles())
            for (int i = 0; i < 3; ++i) {
                low = std::min(low, t->vertexPosition(i)->z);
                high = std::max(high, t->vertexPosition(i)->z);
            }
        return {low, high};
    }
};

TEST(SupportPointTest, StarShapesFollowTheHeightAndTheGroundBelow)
{
    struct Case
    {
        const char *name;
        double height, floor;
        bool ringAsked;
        // Of all branches together, without the ring: three branches of 3 triangles make 9.
        std::size_t branchTriangles;
        bool ringBuilt;
        // Compared only when ringBuilt is true; the zeros in the other rows say nothing.
        double ringLow, ringHigh;
        double lowest;
    };
    // Both rings end 1.9 below the contact: 5 gives 3.1 and 12 gives 10.1. On the platform the
    // ring starts at 0, above the object 1.9 over the floor: 2 gives 3.9. By the same distances a
    // ring at height 1.5 would end at -0.4, and one between a floor of 2 and a contact at 5 would
    // run from 3.9 down to 3.1, so neither row expects one.
    const Case cases[] = {
        {"5 up on the platform, ring asked", 5, -1, true, 9, true, 0, 3.1, 0},
        {"1.5 up: teeth only, no room for a ring", 1.5, -1, true, 6, false, 0, 0, 0},
        {"5 up without a ring", 5, -1, false, 9, false, 0, 0, 0},
        {"3 above the object: a diamond", 5, 2, true, 9, false, 0, 0, 1.9},
        {"10 above the object: a fin with a ring", 12, 2, true, 12, true, 3.9, 10.1, 1.9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Column column(c.height, 0, c.ringAsked, c.floor);
        column.build();
        const auto &triangles = *column.point.triangles();
        EXPECT_EQ(column.point.boundaryBuilt(), c.ringBuilt);
        // A ring on three branches has three sides of two triangles each, so the first row totals
        // 9 + 6 = 15.
        EXPECT_EQ(triangles.size(), c.branchTriangles + (c.ringBuilt ? 6 : 0));
        EXPECT_DOUBLE_EQ(column.heights().first, c.lowest);
        // The tip reaches 0.1 past the contact, so a height of 5 ends at 5.1. Above the object the
        // foot goes as far below the floor, from 2 to 1.9, while on the platform it stays at 0.
        EXPECT_DOUBLE_EQ(column.heights().second, c.height + 0.1);
        if (c.ringBuilt) {
            // Ring triangles come after those of the branches, so the last one belongs to the
            // ring. Its corner 1 is on the lower rim and its corner 0 on the upper.
            const SlaTriangle *last = triangles.back();
            EXPECT_NEAR(last->vertexPosition(1)->z, c.ringLow, 1e-12);
            EXPECT_NEAR(last->vertexPosition(0)->z, c.ringHigh, 1e-12);
        }
        // Flag 5 on the first triangle of every branch and ring side, nowhere else.
        const std::size_t perBranch = c.branchTriangles / 3;
        // With 9 branch triangles each branch has 3, and the flag is expected at 0, 3 and 6.
        for (std::size_t i = 0; i < c.branchTriangles; ++i)
            EXPECT_EQ(triangles[i]->flag5(), i % perBranch == 0) << i;
        // The count starts again at the ring, which has two triangles to a side: after 9 branch
        // triangles the flag is expected at 9, 11 and 13.
        for (std::size_t i = c.branchTriangles; i < triangles.size(); ++i)
            EXPECT_EQ(triangles[i]->flag5(), (i - c.branchTriangles) % 2 == 0) << i;
        EXPECT_EQ(column.point.touchesPlatform(), c.floor < 0);
    }
}

TEST(SupportPointTest, StarMendsTeethThatDoNotFitAndKeepsTheMend)
{
    Column column(5);
    column.point.setTeethTipWidth(1.0);
    column.point.setTeethHeight(0.06);
    column.build();
    // The build writes what it mended back into the parameters, so the getters tell what was
    // really used: the tip width of 1.0 has become 0.4, and the tip inside is 0.02 under teeth
    // only 0.06 high.
    EXPECT_DOUBLE_EQ(column.point.teethTipWidth(), 0.4);
    EXPECT_DOUBLE_EQ(column.point.teethTipInside(), 0.02);
    // This build starts from the mended width and must leave it alone; a mend that shrank the
    // width at each build would show here.
    column.build();
    EXPECT_DOUBLE_EQ(column.point.teethTipWidth(), 0.4);
}

TEST(SupportPointTest, StarsWithoutBranchesOrWithTooFewForARing)
{
    struct Case
    {
        const char *name;
        int branches;
        std::size_t triangles;
    };
    // The ring is asked for in every row, but needs at least three branches to go round. No branch
    // at all is a valid setting that builds an empty column.
    const Case cases[] = {{"no branch", 0, 0}, {"one branch", 1, 3}, {"two branches", 2, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Column column(5, 0, true);
        column.point.setBranchCount(c.branches);
        column.build();
        EXPECT_EQ(column.point.triangles()->size(), c.triangles);
        EXPECT_FALSE(column.point.boundaryBuilt());
        EXPECT_EQ(column.visible(), c.triangles);
    }
}

TEST(SupportPointTest, CylinderIsAToothedFrustumOrAPlainOneWhenShort)
{
    struct Case
    {
        const char *name;
        double height;
        std::size_t triangles;
        std::size_t vertices;
    };
    // The counts follow from rings of 30 vertices and one more vertex in each end cap. The plain
    // frustum has two rings: 2 × 30 + 2 = 62 vertices, and 60 wall triangles with 30 in each cap
    // make 120. The tooth adds a ring and a second wall: 3 × 30 + 2 = 92 vertices and 120 + 60 =
    // 180 triangles.
    const Case cases[] = {{"0.5 high: no room for the tooth", 0.5, 120, 62}, {"5 high", 5, 180, 92}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Column column(c.height, 1);
        column.build();
        EXPECT_EQ(column.point.triangles()->size(), c.triangles);
        // Every ring vertex at its radius and height: foot, tooth foot and tip.
        std::vector<const SlaVertex *> vertices;
        // Vertices are told apart by address, not by position, so the count also proves that
        // neighbouring triangles share them: unshared, 180 triangles would bring 540.
        for (const SlaTriangle *t : *column.point.triangles())
            for (int i = 0; i < 3; ++i)
                if (std::find(vertices.begin(), vertices.end(), t->vertex(i)) == vertices.end())
                    vertices.push_back(t->vertex(i));
        EXPECT_EQ(vertices.size(), c.vertices);
        int foot = 0, toothFoot = 0, tip = 0;
        for (const SlaVertex *v : vertices) {
            const Point3d &p = *v->position();
            const double r = std::hypot(p.x - 10, p.y - 20);
            foot += std::fabs(p.z) < 1e-12 && std::fabs(r - 0.25) < 1e-9;
            // The tooth starts 0.6 below the contact, here written out for the height of 5. The
            // 0.5 column is lower than that, so it has no vertices on this ring.
            toothFoot += std::fabs(p.z - 4.4) < 1e-12 && std::fabs(r - 0.25) < 1e-9;
            tip += std::fabs(p.z - (c.height + 0.1)) < 1e-12 && std::fabs(r - 0.2) < 1e-9;
        }
        EXPECT_EQ(foot, 30);
        EXPECT_EQ(toothFoot, c.height > 1 ? 30 : 0);
        EXPECT_EQ(tip, 30);
        // Closed as built: no outline flags for the export to thicken.
        for (const SlaTriangle *t : *column.point.triangles())
            EXPECT_FALSE(t->flag0() || t->flag1() || t->flag2() || t->flag5());
    }
}

TEST(SupportPointTest, PickingNearTheOutline)
{
    struct Case
    {
        const char *name;
        int type;
        double height;
        bool ring;
        double fromAxis, pickHeight;
        bool hit;
    };
    // The pairs of rows close in on the picking reach: 0.05 outside the outline is still a hit and
    // 0.15 is not. The star's base width counts as 0.8 from the axis and the cylinder's radius as
    // 0.25.
    const Case cases[] = {
        {"star, 0.05 outside its base width", 0, 5, false, 0.85, 2, true},
        {"star, 0.15 outside its base width", 0, 5, false, 0.95, 2, false},
        {"ringed star, 0.05 outside, above its ring", 0, 5, true, 0.85, 4, true},
        {"ring asked and not built", 0, 1.5, true, 0.5, 1, false},
        {"cylinder, 0.05 outside", 1, 5, false, 0.3, 2.5, true},
        {"cylinder, 0.15 outside", 1, 5, false, 0.4, 2.5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Column column(c.height, c.type, c.ring);
        column.build();
        // Turned 0.3 radians round the axis, which keeps the distance: 0.85 gives about (10.812,
        // 20.251).
        const Point3d picked{10 + c.fromAxis * std::cos(0.3), 20 + c.fromAxis * std::sin(0.3), c.pickHeight};
        EXPECT_EQ(column.point.containsPoint(picked), c.hit);
        EXPECT_EQ(column.point.markAtPoint(picked), c.hit ? 1 : 0);
        // Counts the marks themselves, since markAtPoint only tells whether it hit. The ringed
        // star is picked at 4, above its ring's top at 3.1, so 9 of its 15 triangles are marked;
        // without a ring a hit marks the whole column.
        const std::size_t marked = std::count_if(column.point.triangles()->begin(), column.point.triangles()->end(),
                                                 [](const SlaTriangle *t) { return t->isMarked(); });
        // A ringed star marks the part at the picked height (here its branches).
        EXPECT_EQ(marked, c.hit ? (c.ring ? 9u : column.point.triangles()->size()) : 0u);
    }
}

TEST(SupportPointTest, DeletingTheRingOrTheBranchesLeavesTheOtherDrawnAndExported)
{
    struct Case
    {
        const char *name;
        double pickHeight;
        std::size_t visible;
        std::size_t facets;
        std::size_t shells;
    };
    // The ring spans 0 to 3.1, so a pick at 1.0 takes the ring and one at 4.0 the branches. A
    // thickened sheet has two facets for each triangle and two for each border edge. A branch of 3
    // triangles with 5 border edges gives 6 + 10 = 16, three of them 48; the ring of 6 triangles
    // with 6 border edges gives 12 + 12 = 24 in one shell.
    const Case cases[] = {
        {"ring picked and deleted", 1.0, 9, 48, 3},
        {"branches picked and deleted", 4.0, 6, 24, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Column column(5, 0, true);
        column.build();
        ASSERT_EQ(column.point.markAtPoint({10.8, 20, c.pickHeight}), 1);
        EXPECT_EQ(column.point.deleteMarked(), 1);
        EXPECT_TRUE(column.point.isEdited());
        EXPECT_EQ(column.visible(), c.visible);
        EXPECT_TRUE(column.point.hasVisibleTriangles());
        column.expectExport(c.facets, c.shells);
    }
}

TEST(SupportPointTest, DeletingEverythingLeavesNothingToDrawOrExport)
{
    for (int type : {0, 1}) {
        SCOPED_TRACE(type == 0 ? "star" : "cylinder");
        Column column(5, type, true);
        column.build();
        // Nothing is marked after a build, so there is nothing to delete and the answer is 0.
        EXPECT_EQ(column.point.deleteMarked(), 0);
        column.point.markAll();
        EXPECT_EQ(column.point.deleteMarked(), 1);
        EXPECT_FALSE(column.point.hasVisibleTriangles());
        EXPECT_EQ(column.visible(), 0u);
        // The returned list is dropped unfreed, which is right only because it must be empty.
        EXPECT_TRUE(column.exported().empty());
    }
}

TEST(SupportPointTest, ExportsReadBackAsClosedSolids)
{
    struct Case
    {
        const char *name;
        int type;
        double height, floor;
        bool ring;
        int branches;
        std::size_t facets, shells;
        std::uint32_t vertices; // 0: not checked
    };
    // Stars are thickened branch by branch: 2 triangles give 12 facets, 3 give 16 and 4 give 20,
    // and a ring adds 8 for each side, so the ringed fin has 3 × 20 + 24 = 84. Two opposite
    // branches share the edge on the axis, which then needs no sides: 28 facets a pair instead of
    // 32, or 14 a branch. So 360 branches make 180 shells, and the ring is the 181st. Cylinders
    // are closed already and export their 180 triangles as they are.
    const Case cases[] = {
        {"ringed star", 0, 5, -1, true, 3, 72, 4, 0},
        {"short star", 0, 1.5, -1, false, 3, 36, 3, 0},
        {"diamond star on the object", 0, 5, 2, false, 3, 48, 3, 0},
        {"ringed fin star on the object", 0, 12, 2, true, 3, 84, 4, 0},
        // Opposite branches face apart in one plane: each pair is one sheet.
        {"four branches", 0, 5, -1, false, 4, 56, 2, 0},
        {"the most branches, ringed", 0, 5, -1, true, 360, 360 * 14 + 360 * 8, 181, 0},
        {"5 mm cylinder", 1, 5, -1, false, 3, 180, 1, 92},
        {"cylinder on the object", 1, 5, 2, false, 3, 180, 1, 92},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Column column(c.height, c.type, c.ring, c.floor);
        column.point.setBranchCount(c.branches);
        column.build();
        const ReadBack r = column.expectExport(c.facets, c.shells);
        if (c.vertices) {
            EXPECT_EQ(r.vertices, c.vertices);
        }
    }
}

// The ring's corners move farther than the branches' by a factor that nears 1 as the
// branches grow many; on a thin ring of the most branches the two offsets differ by less
// than the thickener's reach, and the Star still exports its branches and ring whole.
TEST(SupportPointTest, ThinRingsOfManyBranchesExportAsThickOnes)
{
    struct Case
    {
        const char *name;
        int branches;
        double thickness;
        std::size_t facets, shells;
    };
    const Case cases[] = {
        {"three branches, thin", 3, 0.05, 72, 4},
        {"the most branches, thick", 360, 0.5, 360 * 14 + 360 * 8, 181},
        {"the most branches, thin", 360, 0.05, 360 * 14 + 360 * 8, 181},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Column column(5, 0, true);
        column.point.setBranchCount(c.branches);
        column.point.setThickness(c.thickness);
        column.build();
        // Thickness moves corners but must not change the counts: the thin rows expect the same
        // numbers as thick stars. Parts wrongly welded together or left open would change the
        // facets, the shells or the border edges.
        column.expectExport(c.facets, c.shells);
    }
}

TEST(SupportPointTest, BadValuesChangeNothingAndAreLogged)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using Setter = int (SupportPoint::*)(const double &);
    using Getter = double (SupportPoint::*)() const;
    struct Field
    {
        const char *name;
        Setter set;
        Getter get;
    };
    const Field fields[] = {
        {"thickness", &SupportPoint::setThickness, &SupportPoint::thickness},
        {"teeth tip inside", &SupportPoint::setTeethTipInside, &SupportPoint::teethTipInside},
        {"teeth tip width", &SupportPoint::setTeethTipWidth, &SupportPoint::teethTipWidth},
        {"teeth base width", &SupportPoint::setTeethBaseWidth, &SupportPoint::teethBaseWidth},
        {"teeth height", &SupportPoint::setTeethHeight, &SupportPoint::teethHeight},
        {"teeth radius", &SupportPoint::setTeethRadius, &SupportPoint::teethRadius},
        {"top radius", &SupportPoint::setTopRadius, &SupportPoint::topRadius},
        {"bottom radius", &SupportPoint::setBottomRadius, &SupportPoint::bottomRadius},
        {"inside object", &SupportPoint::setInsideObject, &SupportPoint::insideObject},
        {"column teeth height", &SupportPoint::setColumnTeethHeight, &SupportPoint::columnTeethHeight},
    };
    SupportPoint point;
    for (const Field &f : fields) {
        SCOPED_TRACE(f.name);
        // Read anew for each field, because all fields are tried on the same point.
        const double before = (point.*f.get)();
        for (double bad : {nan, inf, -inf, -0.5}) {
            // A new capture for each value, so that exactly one refusal must be logged every time.
            LogCapture log;
            EXPECT_EQ((point.*f.set)(bad), -1);
            // This also catches a stored NaN, which equals nothing, itself included.
            EXPECT_EQ((point.*f.get)(), before);
            EXPECT_EQ(log.linesWith("refused"), 1);
        }
        // Zero is the lowest value accepted, so the limit lies between it and the refused -0.5.
        EXPECT_EQ((point.*f.set)(0.0), 0);
        EXPECT_EQ((point.*f.get)(), 0.0);
    }

    LogCapture log;
    // One past the limit is refused and leaves the default of 3; the limit itself, 360, is taken.
    EXPECT_EQ(point.setBranchCount(361), -1);
    EXPECT_EQ(point.branchCount(), 3);
    EXPECT_EQ(log.linesWith("refused"), 1);
    EXPECT_EQ(point.setBranchCount(360), 0);
    EXPECT_EQ(point.branchCount(), 360);
}

TEST(SupportPointTest, ParametersTheColumnOnlyStores)
{
    SupportPoint point;
    EXPECT_EQ(point.kind(), 1);
    point.setPointType(7);
    // The 7 is not kept as given: it reads back as 1, the cylinder.
    EXPECT_EQ(point.pointType(), 1);
    double value = 2.5;
    // These setters accept the value and return 0, yet the interval and the beam width still read
    // 0.0 afterwards. Of the values set here, only the longest branch length is read back as
    // given.
    for (int (SupportPoint::*set)(const double &) :
         {&SupportPoint::setTeethInterval, &SupportPoint::setBaseDiamondWidth, &SupportPoint::setBeamWidth})
        EXPECT_EQ((point.*set)(value), 0);
    EXPECT_EQ(point.teethInterval(), 0.0);
    EXPECT_EQ(point.beamWidth(), 0.0);
    point.setMaxBranchLength(value);
    EXPECT_EQ(point.maxBranchLength(), 2.5);
}

} // namespace

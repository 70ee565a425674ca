/*
 * Rebuilds scaffold lattices over rectangular plates and checks which nodes stand where and how
 * they are linked. A test sizes the plate, sets the fake ground's top height as a function of
 * position and calls rebuild(); it then goes from a grid cell's node along its links to the
 * neighbours and up their columns. A change to the ground takes effect at the next rebuild, so
 * nodes are fetched after it. Two tests go on to build the panels, one to find the export
 * consistent, the other to find that nothing was built.
 */
#include "LatticeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The lattice is checked on a plate of w = 2 (row pitch 1.7320508, edge 1.1547, rise
// 1.1547 at 45 degrees), link width 0.4 (the reach under which a crossing makes no
// boundary), beam 0.5 and diamond height 1.0, with heights set by the test.

using namespace SupportGen;

namespace {

constexpr double Width = 2.0;

// The block is declared last, so it is destroyed before the plate and the ground it was prepared
// with.
struct LatticeCase
{
    LatticeCase(double x0, double y0, double x1, double y1) : plate(x0, y0, x1, y1) {}

    void rebuild()
    {
        prepareBlock(block, plate, ground, Width);
        block.rebuildLattice();
    }
    double rise() const { return block.lattice().rise; }
    double step() const { return block.lattice().diamondHeight; }

    PlateOutline plate;
    FakeScaffoldGround ground;
    SupportBlock block;
};

// Casts without looking at the kind, so the caller must know that the node is a joint of a chain;
// null stays null.
SpaceDiamondNode *joint(DiamondNode *node) { return static_cast<SpaceDiamondNode *>(node); }

} // namespace

TEST(ScaffoldLatticeTest, SlopeAndWidthGiveRowPitchEdgeAndRise)
{
    SupportBlock block;
    block.setBaseDiamondWidth(1.7320508);
    block.setSlopeAngle(45);
    // Row pitch is w * sqrt(3) / 2 = 1.7320508 * 0.8660254 = 1.5, the edge is two thirds of that,
    // 1.0, and the rise is edge * tan(45) = 1.0. No bounds or grids are needed for this.
    const ScaffoldLattice lattice = block.lattice();
    EXPECT_NEAR(lattice.rowPitch, 1.5, 1e-9);
    EXPECT_NEAR(lattice.edge, 1.0, 1e-9);
    EXPECT_NEAR(lattice.rise, 1.0, 1e-9);
}

TEST(ScaffoldLatticeTest, SmallBoxStillGetsTwoRowsAndTwoColumns)
{
    struct Case
    {
        const char *name;
        double x1, y1;
        std::uint32_t rows, columns;
    };
    // The expected counts are the whole pitches that fit, plus two: 4.0 / 1.7320508 gives 2 + 2 =
    // 4 rows, while 1.5 / 2.0 gives 0 + 2 = 2 columns.
    const Case cases[] = {{"narrower than w", 1.5, 4.0, 4, 2}, {"lower than h", 4.0, 1.5, 2, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LatticeCase lattice(0, 0, c.x1, c.y1);
        lattice.rebuild();
        EXPECT_EQ(lattice.block.gridRows(), c.rows);
        EXPECT_EQ(lattice.block.gridColumns(), c.columns);
    }
}

TEST(ScaffoldLatticeTest, FullEdgesShareTheirJointsOnEachColumn)
{
    LatticeCase lattice(0, 0, 10, 10);
    lattice.rebuild();
    // With rise 1.1547 and d = 1.0 a chain starts at the platform, meets the auxiliary column at
    // 1.1547, climbs it to 2.1547, and crosses back to the platform column at 3.3094, which it
    // climbs to 4.3094.
    const double rise = lattice.rise(), d = lattice.step();
    AuxiliaryNode *a = lattice.block.auxiliaryNode(2, 2);
    ASSERT_NE(a, nullptr);
    SpaceDiamondNode *first = a->columnNodeAt(rise), *second = a->columnNodeAt(rise + d);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->partner(), second);
    EXPECT_EQ(second->partner(), first);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        auto *p = static_cast<PlatformNode *>(a->link(k));
        ASSERT_TRUE(p && p->kind() == DiamondNode::PlatformKind);
        // Link k of an auxiliary node and link (k + 2) % 3 of the platform node at its end are the
        // same edge seen from both sides: 0 pairs with 2, 1 with 0, 2 with 1. This d is a
        // direction and hides the outer step d, hence lattice.step() below.
        const int d = (k + 2) % 3;
        // The three chains climb the auxiliary column through the same two joints.
        EXPECT_EQ(p->firstChainNode(d), first);
        SpaceDiamondNode *third = p->columnNodeAt(2 * rise + lattice.step());
        SpaceDiamondNode *fourth = p->columnNodeAt(2 * rise + 2 * lattice.step());
        ASSERT_NE(third, nullptr);
        ASSERT_NE(fourth, nullptr);
        EXPECT_EQ(third->partner(), fourth);
        EXPECT_EQ(second->link(k), third);
        EXPECT_EQ(third->link(d), second);
    }
    // Higher up the joints keep the period 2 rise + 2 d on the column.
    const double period = 2 * rise + 2 * d;
    // The period is 4.3094, so pairs are looked for from 1.1547, 5.4641, 9.7735, 14.0829 and
    // 18.3923; the next would pass 20.
    for (double z = rise; z + d < 20; z += period) {
        ASSERT_NE(a->columnNodeAt(z), nullptr) << z;
        ASSERT_NE(a->columnNodeAt(z + d), nullptr) << z;
    }
}

TEST(ScaffoldLatticeTest, TopWithinAMillimetreOfAJointEndsJustAboveIt)
{
    LatticeCase lattice(0, 0, 10, 10);
    // Worked out by hand, since the ground must be set before the rebuild: the row pitch is
    // 1.7320508, two thirds of it is the edge, and at 45 degrees the rise equals the edge. The
    // assertion below confirms that the block arrives at the same rise.
    const double top = 2.0 / 3 * Width * 1.5 / 1.7320508 + 0.0005; // rise + 0.0005
    lattice.ground.top = [top](const Point3d &) { return top; };
    lattice.rebuild();
    const double rise = lattice.rise();
    ASSERT_NEAR(top - rise, 0.0005, 1e-9);
    AuxiliaryNode *a = lattice.block.auxiliaryNode(2, 2);
    ASSERT_NE(a, nullptr);
    // A full step of 1.0 would end far above the top, so the second joint is expected a mere
    // 0.0001 above the first, with links that go across to the platform columns' nodes at the top,
    // 0.0004 higher.
    SpaceDiamondNode *at = a->columnNodeAt(rise), *above = a->columnNodeAt(rise + 0.0001);
    ASSERT_NE(at, nullptr);
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(at->partner(), above);
    EXPECT_EQ(above->partner(), at);
    for (int k = 0; k < 3; ++k) {
        auto *p = static_cast<PlatformNode *>(a->link(k));
        EXPECT_EQ(above->link(k), p->columnNodeAt(top)) << k;
        EXPECT_EQ(p->columnNodeAt(top)->link((k + 2) % 3), above) << k;
    }
}

TEST(ScaffoldLatticeTest, ColumnBelowTheBeamTakesNoChainAndItsNeighboursSkipIt)
{
    LatticeCase lattice(0, 0, 10, 10);
    lattice.rebuild();
    // Copied out, because the second rebuild lays the lattice anew. The radius 0.1 is far below
    // the edge length 1.1547, so the low top 0.3, under the beam's 0.5, touches this one column.
    const Point3d low = lattice.block.auxiliaryNode(2, 2)->position();
    lattice.ground.top = [low](const Point3d &p) { return std::hypot(p.x - low.x, p.y - low.y) < 0.1 ? 0.3 : 20.0; };
    lattice.rebuild();
    AuxiliaryNode *a = lattice.block.auxiliaryNode(2, 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->columnNodeCount(), 0u);
    for (int k = 0; k < 3; ++k) {
        auto *p = static_cast<PlatformNode *>(a->link(k));
        ASSERT_NE(p, nullptr);
        const int towardLow = (k + 2) % 3;
        EXPECT_EQ(p->firstChainNode(towardLow), nullptr) << k;
        EXPECT_NE(p->firstChainNode((towardLow + 1) % 3), nullptr) << k;
    }
}

TEST(ScaffoldLatticeTest, OutlineCrossingWithinTheLinkWidthMakesNoBoundaryNode)
{
    // The auxiliary node (0, 0) stands at (1, h/3); its link up crosses the plate's far
    // side at 0.9 or 1.1 link widths.
    struct Case
    {
        const char *name;
        double reach;
        bool boundary;
    };
    const Case cases[] = {{"at 0.9 r", 0.9, false}, {"at 1.1 r", 1.1, true}};
    const double third = 1.7320508 / 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LatticeCase lattice(0, 0, Width, third + c.reach * 0.4);
        lattice.rebuild();
        AuxiliaryNode *a = lattice.block.auxiliaryNode(0, 0);
        ASSERT_NE(a, nullptr);
        DiamondNode *up = a->link(0);
        EXPECT_EQ(up != nullptr, c.boundary);
        if (!up)
            continue;
        EXPECT_EQ(up->kind(), DiamondNode::BoundaryKind);
        EXPECT_NEAR(up->position().y - a->position().y, c.reach * 0.4, 1e-6); // the mesh holds floats
        // The boundary panel gets a platform node to hold it.
        EXPECT_NE(lattice.block.platformNode(1, 0), nullptr);
    }
}

TEST(ScaffoldLatticeTest, ShortBoundaryEdgeTiesOneBoundaryNodeToTheAuxiliaryTop)
{
    // rb = 0.5 leaves rise - rb = 0.6547 above the boundary column's top 0.6.
    const double third = 1.7320508 / 3;
    LatticeCase lattice(0, 0, Width, third + 0.5);
    // The auxiliary node at y = 0.577 keeps the top 20, while the boundary node at y = 1.077 gets
    // 0.6. A strut falling at 45 degrees from the auxiliary joint at 1.1547 would pass the
    // boundary column 0.0547 above its top, so no ordinary chain fits.
    lattice.ground.top = [](const Point3d &p) { return p.y > 1.0 ? 0.6 : 20.0; };
    lattice.rebuild();
    AuxiliaryNode *a = lattice.block.auxiliaryNode(0, 0);
    ASSERT_NE(a, nullptr);
    auto *b = static_cast<BoundaryNode *>(a->link(0));
    ASSERT_TRUE(b && b->kind() == DiamondNode::BoundaryKind);
    EXPECT_DOUBLE_EQ(b->topHeight(), 0.6);
    BoundaryNode *top = b->upper();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->upper(), nullptr);
    EXPECT_DOUBLE_EQ(top->position().z, 0.6);
    SpaceDiamondNode *auxiliaryTop = a->columnNodeAt(20.0);
    ASSERT_NE(auxiliaryTop, nullptr);
    EXPECT_EQ(top->owner(), auxiliaryTop);
    EXPECT_EQ(auxiliaryTop->link(0), top);
}

TEST(ScaffoldLatticeTest, ContactFoundByNothingEndsAtTheStrutsEnd)
{
    // The strut back to the platform column passes the top: neither the object nor the
    // outline meets it.
    LatticeCase lattice(5, 5, 15, 15);
    lattice.ground.misses = true;
    const double rise = 2.0 / 3 * Width * 1.5 / 1.7320508, step = 1.0;
    // The top is 2.8094, passed by a strut that runs from 2.1547 to 3.3094. With no contact found
    // on the way, the strut must end at its full length on the platform axis, 0.5 above the top.
    lattice.ground.top = [=](const Point3d &) { return 2 * rise + step - 0.5; };
    lattice.rebuild();
    PlatformNode *p = lattice.block.platformNode(3, 3);
    ASSERT_NE(p, nullptr);
    SpaceDiamondNode *first = joint(p->firstChainNode(0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->partner(), nullptr);
    DiamondNode *end = joint(first->partner())->link(1);
    ASSERT_TRUE(end && end->kind() == DiamondNode::ContactSurfaceKind);
    EXPECT_NEAR(end->position().x, p->position().x, 1e-9);
    EXPECT_NEAR(end->position().y, p->position().y, 1e-9);
    EXPECT_NEAR(end->position().z, 2 * rise + step, 1e-9);

    // The plate starts 5 away from the origin in x and y, so a vertex at (0, 0, 0) could not
    // belong to the scaffold.
    lattice.block.build();
    std::vector<SlaTriangle *> triangles;
    lattice.block.collectVisibleTriangles(triangles);
    ASSERT_FALSE(triangles.empty());
    for (const SlaTriangle *t : triangles)
        for (int i = 0; i < 3; ++i)
            ASSERT_FALSE(t->vertexPosition(i)->isSame(Point3d{0, 0, 0}));
    std::vector<SupportFacet *> facets;
    lattice.block.exportGeometry(facets);
    auto mesh = meshOfExport(facets);
    EXPECT_EQ(checkMeshConsistency(*mesh), "");
}

TEST(ScaffoldLatticeTest, UnusableInputLeavesNoLattice)
{
    struct Case
    {
        const char *name;
        Point3d min, max;
        bool outline;
        double top;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"inverted box", {10, 10, 0}, {0, 0, 0}, true, 20},
        {"empty box", {0, 0, 0}, {0, 10, 0}, true, 20},
        {"box not finite", {0, 0, 0}, {nan, 10, 0}, true, 20},
        {"no outline", {0, 0, 0}, {10, 10, 0}, false, 20},
        {"no column under the surface", {0, 0, 0}, {10, 10, 0}, true, -1e5},
        {"surface at no finite height", {0, 0, 0}, {10, 10, 0}, true, std::numeric_limits<double>::infinity()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LatticeCase lattice(0, 0, 10, 10);
        const double top = c.top;
        lattice.ground.top = [top](const Point3d &) { return top; };
        prepareBlock(lattice.block, lattice.plate, lattice.ground, Width);
        lattice.block.setBounds(c.min, c.max);
        if (!c.outline)
            lattice.block.setOutline(nullptr);
        // Opened after the set-up, so that messages from preparing the block do not count.
        LogCapture log;
        lattice.block.rebuildLattice();
        EXPECT_EQ(lattice.block.gridRows(), 0u);
        EXPECT_GE(log.linesWith("Scaffold support"), 1);
        lattice.block.build();
        std::vector<SlaTriangle *> triangles;
        lattice.block.collectVisibleTriangles(triangles);
        EXPECT_TRUE(triangles.empty());
    }
}

TEST(ScaffoldLatticeTest, ChainsStopWithinTheirBudget)
{
    // A top far above the platform: the chain climbs it all, and no further.
    LatticeCase lattice(0, 0, 6, 6);
    lattice.ground.top = [](const Point3d &) { return 200.0; };
    lattice.rebuild();
    AuxiliaryNode *a = lattice.block.auxiliaryNode(1, 1);
    ASSERT_NE(a, nullptr);
    const double perSide = lattice.rise() + lattice.step();
    // rise + step is 2.1547, so the bound is 2 * (92.8 + 2), or 189 nodes, roughly twice the 93
    // joints that two per period of 4.3094 give over 200.
    EXPECT_LE(a->columnNodeCount(), 2 * (200.0 / perSide + 2));
    EXPECT_NE(a->columnNodeAt(200.0), nullptr);
}

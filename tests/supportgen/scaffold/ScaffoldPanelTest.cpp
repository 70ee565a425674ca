/*
 * Builds scaffolds and checks the triangles of their panels, feet, teeth and pillars. Blocks come
 * about in three ways: from the underside of a mesh, from a plate over a fake ground, or from
 * nodes placed and linked by hand, where build() runs without rebuildLattice(). Tests look among a
 * panel's own triangles for vertices at computed points and for flags on shared edges, and most of
 * them weld the export back into a mesh to see that it is closed. The heights follow one scheme:
 * the surface lies the base height above a column's top, and teeth reach the tip depth into it.
 */
#include "LatticeFixtures.h"

#include "ScaffoldPanel.h"
#include "SupportParameter.h"

#include <gtest/gtest.h>

#include <cmath>

// The panels of whole scaffolds: the square fixture (a 2 mm plate over x, y 0...20, its
// underside 10 up, the record's Scaffold values), alone and with a 3 mm box under x
// 10...20, on which the panels there stand.

using namespace SupportGen;

namespace {

// The plate's underside as the support surface, with the outline prepared; the box's
// bottom, which faces down too, is left out.
std::unique_ptr<TestSurface> undersideOf(ShelledMesh &mesh, double above)
{
    auto surface = std::make_unique<TestSurface>();
    surface->setIndex(0);
    surface->setSelectionAngle(30, true);
    std::vector<StlTriangle *> triangles;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        StlTriangle *t = mesh.triangleAt(i);
        // One vertex decides, because the downward faces are level: the underside at 10 passes the
        // limit 5 and the box's bottom at 0 does not.
        if (normalZ(t) < facingLimit(30) && t->vertex(0)->z > above)
            triangles.push_back(t);
    }
    surface->addTriangles(triangles);
    // The outline is asked for by surface id, so the triangles are added and tagged first;
    // prepareOutline() then follows once the edges are set.
    surface->tagTriangles();
    surface->setBoundaryEdges(mesh.outlineOf(surface->surfaceId()));
    surface->prepareOutline();
    return surface;
}

MeshShape squareShape(bool withBox)
{
    MeshShape shape = MeshShapes::box({0, 0, 10}, {20, 20, 12});
    if (withBox)
        MeshShapes::append(shape, MeshShapes::box({10, 0, 0}, {20, 20, 3}));
    return shape;
}

// The surface is made from pointers to the mesh's triangles, so mesh is declared first: it is
// built before the surface and outlives it. The block, declared last, is destroyed before both.
struct SquareFixture
{
    explicit SquareFixture(bool withBox) : mesh(squareShape(withBox)), surface(undersideOf(mesh, 5))
    {
        // The order of a first build, the surface keeping the base height.
        block.setSurface(surface.get());
        block.setBaseDiamondWidth(parameterInfo(Parameter::ScaffoldSetBaseDiamondWidth).defaultValue);
        block.validateParameters();
        block.setOutline(surface->outline());
        block.setBounds(surface->boundsMin(), surface->boundsMax());
        surface->m_baseHeight = block.computeBaseHeight();
        block.rebuildLattice();
        block.build();
    }

    ShelledMesh mesh;
    std::unique_ptr<TestSurface> surface;
    SupportBlock block;
};

} // namespace

TEST(ScaffoldPanelTest, SquareFixtureExportsClosedShells)
{
    for (bool withBox : {false, true}) {
        SCOPED_TRACE(withBox ? "with the box" : "alone");
        SquareFixture square(withBox);
        int panels = 0;
        for (PlatformNode *p : platformNodes(square.block))
            for (int d = 0; d < 3; ++d) {
                const std::vector<SlaTriangle *> triangles = panelTriangles(*p, d);
                if (triangles.empty())
                    continue;
                ++panels;
                // An edge shared by two triangles lies inside the panel and must carry no outline
                // flag; those belong on the outer sides.
                EXPECT_EQ(flagsOnSharedEdges(triangles), 0) << p->position().x << " " << p->position().y << " " << d;
            }
        EXPECT_GT(panels, 10);
        if (withBox) {
            // Over the box the panels stand on it, their teeth ti into it, and none reaches
            // down past them.
            std::vector<SlaTriangle *> triangles;
            square.block.collectVisibleTriangles(triangles);
            int intoBox = 0, belowTeeth = 0;
            for (const SlaTriangle *t : triangles)
                for (int i = 0; i < 3; ++i) {
                    const Point3d &v = *t->vertexPosition(i);
                    // Vertices within 0.5 of the box's side at x = 10 are left out, as panels
                    // there may hang partly beside it. Past that, a tooth tip lies at the box's
                    // top 3 less the depth 0.1 = 2.9.
                    if (v.x > 10.5) {
                        intoBox += std::fabs(v.z - 2.9) < 1e-9 ? 1 : 0;
                        belowTeeth += v.z < 2.9 - 1e-9 ? 1 : 0;
                    }
                }
            EXPECT_GT(intoBox, 0);
            EXPECT_EQ(belowTeeth, 0);
        }
        std::vector<SupportFacet *> facets;
        square.block.exportGeometry(facets);
        auto mesh = meshOfExport(facets);
        EXPECT_EQ(mesh->borderEdges().size(), 0u);
        for (double volume : shellVolumes(*mesh))
            EXPECT_GT(volume, 0);
        EXPECT_EQ(checkMeshConsistency(*mesh), "");
    }
}

namespace {

// Nodes put into the cells by hand (see ScaffoldFixture: 10 x 10 at w = 2), heights from
// a fake ground, and the block's parameters as the panel tests need them.
struct HandLattice : public ScaffoldFixture
{
    HandLattice(double beam = 0.5, double teethHeight = 1.3, double tipInside = 0.1)
    {
        block.setLinkWidth(0.4);
        block.setBeamWidth(beam);
        block.setDiamondHeight(1.0);
        block.setTeethHeight(teethHeight);
        block.setTeethTipInside(tipInside);
        // Validation comes after the setters and before the base height, which is derived from the
        // parameters. The block keeps the height, so the result is dropped here and tests read
        // baseHeight().
        block.validateParameters();
        block.computeBaseHeight();
        block.setGround(&ground);
    }

    template <typename Node>
    Node *standing(Node *node, double top, double bottom = -1)
    {
        node->setTopHeight(top);
        node->setBottomHeight(bottom);
        return node;
    }

    FakeScaffoldGround ground;
};

// Heights may differ by 1e-4, a hundred times the slack in x and y, so two levels closer than that
// cannot be told apart here. An empty list gives false.
bool hasVertexAt(const std::vector<SlaTriangle *> &triangles, const Point3d &at)
{
    for (const SlaTriangle *t : triangles)
        for (int i = 0; i < 3; ++i)
            if (std::fabs(t->vertexPosition(i)->x - at.x) < 1e-6 && std::fabs(t->vertexPosition(i)->y - at.y) < 1e-6
                && std::fabs(t->vertexPosition(i)->z - at.z) < 1e-4)
                return true;
    return false;
}

// Counts places, not vertices: x and y are rounded to steps of 1e-4 and kept in a set, so a corner
// shared by several triangles enters once. For example x = 1.23456 becomes 12346.
std::set<std::pair<long, long>> planPointsAtHeight(const std::vector<SlaTriangle *> &triangles, double z)
{
    std::set<std::pair<long, long>> points;
    for (const SlaTriangle *t : triangles)
        for (int i = 0; i < 3; ++i)
            if (std::fabs(t->vertexPosition(i)->z - z) < 1e-6)
                points.insert({std::lround(t->vertexPosition(i)->x * 1e4), std::lround(t->vertexPosition(i)->y * 1e4)});
    return points;
}

// An export without facets has no border edges either, so a test that must see geometry has to
// check for it separately.
void expectClosedExport(SupportBlock &block)
{
    std::vector<SupportFacet *> facets;
    block.exportGeometry(facets);
    auto mesh = meshOfExport(facets);
    EXPECT_EQ(mesh->borderEdges().size(), 0u);
    EXPECT_EQ(checkMeshConsistency(*mesh), "");
}

} // namespace

TEST(ScaffoldPanelTest, StrutBandsAndMitersAtFortyFiveDegrees)
{
    HandLattice hand;
    const ScaffoldLattice lattice = hand.block.lattice();
    // The band is 0.4 wide, so half of it measured straight up is 0.2 / cos(45) = 0.2828, and
    // measured along the edge 0.2 / sin(45) = 0.2828. The miter offset is the distance to a point
    // 0.2 aside and 0.0828 up: sqrt(0.04 + 0.00686) = 0.21648.
    EXPECT_NEAR(lattice.bandHalfHeight, 0.2828427, 1e-6);
    EXPECT_NEAR(lattice.bandHalfLength, 0.2828427, 1e-6);
    EXPECT_NEAR(lattice.miterOffset, 0.2164784, 1e-6);
    // An arrival at a far joint: the band reaches the axis mh below it and the inner line,
    // 0.2 from the axis, 0.08284 above it.
    PlatformNode *p = hand.platform(2, 2);
    ScaffoldPanel panel(hand.block, *p, lattice, {0, 0, 0}, {1, 0, 0});
    const Point3d joint{1, 0, 3};
    // The strut rises at 45 degrees from (0, 2) to (1, 3) in x and z. Its upper side is z = x + 2
    // + 0.2828, which at x = 0.8 gives 3.0828; its lower side meets the axis x = 1 at 3 - 0.2828 =
    // 2.7172.
    const ScaffoldPanel::RunningEdge edge = panel.arrive({{0, 0, 2}, {0.2, 0, 1.9}}, ScaffoldPanel::Far, joint);
    EXPECT_NEAR(edge.o.x, 0.8, 1e-12);
    EXPECT_NEAR(edge.o.z, 3 + 0.0828427, 1e-6);
    EXPECT_NEAR(edge.a.x, 1.0, 1e-12);
    EXPECT_NEAR(edge.a.z, 3 - 0.2828427, 1e-6);
    // The miter point lies ms from its joint.
    const Point3d offset = edge.o - joint;
    EXPECT_NEAR(std::sqrt(offset.dot(offset)), lattice.miterOffset, 1e-9);
    ASSERT_EQ(p->panelSize(0), 2u);
    EXPECT_TRUE(p->panelTriangle(0, 0)->flag1());
    EXPECT_TRUE(p->panelTriangle(0, 1)->flag2());
    EXPECT_FALSE(p->panelTriangle(0, 0)->flag0() || p->panelTriangle(0, 0)->flag2());
}

TEST(ScaffoldPanelTest, BeamReachingPastTheEdgeStartsEveryPanelShort)
{
    // Row pitch 1.0: e = 0.6667 < g = 0.5 + 0.2828.
    PlateOutline plate(0, 0, 6, 6);
    FakeScaffoldGround ground;
    SupportBlock block;
    prepareBlock(block, plate, ground, 1.7320508 / 1.5);
    EXPECT_NEAR(block.lattice().beamReach, 0.7828427, 1e-6);
    block.rebuildLattice();
    block.build();
    int chains = 0;
    for (PlatformNode *p : platformNodes(block))
        for (int d = 0; d < 3; ++d) {
            const DiamondNode *far = p->link(d);
            // The chain is tested first, since link(d) may be null where there is no neighbour.
            // Edges to boundary nodes are left out, as the outline cuts them to other lengths.
            if (!p->firstChainNode(d) || far->kind() != DiamondNode::AuxiliaryKind)
                continue;
            ++chains;
            // The short start runs the first strut from the beam's top at the near axis:
            // no beam reaches the far axis.
            const std::vector<SlaTriangle *> triangles = panelTriangles(*p, d);
            EXPECT_TRUE(hasVertexAt(triangles, {p->position().x, p->position().y, 0.5}));
            EXPECT_FALSE(hasVertexAt(triangles, {far->position().x, far->position().y, 0.5}));
            const SlaTriangle *first = triangles.front();
            EXPECT_TRUE(first->flag0() && first->flag1() && first->flag5());
        }
    EXPECT_GT(chains, 20);
    expectClosedExport(block);
}

TEST(ScaffoldPanelTest, PillarsStandWhereAColumnEndsOpen)
{
    HandLattice hand;
    // Platform node (2, 2) with auxiliary neighbours up-right and up-left only; the
    // auxiliary node (4, 4) has no neighbour at all.
    PlatformNode *p = hand.standing(hand.platform(2, 2), 5);
    AuxiliaryNode *right = hand.standing(hand.auxiliary(2, 2), 5), *left = hand.standing(hand.auxiliary(2, 1), 5);
    // A link is one-way, so both ends are set: platform link 0 meets auxiliary link 1, and
    // platform link 1 meets auxiliary link 2. Link 2 of p stays empty, which leaves its column
    // open on one side and calls for a pillar; the lonely node has no panel to close and gets
    // none.
    p->setLink(0, right);
    right->setLink(1, p);
    p->setLink(1, left);
    left->setLink(2, p);
    AuxiliaryNode *lonely = hand.standing(hand.auxiliary(4, 4), 5);
    hand.block.build();
    EXPECT_NE(p->pillar(), nullptr);
    EXPECT_EQ(lonely->pillar(), nullptr);
    expectClosedExport(hand.block);
}

TEST(ScaffoldPanelTest, BoundaryBelowTheBaseHeightGetsNoPillar)
{
    struct Case
    {
        const char *name;
        double top;
        bool pillar;
    };
    // A block of its own, read for the base height before the cases are laid out. The first top is
    // -H0 - 1, which puts the surface, H0 higher, at -1.
    HandLattice probe;
    const double h0 = probe.block.baseHeight();
    const Case cases[] = {{"top below -H0", -h0 - 1, false}, {"top above", 5, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HandLattice hand;
        PlatformNode *p = hand.standing(hand.platform(2, 2), 5);
        BoundaryNode *b = hand.standing(hand.boundary(p->position() + platformLinkDirection(0) * 0.8), c.top);
        p->setLink(0, b);
        b->setOwner(p);
        hand.block.build();
        EXPECT_EQ(b->pillar() != nullptr, c.pillar);
    }
}

TEST(ScaffoldPanelTest, AuxiliaryPanelTowardABoundaryIsHeldByItsCellsPlatformNode)
{
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        HandLattice hand;
        // Thin pillars, so that the pick below lies clear of the boundary's.
        hand.block.setThickness(0.1);
        // Nothing but the auxiliary and the boundary node is placed; the platform node found below
        // is made by build().
        AuxiliaryNode *a = hand.standing(hand.auxiliary(2, 2), 5);
        BoundaryNode *b = hand.standing(hand.boundary(a->position() + auxiliaryLinkDirection(k) * 0.8), 5);
        a->setLink(k, b);
        b->setOwner(a);
        hand.block.build();
        // The cells of links 0, 1, 2 of auxiliary node (2, 2), an even row.
        const std::uint32_t rows[3] = {3, 2, 2}, columns[3] = {2, 2, 3};
        PlatformNode *holder = hand.block.platformNode(rows[k], columns[k]);
        ASSERT_NE(holder, nullptr);
        const Point3d cell = hand.block.platformNodePosition(rows[k], columns[k]);
        EXPECT_TRUE(holder->position().isSame(cell));
        // Link k of the auxiliary node is link (k + 2) % 3 of the platform node across the edge,
        // and panels are numbered by the platform node's links.
        const int panel = (k + 2) % 3;
        ASSERT_GT(holder->panelSize(panel), 0u);
        // A pick on the holder's edge toward the auxiliary node toggles that panel.
        Point3d toward = a->position() - holder->position();
        toward.normalize();
        // Holder and auxiliary node are 1.1547 apart and the boundary node stands 0.8 from the
        // latter, so 0.3547 from the holder. The pick at 0.5 thus falls on the panel, 0.1453 past
        // the boundary node. The result 1 is the one panel marked.
        EXPECT_EQ(hand.block.markAtPoint(holder->position() + toward * 0.5), 1);
        EXPECT_TRUE(holder->panelTriangle(panel, 0)->isMarked());
        expectClosedExport(hand.block);
    }
}

TEST(ScaffoldPanelTest, PanelWithoutChainSharesOneToothBaseBetweenNearAxes)
{
    struct Case
    {
        const char *name;
        double apart;
        std::size_t bases;
    };
    // Two bases 0.3 wide need 0.6: axes 0.5 apart leave too little and share one, axes 0.7 apart
    // leave 0.1 between two.
    const Case cases[] = {{"0.5 apart", 0.5, 1}, {"0.7 apart", 0.7, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HandLattice hand;
        hand.block.setTeethBaseWidth(0.3);
        hand.ground.top = [](const Point3d &) { return 5.0; };
        PlatformNode *p = hand.standing(hand.platform(2, 2), 5);
        BoundaryNode *b = hand.standing(hand.boundary(p->position() + platformLinkDirection(0) * c.apart), 5);
        p->setLink(0, b);
        b->setOwner(p);
        hand.block.build();
        const std::vector<SlaTriangle *> triangles = panelTriangles(*p, 0);
        // Bases lie a beam above the surface level, below the tips.
        EXPECT_EQ(planPointsAtHeight(triangles, 5 + 0.5).size(), c.bases);
        EXPECT_EQ(flagsOnSharedEdges(triangles), 0);
        expectClosedExport(hand.block);
    }
}

TEST(ScaffoldPanelTest, ShortPanelBetweenObjectAndSurfaceTakesThirdsOfTheGap)
{
    // th 0.5, b 0.4, ti 0.1: H0 = 0.8; object at 2.0, surface at 3.0.
    HandLattice hand(0.4, 0.5, 0.1);
    const double h0 = hand.block.baseHeight();
    ASSERT_NEAR(h0, 0.8, 1e-12);
    // Tops are given H0 below the surface: 3.0 - 0.8 = 2.2. The column above the object at 2.0 is
    // thus 0.2 high, less than the beam's 0.4, so no chain fits.
    PlatformNode *p = hand.standing(hand.platform(2, 2), 3.0 - h0, 2.0);
    AuxiliaryNode *a = hand.standing(hand.auxiliary(2, 2), 3.0 - h0, 2.0);
    p->setLink(0, a);
    a->setLink(1, p);
    hand.block.build();
    const std::vector<SlaTriangle *> triangles = panelTriangles(*p, 0);
    // The gap is 1.0: the upper level lies a third of it under the surface, at 2.6667, and the
    // lower one two thirds of a third above the object, at 2.2222.
    EXPECT_FALSE(planPointsAtHeight(triangles, 3.0 - 1.0 / 3).empty());
    EXPECT_FALSE(planPointsAtHeight(triangles, 2.0 + 2.0 / 9).empty());
    // The teeth reach ti into the object and the surface.
    EXPECT_TRUE(hasVertexAt(triangles, {p->position().x, p->position().y, 1.9}));
    EXPECT_TRUE(hasVertexAt(triangles, {p->position().x, p->position().y, 3.1}));
    int feet = 0;
    for (const SlaTriangle *t : triangles)
        feet += t->flag5() ? 1 : 0;
    EXPECT_GT(feet, 0);
    EXPECT_EQ(flagsOnSharedEdges(triangles), 0);
    expectClosedExport(hand.block);
}

TEST(ScaffoldPanelTest, ColumnTeethTakeTheirWidthsFromTheRowPitch)
{
    struct Case
    {
        const char *name;
        double rowPitch, base, tip;
    };
    // At pitch 1.5 the set widths 0.3 and 0.1 stand. At pitch 0.3 they are cut down: the base to a
    // third of the pitch, 0.1, and the tip to two thirds of that base, 0.0667.
    const Case cases[] = {{"row pitch 1.5", 1.5, 0.3, 0.1}, {"row pitch 0.3", 0.3, 0.1, 0.2 / 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // As many rows at either pitch.
        const double side = 4 * c.rowPitch;
        PlateOutline plate(0, 0, side, side);
        FakeScaffoldGround ground;
        ground.top = [](const Point3d &) { return 5.0; };
        SupportBlock block;
        block.setTeethBaseWidth(0.3);
        block.setTeethTipWidth(0.1);
        prepareBlock(block, plate, ground, c.rowPitch * 1.7320508 / 1.5, 0.4 * c.rowPitch / 1.5, 0.5);
        block.rebuildLattice();
        block.build();
        const double beamTop = 5 + 0.5, tipLevel = 5 + block.baseHeight() + block.teethTipInside();
        int teeth = 0;
        for (PlatformNode *p : platformNodes(block))
            for (int d = 0; d < 3; ++d) {
                if (!p->firstChainNode(d) || p->link(d)->kind() != DiamondNode::AuxiliaryKind)
                    continue;
                const std::vector<SlaTriangle *> triangles = panelTriangles(*p, d);
                const Point3d along = platformLinkDirection(d);
                const Point3d base = p->position() + along * c.base, tip = p->position() + along * c.tip;
                // A panel without a tooth at its platform column is passed over; the count after
                // the loops makes sure that some had one.
                if (!hasVertexAt(triangles, {p->position().x, p->position().y, tipLevel}))
                    continue;
                ++teeth;
                EXPECT_TRUE(hasVertexAt(triangles, {base.x, base.y, beamTop}));
                EXPECT_TRUE(hasVertexAt(triangles, {tip.x, tip.y, tipLevel}));
            }
        EXPECT_GT(teeth, 3);
        expectClosedExport(block);
    }
}

TEST(ScaffoldPanelTest, ColumnBelowTheBeamGetsNoColumnTeeth)
{
    PlateOutline plate(0, 0, 10, 10);
    FakeScaffoldGround ground;
    SupportBlock block;
    prepareBlock(block, plate, ground, 2.0);
    block.rebuildLattice();
    const Point3d low = block.auxiliaryNode(2, 2)->position(), high = block.auxiliaryNode(2, 1)->position();
    // The block reads the same ground object, so the new top takes effect at the second rebuild
    // without preparing it again. At 0.3 the low column ends under the beam's 0.5, while the next
    // one in the row, 2.0 away, keeps 5.0.
    ground.top = [low](const Point3d &p) { return std::hypot(p.x - low.x, p.y - low.y) < 0.1 ? 0.3 : 5.0; };
    block.rebuildLattice();
    block.build();
    std::vector<SlaTriangle *> triangles;
    block.collectVisibleTriangles(triangles);
    const double lift = block.baseHeight() + block.teethTipInside();
    EXPECT_FALSE(hasVertexAt(triangles, {low.x, low.y, 0.3 + lift}));
    EXPECT_TRUE(hasVertexAt(triangles, {high.x, high.y, 5.0 + lift}));
    expectClosedExport(block);
}

TEST(ScaffoldPanelTest, PanelsOnTheObjectStandOnToothedFeet)
{
    // The object 2.0 up under the whole surface, the surface well above: every panel rises
    // from a foot on the object into its strip.
    PlateOutline plate(0, 0, 10, 10);
    FakeScaffoldGround ground;
    ground.object = [](const Point3d &) { return 2.0; };
    SupportBlock block;
    prepareBlock(block, plate, ground, 2.0);
    block.rebuildLattice();
    block.build();
    const double ti = block.teethTipInside();
    int raised = 0;
    for (PlatformNode *p : platformNodes(block))
        for (int d = 0; d < 3; ++d) {
            const std::vector<SlaTriangle *> triangles = panelTriangles(*p, d);
            if (triangles.empty() || !p->firstChainNode(d))
                continue;
            double lowest = 1e9, highest = -1e9;
            for (const SlaTriangle *t : triangles)
                for (int i = 0; i < 3; ++i) {
                    lowest = std::min(lowest, t->vertexPosition(i)->z);
                    highest = std::max(highest, t->vertexPosition(i)->z);
                }
            // Feet reach the tip depth into the object at 2.0 and no further.
            EXPECT_NEAR(lowest, 2.0 - ti, 1e-9);
            // A short plate between object and surface has a dozen triangles; a strip climbs
            // by two a step.
            raised += highest > 10 && triangles.size() > 30 ? 1 : 0;
            EXPECT_EQ(flagsOnSharedEdges(triangles), 0);
        }
    EXPECT_GT(raised, 10);
    expectClosedExport(block);
}

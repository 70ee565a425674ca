/*
 * Checks the lattice's node kinds on their own: heights, links, joints, panel lists, pillars and
 * vertex pools. Simple checks make nodes directly, while those on panels and pillars take grid
 * nodes from a scaffold fixture and fill them through the block. The deletion tests follow one
 * path: a panel is marked, its platform node deletes it, and the node at the far end of that
 * panel's link then decides whether its pillar still has a reason to show. Links must therefore be
 * set before panels are deleted.
 */
#include "ContactSurfaceNode.h"
#include "ScaffoldFixtures.h"
#include "SpaceDiamondNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace SupportGen;

namespace {

// The setters answer 0 for every kind, stored or not, so only reading the height back shows
// whether it was kept. Auxiliary and boundary nodes start with a top of 0 and the others with -1.
TEST(LatticeNodeTest, EveryKindAnswersItsNumberAndHeights)
{
    const Point3d p{1, 2, 3};
    PlatformNode platform(p);
    AuxiliaryNode auxiliary(p);
    SpaceDiamondNode joint(p);
    BoundaryNode boundary(p);
    ContactSurfaceNode contact(p);
    DiamondNode base(p);
    struct Case
    {
        const char *name;
        DiamondNode *node;
        int kind;
        double top, bottom;
        // When false, the node drops what the setters are given and goes on answering -1 for both
        // heights.
        bool storesHeights;
    };
    const Case cases[] = {
        {"base", &base, 0, -1, -1, false},
        {"platform", &platform, 1, -1, -1, true},
        {"auxiliary", &auxiliary, 2, 0, -1, true},
        {"space diamond", &joint, 3, -1, -1, false},
        {"boundary", &boundary, 4, 0, -1, true},
        {"contact surface", &contact, 6, -1, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.node->kind(), c.kind);
        EXPECT_TRUE(c.node->position().isSame(p));
        EXPECT_EQ(c.node->topHeight(), c.top);
        EXPECT_EQ(c.node->bottomHeight(), c.bottom);
        EXPECT_EQ(c.node->setTopHeight(7), 0);
        EXPECT_EQ(c.node->setBottomHeight(5), 0);
        EXPECT_EQ(c.node->topHeight(), c.storesHeights ? 7 : -1);
        EXPECT_EQ(c.node->bottomHeight(), c.storesHeights ? 5 : -1);
    }
}

// Setters must ignore a direction outside 0 to 2 and getters must answer null for it, since
// callers may pass any int.
TEST(LatticeNodeTest, DirectionsOutsideZeroToTwoNameNoNeighbour)
{
    PlatformNode platform;
    AuxiliaryNode auxiliary({0, 0, 0});
    SpaceDiamondNode joint({0, 0, 0});
    DiamondNode other;
    for (const int d : {-1, 3, 5}) {
        SCOPED_TRACE(d);
        platform.setLink(d, &other);
        platform.setFirstChainNode(d, &other);
        auxiliary.setLink(d, &other);
        joint.setLink(d, &other);
        EXPECT_EQ(platform.link(d), nullptr);
        EXPECT_EQ(platform.firstChainNode(d), nullptr);
        EXPECT_EQ(auxiliary.link(d), nullptr);
        EXPECT_EQ(joint.link(d), nullptr);
    }
    // Reading the valid slots as well shows that a refused write did not land in one of them, as
    // wrapping 3 round to 0 would do.
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(platform.link(d), nullptr);
        EXPECT_EQ(platform.firstChainNode(d), nullptr);
        EXPECT_EQ(auxiliary.link(d), nullptr);
        EXPECT_EQ(joint.link(d), nullptr);
    }
    // The highest valid direction is accepted, so the nulls above do not come from setters that
    // store nothing.
    platform.setLink(2, &other);
    EXPECT_EQ(platform.link(2), &other);
}

// The offsets bracket the tolerance from both sides: half a millionth is found above and below,
// two millionths is not.
TEST(LatticeNodeTest, ColumnNodeAtFindsJointsWithinAMillionth)
{
    struct Case
    {
        const char *name;
        double jointOffset;
        bool found;
    };
    const Case cases[] = {
        {"same height", 0, true},
        {"0.5e-6 above", 0.5e-6, true},
        {"0.5e-6 below", -0.5e-6, true},
        {"2e-6 above", 2e-6, false},
        {"2e-6 below", -2e-6, false},
    };
    const double z = 4.25;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AuxiliaryNode column({1, 1, 0});
        // A joint at height 1 comes first, so the search has to pass a joint that does not match
        // before it reaches the one near 4.25.
        column.addColumnNode(std::make_unique<SpaceDiamondNode>(Point3d{1, 1, 1}));
        column.addColumnNode(std::make_unique<SpaceDiamondNode>(Point3d{1, 1, z + c.jointOffset}));
        SpaceDiamondNode *found = column.columnNodeAt(z);
        EXPECT_EQ(found != nullptr, c.found);
        // The joint keeps its own height and is not snapped to the one asked for; this also tells
        // it from the joint at 1.
        if (found) {
            EXPECT_DOUBLE_EQ(found->position().z, z + c.jointOffset);
        }
    }
}

TEST(LatticeNodeTest, NodeListCountsPassSixteenBits)
{
    // The lists of a long column hold more entries than 16 bits count. The small growth
    // steps make reaching that size slow, so this list starts just below it.
    NodeList<SpaceDiamondNode, 65534, 3> joints;
    // Four more than 65536, so a 16-bit count would wrap round and end at 4.
    constexpr std::uint32_t Count = 65540;
    for (std::uint32_t i = 0; i < Count; ++i)
        joints.append(new SpaceDiamondNode({0, 0, double(i)}));
    EXPECT_EQ(joints.size(), Count);
    // From 65534 the list grows twice by three, to 65537 and then 65540, which the last item fills
    // exactly.
    EXPECT_EQ(joints.capacity(), 65540u);
    EXPECT_DOUBLE_EQ(joints[0]->position().z, 0);
    EXPECT_DOUBLE_EQ(joints[Count - 1]->position().z, Count - 1);
    // The joints were made with new and handed over as raw pointers, so the test has them deleted
    // here.
    joints.deleteItems();
}

// Seven joints at heights 0 to 6 need more than two steps of three. The joint at 6 was added last,
// so finding it shows that the list survived its growth, and 7 must find nothing.
TEST(LatticeNodeTest, ColumnJointsGrowByThree)
{
    AuxiliaryNode column({0, 0, 0});
    for (int i = 0; i < 7; ++i)
        column.addColumnNode(std::make_unique<SpaceDiamondNode>(Point3d{0, 0, double(i)}));
    EXPECT_EQ(column.columnNodeCount(), 7u);
    ASSERT_NE(column.columnNodeAt(6), nullptr);
    EXPECT_EQ(column.columnNodeAt(7), nullptr);
}

TEST(LatticeNodeTest, PanelListsGrowByFourAfterTen)
{
    ScaffoldFixture f;
    PlatformNode *node = f.platform(0, 0);
    // Triangles added to the node through the block go to its current panel, here list 1.
    node->setCurrentPanel(1);
    // Capacity after each addition: 10 up to the tenth triangle, 14 from the eleventh, 18 from the
    // fifteenth.
    const std::uint32_t expected[] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 14, 14, 14, 14, 18};
    for (std::uint32_t i = 0; i < 15; ++i) {
        ASSERT_NE(f.block.addTriangle({double(i), 0, 0}, {double(i) + 1, 0, 0}, {double(i), 0, 1}, node), nullptr);
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(node->panelSize(1), i + 1);
        EXPECT_EQ(node->panelCapacity(1), expected[i]);
    }
    // A panel that never received a triangle has reserved no room either.
    EXPECT_EQ(node->panelSize(0), 0u);
    EXPECT_EQ(node->panelCapacity(0), 0u);
}

TEST(LatticeNodeTest, AddPanelTriangleIgnoresNull)
{
    PlatformNode node;
    node.addPanelTriangle(nullptr);
    EXPECT_EQ(node.panelSize(0), 0u);
    EXPECT_FALSE(node.hasVisiblePanel());
}

// A panel's first triangle decides for the whole panel. In panel 0 only the second is marked, so
// nothing goes; in panel 1 only the first is, and every triangle goes.
TEST(LatticeNodeTest, PanelWithUnmarkedFirstTriangleIsNotDeleted)
{
    ScaffoldFixture f;
    PlatformNode *node = f.platform(0, 0);
    f.addSmallPanel(node, 0);
    f.addSmallPanel(node, 1);
    node->panelTriangle(0, 1)->setMarked(true);
    node->panelTriangle(1, 0)->setMarked(true);
    node->deleteMarkedPanels();
    EXPECT_TRUE(node->panelVisible(0));
    EXPECT_FALSE(node->panelTriangle(0, 1)->isDeleted());
    EXPECT_FALSE(node->panelVisible(1));
    // Deleted triangles stay in the list, flagged as deleted and with their marks cleared, so
    // panelSize still counts them.
    for (std::uint32_t i = 0; i < node->panelSize(1); ++i) {
        EXPECT_TRUE(node->panelTriangle(1, i)->isDeleted());
        EXPECT_FALSE(node->panelTriangle(1, i)->isMarked());
    }
}

// Auxiliary node (0, 0) of an even row: its platform neighbours are (1, 0) under link 0
// (panel 2 toward it), (0, 0) under link 1 (panel 0) and (0, 1) under link 2 (panel 1).
struct AuxiliaryColumn : ScaffoldFixture
{
    // Links are set both ways because both are used: the platform node's link carries news of a
    // deleted panel to the auxiliary node, which looks back along its own links for panels that
    // still show.
    AuxiliaryColumn()
    {
        auxiliaryNode = auxiliary(0, 0);
        auxiliaryNode->buildPillar(auxiliaryNode->position(), 0.25, 0, 5);
        const std::uint32_t rows[3] = {1, 0, 0}, columns[3] = {0, 0, 1};
        for (int k = 0; k < 3; ++k) {
            neighbours[k] = platform(rows[k], columns[k]);
            neighbours[k]->setLink(PanelToward[k], auxiliaryNode);
            auxiliaryNode->setLink(k, neighbours[k]);
            addSmallPanel(neighbours[k], PanelToward[k]);
        }
    }

    // Toggling marks the panel only because addSmallPanel leaves it unmarked; deleteMarkedPanels
    // then acts on that mark.
    void deletePanelToward(int link)
    {
        neighbours[link]->togglePanelMarks(PanelToward[link]);
        neighbours[link]->deleteMarkedPanels();
    }

    // Indexed by the auxiliary node's link, giving the neighbour's direction back. Link 0 points
    // along +y, for example, and the platform direction opposite to it is 2.
    static constexpr int PanelToward[3] = {2, 0, 1};
    AuxiliaryNode *auxiliaryNode;
    PlatformNode *neighbours[3];
};

TEST(LatticeNodeTest, AuxiliaryPillarGoesWithTheLastPanelMeetingIt)
{
    AuxiliaryColumn f;
    f.deletePanelToward(1);
    EXPECT_FALSE(f.neighbours[1]->panelVisible(0));
    EXPECT_TRUE(f.auxiliaryNode->hasVisiblePillar());
    f.deletePanelToward(0);
    EXPECT_TRUE(f.auxiliaryNode->hasVisiblePillar());
    f.deletePanelToward(2);
    EXPECT_FALSE(f.auxiliaryNode->hasVisiblePillar());
}

// The boundary node takes over link 0, so the panel still showing at platform (1, 0) no longer
// counts, and once the other two panels are gone only the boundary pillar holds the auxiliary one.
TEST(LatticeNodeTest, AuxiliaryPillarStaysWhileABoundaryPillarShows)
{
    AuxiliaryColumn f;
    BoundaryNode *boundary = f.boundary(f.auxiliaryNode->position() + Point3d{0, 0.5, 0});
    boundary->buildPillar(boundary->position(), 0.25, 0, 5);
    f.auxiliaryNode->setLink(0, boundary);
    f.deletePanelToward(1);
    f.deletePanelToward(2);
    EXPECT_TRUE(f.auxiliaryNode->hasVisiblePillar());

    // A marked boundary pillar is hidden first and then keeps nothing.
    boundary->setPillarMarks(true);
    // Called directly, as the panels at the two remaining platform links are already deleted.
    f.auxiliaryNode->panelDeleted();
    EXPECT_FALSE(boundary->hasVisiblePillar());
    EXPECT_FALSE(f.auxiliaryNode->hasVisiblePillar());
}

// A mark outweighs the panels: two still show when the first deletion hides the pillar.
TEST(LatticeNodeTest, MarkedAuxiliaryPillarIsHiddenEvenWhilePanelsShow)
{
    AuxiliaryColumn f;
    f.auxiliaryNode->setPillarMarks(true);
    f.deletePanelToward(1);
    EXPECT_FALSE(f.auxiliaryNode->hasVisiblePillar());
}

TEST(LatticeNodeTest, DeletedPanelTowardABoundaryHidesItsPillar)
{
    ScaffoldFixture f;
    PlatformNode *node = f.platform(2, 2);
    node->buildPillar(node->position(), 0.25, 0, 5);
    BoundaryNode *boundary = f.boundary(node->position() + Point3d{0, -0.5, 0});
    boundary->buildPillar(boundary->position(), 0.25, 0, 5);
    // Direction 2 points along -y, where the boundary node stands, so panel 2 is the one that ends
    // at it.
    node->setLink(2, boundary);
    f.addSmallPanel(node, 2);
    f.addSmallPanel(node, 0);
    node->togglePanelMarks(2);
    node->deleteMarkedPanels();
    EXPECT_FALSE(boundary->hasVisiblePillar());
    // The platform node's own pillar outlasts panel 2 because panel 0 still shows, and goes with
    // that one.
    EXPECT_TRUE(node->hasVisiblePillar());
    node->togglePanelMarks(0);
    node->deleteMarkedPanels();
    EXPECT_FALSE(node->hasVisiblePillar());
}

TEST(LatticeNodeTest, PillarOperationsWithoutAPillarAnswerFalse)
{
    BoundaryNode node({0, 0, 0});
    EXPECT_FALSE(node.setPillarMarks(true));
    EXPECT_FALSE(node.togglePillarMarks());
    node.hidePillarIfMarked();
    EXPECT_EQ(node.pillar(), nullptr);
    // With a prism in place the same toggle answers true, and hiding takes effect because the
    // pillar is now marked.
    node.buildPillar({0, 0, 0}, 0.25, 0, 1);
    EXPECT_TRUE(node.togglePillarMarks());
    node.hidePillarIfMarked();
    EXPECT_FALSE(node.hasVisiblePillar());
    // Building again replaces the hidden prism by a fresh, visible one.
    node.buildPillar({0, 0, 0}, 0.25, 0, 1);
    EXPECT_TRUE(node.hasVisiblePillar());
    EXPECT_FALSE(node.pillar()->isMarked());
}

TEST(LatticeNodeTest, VertexPoolSharesCornersWithinOneNode)
{
    ScaffoldFixture f;
    PlatformNode *node = f.platform(0, 0);
    PlatformNode *other = f.platform(0, 1);
    f.addQuad(node, 0, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1});
    // The quad's two triangles name six corners, but the two on the diagonal are shared, which
    // leaves four vertices.
    EXPECT_EQ(node->vertexCount(), 4u);
    EXPECT_EQ(node->panelTriangle(0, 0)->vertex(2), node->panelTriangle(0, 1)->vertex(1));
    // Within 1e-6 is the same corner.
    f.block.addTriangle({1, 0, 1 + 0.5e-6}, {2, 0, 1}, {1, 0, 0}, node);
    // Only (2, 0, 1) is new; the other two corners match pooled ones.
    EXPECT_EQ(node->vertexCount(), 5u);
    f.block.addTriangle({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, other);
    EXPECT_EQ(other->vertexCount(), 3u);
    // Pools belong to their nodes, so the same point in two nodes gives two vertices.
    EXPECT_NE(other->panelTriangle(0, 0)->vertex(0), node->panelTriangle(0, 0)->vertex(0));
    EXPECT_TRUE(node->touchesPlatform());
}

// The pool's look-up against a plain scan from the newest vertex, for points at, just
// inside and just outside 1e-6 of pooled vertices, some of them on the edges of the
// look-up's cells (multiples of 2^-12), and for pools with a vertex too far out to place.
TEST(LatticeNodeTest, FindVertexAgreesWithAScanOfThePool)
{
    struct Case
    {
        const char *name;
        Point3d farVertex; // added first unless NaN
    };
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"finite pool", {NaN, 0, 0}},
        {"a vertex beyond every cell", {1e12, 0, 0}},
        {"a vertex not finite", {0, std::numeric_limits<double>::infinity(), 0}},
    };
    const double cell = 1.0 / 4096;
    // The diagonal offsets test distance rather than single coordinates: (0.7, 0.7) millionths is
    // 0.99 long and inside, (0.8, 0.8) is 1.13 and outside.
    const Point3d offsets[] = {{0, 0, 0},         {0.9e-6, 0, 0},     {0, -0.9e-6, 0},    {0, 0, 0.99e-6},
                               {1.1e-6, 0, 0},    {0, 0, -1.1e-6},    {0.7e-6, 0.7e-6, 0}, {0.8e-6, 0.8e-6, 0},
                               {0.5e-6, -0.5e-6, 0.5e-6}, {cell / 2, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlatformNode node;
        std::vector<SlaVertex *> pool;
        // The raw pointer is kept before ownership moves to the node, so pool lists the same
        // vertices in the same order.
        auto add = [&](const Point3d &p) {
            auto vertex = std::make_unique<SlaVertex>(p);
            pool.push_back(vertex.get());
            node.addVertex(std::move(vertex));
        };
        if (!std::isnan(c.farVertex.x))
            add(c.farVertex);
        std::mt19937 random(46);
        std::uniform_real_distribution<double> coordinate(-3, 3);
        for (int i = 0; i < 300; ++i)
            add({coordinate(random), coordinate(random), coordinate(random)});
        // On cell edges and a millionth either side of them.
        for (int i = -3; i <= 3; ++i)
            add({i * cell, -i * cell + 1e-6 * (i % 2), 2 + i * cell - 1e-6});
        // Several vertices can lie within the tolerance of one point, so the order matters: the
        // newest match must win.
        auto scan = [&](const Point3d &p) -> SlaVertex * {
            for (std::size_t i = pool.size(); i-- > 0;)
                if (pool[i]->position()->isSame(p))
                    return pool[i];
            return nullptr;
        };
        // Two searches that both found nothing would agree as well, so the hits are counted and
        // checked at the end.
        int found = 0;
        const std::vector<SlaVertex *> pooled = pool;
        for (const SlaVertex *v : pooled)
            for (const Point3d &offset : offsets) {
                const Point3d p = *v->position() + offset;
                SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z));
                ASSERT_EQ(node.findVertex(p), scan(p));
                found += scan(p) ? 1 : 0;
            }
        for (int i = 0; i < 2000; ++i) {
            const Point3d p{coordinate(random), coordinate(random), coordinate(random)};
            ASSERT_EQ(node.findVertex(p), scan(p));
        }
        // Points that fit no cell must still get the scan's answer: NaN matches nothing, while
        // 1e12 matches the far vertex in the case that has one.
        for (const Point3d &p : {Point3d{NaN, 0, 0}, Point3d{1e12, 0, 0}, Point3d{-1e12, 1, 1}})
            ASSERT_EQ(node.findVertex(p), scan(p));
        // Six of the ten offsets lie within 1e-6 of their vertex, which is found (but at
        // an infinite coordinate, where no difference is small).
        EXPECT_GE(found, (int(pooled.size()) - 1) * 6);
    }
}

// The three calls repeat a corner in each possible pair of places, once only within the tolerance.
// A refused triangle must leave no vertices in the pool either.
TEST(LatticeNodeTest, DegenerateTrianglesAreNotMade)
{
    ScaffoldFixture f;
    PlatformNode *node = f.platform(0, 0);
    const Point3d a{0, 0, 0}, b{1, 0, 0}, nearA{0, 0, 0.5e-6};
    EXPECT_EQ(f.block.addTriangle(a, a, b, node), nullptr);
    EXPECT_EQ(f.block.addTriangle(a, b, nearA, node), nullptr);
    EXPECT_EQ(f.block.addTriangle(b, a, a, node), nullptr);
    EXPECT_EQ(node->panelSize(0), 0u);
    EXPECT_EQ(node->vertexCount(), 0u);
}

} // namespace

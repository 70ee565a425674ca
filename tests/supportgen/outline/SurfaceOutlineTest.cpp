/*
 * Checks SurfaceOutline on small meshes whose outlines can be worked out by hand: closing of open
 * chains, perimeter, point and line queries through the edge tree, wall chains, the interior point
 * and the edge groups. In most tests an OutlineMesh supplies a grid and the edges around surface
 * 1, the outline takes them through setEdges or appendEdges, and the answers are compared with
 * coordinates read off the grid. setEdges writes an index into the mesh's own edges, so reset
 * comes before checkMeshConsistency looks at the mesh. Where an owner matters, a FakeOutlineOwner
 * supplies the values the outline asks for.
 */
#include "FakeOutlineOwner.h"
#include "MeshConsistency.h"
#include "OutlineMesh.h"
#include "SurfaceOutline.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

using namespace SupportGen;

namespace {

// The 6 x 6 grid with surface 1 on [2, 4] x [2, 4], as an outline with its tree.
struct InnerBlock {
    // The square has two unit edges on each side, hence the eight edges and the perimeter of 8
    // that the tests expect.
    explicit InnerBlock(const std::vector<double> &heights = {}) : mesh(6, 2, 4, 2, 4, heights) {}
    void take(const std::vector<StlEdge *> &edges)
    {
        // The index is set first because setEdges marks the edges with it: index 0 shows up on
        // them as 1. The tree comes last, since it covers the edges listed at that moment.
        outline.setIndex(0);
        outline.setEdges(edges);
        outline.rebuildEdgeTree({2, 2, 0}, {4, 4, 0});
    }
    // Declared before the outline so that it is destroyed after it: the outline holds plain
    // pointers to this mesh's edges.
    OutlineMesh mesh;
    SurfaceOutline outline;
};

// Heights of the 6 x 6 grid's 49 vertices: those for which drops(i, j) holds lie at -1.
template <typename Drops>
std::vector<double> lowered(Drops drops)
{
    // Filled row by row with i running fastest, so vertex (i, j) lands at 7 * j + i; (4, 2), for
    // example, is entry 18.
    std::vector<double> z;
    for (int j = 0; j <= 6; ++j)
        for (int i = 0; i <= 6; ++i)
            z.push_back(drops(i, j) ? -1.0 : 0.0);
    return z;
}

// Counts vertices, not edges: a run of four edges has five nodes, and a closed ring of eight has
// nine because its first vertex appears again at the end. The list must end in a null next.
int nodeCount(const OutlineNode *node)
{
    int n = 0;
    for (; node; node = node->next)
        ++n;
    return n;
}

// The node must not be null, as its next is read before any test.
const OutlineNode *lastNode(const OutlineNode *node)
{
    while (node->next)
        node = node->next;
    return node;
}

} // namespace

TEST(SurfaceOutlineTest, StartsWithTheDefaultOffsets)
{
    FakeOutlineOwner owner;
    // Both outlines exist before the first pass. The checks are EXPECTs because a failing ASSERT
    // would return from the test and skip the delete.
    for (const SurfaceOutline *o : {new SurfaceOutline, new SurfaceOutline(&owner)}) {
        EXPECT_EQ(o->xyOffset(), 0.5);
        EXPECT_EQ(o->appliedXYOffset(), 0.5);
        EXPECT_EQ(o->noSupportOffset(), 0.1);
        EXPECT_EQ(o->appliedVerticalWallOffset(), 0.1);
        EXPECT_EQ(o->baseOffset(), 0.0);
        EXPECT_EQ(o->averageWidth(), 1.0);
        EXPECT_FALSE(o->hasLoops());
        EXPECT_FALSE(o->hasSkeleton());
        delete o;
    }
}

// Open chains are closed from the last vertex reached back to the first; a closed ring
// or a single edge gets nothing.
TEST(SurfaceOutlineTest, ClosesOpenChains)
{
    struct Case {
        std::string name;
        bool dropOne;
        bool onlyOne;
        std::size_t closing;
    };
    // The ring has eight edges. Without one, seven remain as an open chain and one closing edge is
    // due; a lone edge is open as well but gets none.
    const std::vector<Case> cases = {
        {"closed ring", false, false, 0},
        {"ring less one edge", true, false, 1},
        {"one open edge", false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InnerBlock block;
        std::vector<StlEdge *> edges = block.mesh.outline;
        ASSERT_EQ(edges.size(), 8u);
        // Kept before the erase, since the closing edge must join the two vertices this edge
        // joined.
        StlEdge *dropped = edges[3];
        if (c.dropOne)
            edges.erase(edges.begin() + 3);
        if (c.onlyOne)
            edges.resize(1);
        block.take(edges);
        ASSERT_EQ(block.outline.closingEdges().size(), c.closing);
        EXPECT_EQ(block.outline.edges().size(), edges.size() + c.closing);
        std::vector<const SurfaceOutline::EdgeList *> groups;
        block.outline.copyEdgeGroups(groups);
        ASSERT_EQ(groups.size(), 1u);
        // The intake adds its closing edge to edges() only: with one edge dropped the group holds
        // seven edges while edges() holds eight.
        EXPECT_EQ(groups[0]->size(), edges.size()) << "the group holds no closing edge";
        if (c.closing) {
            const StlEdge *closing = block.outline.closingEdges()[0].get();
            // Checked without regard to direction, as the closing edge may run either way between
            // the two ends.
            EXPECT_TRUE(closing->hasVertex(dropped->vertex(0)) && closing->hasVertex(dropped->vertex(1)));
            EXPECT_EQ(closing->triangleCount(), 0u);
        }
        for (const StlEdge *e : block.outline.edges()) {
            EXPECT_EQ(e->state(), 0);
            // Having no triangles tells the closing edge from the mesh edges: it stays at index 0,
            // while mesh edges carry 1 for the outline set to index 0.
            EXPECT_EQ(e->index(), e->triangleCount() ? 1 : 0);
        }
        // The ring less one edge measures 8 too: seven unit edges plus a closing edge of length 1.
        EXPECT_NEAR(block.outline.computePerimeter(), c.onlyOne ? 1.0 : 8.0, 1e-12);
        block.outline.reset();
        // Goes through the test's own list, which holds mesh edges only and does not depend on
        // what reset leaves in the outline.
        for (const StlEdge *e : edges)
            EXPECT_EQ(e->index(), 0);
        EXPECT_EQ(checkMeshConsistency(block.mesh.object), "");
    }
}

// The perimeter setEdges measures serves the next preparation only: a later one sees a
// moved vertex, and edges appended after the intake count.
TEST(SurfaceOutlineTest, PerimeterMeasuredAtIntakeServesOnePreparation)
{
    InnerBlock block;
    block.take(block.mesh.outline);
    // This first call uses up the length measured by setEdges, so the vertex may only be moved
    // after it.
    EXPECT_NEAR(block.outline.preparePerimeter(), 8.0, 1e-12);
    StlVertex *corner = block.mesh.vertex(2, 2);
    // Moves (2, 2) to (1, 2): the edge to (3, 2) grows from 1 to 2 and the one to (2, 3) from 1 to
    // sqrt(2), so the total becomes 6 + 2 + sqrt(2).
    corner->x -= 1;
    EXPECT_NEAR(block.outline.preparePerimeter(), 8.0 + std::sqrt(2.0), 1e-12) << "the corner moved one to the left";
    corner->x += 1;

    InnerBlock appended;
    appended.take(appended.mesh.outline);
    StlEdge *inner = appended.mesh.vertex(3, 2)->edgeTo(appended.mesh.vertex(3, 3));
    ASSERT_NE(inner, nullptr);
    // Appended before the first preparation, when the length of 8 from the intake is still
    // waiting; using it would miss this edge's length of 1.
    appended.outline.appendEdges({inner});
    EXPECT_NEAR(appended.outline.preparePerimeter(), 9.0, 1e-12);
    block.outline.reset();
    appended.outline.reset();
    EXPECT_EQ(checkMeshConsistency(block.mesh.object), "");
    EXPECT_EQ(checkMeshConsistency(appended.mesh.object), "");
}

// The even-odd rule over the edges: the boundary counts as inside, and an edge whose
// lower end is level with the point is not counted (else a vertex would count twice).
TEST(SurfaceOutlineTest, ContainsPointByEdges)
{
    // A diamond (3, 1), (5, 3), (3, 5), (1, 3) from four triangles around (3, 3).
    MeshShape diamond;
    // Vertex 0 is the centre and 1 to 4 are the corners, so the rim consists of the edges that
    // join neighbouring corners.
    diamond.positions = {{3, 3, 0}, {3, 1, 0}, {5, 3, 0}, {3, 5, 0}, {1, 3, 0}};
    diamond.faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}};
    TestObject object;
    MeshShapes::addShape(object, diamond);
    connectEdges(object);
    std::vector<StlEdge *> rim;
    // k % 4 + 1 leads from corner 4 back to corner 1 and keeps clear of the centre, vertex 0.
    for (int k = 1; k <= 4; ++k)
        rim.push_back(object.vertexAt(std::uint32_t(k))->edgeTo(object.vertexAt(std::uint32_t(k % 4 + 1))));
    SurfaceOutline diamondOutline;
    diamondOutline.appendEdges(rim);
    diamondOutline.buildEdgeTree({1, 1, 0}, {5, 5, 0});

    InnerBlock block;
    block.take(block.mesh.outline);
    struct Case {
        std::string name;
        const SurfaceOutline *outline;
        Point3d p;
        bool inside;
    };
    // At (2, 3) the two upper edges have their lower end level with the point and are skipped,
    // which leaves one lower edge on either side: odd, so inside. At (1.5, 5) both upper edges end
    // at the top corner and count together: even, so outside. The last point lies within the
    // diamond's box, so the box alone cannot rule it out.
    const std::vector<Case> cases = {
        {"centre", &block.outline, {3, 3, 0}, true},
        {"on a horizontal edge", &block.outline, {2.5, 2, 0}, true},
        {"on a vertical edge", &block.outline, {4, 3.5, 0}, true},
        {"outside the box", &block.outline, {10, 3, 0}, false},
        {"level with the diamond's left corner, inside", &diamondOutline, {2, 3, 0}, true},
        {"level with the diamond's top, outside", &diamondOutline, {1.5, 5, 0}, false},
        {"beside the diamond", &diamondOutline, {1.2, 1.5, 0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.outline->containsPoint(c.p), c.inside);
    }
}

TEST(SurfaceOutlineTest, LineAndSegmentCrossings)
{
    InnerBlock block;
    block.take(block.mesh.outline);
    // Slot 0 receives the x of the crossing ahead and slot 2 the x of the one behind. From (3, 3)
    // along x these are 4 and 2, and both fall on a vertex shared by two edges.
    double hits[4] = {0, 0, 0, 0};
    ASSERT_TRUE(block.outline.crossingsAlongLine({3, 3}, {1, 0}, hits));
    EXPECT_NEAR(hits[0], 4, 1e-9);
    EXPECT_NEAR(hits[2], 2, 1e-9);
    // From (1, 3) the ring is crossed at x = 2 and x = 4, both ahead; with nothing behind the
    // start the call returns false.
    EXPECT_FALSE(block.outline.crossingsAlongLine({1, 3}, {1, 0}, hits)) << "from outside: hits only ahead";

    Point3d hit;
    // The segment leaves the block at (4, 3.25), in the middle of an edge rather than at a vertex.
    EXPECT_TRUE(block.outline.segmentHit({3, 3, 0}, {5, 3.5, 0}, hit));
    EXPECT_NEAR(hit.x, 4, 1e-9);
    // Both ends lie inside the block, so the segment stops short of the rim.
    EXPECT_FALSE(block.outline.segmentHit({2.5, 2.5, 0}, {3.5, 3.5, 0}, hit));

    ASSERT_TRUE(block.outline.nearestCrossing3D({3.2, 3, 0}, {0, 1, 0}, hit));
    EXPECT_NEAR(hit.y, 2, 1e-9) << "the nearer of the two crossings";

    // With no edges and no tree built, the three queries must answer false.
    SurfaceOutline withoutTree;
    EXPECT_FALSE(withoutTree.segmentHit({0, 0, 0}, {1, 1, 0}, hit));
    EXPECT_FALSE(withoutTree.crossingsAlongLine({0, 0}, {1, 0}, hits));
    EXPECT_FALSE(withoutTree.nearestCrossing3D({0, 0, 0}, {1, 0, 0}, hit));
}

// Edge runs on top of a wall: a run that meets another becomes one chain once joined;
// a closed ring of wall tops stays one chain ending at its first vertex.
TEST(SurfaceOutlineTest, WallChains)
{
    struct Case {
        std::string name;
        std::vector<double> heights;
        int nodes;
        bool closed;
    };
    // In the first case the ground drops away below y = 2 and right of x = 4, so the two lower and
    // the two right edges top a wall: four edges, five nodes. In the second the whole ring does:
    // eight edges, nine nodes.
    const std::vector<Case> cases = {
        {"wall below two sides", lowered([](int i, int j) { return j < 2 || i > 4; }), 5, false},
        {"wall all round", lowered([](int i, int j) { return i < 2 || i > 4 || j < 2 || j > 4; }), 9, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool splitSeen = false;
        // Tries each of the eight edges as the start of the list, with a fresh block each time,
        // since the chains built depend on where the walk begins.
        for (std::size_t rotation = 0; rotation < 8; ++rotation) {
            InnerBlock block(c.heights);
            std::vector<StlEdge *> edges = block.mesh.outline;
            std::rotate(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(rotation), edges.end());
            block.take(edges);
            block.outline.buildWallChains();
            ASSERT_NE(block.outline.wallChains(), nullptr);
            // Has to be read before joinWallChains, which merges the pieces.
            splitSeen = splitSeen || block.outline.wallChains()->size() > 1;
            block.outline.joinWallChains();
            const std::vector<OutlineNode *> &chains = *block.outline.wallChains();
            ASSERT_EQ(chains.size(), 1u) << "rotation " << rotation;
            EXPECT_EQ(nodeCount(chains[0]), c.nodes);
            EXPECT_EQ(lastNode(chains[0])->vertex == chains[0]->vertex, c.closed);
            // A node's edge leads to the next node, so the last one has none, even in a closed
            // ring.
            EXPECT_EQ(lastNode(chains[0])->edge, nullptr);
            for (const OutlineNode *n = chains[0]; n->next; n = n->next)
                EXPECT_TRUE(n->edge->hasVertex(n->vertex) && n->edge->hasVertex(n->next->vertex));
        }
        if (!c.closed) {
            EXPECT_TRUE(splitSeen) << "some start in the middle of the run makes two chains to join";
        }
    }
    // Without edges the result is a null pointer, not an empty list, so callers must test it
    // before use.
    SurfaceOutline empty;
    empty.buildWallChains();
    EXPECT_EQ(empty.wallChains(), nullptr);
}

TEST(SurfaceOutlineTest, InteriorPoint)
{
    InnerBlock block;
    block.take(block.mesh.outline);
    ASSERT_NE(block.outline.interiorPoint(), nullptr) << "no owner: the average";
    EXPECT_NEAR(block.outline.interiorPoint()->x, 3, 1e-12);
    // The height does not come from the vertices, so only x and y can serve as a position on the
    // surface.
    EXPECT_EQ(block.outline.interiorPoint()->z, -100);

    struct Case {
        std::string name;
        bool rising;
        bool hasLowest;
        bool expectPoint;
        double x;
    };
    // The owner's upper z decides whether the surface counts as rising. The lowest vertex is (2,
    // 2), hence x = 2; the average over the ring gives 3. Without a lowest vertex a rising surface
    // yields null instead of the average.
    const std::vector<Case> cases = {
        {"rising surface: its lowest vertex", true, true, true, 2},
        {"rising surface emptied by a shrink", true, false, false, 0},
        {"flat surface: the average of the edge ends", false, true, true, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeOutlineOwner owner;
        owner.upper = {0, 0, c.rising ? 1.0 : 0.0};
        owner.lowest = c.hasLowest ? block.mesh.vertex(2, 2) : nullptr;
        SurfaceOutline outline(&owner);
        outline.appendEdges(block.mesh.outline);
        const Point3d *p = outline.interiorPoint();
        ASSERT_EQ(p != nullptr, c.expectPoint);
        if (p) {
            EXPECT_NEAR(p->x, c.x, 1e-12);
        }
        // Compares addresses, so a second call must return the same stored point, or null again.
        EXPECT_EQ(outline.interiorPoint(), p) << "kept until reset";
    }
}

// The average of a ring's edge ends lies in its hole: the owner's top triangle stands in.
TEST(SurfaceOutlineTest, InteriorPointOutsideFallsBackToTheTopTriangle)
{
    // Square (i, j) owns triangles 2 * (i + 5 * j) and the next one: the middle square (2, 2) has
    // 24 and 25, and the owner's triangle 12 belongs to square (1, 1), which stays in the surface.
    OutlineMesh mesh(5, 1, 4, 1, 4);
    // Surface: the ring [1, 4]^2 less the middle square; the middle square's triangles leave it.
    for (int t = 0; t < 2; ++t)
        mesh.object.triangleAt(std::uint32_t(2 * (2 + 5 * 2) + t))->setSurfaceNumber(0);
    // Collected again because the hole's edges became outline only when its triangles changed
    // surface: 12 outer and 4 inner edges. Their average, (2.5, 2.5), lies in the hole.
    mesh.collectOutline();
    const std::vector<StlEdge *> &edges = mesh.outline;
    ASSERT_EQ(edges.size(), 16u);
    FakeOutlineOwner owner;
    owner.topDown = mesh.object.triangleAt(std::uint32_t(2 * (1 + 5 * 1)));
    SurfaceOutline outline(&owner);
    outline.appendEdges(edges);
    const Point3d *p = outline.interiorPoint();
    ASSERT_NE(p, nullptr);
    Point3d centroid;
    owner.topDown->centroid(centroid);
    EXPECT_EQ(p->x, centroid.x);
    EXPECT_EQ(p->y, centroid.y);
}

// Closed chains close nothing however they are listed or however many, vertices met by
// four outline edges included; a ring less one edge gets its closing edge.
TEST(SurfaceOutlineTest, ChainClosingOfRingsAndOpenChains)
{
    // The meshes are held by pointer, which makes Case movable but not copyable; the cases are
    // therefore pushed one by one, as an initializer list would have to copy them.
    const auto block = [](int x0, int x1) { return std::make_unique<OutlineMesh>(12, x0, x1, x0, x1); };
    struct Case {
        std::string name;
        std::unique_ptr<OutlineMesh> mesh;
        std::size_t listed;
        bool dropOne;
        bool listOneTwice;
        std::size_t closing;
    };
    std::vector<Case> cases;
    cases.push_back({"ring around a hole", block(1, 4), 16, false, false, 0});
    cases.push_back({"squares meeting at a corner", block(1, 2), 8, false, false, 0});
    cases.push_back({"ring of forty edges", block(1, 11), 40, false, false, 0});
    cases.push_back({"ring of forty edges less one", block(1, 11), 40, true, false, 1});
    cases.push_back({"ring with one edge listed twice", block(1, 4), 12, false, true, 0});
    cases.push_back({"ring of forty edges with one listed twice", block(1, 11), 40, false, true, 0});
    // The hole: the middle square leaves the surface; the corner: the square at (2, 2) joins it.
    for (int t = 0; t < 2; ++t) {
        // On the 12-wide grid, square (2, 2) has triangles 52 and 53. This must happen before
        // collectOutline runs in the loop below.
        cases[0].mesh->object.triangleAt(std::uint32_t(2 * (2 + 12 * 2) + t))->setSurfaceNumber(0);
        cases[1].mesh->object.triangleAt(std::uint32_t(2 * (2 + 12 * 2) + t))->setSurfaceNumber(1);
    }
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.mesh->collectOutline();
        std::vector<StlEdge *> edges = c.mesh->outline;
        ASSERT_EQ(edges.size(), c.listed);
        if (c.dropOne)
            edges.erase(edges.begin() + 5);
        if (c.listOneTwice)
            edges.push_back(edges[3]);
        SurfaceOutline outline;
        outline.setIndex(0);
        outline.setEdges(edges);
        EXPECT_EQ(outline.closingEdges().size(), c.closing);
        // An edge listed twice stays listed twice: the ring of 12 gives 13 entries and no closing
        // edge.
        EXPECT_EQ(outline.edges().size(), edges.size() + c.closing);
        for (const StlEdge *e : outline.edges()) {
            EXPECT_EQ(e->state(), 0);
            EXPECT_EQ(e->index(), e->triangleCount() ? 1u : 0u);
        }
        outline.reset();
        EXPECT_EQ(checkMeshConsistency(c.mesh->object), "");
    }
}

// The tree is made on first use but answers as one made at the build: over the edges
// listed then, also once they leave the list, and without edges appended later.
TEST(SurfaceOutlineTest, EdgeTreeCoversTheEdgesListedAtItsBuild)
{
    InnerBlock block;
    block.take(block.mesh.outline);
    EXPECT_TRUE(block.outline.hasEdgeTree());
    StlEdge *inner = block.mesh.vertex(3, 2)->edgeTo(block.mesh.vertex(3, 3));
    ASSERT_NE(inner, nullptr);
    // Appended before the first query, so a tree made on first use must still leave this edge out.
    block.outline.appendEdges({inner});
    Point3d hit;
    EXPECT_FALSE(block.outline.segmentHit({2.5, 2.5, 0}, {3.5, 2.5, 0}, hit)) << "appended after the build";
    block.outline.rebuildEdgeTree({2, 2, 0}, {4, 4, 0});
    // The segment runs inside the block and can only meet the inner edge, at (3, 2.5), which the
    // rebuilt tree now covers.
    EXPECT_TRUE(block.outline.segmentHit({2.5, 2.5, 0}, {3.5, 2.5, 0}, hit));
    EXPECT_NEAR(hit.x, 3, 1e-9);

    InnerBlock cleared;
    cleared.take(cleared.mesh.outline);
    // The list is emptied before any query has run, yet the ring must still be found.
    cleared.outline.clearEdges();
    EXPECT_TRUE(cleared.outline.segmentHit({3, 3, 0}, {5, 3.5, 0}, hit)) << "the edges listed at the build";
    EXPECT_NEAR(hit.x, 4, 1e-9);
    block.outline.reset();
    cleared.outline.reset();
    EXPECT_EQ(checkMeshConsistency(block.mesh.object), "");
    EXPECT_EQ(checkMeshConsistency(cleared.mesh.object), "");
}

// Each intake adds one group as it was given, a second list of edges included.
TEST(SurfaceOutlineTest, EdgeGroupsStayAsGiven)
{
    InnerBlock block;
    const std::vector<StlEdge *> ring = block.mesh.outline;
    const auto side = [&](int i, int j, int k, int l) { return block.mesh.vertex(i, j)->edgeTo(block.mesh.vertex(k, l)); };
    // An open chain from (2, 2) along the bottom and up to (4, 3); its closing edge joins those
    // two ends.
    const std::vector<StlEdge *> part = {side(2, 2, 3, 2), side(3, 2, 4, 2), side(4, 2, 4, 3)};
    for (const StlEdge *e : part)
        ASSERT_NE(std::find(ring.begin(), ring.end(), e), ring.end());
    block.outline.setIndex(0);
    block.outline.setEdges(ring);
    block.outline.setEdges(part);
    block.outline.appendEdges({ring[4]});
    std::vector<const SurfaceOutline::EdgeList *> groups;
    block.outline.copyEdgeGroups(groups);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(*groups[0], ring);
    EXPECT_EQ(*groups[1], part);
    EXPECT_EQ(*groups[2], SurfaceOutline::EdgeList{ring[4]});
    ASSERT_EQ(block.outline.closingEdges().size(), 1u) << "the three edges of the second list are an open chain";
    // The second setEdges replaced the ring in the list, though not in the groups: three edges,
    // one closing edge and the appended one make five.
    EXPECT_EQ(block.outline.edges().size(), part.size() + 2);
    block.outline.reset();
    EXPECT_EQ(checkMeshConsistency(block.mesh.object), "");
}

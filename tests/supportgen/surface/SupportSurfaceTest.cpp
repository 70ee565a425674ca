/*
 * Exercises how a support surface takes triangles and boundary edges, measures itself, merges with
 * another surface, tags and marks the mesh, and lets go of it when destroyed. Many tests use a
 * flat 4 x 4 grid of unit squares, so areas and perimeters can be counted by hand. The mesh is
 * shared state: tagging writes ids onto its triangles and mesh.outlineOf reads them back, so a
 * surface is tagged before its boundary is collected and prepared. Where a test has a mesh, it is
 * declared before the surfaces, which still write to it on destruction.
 */
#include "SurfaceFixtures.h"

#include "SlaSupport.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The 4 x 4 grid facing down at height 10, flat.
MeshShape flatFloor()
{
    // A curvature of 0 keeps the grid level, so each of its 32 triangles has area 0.5 and a full
    // column of four squares has area 4.
    return downwardBowl(4, 0, 10);
}

// The triangles of squares [x0, x1) x [0, 4) of the 4 x 4 grid.
std::vector<StlTriangle *> columnsOf(const ShelledMesh &mesh, int x0, int x1)
{
    std::vector<StlTriangle *> triangles;
    // Squares are numbered row by row with two triangles each: square (3, 1) is number 3 + 4 * 1 =
    // 7 and holds triangles 14 and 15.
    for (int j = 0; j < 4; ++j)
        for (int i = x0; i < x1; ++i)
            for (int k = 0; k < 2; ++k)
                triangles.push_back(mesh.triangle(2 * (i + 4 * j) + k));
    return triangles;
}

// A surface of index `index` over the given triangles, tagged, with its outline.
std::unique_ptr<TestSurface> surfaceOver(ShelledMesh &mesh, int index, const std::vector<StlTriangle *> &triangles)
{
    auto surface = std::make_unique<TestSurface>();
    // The index comes before tagging because the id written to the triangles is derived from it,
    // as index + 1.
    surface->setIndex(index);
    surface->addTriangles(triangles);
    surface->tagTriangles();
    // outlineOf finds the edges with one side in the given id, so it needs the tags from the line
    // above. prepareOutline comes last, when both the triangles and the edges are there to be
    // measured.
    surface->setBoundaryEdges(mesh.outlineOf(surface->surfaceId()));
    surface->prepareOutline();
    return surface;
}

} // namespace

TEST(SupportSurfaceTest, TakesTrianglesAndEdges)
{
    ShelledMesh mesh(flatFloor());
    TestSurface surface;
    EXPECT_EQ(surface.supportType(), SupportSurface::TypeNone);
    EXPECT_EQ(surface.outline(), nullptr);
    EXPECT_EQ(surface.perimeter(), 0);
    surface.setIndex(2);
    // With false only the requested angle changes; with true, as below, the value is recorded as
    // applied too.
    surface.setSelectionAngle(35, false);
    EXPECT_EQ(surface.selectionAngle(), 35);
    EXPECT_EQ(surface.appliedSelectionAngle(), 0);
    surface.setSelectionAngle(40, true);
    EXPECT_EQ(surface.appliedSelectionAngle(), 40);

    // The first and last columns do not touch, so the surface is two 1 x 4 strips: area 4 + 4 = 8
    // and perimeter 10 + 10 = 20, while the box spans the gap between them.
    const std::vector<StlTriangle *> left = columnsOf(mesh, 0, 1);
    const std::vector<StlTriangle *> right = columnsOf(mesh, 3, 4);
    surface.addTriangles(left);
    surface.addTrianglesFrom(std::deque<StlTriangle *>(right.begin(), right.end()));
    std::vector<StlTriangle *> both = left;
    both.insert(both.end(), right.begin(), right.end());
    EXPECT_EQ(surface.triangles(), both);

    surface.tagTriangles();
    surface.setBoundaryEdges(mesh.outlineOf(surface.surfaceId()));
    ASSERT_NE(surface.outline(), nullptr);
    EXPECT_EQ(surface.outline()->id(), 3);
    surface.prepareOutline();
    EXPECT_DOUBLE_EQ(surface.area(), 8.0);
    EXPECT_EQ(surface.boundsMin(), Point3d(0, 0, 10));
    EXPECT_EQ(surface.boundsMax(), Point3d(4, 4, 10));
    EXPECT_EQ(surface.extent(), 4);
    EXPECT_DOUBLE_EQ(surface.perimeter(), 20.0);

    // An outline made by addBoundaryEdges starts without the index.
    TestSurface merged;
    merged.setIndex(4);
    merged.addBoundaryEdges(mesh.outlineOf(3));
    EXPECT_EQ(merged.outline()->id(), 0);
    // Once there is an outline, setting the index passes index + 1 on to it, here 5 + 1 = 6.
    merged.setIndex(5);
    EXPECT_EQ(merged.outline()->id(), 6);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Taking a list appends it as adding does and leaves the list empty for reuse.
TEST(SupportSurfaceTest, TakingTrianglesAppendsAndEmptiesTheList)
{
    ShelledMesh mesh(flatFloor());
    TestSurface surface;
    surface.setIndex(0);
    std::vector<StlTriangle *> left = columnsOf(mesh, 0, 1);
    std::vector<StlTriangle *> rest = columnsOf(mesh, 1, 4);
    std::vector<StlTriangle *> all = left;
    all.insert(all.end(), rest.begin(), rest.end());
    surface.takeTriangles(left);
    surface.takeTriangles(rest);
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(rest.empty());
    EXPECT_EQ(surface.triangles(), all);

    surface.tagTriangles();
    surface.setBoundaryEdges(mesh.outlineOf(surface.surfaceId()));
    surface.prepareOutline();
    // The two lists together cover the whole grid, 4 x 4 = 16, and the perimeter is 4 * 4 = 16
    // because the line between the lists is inside the surface.
    EXPECT_DOUBLE_EQ(surface.area(), 16.0);
    EXPECT_DOUBLE_EQ(surface.perimeter(), 16.0);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Without triangles the area and box stay what they were.
TEST(SupportSurfaceTest, KeepsAreaAndBoxWhenEmpty)
{
    ShelledMesh mesh(downwardBowl(4, 0.1));
    auto surface = surfaceOf(mesh, 0, 60);
    const double area = surface->area();
    const Point3d min = surface->boundsMin();
    // Half a degree is a tighter limit than the tilt of the bowl's triangles, so shrinking drops
    // them all. The assertion on the count guards this, since the checks after it mean nothing if
    // a triangle is left.
    surface->setSelectionAngle(0.5, false);
    surface->shrinkToAngle();
    ASSERT_EQ(surface->triangleCount(), 0);
    surface->computeBoundsAndArea();
    EXPECT_EQ(surface->area(), area);
    EXPECT_EQ(surface->boundsMin(), min);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Measures handed in serve the next preparation only, and only for the triangles they
// were taken from: a second preparation or a change of the list measures again.
TEST(SupportSurfaceTest, GivenMeasuresServeOnePreparationOfTheirTriangles)
{
    const struct {
        const char *name;
        bool addAfter;
        bool prepareTwice;
        // The given area of 1 differs from what measuring finds, so the result tells which source
        // was used: one column measures 4, and with the second column added it is 8.
        double area;
    } cases[] = {{"given", false, false, 1.0}, {"list changed", true, false, 8.0}, {"prepared twice", false, true, 4.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShelledMesh mesh(flatFloor());
        const std::unique_ptr<TestSurface> surface = surfaceOver(mesh, 0, columnsOf(mesh, 0, 1));
        SupportSurface::Measures given;
        given.boundsMin = {-1, -1, 9};
        given.boundsMax = {1, 1, 9};
        given.area = 1.0;
        // surfaceOver has already prepared the outline once, so the measures are handed in after
        // it; that earlier preparation would have used them up.
        surface->setMeasures(given);
        if (c.addAfter)
            surface->addTriangles(columnsOf(mesh, 1, 2));
        surface->prepareOutline();
        if (c.prepareTwice)
            surface->prepareOutline();
        EXPECT_DOUBLE_EQ(surface->area(), c.area);
        // The given box lies at z = 9 and the mesh at z = 10, so the height shows the source of
        // the box as well.
        EXPECT_EQ(surface->boundsMax().z, c.area == 1.0 ? 9 : 10);
        EXPECT_EQ(checkMeshConsistency(mesh), "");
    }
}

// A merge: the other surface's groups and triangles join, and retag leaves on the
// outline only the edges that still bound the union, group by group.
TEST(SupportSurfaceTest, AbsorbsAndRetags)
{
    ShelledMesh mesh(flatFloor());
    auto target = surfaceOver(mesh, 0, columnsOf(mesh, 0, 2));
    auto other = surfaceOver(mesh, 1, columnsOf(mesh, 2, 4));
    target->absorb(*other);
    EXPECT_EQ(target->triangleCount(), 32);
    // Retagging comes while the other surface still exists, so the absorbed triangles have changed
    // to the target's id before the other's teardown releases the ones it listed.
    target->retag();
    other.reset();
    // Tagging again after that teardown ensures that the whole union carries id 1, which the
    // outlineOf(1) below depends on.
    target->tagTriangles();
    EXPECT_EQ(asSet(target->outline()->edges()), asSet(mesh.outlineOf(1)));
    EXPECT_EQ(target->outline()->edges().size(), 16u);
    std::vector<const std::vector<StlEdge *> *> groups;
    target->outline()->copyEdgeGroups(groups);
    ASSERT_EQ(groups.size(), 2u);
    // Each 2 x 4 half starts with 12 boundary edges. The 4 on the line x = 2 have the union on
    // both sides and drop out of both groups, which leaves 8 each and 16 in total.
    EXPECT_EQ(groups[0]->size(), 8u);
    EXPECT_EQ(groups[1]->size(), 8u);
    for (const StlEdge *e : target->outline()->edges())
        EXPECT_EQ(e->index(), 1);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Absorbing needs this surface's outline; the other's triangles come without groups when
// it has none.
TEST(SupportSurfaceTest, AbsorbsOnlyIntoAnOutline)
{
    ShelledMesh mesh(flatFloor());
    auto target = surfaceOver(mesh, 0, columnsOf(mesh, 0, 2));
    TestSurface bare;
    bare.addTriangles(columnsOf(mesh, 2, 4));
    // The receiver has no outline, so nothing is taken over and its count stays at 16. The other
    // way round, below, the count grows to 32 but the target keeps its single group.
    bare.absorb(*target);
    EXPECT_EQ(bare.triangleCount(), 16);
    EXPECT_EQ(bare.outline(), nullptr);
    target->absorb(bare);
    EXPECT_EQ(target->triangleCount(), 32);
    std::vector<const std::vector<StlEdge *> *> groups;
    target->outline()->copyEdgeGroups(groups);
    EXPECT_EQ(groups.size(), 1u);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

TEST(SupportSurfaceTest, TagsAndUntags)
{
    ShelledMesh mesh(flatFloor());
    auto surface = surfaceOver(mesh, 0, columnsOf(mesh, 1, 3));
    // The mask has the marked bit as well, so the comparison after untagging shows both that the
    // overlapping flag is kept and that no triangle is marked.
    const std::uint32_t ownFlags = StlTriangle::MarkedBit | StlTriangle::OverlappingBit;
    for (StlTriangle *t : surface->triangles())
        t->setFlags(t->flags() | StlTriangle::OverlappingBit);
    // The triangles still carry id 1 from surfaceOver, so tagging has to replace an old id with 6
    // + 1 = 7. Untagging then writes 0, which no surface with an index of 0 or more can have as
    // its id.
    surface->setIndex(6);
    surface->tagTriangles();
    for (const StlTriangle *t : surface->triangles()) {
        EXPECT_EQ(t->surfaceNumber(), 7u);
        EXPECT_TRUE(t->isOverlapping());
    }
    for (const StlEdge *e : surface->outline()->edges())
        EXPECT_EQ(e->index(), 7);
    surface->untagTriangles();
    for (const StlTriangle *t : surface->triangles()) {
        EXPECT_EQ(t->surfaceNumber(), 0u);
        EXPECT_EQ(t->flags() & ownFlags, StlTriangle::OverlappingBit);
    }
    for (const StlEdge *e : surface->outline()->edges())
        EXPECT_EQ(e->index(), 0);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// Marking shows exactly the surface on the mesh; an empty surface marks nothing.
TEST(SupportSurfaceTest, MarksItsTriangles)
{
    ShelledMesh mesh(flatFloor());
    auto surface = surfaceOver(mesh, 0, columnsOf(mesh, 1, 2));
    // Triangle 0 is in column 0, outside the surface, so its mark has to be gone after
    // markTriangles, leaving the 8 triangles of column 1.
    mesh.triangle(0)->setMarked(true);
    surface->markTriangles();
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
        EXPECT_EQ(mesh.triangleAt(i)->isMarked(), mesh.triangleAt(i)->surfaceNumber() == 1) << i;
    EXPECT_EQ(mesh.shell()->markedCount(), 8);
    surface->unmarkMeshShells();
    EXPECT_EQ(mesh.shell()->markedCount(), 0);

    // A surface without triangles has no way to a shell, so neither call touches the mesh and the
    // mark set here stays.
    TestSurface empty;
    mesh.triangle(0)->setMarked(true);
    empty.markTriangles();
    empty.unmarkMeshShells();
    EXPECT_TRUE(mesh.triangle(0)->isMarked());
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// After teardown no triangle carries the surface id and bits 9 to 11 are clear; the
// triangle's own flags stay.
TEST(SupportSurfaceTest, TeardownReleasesTheTriangles)
{
    ShelledMesh mesh(flatFloor());
    auto surface = surfaceOver(mesh, 3, columnsOf(mesh, 0, 4));
    surface->m_borderWall = std::make_unique<FakeSupport>(2, 0);
    surface->m_extraSupports.push_back(std::make_unique<FakeSupport>(1, 0));
    surface->useSupport(SupportSurface::TypeWall, std::make_unique<FakeSupport>(2, 0));
    // 7 sets all three bits of the pass state on every triangle, so the 0xE00 check after the
    // teardown has something to find if it is not cleared.
    for (StlTriangle *t : surface->triangles())
        t->setPassState(7);
    mesh.triangle(5)->setMarked(true);
    surface->buildDisplayArrays();
    // The mesh outlives the surface here, so what the destructor left on the triangles can be
    // read.
    surface.reset();
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        const StlTriangle *t = mesh.triangleAt(i);
        EXPECT_EQ(t->surfaceNumber(), 0u) << i;
        EXPECT_EQ(t->flags() & 0xE00u, 0u) << i;
    }
    EXPECT_TRUE(mesh.triangle(5)->isMarked());
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// The outline's interior point comes from the lowest vertex or the triangle that faces
// down most and lies highest.
TEST(SupportSurfaceTest, NamesLowestVertexAndTopDownTriangle)
{
    ShelledMesh mesh(downwardBowl(6, 0.3));
    auto surface = surfaceOf(mesh, 0, 80);
    // A 6 x 6 grid has 7 vertices per row, so 3 + 7 * 3 is the vertex in the middle, the bottom of
    // the bowl.
    EXPECT_EQ(surface->lowestVertex(), mesh.vertex(3 + 7 * 3));
    const StlTriangle *expected = nullptr;
    double best = 0;
    for (const StlTriangle *t : surface->triangles()) {
        // -0.5 is minus the cosine of 60 degrees: triangles tilted further than that from straight
        // down are passed over. Among the rest, height alone decides.
        if (normalZ(t) > -0.5)
            continue;
        // The sum of the three heights ranks triangles just as their mean would. The strict
        // comparison keeps the earlier triangle on a tie.
        const double sum = t->vertex(0)->z + t->vertex(1)->z + t->vertex(2)->z;
        if (!expected || sum > best) {
            expected = t;
            best = sum;
        }
    }
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(surface->topDownTriangle(), expected);

    // None facing down far enough: the first triangle.
    TestSurface steep;
    steep.addTriangles({mesh.triangle(0), mesh.triangle(1)});
    // Sideways normals have z = 0, which fails the -0.5 limit, so the answer falls back to the
    // first triangle in the list.
    mesh.triangle(0)->setNormal({1, 0, 0});
    mesh.triangle(1)->setNormal({0, 1, 0});
    EXPECT_EQ(steep.topDownTriangle(), mesh.triangle(0));

    TestSurface empty;
    EXPECT_EQ(empty.lowestVertex(), nullptr);
    EXPECT_EQ(empty.topDownTriangle(), nullptr);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// The diamond width bounding the offset raster: the current Wall's or Scaffold's when
// above 1e-6, else the first extra wall's, else the set's Wall default; none without a set.
TEST(SupportSurfaceTest, AnswersTheBaseDiamondWidth)
{
    struct Extra {
        int kind;
        double width;
    };
    struct Case {
        std::string name;
        bool inSet;
        int type;
        double currentWidth;
        std::vector<Extra> extras;
        double expected;
    };
    const double wallDefault = SlaSupport(nullptr).defaultBaseDiamondWidth(SupportSurface::TypeWall);
    // The current width of 1e-6 is not above the limit, so the extras are asked: kind 1 is passed
    // over and the wall of kind 2 gives 3. When the first extra wall has width 0, the second one's
    // 3 is not used and the default applies.
    const Case cases[] = {
        {"no set", false, SupportSurface::TypeWall, 4, {}, 0},
        {"current wall", true, SupportSurface::TypeWall, 4, {}, 4},
        {"current scaffold", true, SupportSurface::TypeScaffold, 5, {}, 5},
        {"current column", true, SupportSurface::TypeColumn, 5, {}, wallDefault},
        {"first extra wall", true, SupportSurface::TypeWall, 1e-6, {{1, 2}, {2, 3}}, 3},
        {"first extra wall without width", true, SupportSurface::TypeWall, 0, {{2, 0}, {2, 3}}, wallDefault},
        {"no support", true, SupportSurface::TypeNone, 0, {}, wallDefault},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SlaSupport set(nullptr);
        TestSurface surface;
        if (c.inSet)
            surface.setOwner(&set);
        if (c.type != SupportSurface::TypeNone) {
            // The current support is made with kind 0, so whether its width counts depends on the
            // type given to useSupport; the extras are told apart by their kind.
            auto current = std::make_unique<FakeSupport>(0, 0);
            current->diamondWidth = c.currentWidth;
            surface.useSupport(c.type, std::move(current));
        }
        for (const Extra &e : c.extras) {
            auto extra = std::make_unique<FakeSupport>(e.kind, 0);
            extra->diamondWidth = e.width;
            surface.m_extraSupports.push_back(std::move(extra));
        }
        EXPECT_EQ(surface.baseDiamondWidth(), c.expected);
    }
}

// A tree surface reports the tree's base point as its box and keeps its triangles when
// the selection angle changes.
TEST(SupportSurfaceTest, TreeSurfaceAnswersWithTheBasePoint)
{
    ShelledMesh mesh(downwardBowl(4, 0.1));
    auto surface = surfaceOf(mesh, 0, 20);
    const std::vector<StlTriangle *> before = surface->triangles();
    surface->m_tree = std::make_unique<SupportTree>();
    surface->m_tree->basePoint() = Point3d(1, 2, 3);
    EXPECT_EQ(surface->boundsMin(), Point3d(1, 2, 3));
    EXPECT_EQ(surface->boundsMax(), Point3d(1, 2, 3));
    EXPECT_EQ(surface->upperReferencePoint(), Point3d(1, 2, 3));
    // The request for 60 degrees is stored, but with a tree in place applying it does nothing, so
    // the applied angle stays at 20.
    surface->setSelectionAngle(60, false);
    surface->applySelectionAngle();
    EXPECT_EQ(surface->triangles(), before);
    EXPECT_EQ(surface->appliedSelectionAngle(), 20);
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

// The outline forwards answer as the outline does, and nothing or false without one.
TEST(SupportSurfaceTest, ForwardsOutlineQueries)
{
    ShelledMesh mesh(flatFloor());
    auto surface = surfaceOver(mesh, 0, columnsOf(mesh, 1, 3));
    std::vector<StlEdge *> edges;
    surface->copyOutlineEdges(edges);
    EXPECT_EQ(edges, surface->outline()->edges());
    double crossings[4];
    // The surface covers x from 1 to 3, so the line through (2, 2) along x crosses the outline on
    // both sides of the point: the crossing ahead, at 3, comes first and the one behind, at 1,
    // second.
    EXPECT_TRUE(surface->outlineSegmentHit({2, 2}, {1, 0}, crossings));
    EXPECT_DOUBLE_EQ(crossings[0], 3.0);
    EXPECT_DOUBLE_EQ(crossings[2], 1.0);
    Point3d nearest;
    // The start is 0.1 from the side at x = 3 and 1.9 from the one at x = 1. The height comes from
    // the outline, so z is 10 although the query starts at 0.
    EXPECT_TRUE(surface->outlineSegmentIntersection({2.9, 2, 0}, {1, 0, 0}, nearest));
    EXPECT_NEAR(nearest.x, 3.0, 1e-9);
    EXPECT_NEAR(nearest.z, 10.0, 1e-9);

    TestSurface bare;
    // Cleared first, so that an empty list afterwards shows that the bare surface adds no edges.
    edges.clear();
    bare.copyOutlineEdges(edges);
    EXPECT_TRUE(edges.empty());
    EXPECT_FALSE(bare.outlineSegmentHit({2, 2}, {1, 0}, crossings));
    EXPECT_FALSE(bare.outlineSegmentIntersection({2.9, 2, 0}, {1, 0, 0}, nearest));
    EXPECT_EQ(checkMeshConsistency(mesh), "");
}

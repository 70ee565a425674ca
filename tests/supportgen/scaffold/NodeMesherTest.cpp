/*
 * Checks the mesher that turns an axis point, a radius and two heights into an eight-sided pillar.
 * The tests look at the vertices and triangles directly, then read them back as facets to see that
 * they close into one solid. They also cover building twice on one mesher and marking, which acts
 * on all triangles together.
 */
#include "NodeMesher.h"

#include "ScaffoldFixtures.h"
#include "SlaVertex.h"

#include <gtest/gtest.h>

#include <cmath>

using SupportGen::NodeMesher;
using SupportGen::SlaTriangle;

namespace {

// Octagon area 2 sqrt 2 r^2 over the height, r the corner distance.
double prismVolume(double cornerDistance, double height)
{
    return height * 2 * std::sqrt(2.0) * cornerDistance * cornerDistance;
}

// The corners stand at 0.98 of the radius, 0.245 for 0.25. The axis point's own height, 99, must
// have no effect. The 28 triangles are two for each of eight sides and six for each end.
TEST(NodeMesherTest, PillarCornersStandInsideTheRadiusAroundTheAxis)
{
    NodeMesher pillar;
    pillar.build({3, 4, 99}, 0.25, 1, 6);
    ASSERT_EQ(pillar.vertices().size(), 16u);
    ASSERT_EQ(pillar.triangles().size(), 28u);
    for (std::size_t v = 0; v < 16; ++v) {
        const Point3d &p = *pillar.vertices()[v]->position();
        SCOPED_TRACE(v);
        EXPECT_NEAR(std::hypot(p.x - 3, p.y - 4), 0.245, 1e-12);
        // The bottom ring comes first, vertices 0 to 7, then the top ring.
        EXPECT_DOUBLE_EQ(p.z, v < 8 ? 1.0 : 6.0);
    }
    for (const SlaTriangle *t : pillar.triangles())
        EXPECT_FALSE(t->flag0() || t->flag1() || t->flag2() || t->flag5());
}

TEST(NodeMesherTest, PillarReadBackIsOneClosedPrism)
{
    NodeMesher pillar;
    pillar.build({0, 0, 0}, 0.25, 0, 10);
    std::vector<SupportFacet *> facets;
    SupportGen::appendFacets(facets, pillar.triangles());
    ASSERT_EQ(facets.size(), 28u);
    const auto mesh = meshOfExport(facets);
    EXPECT_EQ(mesh->vertexCount(), 16u);
    // No border edges and a single shell mean the sides and both ends join without a gap.
    EXPECT_EQ(mesh->borderEdges().size(), 0u);
    ASSERT_EQ(mesh->shells().size(), 1u);
    EXPECT_NEAR(shellVolumes(*mesh).front(), prismVolume(0.245, 10), 1e-4);
    // Ties the helper to a worked figure: 10 * 2.82843 * 0.060025 = 1.69776.
    EXPECT_NEAR(prismVolume(0.245, 10), 1.69776, 1e-5);
    EXPECT_EQ(checkMeshConsistency(*mesh), "");
}

TEST(NodeMesherTest, RebuildReplacesTheOldPrism)
{
    NodeMesher pillar;
    pillar.build({0, 0, 0}, 0.25, 0, 10);
    // Counted after the first build: if the second kept the old records, the pools would hold 28
    // triangles and 16 vertices more.
    const std::size_t liveTriangles = SlaTriangle::recordPool().liveBlocks();
    const std::size_t liveVertices = SlaVertex::recordPool().liveBlocks();
    pillar.build({5, 0, 0}, 0.5, 2, 3);
    EXPECT_EQ(SlaTriangle::recordPool().liveBlocks(), liveTriangles);
    EXPECT_EQ(SlaVertex::recordPool().liveBlocks(), liveVertices);
    EXPECT_EQ(pillar.triangles().size(), 28u);
    // The first corner lies along +x from the axis: 5 + 0.98 * 0.5 = 5.49.
    EXPECT_NEAR(pillar.vertices().front()->position()->x, 5.49, 1e-12);
}

TEST(NodeMesherTest, MarksActOnTheWholePillar)
{
    // Before any build, the mark calls must be harmless and the mesher must read as unmarked.
    NodeMesher empty;
    EXPECT_FALSE(empty.isMarked());
    empty.setMarked(true);
    empty.toggleMarked();
    EXPECT_FALSE(empty.isMarked());

    NodeMesher pillar;
    pillar.build({0, 0, 0}, 0.25, 0, 1);
    pillar.toggleMarked();
    EXPECT_TRUE(pillar.isMarked());
    for (const SlaTriangle *t : pillar.triangles())
        EXPECT_TRUE(t->isMarked());
    pillar.setMarked(false);
    for (const SlaTriangle *t : pillar.triangles())
        EXPECT_FALSE(t->isMarked());
}

} // namespace

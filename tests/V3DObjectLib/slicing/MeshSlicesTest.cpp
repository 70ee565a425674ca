/*
 * Tests sliceMesh against independent answers: sections of a sphere worked out by formula, a
 * one-height-at-a-time cut through every triangle, and hand-counted figures for a cube. The
 * helpers flatten contours to x, y float lists so that whole layers can be compared with ==, which
 * makes contour order, starting point and direction count as well as shape. Expected heights
 * follow one rule throughout: layer k is cut at the mesh's lowest z plus (k + 0.5) layer heights.
 * The last test covers which layer heights are refused before slicing.
 */
#include "SliceFixtures.h"

#include "MeshSlices.h"
#include "MeshTestSupport.h"
#include "SegmentChain.h"
#include "SegmentContourList.h"
#include "SliceSegment.h"
#include "SlicesCalculation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// The cut at z through every triangle of the object, chained, merged and oriented, as
// contours of segment starts: what one layer of sliceMesh must hold.
std::vector<std::vector<float>> plainSlice(const StlObject &object, double z)
{
    std::vector<SliceSegment *> segments;
    SlicesCalculation::intersectZPlane(object.triangleArray(), object.triangleCount(), z, segments, nullptr,
                                       nullptr, double(1e-7f));
    SegmentContourList chains(true);
    SlicesCalculation::linkSegments(segments, z, nullptr, chains);
    // Merging comes before the open check below, so a chain that only closes by being merged still
    // counts as a contour.
    chains.mergeAll();
    std::vector<std::vector<float>> contours;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        const SegmentChain &chain = *chains.chain(i);
        // sliceMesh gives an open chain no contour and only counts it in stats.open, so it is left
        // out here too.
        if (chain.isOpen())
            continue;
        std::vector<float> points;
        // Runs one past the last segment and wraps to the first, repeating the starting point at
        // the end as a SliceContour does: a chain of 4 segments gives 5 points, 10 floats.
        for (std::size_t k = 0; k <= chain.size(); ++k) {
            const Point2D &p = chain.segment(k % chain.size())->start;
            points.push_back(float(p.x));
            points.push_back(float(p.y));
        }
        contours.push_back(points);
    }
    return contours;
}

// Brings a layer into the form plainSlice returns. Both sides are floats by then, so the tests can
// ask for equality without a tolerance.
std::vector<std::vector<float>> contoursOf(const SliceLayer &layer)
{
    std::vector<std::vector<float>> out;
    for (const SliceContour *c : layer.contours) {
        std::vector<float> points(2 * c->points.size());
        c->copyPointsTo(points.data());
        out.push_back(points);
    }
    return out;
}

// The exact section of the UV sphere at z: a regular polygon whose circumradius is
// linear in z between the two rings around it.
double sphereSectionArea(double z, int slices, int stacks)
{
    for (int i = 0; i < stacks; ++i) {
        const double upper = sphereRingZ(i, stacks), lower = sphereRingZ(i + 1, stacks);
        if (z <= upper && z >= lower) {
            const double t = (upper - z) / (upper - lower);
            const double rho = sphereRingRadius(i, stacks) + t * (sphereRingRadius(i + 1, stacks) - sphereRingRadius(i, stacks));
            // A regular polygon is `slices` triangles of two sides rho and apex angle 2π / slices.
            // With 4 slices and rho 1 this gives 0.5 · 4 · 1 · sin(90°) = 2, the square with
            // diagonal 2.
            return 0.5 * slices * rho * rho * std::sin(2 * SlicePi / slices);
        }
    }
    // A height above the top ring or below the bottom one has no section.
    return 0;
}

} // namespace

TEST(MeshSlices, SphereLayersMatchTheirExactSections)
{
    constexpr int Slices = 100, Stacks = 51;
    constexpr double Layer = 0.25;
    StlObject sphere;
    buildUvSphere(sphere, Slices, Stacks);
    const MeshSlices slices = sliceMesh(sphere, Layer);

    EXPECT_EQ(slices.stats.layers, 400);
    ASSERT_EQ(slices.layers.size(), 400u);
    EXPECT_EQ(slices.stats.contours, 400);
    EXPECT_EQ(slices.stats.open, 0);
    double moment = 0;
    for (std::size_t k = 0; k < slices.layers.size(); ++k) {
        const SliceLayer &layer = *slices.layers[k];
        // Heights run from -49.875 for layer 0 to 49.875 for layer 399, the middles of 400 layers
        // over a height of 100.
        const double z = -50 + (double(k) + 0.5) * Layer;
        SCOPED_TRACE(z);
        EXPECT_FLOAT_EQ(layer.z, float(z));
        EXPECT_FLOAT_EQ(layer.thickness, float(Layer));
        ASSERT_EQ(layer.contours.size(), 1u);
        const SliceContour &ring = *layer.contours[0];
        EXPECT_TRUE(ring.counterClockwise);
        EXPECT_EQ(ring.points.size(), 2 * std::size_t(Slices) + 1); // two triangles a quad
        EXPECT_EQ(ring.points.front()->x, ring.points.back()->x);
        EXPECT_GT(ring.extentX, 0);
        const double exact = sphereSectionArea(z, Slices, Stacks);
        EXPECT_NEAR(layer.area(), exact, 1e-6 * exact);
        // The moment weighs each area by its height above the mesh's bottom, not by z, and leaves
        // out the layer thickness.
        moment += (z + 50) * layer.area();
    }
    // The midpoint rule over the sections: the volume within the rule's error.
    EXPECT_NEAR(slices.stats.sliceArea * Layer, signedVolume(sphere), 1e-4 * signedVolume(sphere));
    EXPECT_NEAR(slices.stats.sliceMoment, moment, 1e-9 * moment);
}

TEST(MeshSlices, LayersMatchACutThroughEveryTriangle)
{
    StlObject torus;
    buildFlatTorus(torus, 40, 20);
    connectEdges(torus);
    const MeshSlices slices = sliceMesh(torus, 0.7);
    ASSERT_EQ(slices.stats.layers, std::int64_t(slices.layers.size()));
    ASSERT_GT(slices.layers.size(), 50u);
    // The torus's bottom is read from its vertices. The height below must be computed just as
    // sliceMesh does, since a tiny difference in z could change the floats compared.
    double minZ = std::numeric_limits<double>::infinity();
    for (const StlVertex *v : torus.vertices())
        minZ = std::min(minZ, v->z);
    for (std::size_t k = 0; k < slices.layers.size(); ++k) {
        const double z = minZ + (double(k) + 0.5) * 0.7;
        SCOPED_TRACE(z);
        EXPECT_EQ(contoursOf(*slices.layers[k]), plainSlice(torus, z));
    }
    // The middle layers cut the ring and its hole.
    const SliceLayer &middle = *slices.layers[slices.layers.size() / 2];
    ASSERT_EQ(middle.contours.size(), 2u);
    EXPECT_NE(middle.contours[0]->counterClockwise, middle.contours[1]->counterClockwise);
    EXPECT_GT(middle.area(), 0);
}

TEST(MeshSlices, LayersOfALargeMeshMatchACutThroughEveryTriangle)
{
    // Enough triangles for the heights to be handed out by several blocks at once.
    StlObject sphere;
    buildUvSphere(sphere, 400, 101);
    ASSERT_GT(sphere.triangleCount(), 70000u);
    const MeshSlices slices = sliceMesh(sphere, 1.0);
    ASSERT_EQ(slices.layers.size(), 100u);
    // Every ninth layer is enough, as plainSlice goes through the whole mesh each time; steps of 9
    // from 0 still reach the last layer, 99.
    for (std::size_t k = 0; k < slices.layers.size(); k += 9) {
        const double z = -50 + (double(k) + 0.5);
        SCOPED_TRACE(z);
        EXPECT_EQ(contoursOf(*slices.layers[k]), plainSlice(sphere, z));
    }
}

// The deletions add up on one cube, so each stage depends on those before it.
TEST(MeshSlices, CubeFigures)
{
    StlObject cube;
    buildCube(cube, 1.0);
    // The cuts lie at 0.125, 0.375, 0.625 and 0.875, never in the plane of the top, so each layer
    // is still a full 1 × 1 square and the areas sum to 4.
    cube.triangleAt(2)->setDeleted(true); // an open top: the walls still close each layer
    const MeshSlices slices = sliceMesh(cube, 0.25);
    EXPECT_EQ(slices.stats.layers, 4);
    EXPECT_EQ(slices.stats.contours, 4);
    EXPECT_EQ(slices.stats.open, 0);
    EXPECT_DOUBLE_EQ(slices.stats.sliceArea, 4);
    EXPECT_DOUBLE_EQ(slices.stats.sliceMoment, 0.125 + 0.375 + 0.625 + 0.875);

    // One wall missing: merging closes every layer over the gap.
    cube.triangleAt(4)->setDeleted(true);
    cube.triangleAt(5)->setDeleted(true);
    const MeshSlices merged = sliceMesh(cube, 0.25);
    EXPECT_EQ(merged.stats.contours, 4);
    EXPECT_EQ(merged.stats.open, 0);
    // The straight closing line takes the missing wall's place, so the area stays as it was.
    EXPECT_DOUBLE_EQ(merged.stats.sliceArea, 4);

    // One wall left: each layer is an open chain whose gap is too wide to close.
    for (std::uint32_t t = 6; t < 10; ++t)
        cube.triangleAt(t)->setDeleted(true);
    // The ends are one side apart, as they were with three walls standing, so the width of the gap
    // alone does not decide whether it is closed. The layers are still made, but without contours.
    const MeshSlices open = sliceMesh(cube, 0.25);
    EXPECT_EQ(open.stats.layers, 4);
    EXPECT_EQ(open.stats.contours, 0);
    EXPECT_EQ(open.stats.open, 4);
    EXPECT_EQ(open.stats.sliceArea, 0);
    EXPECT_TRUE(open.layers[0]->contours.empty());

    const StlObject empty;
    EXPECT_EQ(sliceMesh(empty, 0.1).stats.layers, 0);
}

TEST(MeshSlices, RefusesLayerHeightsItCannotSlice)
{
    StlObject cube;
    buildCube(cube, 1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        double layer;
        bool refused;
    };
    // The cube is 1 high, so 1e-6 gives exactly the million layers allowed and 0.99e-6 about
    // 1,010,101. At 1e-300 the quotient is far beyond a 64-bit count, so the limit has to be
    // tested before converting to an integer.
    const Case cases[] = {
        {"zero", 0, true},
        {"negative", -0.05, true},
        {"not a number", nan, true},
        {"infinite", inf, true},
        {"a million layers", 1e-6, false},
        {"more than a million layers", 0.99e-6, true},
        {"far more", 1e-300, true},
        {"thicker than the part", 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string refusal = sliceLayerRefusal(cube, c.layer);
        EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
        // Accepted heights are not sliced here, as one of them would make a million layers.
        if (c.refused) {
            EXPECT_THROW(sliceMesh(cube, c.layer), std::invalid_argument);
        }
    }
    EXPECT_EQ(sliceLayerRefusal(0, 0, 1), "the layer height must be positive and finite");
    EXPECT_NE(sliceLayerRefusal(1e-7, 0, 1).find("1000000"), std::string::npos);
    // Nothing to slice: any good height will do.
    EXPECT_EQ(sliceLayerRefusal(1e-9, 0, 0), "");
}

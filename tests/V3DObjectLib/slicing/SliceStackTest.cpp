/*
 * Checks whole stacks of layers: bounds, thickness from the sample table, transforms, area and
 * volume, copying, and picking with rays. Tests start from small stacks of squares built by the
 * fixtures, often with a null layer or contour mixed in, and compare with values worked out by
 * hand. The bounds and the point count are stored in the stack, so a test that fills layers by
 * hand calls updateBounds before relying on the bounds. The last test switches the parallel loops
 * to serial and back, a setting that outlives the stack it is used with.
 */
#include "SliceFixtures.h"

#include "Matrix4d.h"
#include "ParallelLoop.h"
#include "Point3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The result holds x and y in turn. copyPointsTo is given no size, so the vector must have its
// full length first.
std::vector<float> pointsOf(const SliceContour &contour)
{
    std::vector<float> out(2 * contour.points.size());
    contour.copyPointsTo(out.data());
    return out;
}

// A tolerance of 0 demands equal values, for results that are copied or set and not calculated.
// The default leaves room for single precision rounding.
void expectPoint(const Point3d &p, double x, double y, double z, double tolerance = 1e-5)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

} // namespace

TEST(SliceStack, NewStackAndRowHaveTheirDefaults)
{
    SliceStack stack;
    EXPECT_EQ(stack.reserved[0], 0u);
    EXPECT_EQ(stack.reserved[1], 0u);
    expectPoint(stack.min, 0, 0, 0, 0);
    expectPoint(stack.max, 0, 0, 0, 0);
    EXPECT_EQ(stack.layer(0), nullptr);
    EXPECT_EQ(stack.sampleEntry(0), nullptr);
    EXPECT_EQ(stack.firstLayerThickness(), 0);
    EXPECT_EQ(stack.pointCount(false), 0);

    const SliceSampleEntry row;
    EXPECT_EQ(row.minZ, 0);
    EXPECT_FLOAT_EQ(row.layerThickness, 0.1f);
    EXPECT_FLOAT_EQ(row.lineWidthCompensation, 0.001f);
    EXPECT_EQ(row.reserved, 0);

    std::unique_ptr<SliceStack> two = squareStack(2, 1, 0.5f, 0, 0, 1, 1);
    EXPECT_NE(two->layer(1), nullptr);
    EXPECT_EQ(two->layer(2), nullptr);
    // This is the largest unsigned value; a range check that added one to it would wrap to 0 and
    // let it through.
    EXPECT_EQ(two->layer(unsigned(-1)), nullptr);
    EXPECT_DOUBLE_EQ(two->firstLayerThickness(), 0.5);
}

// A layer takes the thickness of the last row whose minZ it reaches, and layers below the second
// row take the first row whatever its minZ says. With rows at 0, 3 and 5, the layer at 3 takes the
// second row and the layer at 5 the third.
TEST(SliceStack, SampleTableGivesEachLayerItsRowsThickness)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<float, float>> rows; // minZ, thickness
        std::vector<float> expected;               // per layer at z = 1, 2, … 6
    };
    const Case cases[] = {
        {"one row whatever its minZ", {{40, 0.2f}}, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},
        {"two rows: below the upper minZ the lower row", {{0, 0.2f}, {3.5f, 0.4f}}, {0.2f, 0.2f, 0.2f, 0.4f, 0.4f, 0.4f}},
        {"a layer at an upper row's minZ takes that row", {{0, 0.2f}, {3, 0.4f}, {5, 0.8f}}, {0.2f, 0.2f, 0.4f, 0.4f, 0.8f, 0.8f}},
        {"no rows keep the layers' own", {}, {1, 1, 1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SliceStack> stack = squareStack(6, 1, 1, 0, 0, 1, 1);
        // The null goes between the layers at 2 and 3, so an implementation that matched layers by
        // count rather than by height would show up.
        stack->layers.insert(stack->layers.begin() + 2, nullptr); // passed over
        for (const auto &[minZ, thickness] : c.rows)
            stack->samples.push_back(sampleRow(minZ, thickness));
        stack->applySampleTable();
        std::vector<float> got;
        for (const SliceLayer *l : stack->layers)
            if (l)
                got.push_back(l->thickness);
        // Exact comparison works because thicknesses are copied from the rows, not calculated.
        EXPECT_EQ(got, c.expected);
        // Applying the table also moves the first row's minZ to the height of the lowest layer,
        // here from 40 or 0 to 1. Without rows there is no entry to read.
        if (!c.rows.empty()) {
            EXPECT_FLOAT_EQ(stack->sampleEntry(0)->minZ, 1);
        }
    }
}

TEST(SliceStack, BoundsComeFromEveryPointAndTheEndLayers)
{
    SliceStack stack;
    // The first point of all holds the largest x.
    stack.layers.push_back(sliceLayer(2, 0.1f, {makeContour({{9, 1}, {3, -2}, {4, 5}, {9, 1}}), nullptr}));
    // A null between the filled layers must not end the scan, as the smallest x and largest y come
    // after it.
    stack.layers.push_back(nullptr);
    stack.layers.push_back(sliceLayer(7, 0.1f, {makeContour({{-1, 0}, {0, 6}, {2, 2}, {-1, 0}})}));
    // x and y come from the points, z from the heights of the first and last layer. The top is 7
    // and not 7.1, so the last layer's thickness is not added.
    stack.updateBounds();
    expectPoint(stack.min, -1, -2, 2, 0);
    expectPoint(stack.max, 9, 6, 7, 0);

    // Without layers z keeps its value and x, y are reset.
    SliceStack empty;
    empty.min.z = 3;
    // With no points to take in, x and y are left as an inverted range, the smallest above the
    // largest, which a caller can recognise as empty.
    empty.updateBounds();
    EXPECT_EQ(empty.min.z, 3);
    EXPECT_GT(empty.min.x, empty.max.x);
}

TEST(SliceStack, TransformedBoundsMatchTheTransformedStack)
{
    std::unique_ptr<SliceStack> stack = squareStack(4, 1, 0.5f, 0, 0, 2, 1);
    Matrix4d m;
    // The call made last acts on a point first: scale, then rotation, then translation. A height
    // of 1 becomes 1 · 2 + 2 = 4; in the opposite order it would be 6.
    m.translate({3, -1, 2});
    m.rotateXYZ({0, 0, 30});
    m.scale({1, 1, 2});
    Point3d low, high;
    // Must run before transform, because it predicts the bounds from the still unmoved stack. The
    // clone for the identity check is taken at this stage too.
    stack->transformedBounds(m, low, high);
    std::unique_ptr<SliceStack> moved(stack->clone());
    stack->samples.push_back(sampleRow(1, 0.5f));
    EXPECT_TRUE(stack->transform(m));
    expectPoint(stack->min, low.x, low.y, low.z);
    expectPoint(stack->max, high.x, high.y, high.z);
    // Thicknesses are stretched by the z scale, 0.5 · 2, but not shifted, while the row's minZ is
    // a height and gets both.
    EXPECT_FLOAT_EQ(stack->layer(0)->thickness, 1.0f);
    EXPECT_FLOAT_EQ(stack->sampleEntry(0)->minZ, 4.0f);
    EXPECT_FLOAT_EQ(stack->sampleEntry(0)->layerThickness, 1.0f);

    // The identity changes nothing, not even stale bounds.
    moved->min = {-50, -50, -50};
    // A default matrix is the identity. False reports that nothing was done, and the deliberately
    // wrong bounds prove that they were not recalculated either.
    EXPECT_FALSE(moved->transform(Matrix4d()));
    expectPoint(moved->min, -50, -50, -50, 0);
}

TEST(SliceStack, TransformsMoveLayersAndKeepBoundsCurrent)
{
    struct Case
    {
        const char *name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply)(SliceStack &);
        Point3d min, max;
        float firstZ;
        // The first layer's points as x, y pairs in stored order. Mirroring in x or y reverses
        // that order to keep the ring counter-clockwise. Unlike the contour's own mirror, the
        // stack takes the position of the mirror line: about 3, x = 0 goes to 6 and x = 2 to 4.
        std::vector<float> firstContour;
        // Only the scale row expects these to change, from 1 to 0.5. Moving the stack up by 3
        // leaves the sample row's minZ at 1, unlike transform with a matrix, which moves it along.
        float rowMinZ, rowThickness;
    };
    // Layers at z 1, 2, 3 holding the square (0, 0)–(2, 1); one sample row (1, 1).
    const Case cases[] = {
        {"translate", [](SliceStack &s) { EXPECT_EQ(s.translate({1, 2, 3}), 1); }, {1, 2, 4}, {3, 3, 6}, 4,
         {1, 2, 3, 2, 3, 3, 1, 3, 1, 2}, 1, 1},
        {"rotate a quarter turn about (1, 0)", [](SliceStack &s) { EXPECT_EQ(s.rotateZ(90, {1, 0, 9}, false), 1); },
         {0, -1, 1}, {1, 1, 3}, 1, {1, -1, 1, 1, 0, 1, 0, -1, 1, -1}, 1, 1},
        {"rotate clockwise", [](SliceStack &s) { s.rotateZ(90, {0, 0, 0}, true); }, {0, -2, 1}, {1, 0, 3}, 1,
         {0, 0, 0, -2, 1, -2, 1, 0, 0, 0}, 1, 1},
        {"scale", [](SliceStack &s) { EXPECT_EQ(s.scale({2, 3, 0.5}), 1); }, {0, 0, 0.5}, {4, 3, 1.5}, 0.5f,
         {0, 0, 4, 0, 4, 3, 0, 3, 0, 0}, 0.5f, 0.5f},
        {"mirror x about 3", [](SliceStack &s) { s.mirror(0, 3); }, {4, 0, 1}, {6, 1, 3}, 1,
         {6, 0, 6, 1, 4, 1, 4, 0, 6, 0}, 1, 1},
        {"mirror y about 0", [](SliceStack &s) { s.mirror(1, 0); }, {0, -1, 1}, {2, 0, 3}, 1,
         {0, 0, 0, -1, 2, -1, 2, 0, 0, 0}, 1, 1},
        {"mirror z about 0: order kept rising", [](SliceStack &s) { s.mirror(2, 0); }, {0, 0, -3}, {2, 1, -1}, -3,
         {0, 0, 2, 0, 2, 1, 0, 1, 0, 0}, 1, 1},
        {"mirror about axis 3 is ignored", [](SliceStack &s) { s.mirror(3, 5); }, {0, 0, 1}, {2, 1, 3}, 1,
         {0, 0, 2, 0, 2, 1, 0, 1, 0, 0}, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SliceStack> stack = squareStack(3, 1, 1, 0, 0, 2, 1);
        stack->samples.push_back(sampleRow(1, 1));
        c.apply(*stack);
        // The stack is not asked to update its bounds here, so each operation has to leave them
        // current by itself.
        expectPoint(stack->min, c.min.x, c.min.y, c.min.z);
        expectPoint(stack->max, c.max.x, c.max.y, c.max.z);
        EXPECT_FLOAT_EQ(stack->layer(0)->z, c.firstZ);
        // Mirroring in z turns heights 1, 2, 3 into -1, -2, -3, so the layers must also swap
        // places for the lowest to stay first.
        EXPECT_LT(stack->layer(0)->z, stack->layer(2)->z);
        const std::vector<float> points = pointsOf(*stack->layer(0)->contourAt(0));
        // Stops here on a length mismatch, since the loop below indexes both vectors.
        ASSERT_EQ(points.size(), c.firstContour.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(points[i], c.firstContour[i], 1e-5) << i;
        // Outer contours stay outer (counter-clockwise).
        EXPECT_GT(stack->layer(0)->area(), 0);
        EXPECT_FLOAT_EQ(stack->sampleEntry(0)->minZ, c.rowMinZ);
        EXPECT_FLOAT_EQ(stack->sampleEntry(0)->layerThickness, c.rowThickness);
    }
}

// Each gap between neighbouring layers adds 2 · 0.5 = 1 to the volume and 6 · 0.5 = 3 to the side
// area, and the two end faces add 2 each. Five layers have four gaps: volume 4, area 2 + 12 + 2. A
// single layer has no gap, hence no volume, and counts its face once.
TEST(SliceStack, AreaAndVolumeSumTheSlabs)
{
    struct Case
    {
        const char *name;
        int layers;
        double volume, area;
    };
    // Squares 2 × 1 (area 2, perimeter 6), 0.5 thick.
    const Case cases[] = {
        {"one layer", 1, 0, 2},
        {"two layers", 2, 1, 2 + 3 + 2},
        {"five layers", 5, 4, 2 + 4 * 3 + 2},
        {"no layers", 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SliceStack> stack = squareStack(c.layers, 0, 0.5f, 0, 0, 2, 1);
        // A trailing null must not be taken for the top layer, and in the last row it is the only
        // entry.
        stack->layers.push_back(nullptr);
        // Neither result can be -1, so this shows that both are written even when there are no
        // layers.
        double volume = -1, area = -1;
        EXPECT_TRUE(stack->areaAndVolume(volume, area));
        EXPECT_NEAR(volume, c.volume, 1e-6);
        EXPECT_NEAR(area, c.area, 1e-6);
    }
    // A layer that grows adds its slanted band: √(ΔA² + (P·t)²).
    SliceStack growing;
    growing.layers.push_back(sliceLayer(0, 1, {squareRing(0, 0, 1, 1, true)}));
    growing.layers.push_back(sliceLayer(1, 1, {squareRing(0, 0, 2, 2, true)}));
    double volume = 0, area = 0;
    growing.areaAndVolume(volume, area);
    // The volume is the second square's area times the thickness, 4 · 1, and not the mean of both
    // areas, 2.5. In the band, the area grows by 3 and the second square's perimeter is 8, which
    // gives √(9 + 64).
    EXPECT_NEAR(volume, 4, 1e-9);
    EXPECT_NEAR(area, 1 + std::sqrt(9.0 + 64.0) + 4, 1e-9);
}

// Three closed squares of five points make 15. Adding to layers directly does not tell the stack,
// so the old number comes back until a recount is asked for; code that changes layers has to pass
// true afterwards.
TEST(SliceStack, PointCountIsCachedUntilARecount)
{
    std::unique_ptr<SliceStack> stack = squareStack(3, 0, 1, 0, 0, 1, 1);
    EXPECT_EQ(stack->pointCount(false), 15);
    stack->layers.push_back(sliceLayer(3, 1, {squareRing(0, 0, 1, 1, true), nullptr}));
    EXPECT_EQ(stack->pointCount(false), 15);
    EXPECT_EQ(stack->pointCount(true), 20);
    EXPECT_EQ(stack->cachedPointCount, 20);
}

TEST(SliceStack, CopiesAreDeep)
{
    std::unique_ptr<SliceStack> stack = squareStack(3, 1, 0.5f, 0, 0, 2, 1);
    stack->reserved[0] = 7;
    stack->reserved[1] = 9;
    stack->samples.push_back(sampleRow(1, 0.5f));
    stack->layers[1]->contours.push_back(new SliceContour()); // empty
    // Fills the cache with 15, so that the copies can show what each does with it: clone starts
    // again at 0 and copyTo takes the number over.
    stack->pointCount(true);

    std::unique_ptr<SliceStack> clone(stack->clone());
    EXPECT_EQ(clone->reserved[1], 9u);
    EXPECT_EQ(clone->cachedPointCount, 0);
    EXPECT_NE(clone->layer(0), stack->layer(0));
    EXPECT_NE(clone->sampleEntry(0), stack->sampleEntry(0));
    EXPECT_FLOAT_EQ(clone->sampleEntry(0)->layerThickness, 0.5f);
    // Here the empty contour stays an object, in contrast to copyTo below.
    EXPECT_EQ(clone->layer(1)->contours.size(), 2u);
    expectPoint(clone->max, 2, 1, 2, 0);

    // copyTo replaces what the target held; an empty contour becomes a null entry.
    std::unique_ptr<SliceStack> target = squareStack(5, 0, 1, 0, 0, 9, 9);
    // The target starts with more layers than the source and a row of its own, so appending
    // instead of replacing would give eight layers and two rows.
    target->samples.push_back(sampleRow(0, 1));
    stack->copyTo(*target);
    EXPECT_EQ(target->layers.size(), 3u);
    EXPECT_EQ(target->samples.size(), 1u);
    EXPECT_EQ(target->reserved[0], 7u);
    EXPECT_EQ(target->cachedPointCount, 15);
    ASSERT_EQ(target->layer(1)->contours.size(), 2u);
    EXPECT_EQ(target->layer(1)->contours[1], nullptr);
    EXPECT_NE(target->layer(0), stack->layer(0));

    // From an empty stack nothing changes.
    SliceStack empty;
    // An empty source is ignored as a whole: even its reserved values of 0 do not overwrite the 7.
    // copyTo therefore cannot be used to clear a stack.
    empty.copyTo(*target);
    EXPECT_EQ(target->layers.size(), 3u);
    EXPECT_EQ(target->reserved[0], 7u);
}

TEST(SliceStack, RayHitsTheSolidPartOfALayer)
{
    // Ten layers 0.5 apart from z 1, each the square (0, 0)–(4, 4) with a hole (1, 1)–(3, 3).
    auto ringStack = [] {
        // Builds a fresh stack on each call because the thickness cases below change theirs. The
        // hole is listed before the outer ring, so a hit must not depend on finding the outer one
        // first.
        auto stack = std::make_unique<SliceStack>();
        for (int i = 0; i < 10; ++i)
            stack->layers.push_back(sliceLayer(1 + 0.5f * float(i), 0.5f,
                                               {squareRing(1, 1, 3, 3, false), squareRing(0, 0, 4, 4, true)}));
        stack->updateBounds();
        return stack;
    };
    struct Case
    {
        const char *name;
        Point3d origin, direction;
        bool hit;
    };
    // The slanted ray is at x = 3 - z, so it reaches x = 2 at the lowest layer, and y = 0.5 keeps
    // it below the hole. The level ray runs at 3.01, between the layer planes at 3 and 3.5, and
    // can never meet a plane; it hits only because layers have thickness.
    const Case cases[] = {
        {"down through the ring", {0.5, 0.5, 20}, {0, 0, -1}, true},
        {"down through the hole", {2, 2, 20}, {0, 0, -1}, false},
        {"down beside the stack", {6, 2, 20}, {0, 0, -1}, false},
        {"slanted into the ring", {-10, 0.5, 13}, {1, 0, -1}, true},
        {"level through a layer, across its hole's edges", {2, -5, 3.01}, {0, 1, 0}, true},
        {"above the stack", {-5, 0.5, 30}, {1, 0, 0}, false},
    };
    std::unique_ptr<SliceStack> stack = ringStack();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stack->rayHitsLayer(c.origin, c.direction), c.hit);
    }
    // Layer 1 not above 0 thick, or fewer than two layers: nothing is hit.
    std::vector<Point3d> quad{{0.3, 0.3, 20}, {0.7, 0.3, 20}, {0.7, 0.7, 20}, {0.3, 0.7, 20}};
    // These point into quad, which must stay alive and keep its size while they are used.
    const std::vector<Point3d *> corners{&quad[0], &quad[1], &quad[2], &quad[3]};
    EXPECT_TRUE(stack->pickRay(corners, {0, 0, -1}, 1));
    // NaN belongs here because a test for "at most 0" is false for it; the condition has to ask
    // whether the thickness is above 0.
    for (const float thickness : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(thickness);
        std::unique_ptr<SliceStack> flat = ringStack();
        // Layer 1 alone is changed, so its thickness decides for the stack although the other nine
        // keep 0.5.
        flat->layer(1)->thickness = thickness;
        EXPECT_FALSE(flat->rayHitsLayer({0.5, 0.5, 20}, {0, 0, -1}));
        EXPECT_FALSE(flat->pickRay(corners, {0, 0, -1}, 1));
    }
    std::unique_ptr<SliceStack> one = squareStack(1, 0, 1, 0, 0, 4, 4);
    // The ray does pass through the square, so only the missing second layer explains the miss.
    EXPECT_FALSE(one->rayHitsLayer({1, 1, 5}, {0, 0, -1}));
}

TEST(SliceStack, PickRayMeetsLayersOnTheCoresAsOnOneThread)
{
    // 400 layers 0.1 apart from z 0; only layer 250 holds a contour off to the side, at
    // (10, 10)–(12, 12); every other layer holds the square (0, 0)–(4, 4).
    auto stack = std::make_unique<SliceStack>();
    // The heights run from 0 to 39.9 and layer 250 lies at 25. A hit on its contour exists in just
    // one of 400 layers, so it is lost if one part of a divided search is skipped or its result
    // overwritten.
    for (int i = 0; i < 400; ++i)
        stack->layers.push_back(sliceLayer(0.1f * float(i), 0.1f,
                                           {i == 250 ? squareRing(10, 10, 12, 12, true) : squareRing(0, 0, 4, 4, true)}));
    stack->updateBounds();
    // Corners go round the square in order, all at height z.
    auto quadAround = [](double x, double y, double half, double z) {
        return std::vector<Point3d>{{x - half, y - half, z}, {x + half, y - half, z}, {x + half, y + half, z},
                                    {x - half, y + half, z}};
    };
    const double tilt = 10 * 3.141592653589793 / 180;
    struct Case
    {
        const char *name;
        std::vector<Point3d> quad;
        Point3d direction;
        double tolerance;
        bool hit;
    };
    // The tilted ray falls 35 from height 60 to layer 250 and drifts 35 · tan 10°, about 6.17,
    // towards smaller x, so its quad starts that far to the right of 11. The quad over the lone
    // contour spans 10.8 to 11.2 and touches no edge, so that hit needs an inside test. Around (7,
    // 7) there is a gap between the squares, which end at 4 and begin at 10.
    const Case cases[] = {
        {"down onto the square", quadAround(2, 2, 0.2, 60), {0, 0, -1}, 5, true},
        {"down onto the lone contour's inside", quadAround(11, 11, 0.2, 60), {0, 0, -1}, 0.01, true},
        {"10 degrees off vertical onto the lone contour", quadAround(11 + 35 * std::tan(tilt), 11, 0.2, 60),
         {-std::sin(tilt), 0, -std::cos(tilt)}, 0.01, true},
        {"down onto empty space", quadAround(7, 7, 0.5, 60), {0, 0, -1}, 0.01, false},
        {"level across the square's layers", {{-20, 1.7, 19.7}, {-20, 2.3, 19.7}, {-20, 2.3, 20.3}, {-20, 1.7, 20.3}},
         {1, 0, 0}, 0.01, true},
        {"level above the layers", {{-20, 1.7, 49.7}, {-20, 2.3, 49.7}, {-20, 2.3, 50.3}, {-20, 1.7, 50.3}},
         {1, 0, 0}, 0.01, false},
    };
    // Both ways of running must match the same expected values, so a fault in dividing the work
    // shows as a failure in the second round only.
    for (const bool serial : {true, false}) {
        Parallel::forceSerial(serial);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (serial ? " (serial)" : " (cores)"));
            // The table is const but pickRay wants pointers to changeable points, so each round
            // works on a copy. It is complete before addresses are taken, as growing it later
            // would leave them dangling.
            std::vector<Point3d> corners = c.quad;
            std::vector<Point3d *> pointers;
            for (Point3d &p : corners)
                pointers.push_back(&p);
            EXPECT_EQ(stack->pickRay(pointers, c.direction, c.tolerance), c.hit);
        }
    }
    // Repeats the normal setting explicitly, so that tests run later in the same process do not
    // depend on the order of the loop above.
    Parallel::forceSerial(false);
}

/*
 * Checks an object whose geometry is a stack of flat layers: who owns the stack, how it feeds the
 * bounding box, area and volume, and how layers are found by ray or by height. Most tests begin
 * with sliceObject(), which hands a four-layer stack to a new object and updates its box. Tables
 * of cases then compare the results with values worked out from that square, and the last test
 * sends the stack through scaling, mirroring and copying.
 */
#include "SliceFixtures.h"

#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

// An object holding four layers at z 2, 2.5, 3 and 3.5, each the square (0, 0)–(4, 2).
std::unique_ptr<StlObject> sliceObject(float firstThickness = 0.5f)
{
    auto object = std::make_unique<StlObject>();
    std::unique_ptr<SliceStack> stack = squareStack(4, 2, 0.5f, 0, 0, 4, 2);
    // Changes the thickness field alone. The layers stay at their heights, so a test can give
    // layerAt() a bad divisor with the geometry intact.
    stack->layer(0)->thickness = firstThickness;
    // The object takes ownership here, so the unique_ptr has to let go first.
    object->setSliceStack(stack.release());
    object->updateBoundingBox(false);
    return object;
}

} // namespace

TEST(StlObjectSliceStack, ObjectOwnsItsStack)
{
    StlObject object;
    EXPECT_FALSE(object.hasSliceStack());
    object.setSliceStack(squareStack(2, 0, 1, 0, 0, 1, 1).release());
    object.setSliceStack(squareStack(3, 0, 1, 0, 0, 1, 1).release()); // the first is deleted
    ASSERT_TRUE(object.hasSliceStack());
    EXPECT_EQ(object.sliceStack()->layers.size(), 3u);
    // Taking the stack passes ownership back to the caller, who must hold it or give it away
    // again.
    std::unique_ptr<SliceStack> taken(object.takeSliceStack());
    EXPECT_FALSE(object.hasSliceStack());
    object.setSliceStack(taken.release()); // deleted with the object
}

TEST(StlObjectSliceStack, BoundingBoxTakesTheStacksBounds)
{
    std::unique_ptr<StlObject> object = sliceObject();
    Point3d low, high;
    object->getBoundingBox(low, high);
    EXPECT_EQ(low.x, 0);
    EXPECT_EQ(low.z, 2);
    EXPECT_EQ(high.x, 4);
    EXPECT_EQ(high.y, 2);
    EXPECT_EQ(high.z, 3.5);

    // The stack moves on: the next update follows it.
    object->sliceStack()->translate({1, 1, 1});
    object->updateBoundingBox(true);
    object->getBoundingBox(low, high);
    EXPECT_EQ(low.x, 1);
    EXPECT_EQ(high.z, 4.5);

    // A stack without contour points leaves the box alone, as does an object with neither.
    StlObject empty;
    // With no points to measure, the box keeps its inverted starting values, with low above high.
    empty.setSliceStack(new SliceStack());
    empty.updateBoundingBox(false);
    empty.getBoundingBox(low, high);
    EXPECT_EQ(low.x, 1e29);
    EXPECT_EQ(high.x, -1e29);
}

TEST(StlObjectSliceStack, ScaleSliceStackScalesTheBoxAndMeasures)
{
    StlObject bare;
    // Without a stack there is nothing to scale: the result is 0 and the object is not marked
    // modified.
    EXPECT_EQ(bare.scaleSliceStack({2, 2, 2}), 0);
    EXPECT_FALSE(bare.isModified());

    std::unique_ptr<StlObject> object = sliceObject();
    // The call brings the object's box, the stack's bounds, the volume and the area up to date
    // itself. From 4 × 2 at z 2 to 3.5, the factors give 8 × 6 at z 4 to 7.
    EXPECT_EQ(object->scaleSliceStack({2, 3, 2}), 1);
    EXPECT_TRUE(object->isModified());
    Point3d low, high;
    object->getBoundingBox(low, high);
    EXPECT_EQ(high.x, 8);
    EXPECT_EQ(high.y, 6);
    EXPECT_EQ(low.z, 4);
    EXPECT_EQ(object->sliceStack()->max.z, 7);
    // Three slabs of 8 × 6, one mm thick each; the bottom and top faces and the sides.
    EXPECT_NEAR(object->volume(), 3 * 48, 1e-9);
    // The outline is 2 × (8 + 6) = 28 long, so each slab of height 1 adds 28 of side: 48 + 84 + 48
    // = 180.
    EXPECT_NEAR(object->area(), 48 + 3 * 28 + 48, 1e-9);
}

TEST(StlObjectSliceStack, PickFindsTheNearestSolidLayerFromTheSecond)
{
    std::unique_ptr<StlObject> object = sliceObject();
    // Layer 3 (the top) has a hole at (1, 0.5)–(2, 1.5); only layer 0 holds (6, 1).
    object->sliceStack()->layer(3)->contours.push_back(squareRing(1, 0.5, 2, 1.5, false));
    // This square lies outside the other layers' outline, so a ray at x = 6 can meet layer 0
    // alone.
    object->sliceStack()->layer(0)->contours.push_back(squareRing(5, 0, 7, 2, true));
    struct Case
    {
        const char *name;
        Point3d ray, point;
        double distance;
        bool picked;
        double z;
    };
    // Layer 0 is left out of the search, so the ray from below stops at 2.5 rather than 2, and the
    // one over (6, 1) finds nothing. The distance passed in is a limit: the top layer is 10 − 3.5
    // = 6.5 away, which does not beat 5.
    const Case cases[] = {
        {"down onto the top layer", {0, 0, -1}, {3, 1, 10}, 1e10, true, 3.5},
        {"down through the top layer's hole", {0, 0, -1}, {1.5, 1, 10}, 1e10, true, 3},
        {"up from below", {0, 0, 1}, {3, 1, -5}, 1e10, true, 2.5},
        {"onto the bottom layer alone", {0, 0, -1}, {6, 1, 10}, 1e10, false, 0},
        {"a nearer hit known already", {0, 0, -1}, {3, 1, 10}, 5, false, 0},
        {"away from the layers", {0, 0, 1}, {3, 1, 10}, 1e10, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A hit overwrites the distance, so each case works on its own copy. A miss must leave it
        // as it was.
        double distance = c.distance;
        Point3d out{-1, -1, -1};
        EXPECT_EQ(object->pickSliceStack(c.ray, c.point, distance, out), c.picked);
        if (c.picked) {
            EXPECT_NEAR(out.z, c.z, 1e-6);
            EXPECT_NEAR(distance, std::fabs(c.point.z - c.z), 1e-6);
        } else {
            EXPECT_EQ(distance, c.distance);
        }
    }
    double distance = 1e10;
    Point3d out;
    EXPECT_FALSE(StlObject().pickSliceStack({0, 0, -1}, {3, 1, 10}, distance, out));
}

TEST(StlObjectSliceStack, LayerAtRoundsToTheNearestLayer)
{
    struct Case
    {
        const char *name;
        float firstThickness;
        double z;
        int layer; // -1: none
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The expected numbers are (z − 2) / 0.5 rounded. 2.24 gives 0.48 and layer 0, 2.25 gives 0.5
    // and layer 1, and 1.8 gives −0.4 and still layer 0. 3.8 gives 3.6, which rounds to 4, past
    // the last layer. Values with no usable quotient find no layer.
    const Case cases[] = {
        {"the base", 0.5f, 2, 0},
        {"just below halfway", 0.5f, 2.24, 0},
        {"halfway rounds up", 0.5f, 2.25, 1},
        {"the top", 0.5f, 3.5, 3},
        {"a little below the base", 0.5f, 1.8, 0},
        {"far below the base", 0.5f, 1, -1},
        {"above the top", 0.5f, 3.8, -1},
        {"far beyond an int", 0.5f, 1e300, -1},
        {"not a number", 0.5f, nan, -1},
        {"first thickness 0", 0.0f, 2.5, -1},
        {"negative first thickness", -0.5f, 2.5, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<StlObject> object = sliceObject(c.firstThickness);
        const SliceLayer *expected = c.layer < 0 ? nullptr : object->sliceStack()->layer(unsigned(c.layer));
        EXPECT_EQ(object->layerAt(c.z), expected);
    }
    EXPECT_EQ(StlObject().layerAt(0), nullptr);
}

TEST(StlObjectSliceStack, WholeObjectTransformsCarryTheStack)
{
    struct Case {
        const char *name;
        std::function<void(StlObject &)> apply;
        double minX, maxX, maxY;
    };
    const Case cases[] = {
        {"scale by 2", [](StlObject &o) { EXPECT_EQ(o.scale({2, 2, 2}), 1); }, 0, 8, 4},
        {"mirror in x = 0", [](StlObject &o) { EXPECT_EQ(o.mirror(0, 0), 0); }, -4, 0, 2},
        {"copy", [](StlObject &o) {
             StlObject copy;
             EXPECT_EQ(o.copyTo(copy, true), 0);
             ASSERT_TRUE(copy.hasSliceStack());
             // Moves the copy's stack into the object, deleting the original one, so the checks
             // after the call measure the copy.
             o.setSliceStack(copy.takeSliceStack());
         }, 0, 4, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<StlObject> object = sliceObject();
        c.apply(*object);
        SliceStack &stack = *object->sliceStack();
        // The bounds are worked out afresh from the contours, so the checks see the moved points
        // and not stored limits.
        stack.updateBounds();
        EXPECT_DOUBLE_EQ(stack.min.x, c.minX);
        EXPECT_DOUBLE_EQ(stack.max.x, c.maxX);
        EXPECT_DOUBLE_EQ(stack.max.y, c.maxY);
    }
}

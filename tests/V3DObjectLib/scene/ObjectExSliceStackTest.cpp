/*
 * Checks how an object answers questions about its slice layers: directly when it holds the stack,
 * through its source when it is a virtual copy, and with zeros, null or false when there is only a
 * mesh. One small stack of four layers feeds the first two tests, so expected values can be worked
 * out by hand. For a copy, heights and rays pass backwards through its transform before the
 * source's layers are searched, while thickness and meshing resolution are scaled forwards.
 */
#include "SceneFixtures.h"
#include "SliceFixtures.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Four layers 0.5 thick at z 2, 2.5, 3 and 3.5, each the square (0, 0)–(4, 2).
std::unique_ptr<SceneTestObject> sliceObject()
{
    auto object = std::make_unique<SceneTestObject>();
    object->setSliceStack(squareStack(4, 2, 0.5f, 0, 0, 4, 2).release());
    object->updateBoundingBox(true);
    return object;
}

// x three times, z twice as large, raised by 5: a copy whose lowest layer stands at 9.
Matrix4d stretched()
{
    Matrix4d m;
    // The scale acts on a point before the move: z = 2 becomes 2 · 2 + 5 = 9. Swapping the two
    // calls would give 2 · (2 + 5) = 14 and break the expected heights.
    m.translate({1, 0, 5});
    m.scale({3, 1, 2});
    return m;
}

// Finds the layer by its address, not its height, so a layer that belongs to another stack also
// gives -1. The object must have a stack, since the pointer is used unchecked.
int layerNumber(const ObjectEx &object, const SliceLayer *layer)
{
    const SliceStack *stack = object.sliceStack();
    for (std::size_t i = 0; i < stack->layers.size(); ++i)
        if (stack->layers[i] == layer)
            return static_cast<int>(i);
    return -1;
}

} // namespace

// The heights tried lie 0.01 to either side of a limit, as 2.24 and 2.26 around 2.25, so the test
// leaves open which layer owns the limit itself.
TEST(ObjectExSliceStack, LayerNearestToAHeight)
{
    const std::unique_ptr<SceneTestObject> object = sliceObject();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double z;
        int layer; // -1: none
    };
    // Layer n holds the heights from 2 + 0.5 (n − 0.5) up to 2 + 0.5 (n + 0.5).
    const Case cases[] = {
        {2, 0},    {2.24, 0}, {2.26, 1}, {3.5, 3}, {3.74, 3}, {3.76, -1},
        {1.76, 0}, {1.74, -1}, {1.2, -1}, {nan, -1}, {inf, -1}, {-inf, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.z);
        const SliceLayer *layer = object->layerAtZ(c.z);
        EXPECT_EQ(layer ? layerNumber(*object, layer) : -1, c.layer);
    }
    EXPECT_EQ(ObjectEx().layerAtZ(2), nullptr);
    // An actual object's heights are its own.
    EXPECT_EQ(object->sourceHeight(3.25), 3.25);
}

TEST(ObjectExSliceStack, CopyAnswersThroughItsSourceAtTheMappedHeight)
{
    const std::unique_ptr<SceneTestObject> source = sliceObject();
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    ASSERT_TRUE(copy->setTransformMatrix(stretched().m));
    copy->updateVirtualBoundingBox();
    EXPECT_EQ(copy->boundingBoxMin()->z, 9);
    EXPECT_EQ(copy->boundingBoxMax()->x, 13);

    EXPECT_TRUE(copy->hasSliceStack());
    // The qualified call asks about the copy's own stack, while the plain one above also counts
    // the source's.
    EXPECT_FALSE(copy->StlObject::hasSliceStack());
    EXPECT_EQ(copy->layerCount(), 4);
    EXPECT_EQ(copy->contourPointCount(), source->contourPointCount());
    EXPECT_EQ(copy->contourPointCount(), 20);
    // 9.52 goes back to (9.52 − 5) / 2 = 2.26, just past the limit at 2.25, so the next line
    // expects layer 1.
    EXPECT_DOUBLE_EQ(copy->sourceHeight(9 + 2 * 0.26), 2.26);
    EXPECT_EQ(copy->layerAtZ(9 + 2 * 0.26), source->layerAtZ(2.26));
    EXPECT_EQ(copy->layerAtZ(9 + 2 * 1.5), source->sliceStack()->layer(3));
    // 8 goes back to 1.5, below the lowest layer's limit of 1.75.
    EXPECT_EQ(copy->layerAtZ(8), nullptr);
    EXPECT_TRUE(std::isnan(copy->sourceHeight(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(copy->layerAtZ(std::numeric_limits<double>::quiet_NaN()), nullptr);

    // The layer values follow the Z scale alone, neither the move nor the other scales.
    EXPECT_EQ(source->layerThickness(), 0.5);
    EXPECT_EQ(copy->layerThickness(), 1.0);
    EXPECT_DOUBLE_EQ(source->meshingResolution(0), 5.0);
    EXPECT_DOUBLE_EQ(source->meshingResolution(100), 0.5);
    for (int percent : {0, 30, 100})
        EXPECT_DOUBLE_EQ(copy->meshingResolution(percent), 2 * source->meshingResolution(percent)) << percent;

    // Rays go into the source's frame.
    const Matrix4d m = stretched();
    // The start maps to (7, 1, 25), over the copy's x range of 1 to 13; the x = 6 of the missing
    // ray below maps to 19.
    EXPECT_TRUE(copy->sliceAtPlane(m.map({2, 1, 10}), m.mapVector({0, 0, -1})));
    EXPECT_TRUE(source->sliceAtPlane({2, 1, 10}, {0, 0, -1}));
    EXPECT_FALSE(copy->sliceAtPlane(m.map({6, 1, 10}), m.mapVector({0, 0, -1})));
    // (0.5, 1) is over the source's square, but the copy's starts at x = 1.
    EXPECT_TRUE(source->sliceAtPlane({0.5, 1, 20}, {0, 0, -1}));
    EXPECT_FALSE(copy->sliceAtPlane({0.5, 1, 20}, {0, 0, -1}));
}

TEST(ObjectExSliceStack, MeshObjectsHaveNoLayers)
{
    const std::unique_ptr<SceneTestObject> mesh = importedObject(MeshShapes::cube(2));
    const std::unique_ptr<ObjectEx> copy(mesh->createVirtualCopy(1));
    // The casts give the braced list a single element type, without which it could not be deduced.
    for (const ObjectEx *object : {static_cast<const ObjectEx *>(mesh.get()), static_cast<const ObjectEx *>(copy.get())}) {
        EXPECT_FALSE(object->hasSliceStack());
        EXPECT_EQ(object->layerCount(), 0);
        EXPECT_EQ(object->layerThickness(), 0);
        EXPECT_EQ(object->meshingResolution(50), 0);
        EXPECT_EQ(object->contourPointCount(), 0);
        EXPECT_EQ(object->layerAtZ(1), nullptr);
        EXPECT_FALSE(object->sliceAtPlane({1, 1, 5}, {0, 0, -1}));
    }
}

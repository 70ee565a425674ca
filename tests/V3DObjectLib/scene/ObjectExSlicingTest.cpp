#include "SceneFixtures.h"
#include "SliceFixtures.h"

#include "CapturedLog.h"
#include "ScopedMemoryCheck.h"
#include "SegmentChain.h"
#include "SegmentContourList.h"
#include "SliceSegment.h"
#include "SmallParallelBlocks.h"
#include "StlTriangle.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The 10 mm cube standing at z = 3.
std::unique_ptr<SceneTestObject> tenMillimetreCube()
{
    return importedObject(MeshShapes::cube(10, {1, 2, 3}));
}

// A box of 10 mm without its front (y = min) and left (x = min) sides: a cut across it
// is an L whose ends lie further apart than half its length, so its chain stays open.
MeshShape cornerOfABox()
{
    MeshShape shape = MeshShapes::box({0, 0, 0}, {10, 10, 10});
    // Sides in the order bottom, top, front, back, left, right; two triangles each.
    shape.faces.erase(shape.faces.begin() + 8, shape.faces.begin() + 10);
    shape.faces.erase(shape.faces.begin() + 4, shape.faces.begin() + 6);
    return shape;
}

Matrix4d turnedAndMoved()
{
    Matrix4d m;
    m.translate({40, -15, 7});
    m.rotateXYZ({20, 35, 10});
    return m;
}

// What a test compares of a layer: its height and each contour's flags and points.
void expectSameLayers(const SliceStack &actual, const SliceStack &expected, double tolerance)
{
    ASSERT_EQ(actual.layers.size(), expected.layers.size());
    for (std::size_t i = 0; i < actual.layers.size(); ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        const SliceLayer &a = *actual.layers[i];
        const SliceLayer &e = *expected.layers[i];
        EXPECT_NEAR(a.z, e.z, tolerance);
        ASSERT_EQ(a.contours.size(), e.contours.size());
        for (std::size_t c = 0; c < a.contours.size(); ++c) {
            const SliceContour &ac = *a.contours[c];
            const SliceContour &ec = *e.contours[c];
            EXPECT_EQ(ac.closed, ec.closed);
            EXPECT_EQ(ac.counterClockwise, ec.counterClockwise);
            ASSERT_EQ(ac.points.size(), ec.points.size());
            for (std::size_t p = 0; p < ac.points.size(); ++p) {
                EXPECT_NEAR(ac.points[p]->x, ec.points[p]->x, tolerance);
                EXPECT_NEAR(ac.points[p]->y, ec.points[p]->y, tolerance);
            }
        }
    }
}

} // namespace

// The cube at 0.1: 100 layers from its bottom up, each the square outline closed on its
// first point, one sample row, the box from the layers, the mesh gone.
TEST(ObjectExSlicing, ConvertsAMeshIntoLayersFromItsBottomUp)
{
    const SmallParallelBlocks parallel;
    CapturedLog log;
    const std::unique_ptr<SceneTestObject> cube = tenMillimetreCube();
    cube->m_sliceDisplayDirty = false;
    ASSERT_TRUE(cube->convert2Slc(0.1));

    const SliceStack *stack = cube->sliceStack();
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->layers.size(), 100u);
    for (std::size_t k = 0; k < stack->layers.size(); ++k) {
        SCOPED_TRACE("layer " + std::to_string(k));
        const SliceLayer &layer = *stack->layers[k];
        EXPECT_EQ(layer.z, float(3 + double(k) * 0.1));
        EXPECT_EQ(layer.thickness, 0.1f);
        ASSERT_EQ(layer.contours.size(), 1u);
        const SliceContour &ring = *layer.contours[0];
        EXPECT_TRUE(ring.closed);
        EXPECT_TRUE(ring.counterClockwise);
        EXPECT_EQ(ring.points.front()->x, ring.points.back()->x);
        EXPECT_EQ(ring.points.front()->y, ring.points.back()->y);
        EXPECT_NEAR(ring.signedArea(), 100, 1e-3);
        EXPECT_EQ(ring.extentX, 10);
        EXPECT_EQ(ring.extentY, 10);
    }
    EXPECT_EQ(stack->layers.back()->z, float(3 + 9.9));
    ASSERT_EQ(stack->samples.size(), 1u);
    const SliceSampleEntry &row = *stack->samples[0];
    EXPECT_EQ(row.minZ, 3.0f);
    EXPECT_EQ(row.layerThickness, 0.1f);
    EXPECT_EQ(row.lineWidthCompensation, 0.0f);
    EXPECT_EQ(row.reserved, 0.0f);

    expectNearPoint(*cube->boundingBoxMin(), {1, 2, 3}, 1e-6);
    expectNearPoint(*cube->boundingBoxMax(), {11, 12, double(float(3 + 9.9))}, 1e-6);
    EXPECT_EQ(cube->triangleCount(), 0u);
    EXPECT_TRUE(cube->vertices().empty());
    EXPECT_TRUE(cube->m_sliceDisplayDirty);
    EXPECT_EQ(log.linesWith("convert SLC takes"), 1);
}

// Each layer of the conversion, cut on the cores from its own triangles, is the layer a
// cut of the whole mesh at its height gives.
TEST(ObjectExSlicing, EachLayerIsTheCutOfTheWholeMeshAtItsHeight)
{
    const SmallParallelBlocks parallel;
    const std::unique_ptr<SceneTestObject> sphere = importedObject(MeshShapes::sphere({0, 0, 5}, 5, 24, 48));
    const std::unique_ptr<SceneTestObject> whole = importedObject(MeshShapes::sphere({0, 0, 5}, 5, 24, 48));
    ASSERT_TRUE(sphere->convert2Slc(0.25));

    SliceStack cuts;
    const double zmin = double(float(whole->boundingBoxMin()->z));
    for (std::size_t k = 0; k < sphere->sliceStack()->layers.size(); ++k)
        cuts.layers.push_back(whole->sliceLayerAt(zmin + double(k) * 0.25));
    expectSameLayers(*sphere->sliceStack(), cuts, 0);
}

// An open chain stays, as a contour flagged open from one end to the other; a closed one
// ends on its first point.
TEST(ObjectExSlicing, OpenChainsStayAsContoursFlaggedOpen)
{
    const std::unique_ptr<SceneTestObject> corner = importedObject(cornerOfABox());
    const std::unique_ptr<SliceLayer> layer(corner->sliceLayerAt(5));
    ASSERT_EQ(layer->contours.size(), 1u);
    const SliceContour &chain = *layer->contours[0];
    EXPECT_FALSE(chain.closed);
    EXPECT_EQ(chain.points.size(), 5u); // two triangles on each of the two sides
    const SlicePoint &first = *chain.points.front();
    const SlicePoint &last = *chain.points.back();
    EXPECT_NE(std::make_pair(first.x, first.y), std::make_pair(last.x, last.y));
    EXPECT_EQ(layer->z, 5.0f);

    SegmentContourList chains(true);
    EXPECT_TRUE(corner->calculateSliceContour2(5, chains, false));
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains.chain(0)->isOpen());
    EXPECT_EQ(chains.chain(0)->owner(), corner.get());

    // A height that is no number cuts nothing.
    SegmentContourList none(true);
    EXPECT_TRUE(corner->calculateSliceContour2(std::numeric_limits<double>::quiet_NaN(), none, false));
    EXPECT_EQ(none.size(), 0u);
}

// The points of the last hole fills are vertices of the mesh the stack replaces: the
// conversion forgets them.
TEST(ObjectExSlicing, ConversionForgetsTheHoleFillPoints)
{
    const std::unique_ptr<SceneTestObject> corner = importedObject(cornerOfABox());
    corner->setHolesChecked(false);
    EXPECT_EQ(corner->fillFlaggedHoles(nullptr, nullptr, nullptr), 0);
    ASSERT_FALSE(corner->holeFillResult().empty());
    ASSERT_TRUE(corner->convert2Slc(1));
    EXPECT_TRUE(corner->holeFillResult().empty());
    EXPECT_EQ(corner->sliceStack()->layers.size(), 10u);
}

// A turned and moved virtual copy gives the layers of a baked actual copy and becomes an
// actual slice object; the source it shares is never written, not even by a failed run.
TEST(ObjectExSlicing, VirtualCopyIsSlicedThroughItsTransformWithoutMovingItsSource)
{
    const SmallParallelBlocks parallel;
    const std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::sphere({0, 0, 0}, 6, 16, 32));
    const std::vector<Point3d> before = vertexPositions(*source);
    std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    ASSERT_TRUE(copy->setTransformMatrix(turnedAndMoved().m));
    copy->updateVirtualBoundingBox();
    const std::unique_ptr<ObjectEx> baked(source->createVirtualCopy(2));
    ASSERT_TRUE(baked->setTransformMatrix(turnedAndMoved().m));
    baked->convertToActual(false, false, false);

    // A layer job fails: in the first batch, or on one thread (batches of one layer) in the
    // third, once two batches of layers are made.
    struct Failure
    {
        const char *name;
        bool serial;
        int grantedBatches;
    };
    for (const Failure &f : {Failure{"the first batch", false, 0}, Failure{"a later batch", true, 2}}) {
        SCOPED_TRACE(f.name);
        std::atomic<int> asked{0};
        const ScopedMemoryCheck memory([&](std::uint64_t) { return asked.fetch_add(1) < f.grantedBatches; });
        Parallel::forceSerial(f.serial);
        CapturedLog log;
        const Point3d boxMin = *copy->boundingBoxMin();
        EXPECT_FALSE(copy->convert2Slc(0.5));
        Parallel::forceSerial(false);
        EXPECT_EQ(asked, f.grantedBatches + 1);
        EXPECT_EQ(log.linesWith("Exception while convert to SLC 11299"), 1);
        EXPECT_TRUE(copy->isVirtual());
        EXPECT_EQ(copy->sourceObject(), source.get());
        EXPECT_FALSE(copy->hasSliceStack());
        EXPECT_EQ(*copy->boundingBoxMin(), boxMin);
        EXPECT_EQ(vertexPositions(*source), before);
    }

    // The source's own cut at a height through the copy's transform, also left unmoved.
    SegmentContourList placed(true);
    EXPECT_TRUE(copy->calculateSliceContour2(7, placed, true));
    ASSERT_GT(placed.size(), 0u);
    // Its segments name the source's triangles, not the moved records they were cut from.
    const StlTriangle *cut = placed.chain(0)->segment(0)->triangle;
    EXPECT_EQ(source->StlObject::triangleAt(std::uint32_t(cut->index())), cut);
    EXPECT_EQ(vertexPositions(*source), before);

    ASSERT_TRUE(baked->convert2Slc(0.5));
    ASSERT_TRUE(copy->convert2Slc(0.5));
    EXPECT_EQ(vertexPositions(*source), before);
    EXPECT_FALSE(copy->isVirtual());
    EXPECT_EQ(copy->sourceObject(), nullptr);
    EXPECT_TRUE(copy->transformMatrix()->isIdentity());
    EXPECT_TRUE(copy->isMeshReady());
    ASSERT_TRUE(copy->StlObject::hasSliceStack());
    EXPECT_GT(copy->sliceStack()->layers.size(), 20u);
    expectSameLayers(*copy->sliceStack(), *baked->sliceStack(), 1e-5);
    expectNearPoint(*copy->boundingBoxMin(), *baked->boundingBoxMin(), 1e-5);
    expectNearPoint(*copy->boundingBoxMax(), *baked->boundingBoxMax(), 1e-5);
    EXPECT_FALSE(source->hasSliceStack());
}

// What the conversion refuses: one line in the log, and the object as it was.
TEST(ObjectExSlicing, RefusedConversionsLeaveTheObjectAsItWas)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::unique_ptr<SceneTestObject> sliceSource = tenMillimetreCube();
    ASSERT_TRUE(sliceSource->convert2Slc(1));
    struct Case
    {
        const char *name;
        std::function<std::unique_ptr<ObjectEx>()> make;
        double thickness;
    };
    const Case cases[] = {
        {"no thickness", [] { return tenMillimetreCube(); }, 0},
        {"a negative thickness", [] { return tenMillimetreCube(); }, -0.1},
        {"a thickness that is no number", [] { return tenMillimetreCube(); }, nan},
        {"an endless thickness", [] { return tenMillimetreCube(); }, inf},
        {"ten million layers", [] { return tenMillimetreCube(); }, 1e-6},
        {"a flat mesh", [] { return importedObject(MeshShapes::grid(3)); }, 0.1},
        {"no mesh", [] { return std::make_unique<ObjectEx>(); }, 0.1},
        {"slice layers", [] {
             auto object = std::make_unique<ObjectEx>();
             object->setSliceStack(squareStack(4, 2, 0.5f, 0, 0, 4, 2).release());
             return object;
         }, 0.1},
        {"a copy of slice layers",
         [&] { return std::unique_ptr<ObjectEx>(sliceSource->createVirtualCopy(3)); }, 0.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ObjectEx> object = c.make();
        const std::uint32_t triangles = object->triangleCount();
        const bool hadStack = object->StlObject::hasSliceStack();
        const bool wasVirtual = object->isVirtual();
        CapturedLog log;
        EXPECT_FALSE(object->convert2Slc(c.thickness));
        EXPECT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.linesWith("refused"), 1);
        EXPECT_EQ(object->triangleCount(), triangles);
        EXPECT_EQ(object->StlObject::hasSliceStack(), hadStack);
        EXPECT_EQ(object->isVirtual(), wasVirtual);
    }
}

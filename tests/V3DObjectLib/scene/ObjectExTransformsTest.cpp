#include "SceneFixtures.h"

#include "MeshConsistency.h"
#include "SliceFixtures.h"
#include "SliceStack.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// An asymmetric solid away from the origin: a unit-spaced sphere would hide a turn about
// the wrong point.
MeshShape offsetWedge()
{
    MeshShape shape;
    shape.positions = {{2, 1, 1}, {8, 1, 1}, {2, 4, 1}, {2, 1, 6}};
    shape.faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    return shape;
}

void expectNearPositions(const std::vector<Point3d> &actual, const std::vector<Point3d> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        expectNearPoint(actual[i], expected[i]);
}

// What a transform of a virtual copy may change: its transform and its box.
struct CopyState
{
    std::vector<double> transform;
    Point3d min, max, centre;

    explicit CopyState(const ObjectEx &copy)
        : transform(copy.transformMatrix()->m, copy.transformMatrix()->m + 16), min(*copy.boundingBoxMin()),
          max(*copy.boundingBoxMax()), centre(copy.center())
    {
    }
    bool operator==(const CopyState &o) const
    {
        return transform == o.transform && min == o.min && max == o.max && centre == o.centre;
    }
};

} // namespace

// Arguments no transform can take change nothing, on the object or on a virtual copy.
TEST(ObjectExTransforms, BadArgumentsChangeNothingOnEitherPath)
{
    std::unique_ptr<SceneTestObject> source = importedObject(offsetWedge());
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    const Point3d bad(1, NaN, 0);
    const Point3d unbounded(0, 0, Infinity);
    struct Case
    {
        const char *name;
        std::function<int(ObjectEx &)> apply;
    };
    const Case cases[] = {
        {"translate NaN", [&](ObjectEx &o) { return o.translate(bad); }},
        {"translateBy infinite", [&](ObjectEx &o) { return o.translateBy(unbounded); }},
        {"translateBy2 NaN", [&](ObjectEx &o) { return o.translateBy2(bad); }},
        {"rescale zero", [](ObjectEx &o) { return o.rescale({1, 0, 1}, true); }},
        {"rescale negative", [](ObjectEx &o) { return o.rescale({-1, -1, -1}, false); }},
        {"rescale NaN", [&](ObjectEx &o) { return o.rescale({NaN, 1, 1}, false); }},
        {"rescale infinite", [&](ObjectEx &o) { return o.rescale(unbounded + Point3d(1, 1, 0), false); }},
        {"rotate NaN angle", [&](ObjectEx &o) { return o.rotate(bad); }},
        {"rotate NaN centre", [&](ObjectEx &o) { return o.rotate({0, 0, 30}, &bad); }},
        {"rotateAboutZ infinite", [](ObjectEx &o) { return o.rotateAboutZ(Infinity, false); }},
        {"mirrorInPlace axis 3", [](ObjectEx &o) { return o.mirrorInPlace(3, 0); }},
        {"mirrorInPlace axis -1", [](ObjectEx &o) { return o.mirrorInPlace(-1, 0); }},
        {"mirrorInPlace NaN", [](ObjectEx &o) { return o.mirrorInPlace(0, NaN); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Point3d> positions = vertexPositions(*source);
        const Point3d min = *source->boundingBoxMin();
        const CopyState before(*copy);
        EXPECT_EQ(c.apply(*source), -1);
        EXPECT_EQ(c.apply(*copy), -1);
        EXPECT_EQ(vertexPositions(*source), positions);
        EXPECT_EQ(*source->boundingBoxMin(), min);
        EXPECT_TRUE(CopyState(*copy) == before);
    }
}

// Each transform of a virtual copy, then converted, gives the mesh the same transform of an
// actual copy gives; the shared source is never touched.
TEST(ObjectExTransforms, AVirtualCopyConvertedEqualsAnActualCopyTransformed)
{
    std::unique_ptr<SceneTestObject> source = importedObject(offsetWedge());
    const std::vector<Point3d> positions = vertexPositions(*source);
    const Point3d elsewhere(-3, 7, 2);
    struct Case
    {
        const char *name;
        std::function<int(ObjectEx &)> apply;
    };
    const Case cases[] = {
        {"rescale about the minimum", [](ObjectEx &o) { return o.rescale({1.5, 2, 0.5}, true); }},
        {"rescale about the centre", [](ObjectEx &o) { return o.rescale({3, 0.25, 2}, false); }},
        {"rescale equally", [](ObjectEx &o) { return o.rescale({2, 2, 2}, false); }},
        {"rotate about the centre", [](ObjectEx &o) { return o.rotate({30, 45, 60}); }},
        {"rotate back about a point", [&](ObjectEx &o) { return o.rotate({10, -20, 75}, &elsewhere, true); }},
        {"rotate about z", [](ObjectEx &o) { return o.rotateAboutZ(35, false); }},
        {"translate", [](ObjectEx &o) { return o.translate({4, -2, 9}); }},
        {"translateBy", [&](ObjectEx &o) { return o.translateBy(elsewhere); }},
        {"moved, then turned", [](ObjectEx &o) { return o.translate({10, 0, 0}) + o.rotate({0, 0, 90}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ObjectEx> actual(source->duplicate(1, true, false));
        const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(2));
        EXPECT_EQ(c.apply(*actual), 0);
        EXPECT_EQ(c.apply(*copy), 0);
        EXPECT_TRUE(copy->isVirtual());
        EXPECT_EQ(vertexPositions(*source), positions);
        copy->convertToActual(false, false, true);
        actual->updateBoundingBox(true);
        expectNearPositions(vertexPositions(*copy), vertexPositions(*actual));
        expectNearPoint(*copy->boundingBoxMin(), *actual->boundingBoxMin());
        expectNearPoint(*copy->boundingBoxMax(), *actual->boundingBoxMax());
        EXPECT_NEAR(copy->volume(), actual->volume(), 1e-9);
        EXPECT_EQ(checkMeshConsistency(*copy), "");
    }
}

// The box of a virtual copy follows its transforms without a conversion: scaled about its
// minimum or centre, with its diagonal and octree cube; moved with it.
TEST(ObjectExTransforms, AVirtualCopysBoxFollowsItsTransforms)
{
    std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::box({1, 1, 1}, {3, 5, 9}));
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    ASSERT_EQ(copy->rescale({2, 0.5, 1}, true), 0);
    expectNearPoint(*copy->boundingBoxMin(), {1, 1, 1});
    expectNearPoint(*copy->boundingBoxMax(), {5, 3, 9});
    expectNearPoint(copy->center(), {3, 2, 5});
    EXPECT_NEAR(copy->octreeSize(), std::sqrt(16.0 + 4 + 64), 1e-12);
    expectNearPoint(copy->octreeOrigin(), Point3d(3, 2, 5).minusScalar(copy->octreeSize() / 2));
    ASSERT_EQ(copy->rescale({0.5, 2, 2}, false), 0);
    expectNearPoint(*copy->boundingBoxMin(), {2, 0, -3});
    expectNearPoint(*copy->boundingBoxMax(), {4, 4, 13});
    expectNearPoint(copy->center(), {3, 2, 5});
    ASSERT_EQ(copy->translate({1, 2, 3}), 0);
    expectNearPoint(*copy->boundingBoxMin(), {3, 2, 0});
    expectNearPoint(copy->center(), {4, 4, 8});
    EXPECT_EQ(source->transformMatrix()->isIdentity(), true);
}

// Equal factors scale the octree's cube and cells with the mesh, so the octree answers for
// the scaled mesh without a rebuild.
TEST(ObjectExTransforms, EqualFactorsKeepTheOctreeUsable)
{
    for (bool keepMinimum : {true, false}) {
        SCOPED_TRACE(keepMinimum ? "about the minimum" : "about the centre");
        std::unique_ptr<SceneTestObject> cube = importedObject(MeshShapes::cube(10, {5, 5, 5}));
        cube->rebuildOctree();
        ASSERT_EQ(cube->rescale({3, 3, 3}, keepMinimum), 0);
        ASSERT_TRUE(cube->hasOctree());
        const Point3d min = *cube->boundingBoxMin();
        const Point3d max = *cube->boundingBoxMax();
        expectNearPoint(max - min, {30, 30, 30});
        const Point3d middle = (min + max) * 0.5;
        std::vector<Point3d> hits;
        ASSERT_EQ(cube->rayHitPoints({middle.x + 1.3, middle.y - 2.1, min.z - 5}, {0, 0, 1}, hits), 2);
        EXPECT_NEAR(std::min(hits[0].z, hits[1].z), min.z, 1e-9);
        EXPECT_NEAR(std::max(hits[0].z, hits[1].z), max.z, 1e-9);
    }
}

// A turn about Z swings the object about the origin, not about its centre, and finds its
// box and octree at once. (The turns take pi as 3.141592653: 100 mm out, a quarter turn
// lands 6e-8 mm short.)
TEST(ObjectExTransforms, RotateAboutZSwingsAboutTheOrigin)
{
    constexpr double shortPi = 1e-6;
    std::unique_ptr<SceneTestObject> cube = importedObject(MeshShapes::cube(2, {99, -1, 0}));
    const std::unique_ptr<ObjectEx> copy(cube->createVirtualCopy(1));
    ASSERT_EQ(cube->rotateAboutZ(90, false), 0);
    expectNearPoint(cube->center(), {0, 100, 1}, shortPi);
    expectNearPoint(*cube->boundingBoxMin(), {-1, 99, 0}, shortPi);
    ASSERT_TRUE(cube->hasOctree());
    std::vector<Point3d> hits;
    EXPECT_EQ(cube->rayHitPoints({0.3, 100.4, -5}, {0, 0, 1}, hits), 2);

    ASSERT_EQ(copy->rotateAboutZ(90, true), 0);
    // The copy's source is the turned cube now; the copy turns it back.
    expectNearPoint(copy->center(), {100, 0, 1}, shortPi);
}

TEST(ObjectExTransforms, TranslateByMovesTheBoxMinimumToTheTarget)
{
    std::unique_ptr<SceneTestObject> source = importedObject(offsetWedge());
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    const std::vector<Point3d> positions = vertexPositions(*source);
    for (ObjectEx *object : {static_cast<ObjectEx *>(copy.get()), static_cast<ObjectEx *>(source.get())}) {
        SCOPED_TRACE(object->isVirtual() ? "virtual" : "actual");
        Point3d offset(9, 9, 9);
        ASSERT_EQ(object->translateBy(*object->boundingBoxMin(), &offset), 0);
        EXPECT_EQ(offset, Point3d(0, 0, 0));
        EXPECT_EQ(vertexPositions(*source), positions);
        ASSERT_EQ(object->translateBy2({0, 0, 0}, &offset), 0);
        expectNearPoint(offset, {-2, -1, -1});
        expectNearPoint(*object->boundingBoxMin(), {0, 0, 0});
    }
}

// An actual object reflects its mesh in place, still facing out; a virtual copy refuses,
// as a reflecting transform would turn its faces inside out.
TEST(ObjectExTransforms, MirrorInPlaceReflectsAnActualObjectOnly)
{
    std::unique_ptr<SceneTestObject> source = importedObject(offsetWedge());
    const double volume = source->volume();
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    const CopyState before(*copy);
    EXPECT_EQ(copy->mirrorInPlace(1, 0), -1);
    EXPECT_TRUE(CopyState(*copy) == before);

    source->setModified(false);
    std::vector<Point3d> expected = vertexPositions(*source);
    for (Point3d &p : expected)
        p.y = -p.y;
    ASSERT_EQ(source->mirrorInPlace(1, 0), 0);
    EXPECT_TRUE(source->isModified());
    expectNearPositions(vertexPositions(*source), expected);
    expectNearPoint(*source->boundingBoxMin(), {2, -4, 1});
    source->computeAreaAndVolume();
    EXPECT_NEAR(source->volume(), volume, 1e-9);
    EXPECT_EQ(checkMeshConsistency(*source), "");
}

// The matrix goes into an actual object's mesh or slice stack; a virtual copy, the
// identity, and matrices that are not finite or flatten space change nothing.
TEST(ObjectExTransforms, TransformGeometryBakesAnActualObjectsGeometry)
{
    std::unique_ptr<SceneTestObject> source = importedObject(offsetWedge());
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    const std::vector<Point3d> positions = vertexPositions(*source);
    Matrix4d moved;
    moved.translate({1, 2, 3});
    Matrix4d flat;
    flat.scale({1, 0, 1});
    Matrix4d broken;
    broken.m[5] = NaN;
    EXPECT_FALSE(copy->transformGeometry(moved));
    EXPECT_FALSE(source->transformGeometry(Matrix4d()));
    EXPECT_FALSE(source->transformGeometry(flat));
    EXPECT_FALSE(source->transformGeometry(broken));
    EXPECT_EQ(vertexPositions(*source), positions);
    EXPECT_EQ(copy->triangleCount(), 0u);

    ASSERT_TRUE(source->transformGeometry(moved));
    std::vector<Point3d> expected = positions;
    for (Point3d &p : expected)
        p += {1, 2, 3};
    expectNearPositions(vertexPositions(*source), expected);

    SceneTestObject sliced;
    sliced.setSliceStack(squareStack(3, 2, 0.5f, 0, 0, 4, 2).release());
    ASSERT_TRUE(sliced.transformGeometry(moved));
    EXPECT_FLOAT_EQ(sliced.sliceStack()->layer(0)->z, 5.0f);
}

/*
 * Checks objects that hold no mesh of their own but show a source object's mesh through their own
 * matrix, up to the point where they are converted into independent objects. The tests build a
 * source from a simple shape, make a copy with createVirtualCopy, give it a matrix with place, and
 * compare its answers with the source's or with numbers worked out by hand. Counts, area, volume
 * and elements are expected in the source's terms, while boxes, corners and ray queries are
 * expected in the placed position. Conversion tests then check that the copy gets transformed data
 * of its own and that the source stays as it was. Sources are declared before their copies, so
 * they outlive the objects that point to them.
 */
#include "SceneFixtures.h"
#include "SliceFixtures.h"

#include "LengthUnits.h"
#include "MeshConsistency.h"
#include "MeshTestSupport.h"
#include "RepairFixtures.h"
#include "StlTriangle.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// T(centre) · Rx(ax) · Ry(ay) · Rz(az) · T(−centre), then moved by offset: a turn about the
// centre as the mesh core's rotate makes it.
Matrix4d turnAbout(const Point3d &centre, const Point3d &degrees, const Point3d &offset = {})
{
    // The calls multiply on the right, so the last one acts on a point first. With centre (1, 1,
    // 1) and offset (10, 0, 0), the centre goes to the origin, stays there through the turn and
    // ends at (11, 1, 1).
    Matrix4d m;
    m.translate(offset + centre);
    m.rotateXYZ(degrees);
    m.translate(centre.negated());
    return m;
}

void place(ObjectEx &copy, const Matrix4d &m)
{
    // A refused matrix ends only this helper; the calling test runs on with the failure recorded
    // and the box not refreshed.
    ASSERT_TRUE(copy.setTransformMatrix(m.m));
    copy.updateVirtualBoundingBox();
}

// The normals are copied by value, so a list taken before a bake still holds the old ones
// afterwards. The loop does not skip deleted triangles, which keeps list positions equal to array
// indices.
std::vector<Point3d> storedNormals(const StlObject &object)
{
    std::vector<Point3d> normals;
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i)
        normals.push_back(*object.triangleArray()[i]->normal());
    return normals;
}

void expectNearPoints(const std::vector<Point3d> &actual, const std::vector<Point3d> &expected)
{
    // The fatal check keeps the loop from indexing past a shorter list. Points are paired by
    // index, so a changed vertex or triangle order fails too.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        expectNearPoint(actual[i], expected[i]);
}

} // namespace

TEST(ObjectExVirtualCopy, CopyOfACopyShowsTheActualSourceFromTheFirstCopysPlace)
{
    std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::cube(2));
    const std::unique_ptr<ObjectEx> first(source->createVirtualCopy(5));
    EXPECT_TRUE(first->isVirtual());
    EXPECT_EQ(first->id(), 5);
    EXPECT_EQ(first->sourceObject(), source.get());
    EXPECT_TRUE(first->transformMatrix()->isIdentity());
    // The first copy is placed before it is copied in turn. With the identity still in it, the
    // matrix comparison below could not tell an inherited matrix from a fresh one.
    place(*first, turnAbout({1, 1, 1}, {0, 0, 45}, {10, 0, 0}));

    const std::unique_ptr<ObjectEx> second(first->createVirtualCopy(6));
    EXPECT_TRUE(second->isVirtual());
    EXPECT_EQ(second->id(), 6);
    // A copy of a copy points at the actual object, not at the copy it was made from, so following
    // sourceObject takes one step.
    EXPECT_EQ(second->sourceObject(), source.get());
    // Exact equality is meant here: the entries are taken over, not recomputed. The streamed index
    // names the entry that differs.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(second->transformMatrix()->m[i], first->transformMatrix()->m[i]) << i;
    EXPECT_EQ(second->boundingBoxMin()->x, first->boundingBoxMin()->x);
    EXPECT_EQ(second->boundingBoxMax()->y, first->boundingBoxMax()->y);
    EXPECT_EQ(second->center().x, first->center().x);
    // No mesh went with either copy.
    EXPECT_EQ(first->triangleCount(), 0u);
    EXPECT_EQ(second->vertices().size(), 0u);
}

TEST(ObjectExVirtualCopy, CountsAndFlagsAreTheSourcesWhateverTheTransform)
{
    std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::cubeWithHole(1));
    // The checks run on the source alone and before the copy is made, so that the compared counts
    // and flags include some that are not zero.
    source->checkBadContours();
    source->checkNearBadEdges(-1);
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    // The scale would make the area 4 times and the volume 8 times as large if the copy measured
    // through its matrix. The table expects the source's values unchanged.
    Matrix4d m = turnAbout({0.5, 0.5, 0.5}, {30, 0, 0}, {3, 4, 5});
    m.scale({2, 2, 2});
    place(*copy, m);

    struct Case
    {
        const char *slot;
        // Returning double lets one table hold counts, flags, sizes and measures. Counts of this
        // size convert exactly, so EXPECT_EQ stays a strict comparison.
        std::function<double(const ObjectEx &)> ask;
    };
    const Case cases[] = {
        {"live triangles", [](const ObjectEx &o) { return o.liveTriangleCount(); }},
        {"vertices", [](const ObjectEx &o) { return o.vertexCount(); }},
        {"edges", [](const ObjectEx &o) { return o.edgeCount(); }},
        {"valid edges", [](const ObjectEx &o) { return o.validEdgeCount(); }},
        {"valid vertices", [](const ObjectEx &o) { return o.validVertexCount(); }},
        {"used vertices", [](const ObjectEx &o) { return o.usedVertexCount(); }},
        {"bad edges", [](const ObjectEx &o) { return o.badEdgeCount(); }},
        {"near bad edges", [](const ObjectEx &o) { return o.nearBadEdgeCount(); }},
        {"holes", [](const ObjectEx &o) { return o.holeCount(); }},
        {"valid holes", [](const ObjectEx &o) { return o.validHoleCount(); }},
        {"noise shells", [](const ObjectEx &o) { return o.noiseShellCount(); }},
        {"inverted", [](const ObjectEx &o) { return o.invertedTriangleCount(); }},
        {"overlaps", [](const ObjectEx &o) { return o.overlapCount(); }},
        {"intersections", [](const ObjectEx &o) { return o.intersectionCount(); }},
        {"holes checked", [](const ObjectEx &o) { return o.isHolesChecked(); }},
        {"bad edges checked", [](const ObjectEx &o) { return o.isBadEdgesChecked(); }},
        {"diagnostics complete", [](const ObjectEx &o) { return o.isDiagnosticsComplete(); }},
        {"problems", [](const ObjectEx &o) { return o.hasProblems(); }},
        {"area", [](const ObjectEx &o) { return o.areaIn(false); }},
        {"volume", [](const ObjectEx &o) { return o.volumeIn(false); }},
        {"noise shells of the source", [](const ObjectEx &o) { return o.sourceNoiseShellCount(); }},
        {"shells", [](const ObjectEx &o) { return o.shells().size(); }},
        {"largest extent", [](const ObjectEx &o) { return o.maxDimension(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(c.ask(*copy), c.ask(*source));
    }
    // Equality with the source would also hold if both answered zero, so a few values are fixed:
    // the hole has three border edges and counts as one valid hole.
    EXPECT_EQ(copy->badEdgeCount(), 3);
    EXPECT_EQ(copy->validHoleCount(), 1);
    EXPECT_TRUE(copy->hasProblems());
    // Elements are the source's, in its coordinates.
    EXPECT_EQ(copy->triangleAt(3), source->StlObject::triangleAt(3));
    // The StlObject:: qualifier calls the base class version directly, so the expected pointer
    // comes straight from the source's own mesh arrays.
    EXPECT_EQ(copy->vertexAt(7), source->StlObject::vertexAt(7));
    EXPECT_EQ(copy->edgeAt(2), source->edgeArray()[2]);
    // An index equal to the count is the first one past the end and must give null. The limit is
    // the source's count, since the copy's own triangleCount is 0.
    EXPECT_EQ(copy->triangleAt(source->triangleCount()), nullptr);
    EXPECT_EQ(copy->edgeAt(source->edgeCount()), nullptr);
    EXPECT_EQ(copy->isValidTriangle(copy->triangleAt(0)), source->StlObject::isValidTriangle(copy->triangleAt(0)));
}

TEST(ObjectExVirtualCopy, RefusesTransformsThatAreNotPlacements)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        // Applied to a fresh identity matrix, so each case shows one change by itself.
        std::function<void(Matrix4d &)> change;
        bool accepted;
    };
    // Refused are entries that are not finite and matrices that flatten space or nearly do. The
    // determinant decides the scales: 1e-3 on each axis gives 1e-9 and passes, 1e-5 gives 1e-15
    // and does not.
    const Case cases[] = {
        {"a move", [](Matrix4d &m) { m.translate({1, 2, 3}); }, true},
        {"a small scale", [](Matrix4d &m) { m.scale({1e-3, 1e-3, 1e-3}); }, true},
        {"a NaN entry", [nan](Matrix4d &m) { m.m[5] = nan; }, false},
        {"an infinite move", [inf](Matrix4d &m) { m.m[12] = inf; }, false},
        {"all zero", [](Matrix4d &m) { std::fill(m.m, m.m + 16, 0.0); }, false},
        {"flat in z", [](Matrix4d &m) { m.scale({1, 1, 0}); }, false},
        {"determinant 1e-15", [](Matrix4d &m) { m.scale({1e-5, 1e-5, 1e-5}); }, false},
    };
    RepairFixtures::CapturedLog log;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ObjectEx object;
        Matrix4d before;
        // A starting matrix other than the identity shows that a refusal keeps the previous
        // placement instead of resetting it.
        before.translate({7, 8, 9});
        ASSERT_TRUE(object.setTransformMatrix(before.m));
        Matrix4d given;
        c.change(given);
        // One log serves all the cases, so the lines already there are counted first and only the
        // increase is judged.
        const int refusals = log.linesWith("refused");
        EXPECT_EQ(object.setTransformMatrix(given.m), c.accepted);
        // After a refusal the comparison is with the earlier matrix. The NaN case therefore never
        // compares NaN with itself, which would fail even for equal matrices.
        const Matrix4d &expected = c.accepted ? given : before;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(object.transformMatrix()->m[i], expected.m[i]) << i;
        // A refusal writes exactly one matching line, and an accepted matrix writes none.
        EXPECT_EQ(log.linesWith("refused"), refusals + (c.accepted ? 0 : 1));
    }
}

TEST(ObjectExVirtualCopy, BakingTheIdentityChangesNothing)
{
    std::unique_ptr<SceneTestObject> object = importedObject(MeshShapes::box({0, 0, 0}, {4, 3, 2}));
    const std::vector<Point3d> positions = vertexPositions(*object);
    const std::vector<Point3d> normals = storedNormals(*object);
    Matrix4d nearlyIdentity;
    // Entry 12 is the move along x. A shift of 1e-7 is small enough to count as the identity, so
    // the bake reports false and must not move the vertices even by that much; the exact
    // comparisons below would show it.
    nearlyIdentity.m[12] = 1e-7;
    EXPECT_FALSE(object->bakeTransform(nullptr));
    EXPECT_FALSE(object->bakeTransform(&nearlyIdentity));
    EXPECT_EQ(vertexPositions(*object), positions);
    EXPECT_EQ(storedNormals(*object), normals);

    // A scale bakes with unit normals and leaves the box; applyMatrixToMesh keeps the
    // normals' length and takes the box.
    Matrix4d twice;
    twice.scale({2, 2, 2});
    EXPECT_TRUE(object->bakeTransform(&twice));
    // The box still ends at 4 although vertex 7 has gone from x = 4 to 8: after a bake the caller
    // has to refresh the box itself.
    EXPECT_EQ(object->boundingBoxMax()->x, 4);
    EXPECT_EQ(object->vertexAt(7)->position().x, 8);
    EXPECT_NEAR(object->triangleAt(0)->normal()->length(), 1, 1e-12);
    // The second doubling takes x from 8 to 16 and the box follows at once. The normals go through
    // the matrix without being normalised again, so their length grows from 1 to 2.
    object->applyMatrixToMesh(twice);
    EXPECT_EQ(object->boundingBoxMax()->x, 16);
    EXPECT_NEAR(object->triangleAt(0)->normal()->length(), 2, 1e-12);
}

TEST(ObjectExVirtualCopy, ConvertedCopyIsItsSourcePlaced)
{
    struct Case
    {
        const char *name;
        Point3d degrees;
        Point3d offset;
    };
    // The middle of the 4 × 3 × 2 box, so a turn alone leaves the box centred where it was.
    const Point3d centre{2, 1.5, 1};
    const Case cases[] = {
        {"identity", {0, 0, 0}, {0, 0, 0}},
        {"turned", {30, 20, 10}, {0, 0, 0}},
        {"turned and moved", {0, 0, 90}, {-7, 3, 12}},
    };
    const MeshShape box = MeshShapes::box({0, 0, 0}, {4, 3, 2});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SceneTestObject> source = importedObject(box);
        const std::vector<Point3d> sourcePositions = vertexPositions(*source);
        const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
        place(*copy, turnAbout(centre, c.degrees, c.offset));
        copy->convertToActual(false, true, false);
        EXPECT_FALSE(copy->isVirtual());
        // After conversion the link to the source is gone and the matrix is back to the identity,
        // because the placement now sits in the vertices; a matrix left in place would apply it
        // twice.
        EXPECT_EQ(copy->sourceObject(), nullptr);
        EXPECT_TRUE(copy->transformMatrix()->isIdentity());
        EXPECT_TRUE(copy->isMeshReady());
        EXPECT_EQ(checkMeshConsistency(*copy), "");
        EXPECT_EQ(copy->edgeCount(), source->edgeCount());
        EXPECT_TRUE(copy->isHolesChecked());
        EXPECT_EQ(copy->badEdgeCount(), 0);

        // The source turned about the centre and moved by the mesh core gives the same
        // vertices and normals.
        ObjectEx expected;
        source->copyTo(expected, false);
        // Turn first, then move, in the order in which turnAbout's matrix acts. In the last case
        // corner (4, 3, 2) turns to (0.5, 3.5, 2) and moves to (−6.5, 6.5, 14).
        expected.rotate(c.degrees, &centre);
        expected.translate(c.offset);
        expectNearPoints(vertexPositions(*copy), vertexPositions(expected));
        expectNearPoints(storedNormals(*copy), storedNormals(expected));
        // The box is that of the placed vertices.
        expected.updateBoundingBox(true);
        expectNearPoint(*copy->boundingBoxMin(), *expected.boundingBoxMin());
        expectNearPoint(*copy->boundingBoxMax(), *expected.boundingBoxMax());
        // The source is left as it was.
        EXPECT_EQ(vertexPositions(*source), sourcePositions);
    }
    // Without a transform the copy is the source's mesh itself, down to the triangle order.
    std::unique_ptr<SceneTestObject> source = importedObject(box);
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    // No matrix was set, so no rounding enters and the results are compared exactly rather than
    // within a tolerance.
    copy->convertToActual(false, false, false);
    EXPECT_EQ(liveCorners(*copy), liveCorners(*source));
    EXPECT_EQ(storedNormals(*copy), storedNormals(*source));
}

TEST(ObjectExVirtualCopy, ConvertedScaledCopyKeepsNormalsPerpendicularAndMeasuresScaled)
{
    // Slanted faces tell a normal mapped through the matrix from one kept perpendicular.
    struct Case
    {
        const char *name;
        Point3d factors;
    };
    const Case cases[] = {
        {"equal", {2, 2, 2}},
        {"unequal", {3, 1, 0.5}},
    };
    const MeshShape sphere = MeshShapes::sphere({0, 0, 0}, 5, 6, 8);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SceneTestObject> source = importedObject(sphere);
        const double area = source->area();
        const double volume = source->volume();
        const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
        Matrix4d m;
        m.translate({4, -2, 1});
        // The scale is multiplied in last and so acts first; the move of (4, −2, 1) is not scaled.
        m.scale(c.factors);
        place(*copy, m);
        copy->convertToActual(false, false, false);
        for (std::uint32_t i = 0; i < copy->triangleCount(); ++i) {
            const StlTriangle *t = copy->triangleAt(i);
            const Point3d a = t->vertex(0)->position();
            // The expected normal comes from the placed corners in their stored order. Under
            // factors (3, 1, 0.5) a normal along (1, 0, 1) mapped through the matrix would point
            // along (3, 0, 0.5), while the perpendicular one points along (1/3, 0, 2).
            Point3d face = (t->vertex(1)->position() - a).cross(t->vertex(2)->position() - a);
            face.normalize();
            expectNearPoint(*t->normal(), face);
        }
        // Volume grows by the product of the factors, 8 for the equal case and 1.5 for the unequal
        // one, whatever the shape.
        const double factor = c.factors.x * c.factors.y * c.factors.z;
        EXPECT_NEAR(copy->volume(), volume * factor, 1e-9 * volume * factor);
        // Unequal factors stretch each face differently, so no single factor gives the area; it is
        // checked against the sum over the converted triangles. Only equal factors allow the
        // square, here 4 times.
        EXPECT_NEAR(copy->area(), liveTriangleArea(*copy), 1e-9 * area);
        if (c.factors.x == c.factors.y && c.factors.y == c.factors.z)
            EXPECT_NEAR(copy->area(), area * c.factors.x * c.factors.x, 1e-9 * area);
    }
}

TEST(ObjectExVirtualCopy, ConvertingASliceCopyCopiesAndPlacesTheLayers)
{
    SceneTestObject source;
    // release gives up the test's ownership of the stack as it is handed to the source.
    source.setSliceStack(squareStack(4, 2, 0.5f, 0, 0, 4, 2).release());
    source.updateBoundingBox(true);
    const std::unique_ptr<ObjectEx> copy(source.createVirtualCopy(1));
    Matrix4d moved;
    moved.translate({1, 0, 5});
    place(*copy, moved);
    copy->convertToActual(true, true, false);
    // Asked of the base class, so that the answer concerns the copy's own stack and not one
    // reached through a source.
    ASSERT_TRUE(copy->StlObject::hasSliceStack());
    EXPECT_NE(copy->sliceStack(), source.sliceStack());
    ASSERT_EQ(copy->sliceStack()->layers.size(), 4u);
    // The move adds 5 to the first layer's height, 2 to 7, while the source's layer stays at 2.
    // Together with the differing pointers this shows that the layers are not shared.
    EXPECT_EQ(copy->sliceStack()->layer(0)->z, 7.0f);
    EXPECT_EQ(source.sliceStack()->layer(0)->z, 2.0f);
    EXPECT_EQ(copy->boundingBoxMin()->x, 1);
    EXPECT_EQ(copy->boundingBoxMin()->z, 7);
    EXPECT_FALSE(copy->isVirtual());

    // An actual object has nothing to convert.
    source.convertToActual(true, true, false);
    // The call returns with the layers where they were and does not mark a mesh as ready.
    EXPECT_EQ(source.sliceStack()->layer(0)->z, 2.0f);
    EXPECT_FALSE(source.isMeshReady());
}

TEST(ObjectExVirtualCopy, CornersAreTheSourceCornersPlacedAndTheBoxThatOfThePlacedMesh)
{
    std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::cube(10));
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    place(*copy, turnAbout({0, 0, 0}, {0, 0, 30}));
    // The shortened pi matters at this tolerance: full pi would shift 10c − 10s by about 1.3e-9,
    // more than the 1e-9 allowed, so this constant has to agree with the one the rotation uses.
    const double c = std::cos(3.141592653 / 6), s = std::sin(3.141592653 / 6);

    Point3d low, high;
    // These two map the source's own box corners, so they need not bound the placed mesh: (10, 10,
    // 10) lands at about (3.66, 13.66, 10), though the placed box reaches x = 8.66.
    copy->boundingBoxMinIn(low, false);
    copy->boundingBoxMaxIn(high, false);
    expectNearPoint(low, {0, 0, 0});
    expectNearPoint(high, {10 * c - 10 * s, 10 * s + 10 * c, 10});
    // The box of the turned vertices reaches further: corner (0, 10) turns to x = −5.
    expectNearPoint(*copy->boundingBoxMin(), {-10 * s, 0, 0});
    expectNearPoint(*copy->boundingBoxMax(), {10 * c, 10 * s + 10 * c, 10});
    expectNearPoint(copy->center(), (*copy->boundingBoxMin() + *copy->boundingBoxMax()) * 0.5);

    // In inches while inches are in force; millimetres when not asked.
    setUnit(false);
    copy->boundingBoxMaxIn(high, true);
    expectNearPoint(high, Point3d{10 * c - 10 * s, 10 * s + 10 * c, 10} * InchesPerMillimetre);
    copy->boundingBoxMinIn(low, false);
    expectNearPoint(low, {0, 0, 0});
    // The cube has six faces of 100, 600 in all; area takes the inch factor squared and volume
    // takes it cubed.
    EXPECT_NEAR(copy->areaIn(true), 600 * InchesPerMillimetre * InchesPerMillimetre, 1e-9);
    EXPECT_NEAR(copy->volumeIn(true), 1000 * std::pow(InchesPerMillimetre, 3), 1e-9);
    EXPECT_NEAR(copy->volumeIn(false), 1000, 1e-9);
    setUnit(true);
    EXPECT_NEAR(copy->areaIn(true), 600, 1e-9);
    source->boundingBoxMaxIn(high, true);
    expectNearPoint(high, {10, 10, 10});
}

TEST(ObjectExVirtualCopy, QueriesOfAMovedCopyAreTheSourcesMoved)
{
    std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::cube(10));
    // Built on the source only; the copy's queries are answered with the source's triangles.
    source->rebuildOctree();
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    // A turn and a move without scale, so distances match the source's directly. Point (4, 3, 12)
    // goes to (27, −1, 15), and direction (0, 1, 0) becomes (−1, 0, 0).
    const Matrix4d m = turnAbout({5, 5, 5}, {0, 0, 90}, {20, -5, 3});
    place(*copy, m);

    struct Case
    {
        const char *name;
        Point3d point;
        Point3d direction;
    };
    const Case cases[] = {
        {"above the top", {4, 3, 12}, {0, 0, -1}},
        {"beside the front", {6, -2, 5}, {0, 1, 0}},
        {"inside", {2, 7, 6}, {-1, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double sourceDistance = 1e9, copyDistance = 1e9;
        StlTriangle *hit = source->intersectRay(c.point, c.direction, sourceDistance);
        // Without this check two misses would compare equal below and pass.
        ASSERT_NE(hit, nullptr);
        // The point takes the whole matrix, the direction only its turning part, since a move must
        // not bend a direction. The hit is the very same triangle object, not a placed duplicate.
        EXPECT_EQ(copy->intersectRay(m.map(c.point), m.mapVector(c.direction), copyDistance), hit);
        EXPECT_NEAR(copyDistance, sourceDistance, 1e-9);

        // The query writes its results back into the point and direction, so each side gets its
        // own variables. Mapping the source's results must then give the copy's.
        Point3d sourcePoint = c.point, sourceDirection = c.direction;
        Point3d copyPoint = m.map(c.point), copyDirection = m.mapVector(c.direction);
        const double thickness = source->nearestPointOnMesh(sourcePoint, sourceDirection, 1e9);
        EXPECT_GT(thickness, 0);
        EXPECT_NEAR(copy->nearestPointOnMesh(copyPoint, copyDirection, 1e9), thickness, 1e-9);
        expectNearPoint(copyPoint, m.map(sourcePoint));
        expectNearPoint(copyDirection, m.mapVector(sourceDirection));
    }
}

TEST(ObjectExVirtualCopy, FarSideOfAWallThroughTheChain)
{
    std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::cube(10));
    source->rebuildOctree();
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(1));
    // Triangle 2 is the half x > y of the top face (z = 10): the wall's far side is the bottom.
    const StlTriangle *top = source->StlObject::triangleAt(2);
    // A tolerance of 0 asks for exactly 10. It confirms that the chosen triangle lies in the top
    // face before a point of that face is used with it.
    ASSERT_NEAR(top->vertex(0)->z, 10, 0);
    StlTriangle *far = nullptr;
    Point3d farPoint;
    // Fatal, because far is dereferenced next. The copy still has its identity matrix, so points
    // in the source's coordinates can be passed and compared as they are.
    ASSERT_TRUE(copy->intersectTriangle(top, {6, 3, 10}, far, farPoint));
    EXPECT_NEAR(far->vertex(0)->z, 0, 0);
    expectNearPoint(farPoint, {6, 3, 0});
    EXPECT_TRUE(copy->applyToTriangle(far));
}

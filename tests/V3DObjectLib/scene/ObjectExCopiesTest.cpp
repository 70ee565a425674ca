#include "SceneFixtures.h"
#include "SliceFixtures.h"

#include "BasicCutter.h"
#include "MeshConsistency.h"
#include "MeshTestSupport.h"
#include "ProgressRecorder.h"
#include "RepairFixtures.h"
#include "SceneMessageRecorder.h"
#include "SmallParallelBlocks.h"
#include "ScopedAvailableMemory.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Corners = std::array<Point3d, 3>;

// The corner tetrahedron of legs 10 at the origin: no plane but its three of symmetry maps
// it onto itself, so a reflection in the wrong place shows.
MeshShape cornerTetrahedron()
{
    MeshShape shape;
    shape.positions = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    shape.faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    return shape;
}

std::vector<Corners> liveTriangleCorners(const StlObject &object)
{
    std::vector<Corners> triangles;
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        const StlTriangle *t = object.triangleAt(i);
        if (!t->isDeleted())
            triangles.push_back({t->vertex(0)->position(), t->vertex(1)->position(), t->vertex(2)->position()});
    }
    return triangles;
}

// Each corner through the matrix; with `reversed` the winding turned, as a reflection needs.
std::vector<Corners> placed(const std::vector<Corners> &triangles, const Matrix4d &m, bool reversed)
{
    std::vector<Corners> out;
    for (const Corners &c : triangles) {
        const Corners p{m.map(c[0]), m.map(c[1]), m.map(c[2])};
        out.push_back(reversed ? Corners{p[0], p[2], p[1]} : p);
    }
    return out;
}

bool nearCorners(const Corners &a, const Corners &b, int shift)
{
    for (int k = 0; k < 3; ++k)
        if ((a[k] - b[(k + shift) % 3]).length() > 1e-9)
            return false;
    return true;
}

// Triangle i of the object has the expected corners in the same turn (from any corner).
void expectTriangles(const StlObject &object, const std::vector<Corners> &expected)
{
    const std::vector<Corners> actual = liveTriangleCorners(object);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(nearCorners(actual[i], expected[i], 0) || nearCorners(actual[i], expected[i], 1) ||
                    nearCorners(actual[i], expected[i], 2))
            << "triangle " << i;
}

Matrix4d reflection(int axis, double coordinate)
{
    Matrix4d m;
    m(axis, axis) = -1;
    m(axis, 3) = 2 * coordinate;
    return m;
}

// Turned a quarter about z, stretched along x and moved: a placement whose reflection in
// the copy's frame differs from one in the source's.
Matrix4d turnedStretchedAndMoved()
{
    Matrix4d m;
    m.translate({20, -5, 3});
    m.rotateXYZ({0, 0, 90});
    m.scale({2, 1, 1});
    return m;
}

std::unique_ptr<ObjectEx> virtualCopyOf(ObjectEx &source, const Matrix4d &placement)
{
    std::unique_ptr<ObjectEx> copy(source.createVirtualCopy(7));
    EXPECT_TRUE(copy->setTransformMatrix(placement.m));
    copy->updateVirtualBoundingBox();
    return copy;
}

// The cutter of a rectangle from (x0, y0) to (x1, y1) above the object, cutting down,
// without clearance.
void setDownwardRectangle(BasicCutter &cutter, double x0, double y0, double x1, double y1)
{
    cutter.setClearance(0);
    cutter.setProfile({{x0, y0, 20}, {x1, y0, 20}, {x1, y1, 20}, {x0, y1, 20}});
    cutter.setDirection({0, 0, -1});
}

// The inside copy as a command without undo takes it: the shells listed before the cut that
// it took out of the list are freed.
ObjectEx *cutKeepingNoUndo(ObjectEx &object, BasicCutter &cutter, std::vector<StlTriangle *> &added,
                           std::vector<StlTriangle *> &removed, BasicCutResult &result)
{
    const std::vector<StlShell *> before(object.shells().begin(), object.shells().end());
    ObjectEx *part = object.createInsideCopy(cutter, added, removed, &result);
    for (StlShell *shell : before)
        if (std::find(object.shells().begin(), object.shells().end(), shell) == object.shells().end())
            object.releaseShellLists(shell, false);
    return part;
}

// A scene object whose triangle count a test may set without a triangle array behind it.
class CountedObject : public SceneTestObject
{
public:
    using StlObject::m_triangleCount;
};

} // namespace

TEST(ObjectExCopies, DuplicateCopiesTheMeshWithItsEdgesShellsAndOctree)
{
    std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::sphere({5, 5, 5}, 4, 12, 16));
    source->setName(QStringLiteral("ball"));
    source->rebuildOctree();
    const std::vector<Point3d> positions = vertexPositions(*source);

    const std::unique_ptr<ObjectEx> copy(source->duplicate(9, true, true));
    EXPECT_EQ(copy->id(), 9);
    EXPECT_EQ(copy->name(), QStringLiteral("ball"));
    EXPECT_FALSE(copy->isVirtual());
    EXPECT_EQ(copy->liveTriangleCount(), source->liveTriangleCount());
    EXPECT_EQ(copy->edgeCount(), source->edgeCount());
    EXPECT_EQ(copy->shells().size(), source->shells().size());
    expectTriangles(*copy, liveTriangleCorners(*source));
    EXPECT_EQ(checkMeshConsistency(*copy), "");
    expectNearPoint(*copy->boundingBoxMin(), *source->boundingBoxMin(), 0);
    expectNearPoint(copy->octreeOrigin(), source->octreeOrigin(), 0);
    EXPECT_EQ(copy->octreeSize(), source->octreeSize());
    // The octree came along and finds the copy's own surface.
    ASSERT_TRUE(copy->hasOctree());
    std::vector<Point3d> sourceHits, hits;
    EXPECT_EQ(source->rayHitPoints({5.3, 4.8, -20}, {0, 0, 1}, sourceHits), 2);
    EXPECT_EQ(copy->rayHitPoints({5.3, 4.8, -20}, {0, 0, 1}, hits), 2);
    EXPECT_EQ(vertexPositions(*source), positions);
}

TEST(ObjectExCopies, DuplicateWithoutMeshHasTheBoxAndNoTriangles)
{
    std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::box({1, 2, 3}, {4, 6, 8}));
    const std::unique_ptr<ObjectEx> copy(source->duplicate(4, false, true));
    EXPECT_EQ(copy->id(), 4);
    EXPECT_EQ(copy->triangleCount(), 0u);
    EXPECT_TRUE(copy->vertices().empty());
    EXPECT_FALSE(copy->hasOctree());
    expectNearPoint(*copy->boundingBoxMin(), {1, 2, 3}, 0);
    expectNearPoint(*copy->boundingBoxMax(), {4, 6, 8}, 0);
    expectNearPoint(copy->center(), {2.5, 4, 5.5}, 0);
}

TEST(ObjectExCopies, DuplicateOfAVirtualCopyIsActualAndLeavesTheCopyVirtual)
{
    std::unique_ptr<SceneTestObject> source = importedObject(cornerTetrahedron());
    const Matrix4d placement = turnedStretchedAndMoved();
    const std::unique_ptr<ObjectEx> copy = virtualCopyOf(*source, placement);
    const std::vector<Point3d> positions = vertexPositions(*source);

    const std::unique_ptr<ObjectEx> duplicate(copy->duplicate(8, true, true));
    EXPECT_FALSE(duplicate->isVirtual());
    EXPECT_EQ(duplicate->sourceObject(), nullptr);
    EXPECT_TRUE(duplicate->transformMatrix()->isIdentity());
    expectTriangles(*duplicate, placed(liveTriangleCorners(*source), placement, false));
    EXPECT_NEAR(duplicate->volume(), 2 * source->volume(), 1e-9);
    EXPECT_EQ(checkMeshConsistency(*duplicate), "");

    EXPECT_TRUE(copy->isVirtual());
    EXPECT_EQ(copy->sourceObject(), source.get());
    EXPECT_EQ(copy->triangleCount(), 0u);
    EXPECT_EQ(vertexPositions(*source), positions);
}

// Reflected in a plane away from the object, on every axis, from the object itself and from
// a placed virtual copy (the plane then lies in the copy's frame): the copy's triangles are
// the reflected ones turned to face out, so its volume keeps its sign.
TEST(ObjectExCopies, MirroredCopyFacesOutOnEitherPath)
{
    std::unique_ptr<SceneTestObject> source = importedObject(cornerTetrahedron());
    source->setName(QStringLiteral("corner"));
    source->setTagVisible(false);
    const std::vector<Point3d> positions = vertexPositions(*source);
    const std::unique_ptr<ObjectEx> copy = virtualCopyOf(*source, turnedStretchedAndMoved());
    struct Case
    {
        const char *name;
        ObjectEx *object;
        Matrix4d shown;
        double volume;
    };
    const Case cases[] = {
        {"actual", source.get(), Matrix4d(), source->volume()},
        {"virtual", copy.get(), turnedStretchedAndMoved(), 2 * source->volume()},
    };
    for (const Case &c : cases) {
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(std::string(c.name) + " axis " + std::to_string(axis));
            const double plane = 13.5;
            const std::unique_ptr<ObjectEx> mirrored(c.object->mirror(axis, plane, 11));
            ASSERT_TRUE(mirrored);
            EXPECT_EQ(mirrored->id(), 11);
            EXPECT_EQ(mirrored->name(), QStringLiteral("corner"));
            EXPECT_FALSE(mirrored->isVirtual());
            EXPECT_EQ(mirrored->sourceObject(), nullptr);
            EXPECT_TRUE(mirrored->isTagVisible());
            EXPECT_TRUE(mirrored->isModified());
            expectTriangles(*mirrored, placed(liveTriangleCorners(*source), reflection(axis, plane) * c.shown, true));
            EXPECT_EQ(checkMeshConsistency(*mirrored), "");
            EXPECT_GT(mirrored->edgeCount(), 0u);
            EXPECT_NEAR(mirrored->volume(), c.volume, 1e-9);
            mirrored->computeAreaAndVolume();
            EXPECT_NEAR(mirrored->volume(), c.volume, 1e-9);
            // Its box bounds the reflected mesh, and its octree cube is built around that.
            Point3d min = mirrored->vertices().front()->position(), max = min;
            for (const StlVertex *v : mirrored->vertices()) {
                min = {std::min(min.x, v->x), std::min(min.y, v->y), std::min(min.z, v->z)};
                max = {std::max(max.x, v->x), std::max(max.y, v->y), std::max(max.z, v->z)};
            }
            expectNearPoint(*mirrored->boundingBoxMin(), min);
            expectNearPoint(*mirrored->boundingBoxMax(), max);
            expectNearPoint(mirrored->octreeOrigin() + Point3d(1, 1, 1) * (mirrored->octreeSize() / 2),
                            (min + max) * 0.5);
        }
    }
    EXPECT_TRUE(copy->isVirtual());
    EXPECT_EQ(copy->sourceObject(), source.get());
    EXPECT_EQ(vertexPositions(*source), positions);
}

TEST(ObjectExCopies, MirroredCopyOfASliceObjectReflectsItsLayers)
{
    SceneTestObject source;
    source.setSliceStack(squareStack(4, 2, 0.5f, 0, 0, 4, 2).release());
    source.updateBoundingBox(true);
    Matrix4d moved;
    moved.translate({1, 0, 5});
    const std::unique_ptr<ObjectEx> copy = virtualCopyOf(source, moved);
    struct Case
    {
        const char *name;
        ObjectEx *object;
        float lowestZ; // of the layers reflected in z = 10
        double minX;   // of the box reflected in x = 10
    };
    const Case cases[] = {{"actual", &source, 16.5f, 16}, {"virtual", copy.get(), 11.5f, 15}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ObjectEx> inZ(c.object->mirror(2, 10, 1));
        ASSERT_TRUE(inZ && inZ->StlObject::hasSliceStack());
        EXPECT_NE(inZ->sliceStack(), source.sliceStack());
        ASSERT_EQ(inZ->sliceStack()->layers.size(), 4u);
        EXPECT_FLOAT_EQ(inZ->sliceStack()->layer(0)->z, c.lowestZ);
        const std::unique_ptr<ObjectEx> inX(c.object->mirror(0, 10, 2));
        ASSERT_TRUE(inX && inX->StlObject::hasSliceStack());
        EXPECT_NEAR(inX->boundingBoxMin()->x, c.minX, 1e-6);
    }
    EXPECT_FLOAT_EQ(source.sliceStack()->layer(0)->z, 2.0f);
}

// The mirrored copy asks for 1.2 × 330 bytes per triangle-array entry (of the source, for a
// virtual copy) beside the 200 MiB reserve: refused one byte short, with a warning that
// names the object; 20,000,000 entries ask for more than 32 bits can count.
TEST(ObjectExCopies, MirrorRefusesWhenMemoryIsShortNamingTheObject)
{
    constexpr std::uint64_t reserve = 200ull * 1024 * 1024;
    std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::cube(2));
    source->setName(QStringLiteral("brick"));
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(3));
    const std::uint64_t need = 12 * 396 + reserve;
    EXPECT_EQ(source->estimatedBytes(), 12u * 330);
    EXPECT_EQ(copy->estimatedBytes(), 12u * 330);
    struct Case
    {
        const char *name;
        ObjectEx *object;
        std::uint64_t available;
        bool made;
    };
    const Case cases[] = {
        {"actual, one byte short", source.get(), need - 1, false},
        {"actual, just enough", source.get(), need, true},
        {"virtual, one byte short", copy.get(), need - 1, false},
        {"virtual, just enough", copy.get(), need, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedAvailableMemory memory(c.available);
        const SceneMessageRecorder recorder;
        const std::unique_ptr<ObjectEx> mirrored(c.object->mirror(0, 0, 5));
        EXPECT_EQ(mirrored != nullptr, c.made);
        const std::vector<SceneMessageRecorder::Message> messages = recorder.messages();
        ASSERT_EQ(messages.size(), c.made ? 0u : 1u);
        if (!c.made) {
            EXPECT_EQ(messages[0].icon, SceneMessage::Warning);
            EXPECT_EQ(messages[0].text, QStringLiteral("Not enough memory to do mirror copy object: brick!"));
            EXPECT_EQ(messages[0].buttons, SceneMessage::Buttons(SceneMessage::Ok));
            EXPECT_EQ(messages[0].defaultButton, SceneMessage::Ok);
        }
    }

    CountedObject huge;
    huge.m_triangleCount = 20000000;
    EXPECT_EQ(huge.estimatedBytes(), 6600000000ull);
    {
        // What a 32-bit count would wrap to would fit here.
        const ScopedAvailableMemory memory(4ull << 30);
        const SceneMessageRecorder recorder;
        EXPECT_EQ(huge.mirror(2, 0, 1), nullptr);
        EXPECT_EQ(recorder.messages().size(), 1u);
    }
    huge.m_triangleCount = 0;
}

TEST(ObjectExCopies, DuplicateMemoryTestAsksForTheObjectsOwnTriangles)
{
    std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::cube(2));
    const std::unique_ptr<ObjectEx> copy(source->createVirtualCopy(3));
    constexpr std::uint64_t reserve = 200ull * 1024 * 1024;
    RepairFixtures::CapturedLog log;
    {
        const ScopedAvailableMemory memory(reserve + 12 * 330 + 1);
        EXPECT_TRUE(source->isEnoughMemoryToDuplicate());
    }
    EXPECT_EQ(log.linesWith("ObjectEx::isEnoughMemoryToDuplicate():; memAvail = 209719161; memReq = 3960, 12"), 1)
        << log.text;
    {
        const ScopedAvailableMemory memory(reserve + 12 * 330);
        EXPECT_FALSE(source->isEnoughMemoryToDuplicate());
        // A virtual copy holds no triangles of its own.
        EXPECT_TRUE(copy->isEnoughMemoryToDuplicate());
    }
}

// A progress display that fails at its n-th report: the failure leaves the copy half made.
TEST(ObjectExCopies, AFailureInTheMirroredCopyIsPassedOnWithTheCopyFreed)
{
    std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::sphere({}, 3, 8, 12));
    for (int failingReport : {1, 2, 3}) {
        SCOPED_TRACE(failingReport);
        int reports = 0;
        bool closed = false;
        progressEnabled = true;
        installProgressSink([&](int value, unsigned, const std::wstring &, const std::wstring &, const std::wstring &) {
            if (value == -1) {
                closed = true;
                return;
            }
            if (++reports == failingReport)
                throw std::bad_alloc();
        });
        RepairFixtures::CapturedLog log;
        EXPECT_THROW(source->mirror(1, 0, 2), std::bad_alloc);
        installProgressSink(nullptr);
        EXPECT_TRUE(closed);
        EXPECT_EQ(log.linesWith("ObjectEx::mirror copy exception."), 1);
    }
    // Nothing was left behind: the sanitizer's leak check sees the copies freed.
    EXPECT_EQ(checkMeshConsistency(*source), "");
}

TEST(ObjectExCopies, BadArgumentsMakeNoMirroredCopy)
{
    std::unique_ptr<SceneTestObject> source = importedObject(MeshShapes::cube(2));
    const SceneMessageRecorder recorder;
    const ProgressRecorder progress;
    EXPECT_EQ(source->mirror(-1, 0, 1), nullptr);
    EXPECT_EQ(source->mirror(3, 0, 1), nullptr);
    EXPECT_EQ(source->mirror(0, std::numeric_limits<double>::quiet_NaN(), 1), nullptr);
    EXPECT_EQ(source->mirror(0, std::numeric_limits<double>::infinity(), 1), nullptr);
    EXPECT_TRUE(recorder.messages().empty());
    EXPECT_TRUE(progress.reports.empty());
}

TEST(ObjectExCopies, CopyMeshToCopiesTheShownMeshWhereItsSourceHasIt)
{
    std::unique_ptr<SceneTestObject> source = importedObject(cornerTetrahedron());
    const std::unique_ptr<ObjectEx> copy = virtualCopyOf(*source, turnedStretchedAndMoved());
    for (const ObjectEx *from : {static_cast<const ObjectEx *>(source.get()), static_cast<const ObjectEx *>(copy.get())}) {
        StlObject target;
        EXPECT_EQ(from->copyMeshTo(target), 0);
        expectTriangles(target, liveTriangleCorners(*source));
    }
}

// A 4 mm square through the 10 mm cube along -z: the part, 160 mm³, is named after the
// object with nothing between, keeps the id -1 and the object's view mode; the object keeps
// 840 mm³ and a fresh octree. A profile around the whole cube cuts nothing off.
TEST(ObjectExCopies, InsideCopyOfAToothedCutIsNamedAfterTheObject)
{
    std::unique_ptr<SceneTestObject> cube = importedObject(MeshShapes::cube(10));
    cube->setName(QStringLiteral("cube"));
    cube->setViewMode(3);
    cube->setModified(false);
    BasicCutter cutter;
    setDownwardRectangle(cutter, 3, 3, 7, 7);
    std::vector<StlTriangle *> added, removed;
    BasicCutResult result = BasicCutResult::Refused;
    const std::unique_ptr<ObjectEx> part(cutKeepingNoUndo(*cube, cutter, added, removed, result));
    ASSERT_TRUE(part);
    EXPECT_EQ(result, BasicCutResult::Cut);
    EXPECT_EQ(part->name(), QStringLiteral("inside_of_cube"));
    EXPECT_EQ(part->id(), -1);
    EXPECT_EQ(part->viewMode(), 3);
    EXPECT_TRUE(part->isModified());
    EXPECT_TRUE(part->isMeshReady());
    EXPECT_EQ(part->shells().size(), 1u);
    EXPECT_EQ(checkMeshConsistency(*part), "");
    EXPECT_NEAR(part->volume(), 160, 1e-6);
    EXPECT_FALSE(added.empty());
    EXPECT_TRUE(cube->isModified());
    EXPECT_TRUE(cube->hasOctree());
    cube->computeAreaAndVolume();
    EXPECT_NEAR(cube->volume(), 840, 1e-6);
    cutter.reset();

    std::unique_ptr<SceneTestObject> other = importedObject(MeshShapes::cube(10));
    BasicCutter around;
    setDownwardRectangle(around, -5, -5, 15, 15);
    std::vector<StlTriangle *> none, gone;
    EXPECT_EQ(cutKeepingNoUndo(*other, around, none, gone, result), nullptr);
    EXPECT_EQ(result, BasicCutResult::Nothing);
    EXPECT_EQ(other->liveTriangleCount(), 12u);
    around.release();
    cutter.release();
}

// The object's octree after the cut, built with its triangles on the cores (blocks forced
// small here), answers as a plain rebuild's does: every vertex found, the same ray hits.
TEST(ObjectExCopies, TheCutObjectsOctreeAnswersAsARebuildDoes)
{
    const SmallParallelBlocks blocks(64);
    std::unique_ptr<SceneTestObject> cube = importedObject(MeshShapes::subdividedCube(10, 8));
    BasicCutter cutter;
    setDownwardRectangle(cutter, 2.5, 2.5, 6.5, 7.5);
    std::vector<StlTriangle *> added, removed;
    BasicCutResult result = BasicCutResult::Refused;
    const std::unique_ptr<ObjectEx> part(cutKeepingNoUndo(*cube, cutter, added, removed, result));
    ASSERT_TRUE(part);
    const auto answers = [&cube] {
        std::vector<Point3d> hits;
        for (double x = 0.3; x < 10; x += 0.7)
            for (double y = 0.2; y < 10; y += 0.9)
                cube->rayHitPoints({x, y, -5}, {0, 0, 1}, hits);
        std::vector<const StlVertex *> found;
        for (const StlVertex *v : cube->vertices())
            found.push_back(cube->findVertex(v->position()));
        return std::make_pair(hits, found);
    };
    const auto afterCut = answers();
    cube->rebuildOctree();
    const auto rebuilt = answers();
    EXPECT_EQ(afterCut.first, rebuilt.first);
    EXPECT_EQ(afterCut.second, rebuilt.second);
    EXPECT_GT(afterCut.first.size(), 100u);
    cutter.release();
}

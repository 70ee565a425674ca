#include "SceneFixtures.h"

#include "CoarseWrapCells.h"
#include "MeshConsistency.h"
#include "Progress.h"
#include "RepairFixtures.h"
#include "SceneMessageRecorder.h"
#include "ScopedMemoryCheck.h"
#include "StlShell.h"

#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

std::unique_ptr<SceneTestObject> namedCube(double side, const char *name)
{
    std::unique_ptr<SceneTestObject> cube = importedObject(MeshShapes::cube(side));
    cube->setName(QString::fromLatin1(name));
    return cube;
}

// The first two texts of every progress report while it lives.
struct ProgressTexts
{
    struct Report
    {
        int value;
        unsigned task;
        std::wstring text1, text2;
    };
    std::vector<Report> reports;

    ProgressTexts()
    {
        progressEnabled = true;
        installProgressSink([this](int value, unsigned task, const std::wstring &text1, const std::wstring &text2,
                                   const std::wstring &) { reports.push_back({value, task, text1, text2}); });
    }
    ~ProgressTexts() { installProgressSink(nullptr); }
    ProgressTexts(const ProgressTexts &) = delete;
    ProgressTexts &operator=(const ProgressTexts &) = delete;
};

// A progress display that fails with the given throw at its first report on task 48, the
// shrink wrap's; the failure comes while the wrap is half made.
class FailingWrapProgress
{
public:
    explicit FailingWrapProgress(std::function<void()> fail)
    {
        progressEnabled = true;
        installProgressSink([fail](int, unsigned task, const std::wstring &, const std::wstring &,
                                   const std::wstring &) {
            if (task == 48)
                fail();
        });
    }
    ~FailingWrapProgress() { installProgressSink(nullptr); }
    FailingWrapProgress(const FailingWrapProgress &) = delete;
    FailingWrapProgress &operator=(const FailingWrapProgress &) = delete;
};

} // namespace

// An inside wall goes into the octree it finds; an outside wall, or a wall in an object
// without octree, leaves the octree to be built again. The progress display names the
// object and the side.
TEST(ObjectExHollow, TheOctreeFollowsTheWall)
{
    struct Case
    {
        const char *name;
        bool inside;
        bool withOctree;
        bool octreeAfter;
        const wchar_t *side;
    };
    const Case cases[] = {
        {"inside, octree", true, true, true, L"inside"},
        {"outside, octree", false, true, false, L"outside"},
        {"inside, no octree", true, false, false, L"inside"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SceneTestObject> cube = namedCube(20, "box");
        if (c.withOctree)
            cube->rebuildOctree();
        const std::uint32_t before = cube->liveTriangleCount();
        const ProgressTexts progress;
        RepairFixtures::CapturedLog log;
        std::vector<StlShell *> newShells;
        EXPECT_EQ(cube->createHollow(2, 0, c.inside, newShells), 0);
        EXPECT_EQ(newShells.size(), 1u);
        EXPECT_GT(cube->liveTriangleCount(), before);
        EXPECT_EQ(cube->hasOctree(), c.octreeAfter);
        EXPECT_EQ(checkMeshConsistency(*cube), "");
        EXPECT_EQ(log.linesWith("..create hollow object: box"), 1) << log.text;
        ASSERT_FALSE(progress.reports.empty());
        EXPECT_EQ(progress.reports[0].value, -2);
        EXPECT_EQ(progress.reports[0].task, 46u);
        EXPECT_EQ(progress.reports[0].text1, L"box");
        EXPECT_EQ(progress.reports[0].text2, c.side);
    }
}

// Nothing changes, the octree included: walls no object can take, a virtual copy, and a
// wall the mesh core refuses (an inside wall thicker than the cube allows).
TEST(ObjectExHollow, NothingHappensForAWallItCannotTake)
{
    std::unique_ptr<SceneTestObject> cube = namedCube(20, "box");
    cube->rebuildOctree();
    const std::unique_ptr<ObjectEx> copy(cube->createVirtualCopy(2));
    struct Case
    {
        const char *name;
        ObjectEx *object;
        double thickness;
        bool inside;
    };
    const Case cases[] = {
        {"zero", cube.get(), 0, true},          {"negative", cube.get(), -1, false},
        {"not a number", cube.get(), NaN, true}, {"infinite", cube.get(), Infinity, false},
        {"virtual copy", copy.get(), 2, false}, {"thicker than the cube allows", cube.get(), 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Point3d> positions = vertexPositions(*cube);
        const std::uint32_t triangles = cube->triangleCount();
        std::vector<StlShell *> newShells;
        EXPECT_EQ(c.object->createHollow(c.thickness, 50, c.inside, newShells), 0);
        EXPECT_TRUE(newShells.empty());
        EXPECT_EQ(cube->triangleCount(), triangles);
        EXPECT_EQ(vertexPositions(*cube), positions);
        EXPECT_TRUE(cube->hasOctree());
        EXPECT_EQ(copy->triangleCount(), 0u);
    }
}

// The wrap of a 20 mm cube at the coarsest speed: a new closed object with this object's
// id, name, colour, lock and tab, ready; out-of-range speeds are clamped.
TEST(ObjectExShrinkWrap, WrapTakesTheObjectsIdentityAndIsReady)
{
    const CoarseWrapCells coarse;
    const ScopedMemoryCheck memory([](std::uint64_t) { return true; });
    std::unique_ptr<SceneTestObject> cube = namedCube(20, "block");
    cube->setId(12);
    cube->setColorVector({0.25f, 0.5f, 0.75f});
    cube->setLocked(true);
    cube->setTabMode(3);
    const std::vector<Point3d> positions = vertexPositions(*cube);

    const std::unique_ptr<ObjectEx> wrap(cube->shrinkWrap(1));
    ASSERT_TRUE(wrap);
    EXPECT_EQ(wrap->id(), 12);
    EXPECT_EQ(wrap->name(), QStringLiteral("block"));
    EXPECT_EQ(wrap->colorVector(), cube->colorVector());
    EXPECT_TRUE(wrap->isDisplayDirty());
    EXPECT_TRUE(wrap->isLocked());
    EXPECT_EQ(wrap->tabMode(), 3);
    EXPECT_TRUE(wrap->isMeshReady());
    EXPECT_GT(wrap->liveTriangleCount(), 0u);
    EXPECT_EQ(wrap->shells().size(), 1u);
    EXPECT_EQ(checkMeshConsistency(*wrap), "");
    EXPECT_EQ(vertexPositions(*cube), positions);

    const std::unique_ptr<ObjectEx> belowRange(cube->shrinkWrap(-5));
    ASSERT_TRUE(belowRange);
    EXPECT_EQ(belowRange->liveTriangleCount(), wrap->liveTriangleCount());
    EXPECT_EQ(vertexPositions(*belowRange), vertexPositions(*wrap));
}

// Without a memory check the mesh core will not start blind: the information message, no
// object. A virtual copy holds no mesh to wrap: no object and no message.
TEST(ObjectExShrinkWrap, RefusalShowsTheMessageAndGivesNoObject)
{
    std::unique_ptr<SceneTestObject> cube = namedCube(20, "block");
    const std::unique_ptr<ObjectEx> copy(cube->createVirtualCopy(2));
    {
        const SceneMessageRecorder recorder;
        EXPECT_EQ(cube->shrinkWrap(50), nullptr);
        const std::vector<SceneMessageRecorder::Message> messages = recorder.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].icon, SceneMessage::Information);
        EXPECT_EQ(messages[0].text, QStringLiteral("Not enough memory to shrink wrap object!"));
        EXPECT_EQ(messages[0].buttons, SceneMessage::Buttons(SceneMessage::Ok));
        EXPECT_EQ(messages[0].defaultButton, SceneMessage::Ok);
    }
    const ScopedMemoryCheck memory([](std::uint64_t) { return true; });
    const SceneMessageRecorder recorder;
    EXPECT_EQ(copy->shrinkWrap(50), nullptr);
    EXPECT_TRUE(recorder.messages().empty());
}

// A failure while the wrap is half made: one that carries a text is logged and ends in no
// object, this object ready again; an allocation failure goes on to the caller. Either way
// the half-made wrap is freed (the sanitizer's leak check).
TEST(ObjectExShrinkWrap, FailuresOnTheWayFreeTheHalfMadeWrap)
{
    const CoarseWrapCells coarse;
    const ScopedMemoryCheck memory([](std::uint64_t) { return true; });
    std::unique_ptr<SceneTestObject> cube = namedCube(20, "block");
    int reports = 0;
    {
        // Late in the run, once the wrap holds triangles.
        const FailingWrapProgress failing([&reports] {
            if (++reports == 4)
                throw std::runtime_error("the grid gave up");
        });
        RepairFixtures::CapturedLog log;
        cube->setMeshReady(false);
        EXPECT_EQ(cube->shrinkWrap(1), nullptr);
        EXPECT_TRUE(cube->isMeshReady());
        EXPECT_EQ(log.linesWith("the grid gave up"), 1) << log.text;
    }
    EXPECT_GE(reports, 4);
    {
        const FailingWrapProgress failing([] { throw std::bad_alloc(); });
        EXPECT_THROW(cube->shrinkWrap(1), std::bad_alloc);
    }
    EXPECT_EQ(checkMeshConsistency(*cube), "");
}

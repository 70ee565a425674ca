#pragma once

#include "SceneFixtures.h"

#include "MeshOctree.h"
#include "ObjectCalcThread.h"
#include "StlTriangle.h"

#include <QSemaphore>
#include <QThread>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

// Scene objects that let a test hold a calculation task at a known point, make a pass
// throw, or keep counts open; and what the tests measure of their results.

// Holds the thread that passes it once, armed, until the test lets it go.
class ThreadGate
{
public:
    void arm() { m_armed = true; }
    // On the held thread.
    void pass()
    {
        if (m_armed.exchange(false)) {
            m_entered.release();
            m_proceed.acquire();
        }
    }
    // On the test's thread: the held thread has arrived.
    bool waitEntered(int timeoutMs = 10000) { return m_entered.tryAcquire(1, timeoutMs); }
    void release() { m_proceed.release(); }

private:
    std::atomic<bool> m_armed{false};
    QSemaphore m_entered;
    QSemaphore m_proceed;
};

// An object whose restart polls from one slot's thread go through a gate: the first poll
// of that slot's pass waits there. It also counts the polls from that thread that found a
// restart request, and can make one poll throw.
class GatedObject : public SceneTestObject
{
public:
    ~GatedObject() override
    {
        // Its overrides must not run once it is half destroyed.
        m_gate.release();
        waitForCalcThreads();
    }

    // Gate the next pass of slot `task` at its first poll.
    void gateTask(int task)
    {
        m_gatedThread = calcThread(task);
        m_gate.arm();
    }
    // Watch the polls of a thread without holding it (for throwAtNextPoll).
    void watchThread(QThread *thread) { m_gatedThread = thread; }
    ThreadGate &gate() { return m_gate; }
    int restartsSeen() const { return m_restartsSeen; }
    // The next poll from the gated slot's thread throws what the maker makes.
    void throwAtNextPoll(std::function<void()> thrower) { m_thrower = std::move(thrower); }

    bool isCalcTaskRestarting(int task) const override
    {
        const bool fromGatedThread = QThread::currentThread() == m_gatedThread;
        if (fromGatedThread) {
            m_gate.pass();
            if (m_thrower) {
                std::function<void()> thrower;
                std::swap(thrower, m_thrower);
                thrower();
            }
        }
        const bool restarting = ObjectEx::isCalcTaskRestarting(task);
        if (fromGatedThread && restarting)
            ++m_restartsSeen;
        return restarting;
    }

private:
    mutable ThreadGate m_gate;
    std::atomic<QThread *> m_gatedThread{nullptr};
    mutable std::atomic<int> m_restartsSeen{0};
    mutable std::function<void()> m_thrower;
};

// The seven counts the fixed state and the wizard read; a count set here answers in place
// of the mesh's. One count can throw once, as a failing pass would.
class CountedObject : public SceneTestObject
{
public:
    enum Count { Inverted, BadEdges, NearBadEdges, ValidHoles, Overlaps, Intersections, NoiseShells, CountKinds };

    ~CountedObject() override { waitForCalcThreads(); }

    void force(Count count, int value) { m_forced[count] = value; }
    void throwOnce(Count count, std::function<void()> thrower)
    {
        m_throwing = count;
        m_thrower = std::move(thrower);
    }

    int invertedTriangleCount() const override { return answer(Inverted, SceneTestObject::invertedTriangleCount()); }
    int badEdgeCount() const override { return answer(BadEdges, SceneTestObject::badEdgeCount()); }
    int nearBadEdgeCount() const override { return answer(NearBadEdges, SceneTestObject::nearBadEdgeCount()); }
    int validHoleCount() const override { return answer(ValidHoles, SceneTestObject::validHoleCount()); }
    int overlapCount() const override { return answer(Overlaps, SceneTestObject::overlapCount()); }
    int intersectionCount() const override { return answer(Intersections, SceneTestObject::intersectionCount()); }
    int noiseShellCount() const override { return answer(NoiseShells, SceneTestObject::noiseShellCount()); }

private:
    int answer(Count count, int real) const
    {
        if (m_throwing == count && m_thrower) {
            std::function<void()> thrower;
            std::swap(thrower, m_thrower);
            thrower();
        }
        return m_forced[count] >= 0 ? m_forced[count] : real;
    }

    std::array<int, CountKinds> m_forced{-1, -1, -1, -1, -1, -1, -1};
    mutable int m_throwing = -1;
    mutable std::function<void()> m_thrower;
};

// The shape built into a new object of type T as an import builds it.
template <typename T>
std::unique_ptr<T> importedAs(const MeshShape &shape)
{
    auto object = std::make_unique<T>();
    MeshShapes::buildImported(*object, shape);
    return object;
}

// A closed sphere of 528 triangles.
inline MeshShape smallSphere() { return MeshShapes::sphere({0, 0, 0}, 10, 12, 24); }

// The triangle array grows to `entries` with soft-deleted records on the first three
// vertices, which do not list them: the wizard counts such entries, the passes skip them.
inline void padTriangleArray(StlObject &object, std::uint32_t entries)
{
    std::vector<StlTriangle *> padding;
    for (std::uint32_t i = object.triangleCount(); i < entries; ++i) {
        auto *t = new StlTriangle();
        for (int k = 0; k < 3; ++k)
            t->setVertex(k, object.vertices()[static_cast<std::size_t>(k)]);
        t->setDeleted(true);
        padding.push_back(t);
    }
    object.appendTriangleArray(static_cast<std::uint32_t>(padding.size()), padding.data());
}

// What the mesh octree holds: the distinct live triangles of its leaves, and whether a
// leaf holds one triangle twice.
struct OctreeContents
{
    std::set<const StlTriangle *> triangles;
    bool repeatsInLeaf = false;
};

inline void collectOctree(const MeshOctree &node, OctreeContents &out)
{
    if (node.isLeaf()) {
        std::set<const StlTriangle *> leaf;
        for (std::uint32_t i = 0; i < node.triangleCount(); ++i) {
            const StlTriangle *t = node.triangles()[i];
            if (t->isDeleted())
                continue;
            out.repeatsInLeaf = out.repeatsInLeaf || !leaf.insert(t).second;
            out.triangles.insert(t);
        }
        return;
    }
    for (int i = 0; i < 8; ++i)
        if (const MeshOctree *child = node.child(i))
            collectOctree(*child, out);
}

inline OctreeContents octreeContents(const StlObject &object)
{
    OctreeContents contents;
    if (object.octreeRoot())
        collectOctree(*object.octreeRoot(), contents);
    return contents;
}

// The octree holds every live triangle, none twice in a leaf.
inline bool octreeIsComplete(const StlObject &object)
{
    const OctreeContents contents = octreeContents(object);
    return object.octreeRoot() && !contents.repeatsInLeaf && contents.triangles.size() == object.liveTriangleCount();
}

#include "ParallelLoop.h"

#include "ParallelFailure.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sched.h>

// The pool: one loop at a time is handed to the workers, which sleep on a condition
// variable in between. Each block is claimed through one atomic counter, so blocks of
// uneven cost spread themselves over the threads that are awake. The calling thread
// takes blocks too and, once none is left, waits until the workers have left the loop,
// so that nothing touches the loop's state after it returns.

namespace {

std::atomic<bool> serialForced{false};
// 0 while loops go by SerialBelow.
std::atomic<std::size_t> serialBelowSet{0};
// Set on the workers and on a thread while it runs a block: a loop started there runs
// on that thread alone.
thread_local bool insideBlock = false;

int availableCores()
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// One loop handed to the pool.
struct Loop
{
    std::size_t count;
    const std::function<void(std::size_t)> &body;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> halted{false}; // a block failed, or the stop check answered true
    ParallelFailure failure;
    int workersInside = 0; // guarded by the pool's mutex

    Loop(std::size_t blocks, const std::function<void(std::size_t)> &f) : count(blocks), body(f) {}

    // Runs the next unclaimed block; false when there is none left to start.
    bool runNextBlock()
    {
        if (halted.load(std::memory_order_relaxed))
            return false;
        const std::size_t b = next.fetch_add(1, std::memory_order_relaxed);
        if (b >= count)
            return false;
        if (!failure.run([&] { body(b); }))
            halted.store(true, std::memory_order_relaxed);
        return true;
    }
};

class WorkerPool
{
public:
    // Never destroyed: a loop run from a static destructor must still find its workers,
    // which end with the process.
    static WorkerPool &instance()
    {
        static WorkerPool *pool = new WorkerPool(availableCores() - 1);
        return *pool;
    }
    // The side pool, for work beside a loop of the first.
    static WorkerPool &aside()
    {
        static WorkerPool *pool = new WorkerPool(std::min(Parallel::SideThreads, availableCores()) - 1);
        return *pool;
    }

    int workerCount() const { return m_workerCount; }

    // Runs the loop with the workers; false, having run nothing, when another thread's
    // loop holds them.
    bool tryRun(Loop &loop, const Parallel::StopCheck &stop, bool &stopped)
    {
        std::unique_lock<std::mutex> holding(m_holder, std::try_to_lock);
        if (!holding)
            return false;
        if (stop && stop()) {
            stopped = true;
            return true;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_loop = &loop;
            ++m_generation;
        }
        const std::size_t helpers = std::min<std::size_t>(loop.count - 1, std::size_t(m_workerCount));
        for (std::size_t i = 0; i < helpers; ++i)
            m_wake.notify_one();
        stopped = runOnCaller(loop, stop);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_loop = nullptr;
        m_left.wait(lock, [&] { return loop.workersInside == 0; });
        return true;
    }

private:
    explicit WorkerPool(int workers) : m_workerCount(workers)
    {
        for (int i = 0; i < workers; ++i)
            std::thread([this] { work(); }).detach();
    }

    // The calling thread's share, the stop check asked after each of its blocks while
    // blocks are left; true when the check ended the loop.
    static bool runOnCaller(Loop &loop, const Parallel::StopCheck &stop)
    {
        insideBlock = true;
        bool stopped = false;
        while (loop.runNextBlock())
            if (stop && loop.next.load(std::memory_order_relaxed) < loop.count && stop()) {
                stopped = true;
                loop.halted.store(true, std::memory_order_relaxed);
            }
        insideBlock = false;
        return stopped;
    }

    void work()
    {
        insideBlock = true;
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_loop && m_generation != seen; });
            seen = m_generation;
            Loop &loop = *m_loop;
            ++loop.workersInside;
            lock.unlock();
            while (loop.runNextBlock()) {
            }
            lock.lock();
            if (--loop.workersInside == 0)
                m_left.notify_all();
        }
    }

    const int m_workerCount;
    std::mutex m_holder; // held by the thread whose loop the workers run
    std::mutex m_mutex;  // guards m_loop, m_generation and the loop's workersInside
    std::condition_variable m_wake;
    std::condition_variable m_left;
    Loop *m_loop = nullptr;
    std::uint64_t m_generation = 0;
};

// In order on the calling thread; true when the stop check ended the loop.
bool runInOrder(std::size_t count, const std::function<void(std::size_t)> &body, const Parallel::StopCheck &stop)
{
    for (std::size_t b = 0; b < count; ++b) {
        if (stop && stop())
            return true;
        body(b);
    }
    return false;
}

} // namespace

namespace Parallel {

std::size_t serialBelow()
{
    const std::size_t set = serialBelowSet.load();
    return set ? set : SerialBelow;
}

void setSerialBelowForTests(std::size_t work) { serialBelowSet.store(work); }

void forceSerial(bool on) { serialForced.store(on); }

bool isSerialForced() { return serialForced.load(); }

int threadCount() { return isSerialForced() ? 1 : WorkerPool::instance().workerCount() + 1; }

namespace {

// How many blocks blocksFor cuts the loop into.
std::size_t blockCount(std::size_t n, std::size_t weight, int perThread)
{
    const std::size_t work = n * std::max<std::size_t>(weight, 1);
    const std::size_t threshold = serialBelow();
    if (work < threshold) // without asking for the workers, which start on first use
        return 1;
    const std::size_t most = std::size_t(threadCount()) * std::size_t(std::max(perThread, 1));
    return std::max<std::size_t>(std::min({std::max<std::size_t>(work / threshold, 2), most, n}), 1);
}

} // namespace

bool runsOnCores(std::size_t n, std::size_t weight) { return blockCount(n, weight, 1) > 1; }

Blocks blocksFor(std::size_t n, std::size_t weight, int perThread)
{
    const std::size_t count = blockCount(n, weight, perThread);
    Blocks blocks;
    blocks.starts.resize(count + 1);
    for (std::size_t b = 0; b <= count; ++b)
        blocks.starts[b] = n * b / count;
    return blocks;
}

bool runBlocks(std::size_t count, const std::function<void(std::size_t)> &body, bool onCores, const StopCheck &stop)
{
    if (count > 1 && onCores && !insideBlock && !isSerialForced()) {
        Loop loop(count, body);
        bool stopped = false;
        if (WorkerPool::instance().tryRun(loop, stop, stopped)) {
            loop.failure.rethrow();
            return !stopped;
        }
    }
    return !runInOrder(count, body, stop);
}

void runBlocksAside(std::size_t count, const std::function<void(std::size_t)> &body)
{
    if (count > 1 && !insideBlock && !isSerialForced()) {
        Loop loop(count, body);
        bool stopped = false;
        if (WorkerPool::aside().tryRun(loop, {}, stopped)) {
            loop.failure.rethrow();
            return;
        }
    }
    runInOrder(count, body, {});
}

} // namespace Parallel

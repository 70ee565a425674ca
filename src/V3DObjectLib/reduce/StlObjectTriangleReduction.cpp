#include "StlObject.h"

#include "HoleLoop.h"
#include "OffsetProgress.h"
#include "Progress.h"
#include "ParallelLoop.h"
#include "ReductionCandidate.h"
#include "RecordStash.h"
#include "RemovalSchedule.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <deque>

// The two modes of the triangle reduction: by percentage (the reduction command) and by
// error bound (the end of the shrink wrap). Costs are not updated after each removal:
// the vertices around a refilled hole are flagged and skipped, and only they are costed
// again once per batch.

namespace {

// Room each vertex removal is expected to need; the stacks grow past it for large fans.
constexpr std::size_t RetiredTriangleRoom = 1000;
constexpr std::size_t RetiredEdgeRoom = 3000;
// A cost below this is no cost at all (planeCost's -1).
constexpr double LowestQueuedCost = -1e-6;

int percentOf(double share, int total) { return static_cast<int>(share * total); }

void reportShrinkWrapProgress(int value) { callProgressSink(value, ShrinkWrapProgressTask); }

// The queue's order is by cost, scattered over memory: the vertices a few candidates
// ahead, and the fans of the nearer ones, are asked for before the loop reaches them.
constexpr std::ptrdiff_t VertexAhead = 16;
constexpr std::ptrdiff_t FanAhead = 8;
// A vertex removal costs about this many light items (some ten microseconds).
constexpr std::size_t RemovalWeight = 4096;

// Inlined where it is called: the compiler takes a function that only prefetches for one
// without effect and drops its calls.
[[gnu::always_inline]] inline void prefetchAhead(CandidateQueue &queue)
{
    const std::ptrdiff_t waiting = queue.end() - queue.begin();
    if (waiting > VertexAhead)
        __builtin_prefetch(queue.begin()[VertexAhead].vertex);
    if (waiting > FanAhead) {
        const StlVertex *v = queue.begin()[FanAhead].vertex;
        for (std::uint32_t i = 0; i < v->triangleCount(); ++i)
            __builtin_prefetch(v->triangleAt(i));
    }
}

// Scheduling reads the flags of the candidate's vertex, its kept ring and the marks of the
// ring vertices: those a few candidates ahead are asked for before the loop reaches them.
void prefetchScheduling(CandidateQueue &queue, const RemovalSchedule &schedule)
{
    const std::ptrdiff_t waiting = queue.end() - queue.begin();
    if (waiting > VertexAhead) {
        __builtin_prefetch(queue.begin()[VertexAhead].vertex);
        schedule.prefetchKeptRing(queue.begin()[VertexAhead]);
    }
    if (waiting > FanAhead)
        schedule.prefetchRing(queue.begin()[FanAhead]);
}

// The found candidates costed on the cores; those with a cost join the queue in the order found.
template <typename Cost>
void queueCosted(std::vector<ReductionCandidate> &found, CandidateQueue &queue, Cost cost)
{
    std::vector<unsigned char> kept;
    costKeepingOrder(found, kept, cost);
    queue.reserve(queue.size() + found.size());
    for (const ReductionCandidate &c : found)
        queue.push(c);
}

// The vertices classified by classifyVertices, in list order, but for the border ones,
// with their scratch flags cleared.
std::vector<ReductionCandidate> classifiedCandidates(const std::deque<StlVertex *> &vertices, std::uint32_t vertexCount)
{
    const std::size_t count = std::min<std::size_t>(vertexCount, vertices.size());
    std::vector<ReductionCandidate> found;
    found.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        StlVertex *v = vertices[i];
        ReductionCandidate c{v, v->flags(), static_cast<std::uint32_t>(i), -1};
        // Border vertices are no candidates, and their class is kept in the candidates
        // alone: a 2 left at a vertex would be taken for a crease neighbour later.
        v->setFlags(0);
        if (c.vertexClass != ReductionCandidate::Border)
            found.push_back(c);
    }
    return found;
}

// The flagged candidates take `cost`'s cost (false: they leave the queue), their flags
// cleared first, and the queue is in cost order again; `numbers` as recostAndSort's.
template <typename Cost>
void recostFlagged(CandidateQueue &queue, std::size_t numbers, Cost cost)
{
    queue.recostAndSort(
        numbers, [](const ReductionCandidate &c) { return c.vertex->flags() != 0; },
        [&cost](ReductionCandidate &c) {
            c.vertex->setFlags(0);
            return cost(c);
        });
}

} // namespace

void StlObject::beginReduction()
{
    m_removalWork.retiredTriangles.reserve(RetiredTriangleRoom);
    m_removalWork.retiredEdges.reserve(RetiredEdgeRoom);
    clearSurfaceNumbers();
    // Fans are found through the edges; a mesh loaded without them gets them now.
    if (m_edgeCount == 0 && m_liveTriangles > 0)
        buildEdges(false);
}

void StlObject::endReduction()
{
    m_removalWork = VertexRemovalWork();
}

VertexRemovalWork &StlObject::removalWork()
{
    VertexRemovalWork *scoped = RemovalWorkScope::current();
    return scoped ? *scoped : m_removalWork;
}

// --- candidates ------------------------------------------------------------------------

void StlObject::classifyVertices()
{
    for (StlVertex *v : m_vertices)
        v->setFlags(ReductionCandidate::Interior);
    // Border and NonManifold ends first, so that a crease never lowers them.
    for (std::uint32_t i = 0; i < m_edgeCount; ++i) {
        StlEdge *e = m_edges[i];
        if (e->kind() == EdgeKind::Border || e->kind() == EdgeKind::NonManifold)
            for (int end = 0; end < 2; ++end)
                e->vertex(end)->setFlags(ReductionCandidate::Border);
    }
    for (std::uint32_t i = 0; i < m_edgeCount; ++i) {
        StlEdge *e = m_edges[i];
        if (e->kind() == EdgeKind::Regular || e->isRetired())
            continue;
        for (int end = 0; end < 2; ++end)
            if (e->vertex(end)->flags() == ReductionCandidate::Interior)
                e->vertex(end)->setFlags(ReductionCandidate::Crease);
    }
}

bool StlObject::costCandidate(ReductionCandidate &c) const
{
    const StlVertex &v = *c.vertex;
    if (c.vertexClass == ReductionCandidate::Border) {
        c.cost = v.borderCost();
    } else {
        c.cost = c.vertexClass == ReductionCandidate::Crease ? v.creaseCost() : -1;
        // Not two crease neighbours: the crease does not run straight through the vertex.
        if (c.cost < 0) {
            c.vertexClass = ReductionCandidate::Interior;
            c.cost = v.planeCost();
        }
    }
    return c.cost > LowestQueuedCost;
}

void StlObject::collectVertexCandidates(CandidateQueue &queue)
{
    classifyVertices();
    std::vector<ReductionCandidate> found = classifiedCandidates(m_vertices, m_vertexCount);
    queueCosted(found, queue, [this](ReductionCandidate &c) { return costCandidate(c); });
}

void StlObject::collectMarkedVertexCandidates(CandidateQueue &queue)
{
    classifyVertices();
    const std::size_t count = std::min<std::size_t>(m_vertexCount, m_vertices.size());
    std::vector<ReductionCandidate> found;
    for (std::size_t i = 0; i < count; ++i) {
        StlVertex *v = m_vertices[i];
        ReductionCandidate c{v, v->flags(), static_cast<std::uint32_t>(i), -1};
        v->setFlags(0);
        if (v->allLiveTrianglesMarked())
            found.push_back(c);
    }
    queueCosted(found, queue, [this](ReductionCandidate &c) { return costCandidate(c); });
}

void StlObject::recostFlaggedCandidates(CandidateQueue &queue)
{
    recostFlagged(queue, std::min<std::size_t>(m_vertexCount, m_vertices.size()),
                  [this](ReductionCandidate &c) { return costCandidate(c); });
}

// --- percentage mode -----------------------------------------------------------------

int StlObject::reduceTriangles(float percent)
{
    if (!std::isfinite(percent) || !(percent < 100))
        return 0;
    beginReduction();
    reduceByPercentage(percent);
    deleteOctree();
    const std::uint64_t deleted = m_triangleCount - std::min(m_triangleCount, m_liveTriangles);
    if (std::uint64_t(m_triangleCount) < 10 * deleted) {
        rebuildFromLiveTriangles();
        buildEdges(false);
    } else {
        dropOrphanVertices();
    }
    endReduction();
    reportProgressDone();
    return 1;
}

int StlObject::reduceByPercentage(float percent)
{
    CandidateQueue queue;
    double base = m_liveTriangles;
    if (m_markReducedTriangles) {
        collectMarkedVertexCandidates(queue);
        base = 0;
        for (std::uint32_t i = 0; i < m_triangleCount; ++i)
            if (!m_triangles[i]->isDeleted() && m_triangles[i]->isMarked())
                ++base;
    } else {
        collectVertexCandidates(queue);
    }
    const int target = static_cast<int>(double(percent) * base * 0.01);
    int batch = static_cast<int>(target * 0.25);
    int removed = 0;
    queue.sort();
    while (removed < target) {
        for (int k = 0; k < batch && queue.size() > 4; ++k) {
            reportProgress(removed + percentOf(0.05, target), percentOf(1.15, target));
            prefetchAhead(queue);
            const ReductionCandidate c = queue.takeFront();
            if (c.vertex->flags() != 0) {
                queue.push(c);
            } else if (c.cost <= m_octreeSize) {
                removeVertex(c);
                removed += 2;
            }
        }
        batch = std::max(5, percentOf(0.25, target - removed));
        if (queue.size() < 6)
            break;
        recostFlaggedCandidates(queue);
    }
    return 0;
}

// --- bound mode ----------------------------------------------------------------------

void StlObject::runRemovalSchedule(RemovalSchedule &schedule)
{
    if (schedule.empty())
        return;
    std::vector<std::uint32_t> order;
    std::vector<std::size_t> starts;
    schedule.byWave(order, starts);
    std::atomic<std::size_t> unflagged{0};
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        const Parallel::Blocks blocks = Parallel::blocksFor(starts[k + 1] - starts[k], RemovalWeight, 4);
        std::deque<VertexRemovalWork> &works = schedule.works(blocks.count());
        Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
            VertexRemovalWork &work = works[b];
            RemovalWorkScope scope(work);
            // Each removal makes and frees a hole loop and its nodes: the block reuses them.
            RecordStash<HoleLoop> loops;
            RecordStash<HoleNode> nodes;
            for (std::size_t i = starts[k] + begin; i < starts[k] + end; ++i) {
                work.order = order[i];
                removeVertex(schedule.candidate(order[i]));
                if (!schedule.ringFlagged(order[i]))
                    unflagged.fetch_add(1, std::memory_order_relaxed);
            }
        });
        for (VertexRemovalWork &work : works) {
            m_liveTriangles += static_cast<std::uint32_t>(work.liveChange);
            work.liveChange = 0;
        }
    }

    // Records made on the cores reach the arrays as they would one removal at a time.
    std::vector<VertexRemovalWork::MadeTriangle> triangles;
    std::vector<VertexRemovalWork::MadeEdge> edges;
    for (VertexRemovalWork &work : schedule.works(0)) {
        triangles.insert(triangles.end(), work.madeTriangles.begin(), work.madeTriangles.end());
        edges.insert(edges.end(), work.madeEdges.begin(), work.madeEdges.end());
        work.madeTriangles.clear();
        work.madeEdges.clear();
    }
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const auto &a, const auto &b) { return a.order < b.order; });
    std::stable_sort(edges.begin(), edges.end(), [](const auto &a, const auto &b) { return a.order < b.order; });
    for (const VertexRemovalWork::MadeTriangle &t : triangles)
        placeMadeTriangle(t.triangle, t.shell);
    for (const VertexRemovalWork::MadeEdge &e : edges)
        addEdge(e.edge);
    if (unflagged > 0) {
        VLOG_AT(VLOG::Warn) << "Reduction:" << int(unflagged) << "removals left a ring vertex unflagged";
    }
    schedule.clear();
}

void StlObject::reduceBelowError(double bound, int *progress, int range)
{
    const std::clock_t start = std::clock();
    CandidateQueue queue;
    RemovalSchedule schedule;
    // Forced onto one thread (tests compare the two), the removals run as they come.
    const bool oneByOne = Parallel::isSerialForced();
    const std::size_t numbers = std::min<std::size_t>(m_vertexCount, m_vertices.size());
    // A candidate's ring is read where its fan is costed (see RemovalSchedule::keepRings).
    const auto costAndReadRing = [&](ReductionCandidate &c) {
        if (!costCandidate(c))
            return false;
        schedule.readRing(c, bound > c.cost);
        return true;
    };
    if (!oneByOne)
        schedule.keepRings(numbers);
    classifyVertices();
    std::vector<ReductionCandidate> found = classifiedCandidates(m_vertices, m_vertexCount);
    queueCosted(found, queue, costAndReadRing);
    auto report = [progress] {
        if (progress)
            reportShrinkWrapProgress(*progress);
    };
    if (progress) {
        *progress += percentOf(0.02, range);
        report();
    }
    queue.sort();
    if (progress) {
        *progress += percentOf(0.01, range);
        report();
        range -= 4;
    }
    if (queue.empty())
        return;

    // The time one progress point stands for.
    const double unit = double(std::clock() - start) / 4;
    int advanced = 0;
    auto advanceSince = [&](std::clock_t since) {
        if (!progress || !(unit > 0))
            return;
        const double step = double(std::clock() - since) / unit;
        if (advanced + step < range) {
            advanced += static_cast<int>(step);
            *progress += static_cast<int>(step);
        }
        report();
    };

    ReductionCandidate current = queue.takeFront();
    bool removedAny = true;
    while (removedAny) {
        removedAny = false;
        const std::clock_t roundStart = std::clock();
        const auto size = static_cast<std::int64_t>(queue.size());
        std::int64_t taken = 0;
        // The first candidate at or above the bound ends the round and leaves the queue.
        // The removals are scheduled first and run on the cores in waves; a fan the
        // schedule cannot take is removed on its own, after the ones before it.
        while (bound > current.cost) {
            ++taken;
            if (current.vertex->flags() != 0 || RemovalSchedule::isClaimed(*current.vertex)) {
                queue.push(current);
            } else if (!oneByOne && schedule.add(current)) {
                removedAny = true;
            } else {
                runRemovalSchedule(schedule);
                if (current.vertex->flags() != 0) {
                    queue.push(current);
                } else {
                    removeVertex(current);
                    removedAny = true;
                }
            }
            if (queue.size() < 5 || taken > size)
                break;
            if (oneByOne)
                prefetchAhead(queue);
            else
                prefetchScheduling(queue, schedule);
            current = queue.takeFront();
        }
        runRemovalSchedule(schedule);
        const auto shrunk = size - static_cast<std::int64_t>(queue.size());
        if (shrunk < 10 && shrunk < 0.01 * double(size))
            break;
        advanceSince(roundStart);
        if (queue.size() < 6)
            break;
        const std::clock_t recostStart = std::clock();
        recostFlagged(queue, numbers, costAndReadRing);
        advanceSince(recostStart);
        if (queue.empty())
            break;
        current = queue.takeFront();
        report();
    }
}

void StlObject::reduceForShrinkWrap(int *progress, int range)
{
    int ownProgress = 0;
    if (!progress)
        progress = &ownProgress;
    m_markReducedTriangles = false;
    beginReduction();
    const int end = *progress + percentOf(0.95, range);
    // A squared distance of 1e-5 of the box diagonal.
    const double bound = (m_octreeSize * 1e-10) * m_octreeSize;
    reduceBelowError(bound, progress, percentOf(0.95, range));

    for (std::size_t i = m_shells.size(); i-- > 0;) {
        StlShell *shell = m_shells[i];
        if (shell->dropDeletedTriangles() >= 4)
            continue;
        // Out of the list before it goes, so that nothing reads a destroyed shell there.
        m_shells.erase(m_shells.begin() + static_cast<std::ptrdiff_t>(i));
        releaseShellLists(shell, false);
    }
    *progress = std::max(*progress + percentOf(0.01, range), end);
    reportShrinkWrapProgress(*progress);

    rebuildFromLiveTriangles();
    *progress += percentOf(0.02, range);
    reportShrinkWrapProgress(*progress);
    buildEdges(false);
    *progress += percentOf(0.02, range);
    reportShrinkWrapProgress(*progress);
    endReduction();
}

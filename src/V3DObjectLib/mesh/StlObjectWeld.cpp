#include "StlObject.h"

#include "CornerSort.h"
#include "HugePages.h"
#include "ParallelLoop.h"
#include "PercentProgress.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>

// Welding: once sorted, equal corners are neighbours. A run of them starts at its first
// record and every later record is compared with that one only, so a chain of corners
// each close to the next but not to the run's first gives several vertices.
//
// The sorted list is cut into chunks that each start a run for certain, so that the
// runs can be found on several cores: each chunk counts its runs, then notes the run
// of each of its corners. The vertices are then made in corner order, so that the
// vertices of neighbouring triangles lie close together in memory, which every later
// pass over the mesh profits from, and linked to their corners run by run on the cores;
// each vertex lists its triangles in the order of the triangle array. On one or a few
// threads the corners are linked in corner order instead, which gives the same lists
// without sorting each run's corners and walks the triangles in memory order.

namespace {

constexpr unsigned FilteringVertexTask = 32;
// Attaching run by run takes about three times the work of the pass in corner order, and
// visits the triangles in sorted order, missing the cache at almost every corner; split
// over fewer chunks than this it is slower than the one pass.
constexpr std::size_t AttachByRunsFrom = 4;

bool sameCorner(const VertexKey &runStart, const VertexKey &corner)
{
    const float start[3] = {runStart.x, runStart.y, runStart.z};
    return VertexKey::equalsFuzzy(start, corner);
}

// The corner lies farther than the tolerance beyond the previous record in x. The list
// ascends in x, so it lies at least as far from the start of the previous record's run,
// and starts a run whatever came before.
bool startsRunForCertain(const VertexKey &previous, const VertexKey &corner)
{
    return std::fabs(corner.x - previous.x) > 1e-6;
}

// The loop's blocks over the records, each start moved on to a record that begins a run.
Parallel::Blocks chunksOf(const std::vector<VertexKey> &corners)
{
    const std::size_t n = corners.size();
    const Parallel::Blocks even = Parallel::blocksFor(n);
    Parallel::Blocks chunks;
    chunks.starts = {0};
    for (std::size_t c = 1; c < even.count(); ++c) {
        std::size_t i = std::max(even.begin(c), chunks.starts.back() + 1);
        while (i < n && !startsRunForCertain(corners[i - 1], corners[i]))
            ++i;
        if (i >= n)
            break;
        chunks.starts.push_back(i);
    }
    chunks.starts.push_back(n);
    return chunks;
}

std::size_t countRuns(const VertexKey *begin, const VertexKey *end)
{
    std::size_t runs = 1;
    const VertexKey *runStart = begin;
    for (const VertexKey *corner = begin + 1; corner < end; ++corner)
        if (!sameCorner(*runStart, *corner)) {
            ++runs;
            runStart = corner;
        }
    return runs;
}

// The runs of a sorted corner list.
struct CornerRuns
{
    std::size_t count = 0;
    Platform::UnwrittenList<std::uint32_t> runOfCorner; // by corner number
    Platform::UnwrittenList<std::uint32_t> startRecord; // by run: its first record
    Parallel::Blocks chunks;                // of the records, each starting a run
    std::vector<std::size_t> chunkFirstRun; // chunk c: runs chunkFirstRun[c] to chunkFirstRun[c + 1] - 1

    // One past the last record of the run.
    std::size_t endRecord(std::size_t run) const { return run + 1 < count ? startRecord[run + 1] : runOfCorner.size(); }
};

// Runs body(run) for every run, chunk by chunk on the cores.
template <typename Body>
void forEachRun(const CornerRuns &runs, Body body)
{
    Parallel::forEachBlock(runs.chunks, [&](std::size_t c, std::size_t, std::size_t) {
        for (std::size_t run = runs.chunkFirstRun[c]; run < runs.chunkFirstRun[c + 1]; ++run)
            body(run);
    });
}

CornerRuns findRuns(const std::vector<VertexKey> &corners)
{
    CornerRuns runs;
    runs.chunks = chunksOf(corners);
    runs.chunkFirstRun = Parallel::firstOutputOfBlocks(
        runs.chunks, [&](std::size_t begin, std::size_t end) { return countRuns(&corners[begin], corners.data() + end); });
    runs.count = runs.chunkFirstRun.back();

    runs.runOfCorner = Platform::unwrittenListOnHugePages<std::uint32_t>(corners.size());
    runs.startRecord = Platform::unwrittenListOnHugePages<std::uint32_t>(runs.count);
    Parallel::forEachBlock(runs.chunks, [&](std::size_t c, std::size_t begin, std::size_t end) {
        std::size_t run = runs.chunkFirstRun[c];
        std::size_t start = begin;
        runs.startRecord[run] = static_cast<std::uint32_t>(start);
        for (std::size_t i = start; i < end; ++i) {
            if (!sameCorner(corners[start], corners[i])) {
                start = i;
                runs.startRecord[++run] = static_cast<std::uint32_t>(start);
            }
            runs.runOfCorner[std::size_t(corners[i].index)] = static_cast<std::uint32_t>(run);
        }
    });
    return runs;
}

// The corner's triangle takes the vertex in the corner's slot, and the vertex lists it.
void attachCorner(std::size_t corner, StlVertex *vertex, StlTriangle *const *triangles)
{
    StlTriangle *triangle = triangles[corner / 3];
    triangle->setVertex(static_cast<int>(corner % 3), vertex);
    vertex->addTriangle(triangle);
}

// The records of vertex r (run r in sorted order) lie in memory in the order of the runs'
// first corners, so that the vertices of neighbouring triangles lie close together, which
// every later pass over the mesh profits from. Each run marks its first corner, the
// records are taken from the pool at once and handed out in corner order, and the
// vertices are made run by run on the cores.
std::vector<StlVertex *> makeVertices(const CornerRuns &runs, const std::vector<VertexKey> &corners)
{
    // By corner; cleared on the cores, so that its fresh pages are cleared side by side.
    Platform::UnwrittenList<std::uint8_t> startsVertex =
        Platform::unwrittenListOnHugePages<std::uint8_t>(corners.size());
    Parallel::forEach(startsVertex.size(), [&](std::size_t corner) { startsVertex[corner] = 0; });
    forEachRun(runs, [&](std::size_t run) {
        std::int32_t first = corners[runs.startRecord[run]].index;
        for (std::size_t i = runs.startRecord[run] + 1; i < runs.endRecord(run); ++i)
            first = std::min(first, corners[i].index);
        startsVertex[std::size_t(first)] = 1;
    });

    std::vector<StlVertex *> vertexOfRun = Platform::listOnHugePages<StlVertex *>(runs.count);
    Platform::UnwrittenList<void *> records = Platform::unwrittenListOnHugePages<void *>(runs.count);
    StlVertex::allocateRecords(runs.count, records.data());
    PercentProgress progress(static_cast<std::int64_t>(corners.size()));
    std::size_t next = 0;
    for (std::size_t corner = 0; corner < corners.size(); ++corner) {
        progress.report(static_cast<std::int64_t>(corner));
        if (startsVertex[corner])
            vertexOfRun[runs.runOfCorner[corner]] = static_cast<StlVertex *>(records[next++]);
    }
    forEachRun(runs, [&](std::size_t run) { (new (vertexOfRun[run]) StlVertex())->setIndex(static_cast<int>(run)); });
    return vertexOfRun;
}

// Attaches the corners of chunk c's runs to their vertices. A run's corners are taken in
// corner order, so that each vertex lists its triangles in the order of the triangle array.
void attachChunk(const CornerRuns &runs, std::size_t c, const std::vector<VertexKey> &corners,
                 const std::vector<StlVertex *> &vertexOfRun, StlTriangle *const *triangles)
{
    std::vector<std::int32_t> cornerNumbers;
    for (std::size_t run = runs.chunkFirstRun[c]; run < runs.chunkFirstRun[c + 1]; ++run) {
        cornerNumbers.clear();
        for (std::size_t i = runs.startRecord[run]; i < runs.endRecord(run); ++i)
            cornerNumbers.push_back(corners[i].index);
        std::sort(cornerNumbers.begin(), cornerNumbers.end());
        for (const std::int32_t corner : cornerNumbers)
            attachCorner(std::size_t(corner), vertexOfRun[run], triangles);
    }
}

// Every corner is attached to its run's vertex, chunk by chunk on the cores, while the
// object (owner) takes the vertices in run order. That list grows block by block from the
// general heap on one thread, a step as long as the attaching on eight cores, so it goes
// first, as one more block of the same loop.
void attachCornersAndList(const CornerRuns &runs, const std::vector<VertexKey> &corners,
                          const std::vector<StlVertex *> &vertexOfRun, StlTriangle *const *triangles,
                          std::deque<StlVertex *> &owner)
{
    Parallel::runBlocks(
        runs.chunks.count() + 1,
        [&](std::size_t b) {
            if (b == 0)
                owner.insert(owner.end(), vertexOfRun.begin(), vertexOfRun.end());
            else
                attachChunk(runs, b - 1, corners, vertexOfRun, triangles);
        },
        true);
}

// makeVertices and attachCorners on one or a few threads: one pass in corner order
// makes each run's vertex where the run's first corner comes, from the records in that
// order, and attaches every corner as it comes, so that each vertex lists its triangles
// in the order of the triangle array without a sort, and the triangles are visited in
// the order they lie in memory. The vertices come out as the two steps make them.
std::vector<StlVertex *> makeAndAttachInCornerOrder(const CornerRuns &runs, std::deque<StlVertex *> &owner,
                                                    StlTriangle *const *triangles)
{
    std::vector<StlVertex *> vertexOfRun = Platform::listOnHugePages<StlVertex *>(runs.count, nullptr);
    Platform::UnwrittenList<void *> records = Platform::unwrittenListOnHugePages<void *>(runs.count);
    StlVertex::allocateRecords(runs.count, records.data());
    const std::size_t cornerCount = runs.runOfCorner.size();
    PercentProgress progress(static_cast<std::int64_t>(cornerCount));
    std::size_t next = 0;
    for (std::size_t corner = 0; corner < cornerCount; ++corner) {
        progress.report(static_cast<std::int64_t>(corner));
        const std::uint32_t run = runs.runOfCorner[corner];
        StlVertex *vertex = vertexOfRun[run];
        if (!vertex) {
            vertex = new (records[next++]) StlVertex();
            vertex->setIndex(static_cast<int>(run));
            vertexOfRun[run] = vertex;
        }
        attachCorner(corner, vertex, triangles);
    }
    owner.insert(owner.end(), vertexOfRun.begin(), vertexOfRun.end());
    return vertexOfRun;
}

// Each vertex takes the position of its run's first record, run by run on the cores.
void placeVertices(const CornerRuns &runs, const std::vector<VertexKey> &corners,
                   const std::vector<StlVertex *> &vertexOfRun)
{
    forEachRun(runs, [&](std::size_t run) {
        const VertexKey &position = corners[runs.startRecord[run]];
        StlVertex *vertex = vertexOfRun[run];
        vertex->x = position.x;
        vertex->y = position.y;
        vertex->z = position.z;
    });
}

} // namespace

int StlObject::weldCorners(std::vector<VertexKey> &corners)
{
    sortCorners(corners);
    m_vertexCount = 0;
    if (corners.empty())
        return 0;
    if (progressEnabled.load(std::memory_order_relaxed))
        callProgressSink(-2, FilteringVertexTask, nameW());

    const CornerRuns runs = findRuns(corners);
    std::vector<StlVertex *> vertexOfRun;
    if (runs.chunks.count() >= AttachByRunsFrom) {
        vertexOfRun = makeVertices(runs, corners);
        attachCornersAndList(runs, corners, vertexOfRun, m_triangles, m_vertices);
    } else {
        vertexOfRun = makeAndAttachInCornerOrder(runs, m_vertices, m_triangles);
    }
    placeVertices(runs, corners, vertexOfRun);
    m_vertexCount = static_cast<std::uint32_t>(runs.count);
    callProgressSink(100, 0);
    return 0;
}

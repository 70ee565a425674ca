#include "LevelRecords.h"

#include "LevelSolids.h"
#include "ParallelLoop.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>

// The weld sorts the positions on the cores (blocks sorted alone, then merged pairwise)
// and looks for each position's first match before it in parallel: within 1e-6 in x the
// sorted list falls into runs of one x, each ordered by y then z, and a position looks in
// its own run and the runs just before it by a binary search on y. Copies of one place made
// by different sums differ by rounding, so a match may sit behind positions of another y at
// an x a few 1e-14 smaller. Which matches are kept follows the order, in one pass.

namespace SupportGen {

namespace {

constexpr double WeldReach = 1e-6;
constexpr std::uint32_t NoWeldMatch = 0xffffffffu;

struct WeldEntry
{
    double x, y, z;
    std::uint32_t place;
};

bool weldEntryBefore(const WeldEntry &a, const WeldEntry &b)
{
    if (a.x != b.x)
        return a.x < b.x;
    if (a.y != b.y)
        return a.y < b.y;
    if (a.z != b.z)
        return a.z < b.z;
    return a.place < b.place;
}

// Blocks sorted on the cores, then merged in pairs, a round at a time.
void sortWeldEntries(std::vector<WeldEntry> &entries)
{
    const Parallel::Blocks blocks = Parallel::blocksFor(entries.size(), 16);
    Parallel::forEachBlock(blocks, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::sort(entries.begin() + begin, entries.begin() + end, weldEntryBefore);
    });
    std::vector<std::size_t> starts = blocks.starts;
    std::vector<WeldEntry> merged(entries.size());
    while (starts.size() > 2) {
        const std::size_t pairs = (starts.size() - 1 + 1) / 2;
        std::vector<std::size_t> next;
        for (std::size_t b = 0; b + 1 < starts.size(); b += 2)
            next.push_back(starts[b]);
        next.push_back(entries.size());
        Parallel::runBlocks(
            pairs,
            [&](std::size_t pair) {
                const std::size_t begin = starts[2 * pair], middle = starts[std::min(2 * pair + 1, starts.size() - 1)];
                const std::size_t end = starts[std::min(2 * pair + 2, starts.size() - 1)];
                std::merge(entries.begin() + begin, entries.begin() + middle, entries.begin() + middle,
                           entries.begin() + end, merged.begin() + begin, weldEntryBefore);
            },
            pairs > 1);
        entries.swap(merged);
        starts.swap(next);
    }
}

struct WeldRuns
{
    std::vector<std::uint32_t> runOf;    // sorted rank → its run of one x
    std::vector<std::uint32_t> runStart; // run → first rank; one more, the end
};

WeldRuns weldRuns(const std::vector<WeldEntry> &entries)
{
    WeldRuns runs;
    runs.runOf.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].x != entries[i - 1].x)
            runs.runStart.push_back(static_cast<std::uint32_t>(i));
        runs.runOf[i] = static_cast<std::uint32_t>(runs.runStart.size() - 1);
    }
    runs.runStart.push_back(static_cast<std::uint32_t>(entries.size()));
    return runs;
}

// The first rank before i at i's place that `eligible` accepts; NoWeldMatch when none.
template <typename Eligible>
std::uint32_t firstWeldMatch(const std::vector<WeldEntry> &entries, const WeldRuns &runs, std::size_t i,
                             Eligible eligible)
{
    const WeldEntry &e = entries[i];
    const Point3d here(e.x, e.y, e.z);
    std::uint32_t run = runs.runOf[i];
    while (run > 0 && entries[runs.runStart[run - 1]].x >= e.x - WeldReach)
        --run;
    for (; run <= runs.runOf[i]; ++run) {
        const auto begin = entries.begin() + runs.runStart[run];
        const auto end = entries.begin() + std::min<std::size_t>(runs.runStart[run + 1], i);
        auto it = std::lower_bound(begin, end, e.y - WeldReach, [](const WeldEntry &a, double y) { return a.y < y; });
        for (; it != end && it->y <= e.y + WeldReach; ++it) {
            const auto at = static_cast<std::uint32_t>(it - entries.begin());
            if (here.isSame(Point3d(it->x, it->y, it->z)) && eligible(at))
                return at;
        }
    }
    return NoWeldMatch;
}

// The vertex blocks, taken side by side, go to the vertices in the order the faces first
// use them: the passes over a mesh walk its triangles, which then find their corners close
// together, whatever the order of the vertex list (the weld's is by x).
void placeByFirstUse(const LevelSoup &soup, StlVertex **blocks)
{
    const std::size_t n = soup.positions.size();
    constexpr std::uint32_t Unused = 0xffffffffu;
    std::vector<std::uint32_t> rank(n, Unused);
    std::uint32_t next = 0;
    for (const auto &f : soup.faces)
        for (std::uint32_t v : f)
            if (rank[v] == Unused)
                rank[v] = next++;
    for (std::uint32_t &r : rank)
        if (r == Unused)
            r = next++;
    const std::vector<StlVertex *> taken(blocks, blocks + n);
    Parallel::forEach(n, [&](std::size_t v) { blocks[v] = taken[rank[v]]; });
}

} // namespace

LevelWeld weldPositions(const std::vector<Point3d> &positions)
{
    const std::size_t n = positions.size();
    std::vector<WeldEntry> entries(n);
    Parallel::forEach(n, [&](std::size_t i) {
        entries[i] = {positions[i].x, positions[i].y, positions[i].z, static_cast<std::uint32_t>(i)};
    });
    sortWeldEntries(entries);
    const WeldRuns runs = weldRuns(entries);
    std::vector<std::uint32_t> first(n);
    Parallel::forEach(
        n, [&](std::size_t i) { first[i] = firstWeldMatch(entries, runs, i, [](std::uint32_t) { return true; }); }, 8);
    LevelWeld weld;
    weld.order.resize(n);
    weld.target.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        weld.order[i] = entries[i].place;
        std::uint32_t t = first[i];
        // The first match merged itself: the first kept one is further back, if any.
        if (t != NoWeldMatch && weld.target[t] != t)
            t = firstWeldMatch(entries, runs, i, [&](std::uint32_t at) { return weld.target[at] == at; });
        weld.target[i] = t == NoWeldMatch ? static_cast<std::uint32_t>(i) : t;
    }
    return weld;
}

LevelSoup weldedSoup(const LevelSoup &soup)
{
    const LevelWeld weld = weldPositions(soup.positions);
    const std::size_t n = weld.order.size();
    // Each place's new number: the rank of its target among the kept positions.
    std::vector<std::uint32_t> keptRank(n), number(n);
    LevelSoup welded;
    for (std::size_t r = 0; r < n; ++r)
        if (weld.target[r] == r) {
            keptRank[r] = static_cast<std::uint32_t>(welded.positions.size());
            welded.positions.push_back(soup.positions[weld.order[r]]);
        }
    Parallel::forEach(n, [&](std::size_t r) { number[weld.order[r]] = keptRank[weld.target[r]]; });
    welded.faces.resize(soup.faces.size());
    Parallel::forEach(soup.faces.size(), [&](std::size_t i) {
        const auto &f = soup.faces[i];
        welded.faces[i] = {number[f[0]], number[f[1]], number[f[2]]};
    });
    return welded;
}

void takeLevelRecordBlocks(std::size_t nv, std::size_t nt, std::vector<StlVertex *> &vertices,
                           std::vector<StlTriangle *> &triangles)
{
    const std::size_t firstVertex = vertices.size(), firstTriangle = triangles.size();
    reserveMore(vertices, nv);
    reserveMore(triangles, nt);
    vertices.resize(firstVertex + nv);
    triangles.resize(firstTriangle + nt);
    try {
        StlVertex::reserveRecords(nv);
        StlVertex::allocateRecords(nv, reinterpret_cast<void **>(vertices.data() + firstVertex));
        try {
            StlTriangle::reserveRecords(nt);
            StlTriangle::allocateRecords(nt, reinterpret_cast<void **>(triangles.data() + firstTriangle));
        } catch (...) {
            StlVertex::releaseRecords(nv, reinterpret_cast<void *const *>(vertices.data() + firstVertex));
            throw;
        }
    } catch (...) {
        vertices.resize(firstVertex);
        triangles.resize(firstTriangle);
        throw;
    }
}

void makeLevelRecords(const LevelSoup &soup, bool welded, std::vector<StlVertex *> &vertices,
                      std::vector<StlTriangle *> &triangles)
{
    const std::size_t nv = soup.positions.size(), nt = soup.faces.size();
    const std::size_t firstVertex = vertices.size(), firstTriangle = triangles.size();
    takeLevelRecordBlocks(nv, nt, vertices, triangles);
    StlVertex **madeVertices = vertices.data() + firstVertex;
    placeByFirstUse(soup, madeVertices);
    Parallel::forEach(nv, [&](std::size_t i) {
        StlVertex *v = new (madeVertices[i]) StlVertex(soup.positions[i]);
        if (welded)
            v->setIndex(static_cast<int>(i));
    });
    StlTriangle **madeTriangles = triangles.data() + firstTriangle;
    Parallel::forEach(nt, [&](std::size_t i) {
        StlTriangle *t = new (madeTriangles[i]) StlTriangle();
        for (int k = 0; k < 3; ++k)
            t->setVertex(k, madeVertices[soup.faces[i][k]]);
        t->computeNormal();
        if (welded && t->hasCoincidentVertices())
            t->setDeleted(true);
    }, 4);
    // Each vertex lists its triangles in face order: the corners counted and sorted by
    // vertex, then every vertex's run listed on the cores.
    std::vector<std::uint32_t> start(nv + 1, 0);
    for (const auto &f : soup.faces)
        for (std::uint32_t v : f)
            ++start[v + 1];
    for (std::size_t v = 0; v < nv; ++v)
        start[v + 1] += start[v];
    std::vector<std::uint32_t> listed(3 * nt);
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < nt; ++i)
        for (std::uint32_t v : soup.faces[i])
            listed[fill[v]++] = static_cast<std::uint32_t>(i);
    Parallel::forEach(nv, [&](std::size_t v) {
        for (std::uint32_t c = start[v]; c < start[v + 1]; ++c)
            madeVertices[v]->addTriangle(madeTriangles[listed[c]]);
    }, 4);
}

} // namespace SupportGen

#include "StlObject.h"

#include "HugePages.h"
#include "OffsetProgress.h"
#include "ParallelLoop.h"
#include "Progress.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "TriangleIndices.h"

#include <vector>

// The wrap's mesh from the grid's triangles, on the target: triangles with their measures,
// then edges and shells, the repair passes that mend what the grid's walk leaves (needles,
// small gaps, holes), and the error-bounded reduction that thins the flat runs of cells.
// Noise and inside-out shells (such as the wrap of a cavity) go before the repair.

namespace {

// Triples whose doubled area is no more than this are skipped.
constexpr double ShortestNormal = 1e-6;
// Shells whose volume figure lies below this are inside out.
constexpr double NegativeVolume = -0.001;
// Needle triangles lower than this (mm) collapse.
constexpr double NeedleHeight = 0.005;
// The object's own stitch tolerance.
constexpr double DefaultTolerance = -1.0;
// Checking one triple (three vertex reads and a cross product) costs about this many light items.
constexpr std::size_t TripleWeight = 16;

// Whether the triple names vertices of the list only and has an area to speak of.
bool isKeptTriple(const TriangleIndices &f, const std::deque<StlVertex *> &vertices)
{
    const auto inList = [&](std::int32_t i) { return i >= 0 && std::size_t(i) < vertices.size(); };
    if (!inList(f.a) || !inList(f.b) || !inList(f.c))
        return false;
    const Point3d p0 = vertices[std::size_t(f.a)]->position();
    Point3d n = (vertices[std::size_t(f.c)]->position() - p0).cross(vertices[std::size_t(f.b)]->position() - p0);
    return n.normalize() > ShortestNormal;
}

// The kept triples as corners (i0, i2, i1), which face out (the grid's triples face in),
// in their order: on the cores, each block of triples marks and counts its kept ones, then
// writes them into its share of the list.
std::vector<std::uint32_t> outwardCorners(const std::vector<TriangleIndices> &triples,
                                          const std::deque<StlVertex *> &vertices)
{
    const Parallel::Blocks blocks = Parallel::blocksFor(triples.size(), TripleWeight, 4);
    Platform::UnwrittenList<char> kept = Platform::unwrittenListOnHugePages<char>(triples.size());
    const std::vector<std::size_t> first =
        Parallel::firstOutputOfMatches(blocks, [&](std::size_t i) {
            kept[i] = isKeptTriple(triples[i], vertices);
            return kept[i] != 0;
        });
    std::vector<std::uint32_t> corners;
    Platform::reserveOnHugePages(corners, 3 * first.back());
    corners.resize(3 * first.back());
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::uint32_t *out = corners.data() + 3 * first[b];
        for (std::size_t i = begin; i < end; ++i) {
            if (!kept[i])
                continue;
            const TriangleIndices &f = triples[i];
            *out++ = std::uint32_t(f.a);
            *out++ = std::uint32_t(f.c);
            *out++ = std::uint32_t(f.b);
        }
    });
    return corners;
}

} // namespace

void StlObject::buildShrinkWrapMesh(std::vector<TriangleIndices> &triples, int *progress, int range)
{
    int ownProgress = 0;
    if (!progress)
        progress = &ownProgress;
    const auto advance = [&](double share) {
        *progress += static_cast<int>(share * range);
        callProgressSink(*progress, ShrinkWrapProgressTask);
    };
    if (m_vertices.empty()) {
        std::vector<TriangleIndices>().swap(triples);
        return;
    }

    {
        const std::vector<std::uint32_t> corners = outwardCorners(triples, m_vertices);
        std::vector<TriangleIndices>().swap(triples);
        startFacets(std::uint32_t(corners.size() / 3));
        addIndexedTriangles(corners, m_vertices.front()->position());
    }
    m_area *= 0.5;
    m_volume /= 6;
    advance(0.03);

    buildEdges(false);
    advance(0.04);
    buildShells(false);
    removeNoiseShells(nullptr);
    removeNegativeShells();
    advance(0.04);

    collapseNeedleTriangles(&NeedleHeight);
    checkNearBadEdges(DefaultTolerance);
    stitchBadEdges(DefaultTolerance, nullptr);
    checkBadContours();
    fillFlaggedHoles(nullptr, nullptr, nullptr, nullptr);
    m_borderEdges.clear();
    releaseHoleLoops();
    advance(0.01);

    reduceForShrinkWrap(progress, 99 - *progress);
    buildShells(false);
    removeNoiseShells(nullptr);
    *progress = 100;
    callProgressSink(*progress, ShrinkWrapProgressTask);
}

int StlObject::removeNegativeShells()
{
    int removed = 0;
    for (std::size_t i = m_shells.size(); i-- > 0;) {
        StlShell *shell = m_shells[i];
        if (!(shell->volume() < NegativeVolume))
            continue;
        shell->removeTriangles(true);
        // Out of the list before its record goes, and no triangle left pointing at it.
        removeShell(shell);
        shell->assignTrianglesTo(nullptr);
        releaseShellLists(shell, false);
        ++removed;
    }
    return removed;
}

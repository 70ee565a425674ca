#include "StlObject.h"

#include "AxisMirror.h"
#include "HugePages.h"
#include "ParallelLoop.h"
#include "PercentProgress.h"
#include "SliceStack.h"
#include "Progress.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <memory>
#include <utility>

// Whole-mesh copies for duplicates, mirrored copies and the working copy of the
// triangle reduction. Vertices and triangles are copied by index: the source's
// vertices sit at their index, so a copied corner is the target's vertex of the same
// index. Shells are copied by list position; each listed source shell carries its
// position in its index field while the copy runs, and a triangle whose shell does not
// sit at that position (no shell, or a shell taken out of the list) is copied without
// one, so that a stale index never files it under another shell.
//
// A copy is a few passes over flat arrays, all on the cores: the corners as vertex
// indices, the ranks of the vertex records, the vertices and triangles cloned, the clones
// listed at their corners and filed in their shells' lists (whose order is the triangle
// order) from one word per triangle. Only the intersection records and the progress stay
// on one thread, reading that word. The vertex records are laid out in the order the
// corners first name them, as the weld laid out the source's: vertex indices follow the
// weld's sort, and records in index order would scatter the corners of neighbouring
// triangles, which every later pass over the copy (its edge and shell builds first) pays
// for at each corner. Large arrays take huge pages and the records come from the pool at
// once, since fresh pages fault slowly one by one.

namespace {

constexpr unsigned CopyingTask = 15;

// The progress share of a mirrored copy; its caller finishes the display.
constexpr int MirroredCopySpan = 70;

// The work of copying one vertex or cloning one triangle, in light items.
constexpr std::size_t RecordCopyWeight = 16;

// A clone's filing word: whether it is live, whether its source has an intersection
// record to copy, whether it is turned over, and the position of its shell in the
// target's list plus one (0: it joins none).
constexpr std::uint32_t LiveBit = 1u << 31;
constexpr std::uint32_t HasRecordBit = 1u << 30;
constexpr std::uint32_t InvertedFilingBit = 1u << 29;
constexpr std::uint32_t ShellNumberMask = InvertedFilingBit - 1;

// Finding a vertex's first corner through its first listed triangle, and placing it
// among the ranks, cost about this many light items.
constexpr std::size_t RankWeight = 8;

// The corner at which v, the vertex of this index, is named by the first triangle it
// lists, or none when the corner list does not name it there. Vertices list their
// triangles in triangle order, so this is the vertex's first corner.
std::uint32_t firstListedCorner(const StlVertex &v, std::uint32_t index, const std::uint32_t *cornerVertex,
                                std::size_t cornerCount, std::uint32_t none)
{
    const StlTriangle *t = v.triangleAt(0);
    if (!t || t->index() < 0)
        return none;
    for (int slot = 0; slot < 3; ++slot)
        if (t->vertex(slot) == &v) {
            const std::size_t c = 3 * std::size_t(t->index()) + std::size_t(slot);
            return c < cornerCount && cornerVertex[c] == index ? static_cast<std::uint32_t>(c) : none;
        }
    return none;
}

// The place of each vertex among the copy's records: the vertices named by corners in
// the order of their first corners, then the others in index order. The first corners
// are marked in a bit set over the corners; a vertex's rank is the number of marks before
// its own, counted word by word, so that no pass goes over the corners themselves.
Platform::UnwrittenList<std::uint32_t> ranksInCornerOrder(const std::deque<StlVertex *> &vertices,
                                                          const std::uint32_t *cornerVertex, std::size_t cornerCount,
                                                          std::uint32_t none)
{
    using Word = std::uint64_t;
    constexpr std::size_t WordBits = 64;
    std::vector<std::atomic<Word>> firstCorners((cornerCount + WordBits - 1) / WordBits);
    // Each vertex's first corner first, turned into its rank in place.
    Platform::UnwrittenList<std::uint32_t> rank = Platform::unwrittenListOnHugePages<std::uint32_t>(vertices.size());
    const Parallel::Blocks blocks = Parallel::blocksFor(vertices.size(), RankWeight);
    const std::vector<std::size_t> firstUnnamed =
        Parallel::firstOutputOfBlocks(blocks, [&](std::size_t begin, std::size_t end) {
            std::size_t unnamed = 0;
            for (std::size_t i = begin; i < end; ++i) {
                const std::uint32_t c =
                    firstListedCorner(*vertices[i], static_cast<std::uint32_t>(i), cornerVertex, cornerCount, none);
                rank[i] = c;
                if (c == none)
                    ++unnamed;
                else
                    firstCorners[c / WordBits].fetch_or(Word(1) << (c % WordBits), std::memory_order_relaxed);
            }
            return unnamed;
        });
    const Parallel::Blocks wordBlocks = Parallel::blocksFor(firstCorners.size());
    const auto marksIn = [&](std::size_t w) {
        return static_cast<std::uint32_t>(__builtin_popcountll(firstCorners[w].load(std::memory_order_relaxed)));
    };
    const std::vector<std::size_t> firstMarkOfBlock =
        Parallel::firstOutputOfBlocks(wordBlocks, [&](std::size_t begin, std::size_t end) {
            std::size_t marks = 0;
            for (std::size_t w = begin; w < end; ++w)
                marks += marksIn(w);
            return marks;
        });
    Platform::UnwrittenList<std::uint32_t> marksBefore =
        Platform::unwrittenListOnHugePages<std::uint32_t>(firstCorners.size());
    Parallel::forEachBlock(wordBlocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        auto before = static_cast<std::uint32_t>(firstMarkOfBlock[b]);
        for (std::size_t w = begin; w < end; ++w) {
            marksBefore[w] = before;
            before += marksIn(w);
        }
    });
    const auto named = static_cast<std::uint32_t>(firstMarkOfBlock.back());
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        auto next = static_cast<std::uint32_t>(named + firstUnnamed[b]);
        for (std::size_t i = begin; i < end; ++i) {
            const std::uint32_t c = rank[i];
            if (c == none) {
                rank[i] = next++;
                continue;
            }
            const Word earlier = firstCorners[c / WordBits].load(std::memory_order_relaxed) &
                                 ((Word(1) << (c % WordBits)) - 1);
            rank[i] = marksBefore[c / WordBits] + static_cast<std::uint32_t>(__builtin_popcountll(earlier));
        }
    });
    return rank;
}

// Filing the live clones in their shells on the cores keeps a table of counts per block
// and shell; above this many shells per triangle of a block the table costs more than
// filing them one by one.
constexpr std::size_t TrianglesPerShellOfABlock = 16;

// A block's clones of one shell: how many of each inverted state it files, and the state
// of the first (NoneFiled while it files none).
struct BlockShellCount
{
    static constexpr std::uint8_t NoneFiled = 2;
    std::uint32_t count[2] = {0, 0};
    std::uint8_t firstInverted = NoneFiled;
};

// The list at n entries for the fill to overwrite. Its room, reserved beforehand, is backed
// on the cores first: sizing it writes every entry, and one thread meeting each fresh page
// there costs more than the fill itself.
void sizeUnfilledList(StlShell::TriangleList &list, std::size_t n)
{
    if (n <= list.capacity())
        Platform::prefaultPages(list.data(), n * sizeof(StlTriangle *));
    list.resize(n);
}

bool filesInShell(std::uint32_t word)
{
    return (word & LiveBit) && (word & ShellNumberMask);
}

// What StlShell::addTriangle gives the clones filed one by one in triangle order, on the
// cores: a shell's main list holds the clones in the inverted state of its first clone,
// the other list the rest, each in triangle order. Count per block and shell, place each
// block's run in the lists, fill. False, having done nothing, when it does not pay.
bool fileClonesOnCores(const std::uint32_t *filing, StlTriangle *const *clones, std::size_t count,
                       const std::deque<StlShell *> &shells)
{
    const Parallel::Blocks blocks = Parallel::blocksFor(count, RecordCopyWeight);
    if (blocks.count() < 2 || shells.size() * blocks.count() * TrianglesPerShellOfABlock > count)
        return false;
    const std::size_t shellCount = shells.size();
    std::vector<BlockShellCount> counts(blocks.count() * shellCount);
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        BlockShellCount *row = &counts[b * shellCount];
        for (std::size_t i = begin; i < end; ++i) {
            if (!filesInShell(filing[i]))
                continue;
            BlockShellCount &c = row[(filing[i] & ShellNumberMask) - 1];
            const std::uint8_t inverted = (filing[i] & InvertedFilingBit) ? 1 : 0;
            if (c.firstInverted == BlockShellCount::NoneFiled)
                c.firstInverted = inverted;
            ++c.count[inverted];
        }
    });
    // Each shell's main state, and block by block the first position in each list, the
    // counts turned into positions in place (count[k]: the list of state k).
    std::vector<std::uint8_t> mainInverted(shellCount, BlockShellCount::NoneFiled);
    for (std::size_t s = 0; s < shellCount; ++s) {
        std::uint32_t filed[2] = {0, 0};
        for (std::size_t b = 0; b < blocks.count(); ++b) {
            BlockShellCount &c = counts[b * shellCount + s];
            if (mainInverted[s] == BlockShellCount::NoneFiled)
                mainInverted[s] = c.firstInverted;
            for (int k = 0; k < 2; ++k) {
                const std::uint32_t n = c.count[k];
                c.count[k] = filed[k];
                filed[k] += n;
            }
        }
        if (mainInverted[s] == BlockShellCount::NoneFiled)
            continue;
        StlShell &shell = *shells[s];
        sizeUnfilledList(shell.triangles(), filed[mainInverted[s]]);
        sizeUnfilledList(shell.invertedTriangles(), filed[1 - mainInverted[s]]);
        shell.setTriangleCount(shell.triangleCount() + filed[0] + filed[1]);
        shell.setDirty();
    }
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        BlockShellCount *next = &counts[b * shellCount];
        for (std::size_t i = begin; i < end; ++i) {
            if (!filesInShell(filing[i]))
                continue;
            const std::size_t s = (filing[i] & ShellNumberMask) - 1;
            const std::uint8_t inverted = (filing[i] & InvertedFilingBit) ? 1 : 0;
            StlShell::TriangleList &list =
                inverted == mainInverted[s] ? shells[s]->triangles() : shells[s]->invertedTriangles();
            list[next[s].count[inverted]++] = clones[i];
        }
    });
    return true;
}

} // namespace

void StlObject::prepareCopyTarget(StlObject &target) const
{
    if (target.m_triangles || !target.m_vertices.empty() || !target.m_shells.empty() || target.m_edges)
        target.clearMesh();
    target.deleteOctree();
    target.m_label = m_label;
}

void StlObject::copyMeasuresTo(StlObject &target) const
{
    target.m_vertexCount = m_vertexCount;
    target.m_volume = m_volume;
    target.m_area = m_area;
    target.m_octreeCellSize = m_octreeCellSize;
}

void StlObject::copyProblemCountsTo(StlObject &target) const
{
    target.m_overlapCount = m_overlapCount;
    target.m_intersectionCount = m_intersectionCount;
}

StlObject::CopyCorners StlObject::cornerVertexIndices() const
{
    CopyCorners cornerVertex = Platform::unwrittenListOnHugePages<std::uint32_t>(3 * std::size_t(m_triangleCount));
    Parallel::forEach(m_triangleCount, [&](std::size_t i) {
        for (int slot = 0; slot < 3; ++slot) {
            // As copiedVertexOf: an index outside the vertex list names no vertex.
            const StlVertex *v = m_triangles[i]->vertex(slot);
            const auto index = v ? static_cast<std::uint32_t>(v->index()) : NoCorner;
            cornerVertex[3 * i + std::size_t(slot)] = index < m_vertices.size() ? index : NoCorner;
        }
    });
    return cornerVertex;
}

void StlObject::copyVerticesTo(StlObject &target, const CopyCorners &cornerVertex) const
{
    Platform::UnwrittenList<void *> records = Platform::unwrittenListOnHugePages<void *>(m_vertices.size());
    StlVertex::allocateRecords(records.size(), records.data());
    const Platform::UnwrittenList<std::uint32_t> rank =
        ranksInCornerOrder(m_vertices, cornerVertex.data(), cornerVertex.size(), NoCorner);
    target.m_vertices.resize(rank.size());
    Parallel::forEach(
        rank.size(),
        [&](std::size_t i) {
            auto *copy = new (records[rank[i]]) StlVertex;
            copy->copyWithoutTriangles(*m_vertices[i]);
            target.m_vertices[i] = copy;
        },
        RecordCopyWeight);
}

void StlObject::copyShellsTo(StlObject &target) const
{
    std::uint32_t position = 0;
    for (StlShell *shell : m_shells) {
        shell->setIndex(position++);
        auto *copy = new StlShell(*shell);
        copy->setObject(&target);
        copy->reserveListsOf(*shell);
        target.m_shells.push_back(copy);
    }
}

StlVertex *StlObject::copiedVertexOf(const StlVertex *v) const
{
    return v ? vertexAt(static_cast<std::uint32_t>(v->index())) : nullptr;
}

StlShell *StlObject::copiedShellOf(const StlTriangle *t, const StlObject &target) const
{
    const StlShell *shell = t->shell();
    if (!shell || shell->index() >= m_shells.size() || m_shells[shell->index()] != shell)
        return nullptr;
    return target.m_shells[shell->index()];
}

std::uint32_t StlObject::cloneTriangleAt(std::uint32_t i, StlObject &target, int mirrorAxis,
                                        const CopyCorners &cornerVertex) const
{
    const StlTriangle *t = m_triangles[i];
    StlTriangle *clone = t->cloneForCopy(target.m_triangles[i]);
    target.m_triangles[i] = clone;
    clone->setIndex(static_cast<int>(i));
    // A reflection turns the winding over, so slots 1 and 2 exchange to keep it facing out.
    const int source[3] = {0, mirrorAxis < 0 ? 1 : 2, mirrorAxis < 0 ? 2 : 1};
    for (int slot = 0; slot < 3; ++slot)
        clone->setVertex(slot, target.vertexAt(cornerVertex[3 * std::size_t(i) + std::size_t(source[slot])]));
    if (mirrorAxis >= 0)
        if (Point3d *n = clone->normal())
            axisCoordinate(*n, mirrorAxis) = -axisCoordinate(*n, mirrorAxis);
    if (t->isDeleted())
        return 0;
    StlShell *shell = copiedShellOf(t, target);
    clone->setShell(shell);
    return LiveBit | (t->hasIntersectionRecord() ? HasRecordBit : 0) | (t->isInverted() ? InvertedFilingBit : 0) |
           (shell ? t->shell()->index() + 1 : 0);
}

void StlObject::fileClonesInShells(StlObject &target, const std::uint32_t *filing, PercentProgress &progress) const
{
    const bool filed = fileClonesOnCores(filing, target.m_triangles, m_triangleCount, target.m_shells);
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        if (!(filing[i] & LiveBit))
            continue;
        if (!filed && filesInShell(filing[i]))
            target.m_shells[(filing[i] & ShellNumberMask) - 1]->addTriangle(target.m_triangles[i], false);
        if (filing[i] & HasRecordBit)
            m_triangles[i]->copyIntersectionRecordTo(*target.m_triangles[i], target);
        progress.report(i);
    }
}

void StlObject::cloneTrianglesInto(StlObject &target, int mirrorAxis, CopyCorners cornerVertex,
                                   PercentProgress &progress) const
{
    // A new array on huge pages; it clears the area and volume, which the caller copies after.
    target.startFacets(m_triangleCapacity);
    target.reserveFacetMemory(m_triangleCount);
    StlTriangle::allocateRecords(m_triangleCount, reinterpret_cast<void **>(target.m_triangles));
    Platform::UnwrittenList<std::uint32_t> filing = Platform::unwrittenListOnHugePages<std::uint32_t>(m_triangleCount);
    Parallel::forEach(
        m_triangleCount,
        [&](std::size_t i) {
            filing[i] = cloneTriangleAt(static_cast<std::uint32_t>(i), target, mirrorAxis, cornerVertex);
        },
        RecordCopyWeight);
    target.listTrianglesAtCorners(cornerVertex.data(), cornerVertex.size(), 0);
    // Gone before the shells' lists fill, which is when the copy holds the most.
    cornerVertex = CopyCorners();
    target.m_triangleCount = m_triangleCount;
    target.m_liveTriangles = m_liveTriangles;
    fileClonesInShells(target, filing.data(), progress);
}

int StlObject::copyTo(StlObject &target, bool closeProgress) const
{
    if (&target == this)
        return -1;
    prepareCopyTarget(target);
    if (m_sliceStack) {
        auto stack = std::make_unique<SliceStack>();
        m_sliceStack->copyTo(*stack);
        target.setSliceStack(stack.release());
    }
    if (!m_triangles)
        return 0;
    copyProblemCountsTo(target);
    CopyCorners cornerVertex = cornerVertexIndices();
    copyVerticesTo(target, cornerVertex);
    callProgressSink(0, CopyingTask, nameW());
    copyShellsTo(target);
    callProgressSink(1, 0);
    PercentProgress progress(m_triangleCount);
    cloneTrianglesInto(target, -1, std::move(cornerVertex), progress);
    copyMeasuresTo(target);
    if (closeProgress)
        reportProgressDone();
    return 0;
}

int StlObject::mirroredCopyTo(StlObject &target, int axis, double coordinate) const
{
    if (&target == this || axis < 0 || axis > 2 || !std::isfinite(coordinate))
        return -1;
    prepareCopyTarget(target);
    const double a = 2 * coordinate;
    target.m_octreeSize = m_octreeSize;
    target.m_centre = m_centre;
    target.m_boundingBoxMin = m_boundingBoxMin;
    target.m_boundingBoxMax = m_boundingBoxMax;
    target.m_octreeOrigin = m_octreeOrigin;
    axisCoordinate(target.m_centre, axis) = a - axisCoordinate(target.m_centre, axis);
    mirrorBoxOnAxis(target.m_boundingBoxMin, target.m_boundingBoxMax, axis, a);
    axisCoordinate(target.m_octreeOrigin, axis) = axisCoordinate(target.m_centre, axis) - m_octreeSize / 2;
    if (!m_triangles)
        return 0;
    copyProblemCountsTo(target);
    CopyCorners cornerVertex = cornerVertexIndices();
    copyVerticesTo(target, cornerVertex);
    for (StlVertex *v : target.m_vertices) {
        double &k = axis == 0 ? v->x : (axis == 1 ? v->y : v->z);
        k = a - k;
    }
    callProgressSink(15, CopyingTask, blankProgressText);
    copyShellsTo(target);
    for (StlShell *shell : target.m_shells)
        shell->mirrorBox(axis, a);
    PercentProgress progress(m_triangleCount, MirroredCopySpan, CopyingTask, blankProgressText);
    cloneTrianglesInto(target, axis, std::move(cornerVertex), progress);
    copyMeasuresTo(target);
    progress.report(m_triangleCount);
    return 0;
}

int StlObject::copyGeometryTo(StlObject &target) const
{
    if (&target == this)
        return -1;
    prepareCopyTarget(target);
    target.m_octreeOrigin = m_octreeOrigin;
    target.m_octreeSize = m_octreeSize;
    target.m_centre = m_centre;
    target.m_boundingBoxMin = m_boundingBoxMin;
    target.m_boundingBoxMax = m_boundingBoxMax;
    copyMeasuresTo(target);
    target.m_overlapCount = 0;
    target.m_intersectionCount = 0;
    copyVerticesTo(target, cornerVertexIndices());
    copyShellsTo(target);
    // The marks are counted again below, one by one, as the triangles name their shells.
    for (StlShell *shell : target.m_shells)
        shell->setMarkedCount(0);
    std::uint32_t live = 0;
    for (std::uint32_t i = 0; i < m_triangleCount; ++i)
        live += m_triangles[i]->isDeleted() ? 0 : 1;
    target.reserveTriangles(live);
    callProgressSink(-2, CopyingTask, nameW());
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        const StlTriangle *t = m_triangles[i];
        if (t->isDeleted())
            continue;
        auto *copy = new StlTriangle(copiedShellOf(t, target));
        if (const Point3d *n = t->normal())
            copy->setNormal(*n);
        copy->setIndex(static_cast<int>(next));
        for (int slot = 0; slot < 3; ++slot) {
            StlVertex *corner = target.copiedVertexOf(t->vertex(slot));
            copy->setVertex(slot, corner);
            if (corner)
                corner->addTriangle(copy);
        }
        copy->setMarked(t->isMarked());
        target.m_triangles[next++] = copy;
    }
    target.m_triangleCount = next;
    target.m_liveTriangles = next;
    return 0;
}

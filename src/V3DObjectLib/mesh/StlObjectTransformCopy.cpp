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
// indices with each vertex's first corner, each vertex's rank from the few corners that
// may be first, then one pass that clones the triangles, copies each vertex as its first
// corner comes and lists the clones at their corners, and last the clones filed in their
// shells' lists (whose order is the triangle order) from one word per triangle. Only the
// intersection records and the progress stay on one thread, reading that word. The vertex
// records are laid out in the order the corners first name them, as the weld laid out the
// source's: vertex indices follow the weld's sort, and records in index order would
// scatter the corners of neighbouring triangles, which every later pass over the copy
// (its edge and shell builds first) pays for at each corner. Large arrays take huge pages
// and the records come from the pool at once, since fresh pages fault slowly one by one.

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

// Each pass over the triangles by their corners (reading the corners, cloning and listing
// the triangles with the vertices they name first) costs about this many light items per
// triangle.
constexpr std::size_t CornerWeight = 8;
// Blocks of the passes over the corners per thread: a few, so that a thread slowed by
// other programs leaves its share to the others.
constexpr int CornerBlocksPerThread = 4;

// Left unwritten when made: the pass that sets every entry first meets its fresh pages on
// the cores, where a zeroed list would meet them all on one thread.
using FirstCorners = std::unique_ptr<std::atomic<std::uint32_t>[]>;

// Lowers first to c when c comes before it, and tells whether it did; blocks of corners
// run at once.
bool lowerFirstCorner(std::atomic<std::uint32_t> &first, std::uint32_t c)
{
    std::uint32_t seen = first.load(std::memory_order_relaxed);
    while (c < seen)
        if (first.compare_exchange_weak(seen, c, std::memory_order_relaxed))
            return true;
    return false;
}

// Lists clone c / 3 at the copy of vertex vertexOf[c] for each of the corners, each vertex
// in the corners' order, each core taking a range of vertices.
void listClonesAtLaterCorners(const std::vector<std::vector<std::uint32_t>> &laterOfBlocks,
                              const std::uint32_t *vertexOf, const std::deque<StlVertex *> &vertices,
                              StlTriangle *const *clones)
{
    std::vector<std::uint32_t> laterCorners;
    for (const std::vector<std::uint32_t> &corners : laterOfBlocks)
        laterCorners.insert(laterCorners.end(), corners.begin(), corners.end());
    if (laterCorners.empty())
        return;
    Parallel::forEachBlock(Parallel::blocksFor(vertices.size(), RecordCopyWeight),
                           [&](std::size_t, std::size_t begin, std::size_t end) {
                               for (const std::uint32_t c : laterCorners)
                                   if (vertexOf[c] >= begin && vertexOf[c] < end)
                                       vertices[vertexOf[c]]->addTriangle(clones[c / 3]);
                           });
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
    // Each block counts in a row of its own and writes it to the table once: rows side by
    // side, bumped for every clone, would share cache lines between the cores.
    std::vector<BlockShellCount> counts(blocks.count() * shellCount);
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::vector<BlockShellCount> row(shellCount);
        for (std::size_t i = begin; i < end; ++i) {
            if (!filesInShell(filing[i]))
                continue;
            BlockShellCount &c = row[(filing[i] & ShellNumberMask) - 1];
            const std::uint8_t inverted = (filing[i] & InvertedFilingBit) ? 1 : 0;
            if (c.firstInverted == BlockShellCount::NoneFiled)
                c.firstInverted = inverted;
            ++c.count[inverted];
        }
        std::copy(row.begin(), row.end(), counts.begin() + std::ptrdiff_t(b * shellCount));
    });
    // Each shell's main state, and block by block the first position in each list, the
    // counts turned into positions in place (count[k]: the list of state k).
    std::vector<std::uint8_t> mainInverted(shellCount, BlockShellCount::NoneFiled);
    // The list of shell s that takes the clones of inverted state k: entry 2s + k.
    std::vector<StlTriangle **> listOfState(2 * shellCount, nullptr);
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
        listOfState[2 * s + mainInverted[s]] = shell.triangles().data();
        listOfState[2 * s + 1 - mainInverted[s]] = shell.invertedTriangles().data();
    }
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        const auto first = counts.begin() + std::ptrdiff_t(b * shellCount);
        std::vector<BlockShellCount> next(first, first + std::ptrdiff_t(shellCount));
        for (std::size_t i = begin; i < end; ++i) {
            if (!filesInShell(filing[i]))
                continue;
            const std::size_t s = (filing[i] & ShellNumberMask) - 1;
            const std::uint8_t inverted = (filing[i] & InvertedFilingBit) ? 1 : 0;
            listOfState[2 * s + inverted][next[s].count[inverted]++] = clones[i];
        }
    });
    return true;
}

bool anyCloneHasRecord(const std::uint32_t *filing, std::size_t count)
{
    const auto hasRecord = [](std::uint32_t word) { return (word & HasRecordBit) != 0; };
    const std::vector<char> found = Parallel::eachBlockGives<char>(
        Parallel::blocksFor(count), [&](std::size_t begin, std::size_t end) {
            return char(std::any_of(filing + begin, filing + end, hasRecord) ? 1 : 0);
        });
    return std::find(found.begin(), found.end(), char(1)) != found.end();
}

// progress.report(i) for every live clone i, visiting only the clones from where the
// percentage changes: a walk over every word on one thread shows in the copy's time.
void reportProgressAtLiveClones(const std::uint32_t *filing, std::size_t count, PercentProgress &progress)
{
    for (auto i = std::size_t(progress.nextReported()); i < count;
         i = std::max(i + 1, std::size_t(progress.nextReported())))
        if (filing[i] & LiveBit)
            progress.report(std::int64_t(i));
}

} // namespace

// The corners as vertex indices, corner 3i + s naming the vertex in slot s of triangle i
// (NoCorner without one), and each vertex's rank: the place of its copy's record, in the
// order the corners first name the vertices, then the vertices no corner names in index
// order. Block by block of triangles, the rank of the first vertex first named in it.
// The records, rank by rank, once the target has them.
struct StlObject::CopyCorners
{
    Platform::UnwrittenList<std::uint32_t> vertexOf;
    Platform::UnwrittenList<std::uint32_t> rankOf;
    Parallel::Blocks blocks;
    // count() + 1 entries, the last the number of vertices the corners name.
    std::vector<std::size_t> firstRankOfBlock;
    Platform::UnwrittenList<void *> records;

    StlVertex *copyAt(std::uint32_t v) const { return static_cast<StlVertex *>(records[rankOf[v]]); }
};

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

StlObject::CopyCorners StlObject::copyCorners() const
{
    CopyCorners corners;
    corners.vertexOf = Platform::unwrittenListOnHugePages<std::uint32_t>(3 * std::size_t(m_triangleCount));
    const std::size_t vertexCount = m_vertices.size();
    FirstCorners firstCorner(new std::atomic<std::uint32_t>[vertexCount]);
    Parallel::forEach(vertexCount, [&](std::size_t v) { firstCorner[v].store(NoCorner, std::memory_order_relaxed); });
    corners.blocks = Parallel::blocksFor(m_triangleCount, CornerWeight, CornerBlocksPerThread);
    // Each block keeps the corners that lowered their vertex's first corner: every first
    // corner is among them, and they are about one per vertex, where the corners are six.
    std::vector<std::vector<std::uint32_t>> lowered(corners.blocks.count());
    Parallel::forEachBlock(corners.blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::vector<std::uint32_t> found;
        for (std::size_t i = begin; i < end; ++i)
            for (int slot = 0; slot < 3; ++slot) {
                const std::size_t c = 3 * i + std::size_t(slot);
                // As copiedVertexOf: an index outside the vertex list names no vertex.
                const StlVertex *v = m_triangles[i]->vertex(slot);
                const auto index = v ? static_cast<std::uint32_t>(v->index()) : NoCorner;
                corners.vertexOf[c] = index < vertexCount ? index : NoCorner;
                if (corners.vertexOf[c] != NoCorner &&
                    lowerFirstCorner(firstCorner[index], static_cast<std::uint32_t>(c)))
                    found.push_back(static_cast<std::uint32_t>(c));
            }
        lowered[b] = std::move(found);
    });
    rankVertices(corners, lowered, firstCorner);
    return corners;
}

void StlObject::rankVertices(CopyCorners &corners, std::vector<std::vector<std::uint32_t>> &lowered,
                             const FirstCorners &firstCorner) const
{
    const Parallel::Blocks &blocks = corners.blocks;
    corners.firstRankOfBlock.assign(blocks.count() + 1, 0);
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t, std::size_t) {
        std::vector<std::uint32_t> &found = lowered[b];
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&](std::uint32_t c) {
                                       return firstCorner[corners.vertexOf[c]].load(std::memory_order_relaxed) != c;
                                   }),
                    found.end());
        corners.firstRankOfBlock[b + 1] = found.size();
    });
    for (std::size_t b = 1; b < corners.firstRankOfBlock.size(); ++b)
        corners.firstRankOfBlock[b] += corners.firstRankOfBlock[b - 1];
    corners.rankOf = Platform::unwrittenListOnHugePages<std::uint32_t>(m_vertices.size());
    // The vertices the corners name in the order of their first corners, block by block ...
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t, std::size_t) {
        auto rank = static_cast<std::uint32_t>(corners.firstRankOfBlock[b]);
        for (const std::uint32_t c : lowered[b])
            corners.rankOf[corners.vertexOf[c]] = rank++;
    });
    // ... then the others in index order, when there are any.
    if (corners.firstRankOfBlock.back() == m_vertices.size())
        return;
    const auto unnamed = [&](std::size_t v) { return firstCorner[v].load(std::memory_order_relaxed) == NoCorner; };
    const Parallel::Blocks vertexBlocks = Parallel::blocksFor(m_vertices.size());
    const std::vector<std::size_t> firstUnnamed =
        Parallel::firstOutputOfMatches(vertexBlocks, unnamed);
    Parallel::forEachBlock(vertexBlocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        auto rank = static_cast<std::uint32_t>(corners.firstRankOfBlock.back() + firstUnnamed[b]);
        for (std::size_t v = begin; v < end; ++v)
            if (unnamed(v))
                corners.rankOf[v] = rank++;
    });
}

void StlObject::reserveVertexCopies(StlObject &target, CopyCorners &corners) const
{
    corners.records = Platform::unwrittenListOnHugePages<void *>(m_vertices.size());
    StlVertex::allocateRecords(corners.records.size(), corners.records.data());
    target.m_vertices.resize(m_vertices.size());
}

StlVertex *StlObject::copyVertexInto(StlObject &target, std::uint32_t v, const CopyCorners &corners,
                                     const CopyMirror &mirror) const
{
    auto *copy = new (corners.records[corners.rankOf[v]]) StlVertex;
    copy->copyWithoutTriangles(*m_vertices[v]);
    if (mirror.axis >= 0) {
        double &k = mirror.axis == 0 ? copy->x : (mirror.axis == 1 ? copy->y : copy->z);
        k = mirror.twice - k;
    }
    target.m_vertices[v] = copy;
    return copy;
}

void StlObject::copyVerticesTo(StlObject &target, const CopyCorners &corners, const CopyMirror &mirror,
                               std::size_t firstRank) const
{
    Parallel::forEach(
        m_vertices.size(),
        [&](std::size_t v) {
            if (corners.rankOf[v] >= firstRank)
                copyVertexInto(target, static_cast<std::uint32_t>(v), corners, mirror);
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
                                        StlVertex *const copies[3]) const
{
    const StlTriangle *t = m_triangles[i];
    StlTriangle *clone = t->cloneForCopy(target.m_triangles[i]);
    target.m_triangles[i] = clone;
    clone->setIndex(static_cast<int>(i));
    // A reflection turns the winding over, so slots 1 and 2 exchange to keep it facing out.
    const int source[3] = {0, mirrorAxis < 0 ? 1 : 2, mirrorAxis < 0 ? 2 : 1};
    for (int slot = 0; slot < 3; ++slot)
        clone->setVertex(slot, copies[source[slot]]);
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
    if (filed && !anyCloneHasRecord(filing, m_triangleCount)) {
        reportProgressAtLiveClones(filing, m_triangleCount, progress);
        return;
    }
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

std::vector<std::uint32_t> StlObject::cloneBlockInto(StlObject &target, const CopyMirror &mirror,
                                                     const CopyCorners &corners, std::size_t b,
                                                     std::uint32_t *filing) const
{
    std::vector<std::uint32_t> later;
    const std::size_t firstRank = corners.firstRankOfBlock[b];
    // The ranks of the vertices first named in the block come in the order of their first
    // corners: the next one due is the only rank met here for the first time.
    std::size_t dueRank = firstRank;
    for (std::size_t i = corners.blocks.begin(b); i < corners.blocks.end(b); ++i) {
        StlVertex *copies[3] = {};
        bool listedNow[3] = {};
        for (int slot = 0; slot < 3; ++slot) {
            const std::uint32_t v = corners.vertexOf[3 * i + std::size_t(slot)];
            if (v == NoCorner)
                continue;
            const std::uint32_t rank = corners.rankOf[v];
            if (rank == dueRank) {
                copies[slot] = copyVertexInto(target, v, corners, mirror);
                ++dueRank;
            } else {
                copies[slot] = corners.copyAt(v);
            }
            listedNow[slot] = rank >= firstRank;
        }
        filing[i] = cloneTriangleAt(static_cast<std::uint32_t>(i), target, mirror.axis, copies);
        StlTriangle *clone = target.m_triangles[i];
        for (int slot = 0; slot < 3; ++slot) {
            if (listedNow[slot])
                copies[slot]->addTriangle(clone);
            else if (copies[slot])
                later.push_back(static_cast<std::uint32_t>(3 * i + std::size_t(slot)));
        }
    }
    return later;
}

void StlObject::cloneTrianglesInto(StlObject &target, const CopyMirror &mirror, CopyCorners &corners,
                                   PercentProgress &progress) const
{
    // A new array on huge pages; it clears the area and volume, which the caller copies after.
    target.startFacets(m_triangleCapacity);
    target.reserveFacetMemory(m_triangleCount);
    StlTriangle::allocateRecords(m_triangleCount, reinterpret_cast<void **>(target.m_triangles));
    Platform::UnwrittenList<std::uint32_t> filing = Platform::unwrittenListOnHugePages<std::uint32_t>(m_triangleCount);
    std::vector<std::vector<std::uint32_t>> later(corners.blocks.count());
    Parallel::forEachBlock(corners.blocks, [&](std::size_t b, std::size_t, std::size_t) {
        later[b] = cloneBlockInto(target, mirror, corners, b, filing.data());
    });
    listClonesAtLaterCorners(later, corners.vertexOf.data(), target.m_vertices, target.m_triangles);
    if (corners.firstRankOfBlock.back() < m_vertices.size())
        copyVerticesTo(target, corners, mirror, corners.firstRankOfBlock.back());
    // Gone before the shells' lists fill, which is when the copy holds the most.
    corners = CopyCorners();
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
    CopyCorners corners = copyCorners();
    reserveVertexCopies(target, corners);
    callProgressSink(0, CopyingTask, nameW());
    copyShellsTo(target);
    callProgressSink(1, 0);
    PercentProgress progress(m_triangleCount);
    cloneTrianglesInto(target, CopyMirror(), corners, progress);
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
    CopyCorners corners = copyCorners();
    reserveVertexCopies(target, corners);
    callProgressSink(15, CopyingTask, blankProgressText);
    copyShellsTo(target);
    for (StlShell *shell : target.m_shells)
        shell->mirrorBox(axis, a);
    PercentProgress progress(m_triangleCount, MirroredCopySpan, CopyingTask, blankProgressText);
    cloneTrianglesInto(target, CopyMirror{axis, a}, corners, progress);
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
    CopyCorners corners = copyCorners();
    reserveVertexCopies(target, corners);
    copyVerticesTo(target, corners, CopyMirror(), 0);
    corners = CopyCorners();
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

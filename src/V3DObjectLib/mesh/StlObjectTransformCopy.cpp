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
// indices with each vertex's first corner, the vertices copied, the triangles cloned and
// listed at their corners in one pass, the clones filed in their shells' lists (whose
// order is the triangle order) from one word per triangle. Only the intersection records
// and the progress stay on one thread, reading that word. The vertex records are laid out
// in the order the corners first name them, as the weld laid out the source's: vertex
// indices follow the weld's sort, and records in index order would scatter the corners of
// neighbouring triangles, which every later pass over the copy (its edge and shell builds
// first) pays for at each corner. Large arrays take huge pages and the records come from
// the pool at once, since fresh pages fault slowly one by one.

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

// Each pass over the triangles by their corners (reading the corners, copying the vertices
// they name first, cloning and listing the triangles) costs about this many light items
// per triangle.
constexpr std::size_t CornerWeight = 8;
// Blocks of the passes over the corners per thread: a few, so that a thread slowed by
// other programs leaves its share to the others.
constexpr int CornerBlocksPerThread = 4;

// Left unwritten when made: the pass that sets every entry first meets its fresh pages on
// the cores, where a zeroed list would meet them all on one thread.
using FirstCorners = std::unique_ptr<std::atomic<std::uint32_t>[]>;

// Lowers first to c when c comes before it; blocks of corners run at once.
void lowerFirstCorner(std::atomic<std::uint32_t> &first, std::uint32_t c)
{
    std::uint32_t seen = first.load(std::memory_order_relaxed);
    while (c < seen && !first.compare_exchange_weak(seen, c, std::memory_order_relaxed))
        ;
}

// Makes every clone (cloneAt(i) makes clone i in clones[i]) and lists clone c / 3 at the
// vertex of every corner c, each vertex in corner order. Each block of triangles makes its
// clones on a core of its own and lists each at once at the vertices first named in the
// block; the corners of vertices first named in an earlier block (near the blocks' ends,
// as a rule) are kept and listed after, in corner order, each core taking a range of
// vertices.
template <typename CloneAt>
void cloneAndListAtCorners(const std::uint32_t *vertexOf, const FirstCorners &firstCorner,
                           const Parallel::Blocks &blocks, const std::deque<StlVertex *> &vertices,
                           StlTriangle *const *clones, bool mirrored, std::uint32_t none, CloneAt cloneAt)
{
    std::vector<std::vector<std::uint32_t>> later(blocks.count());
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            StlTriangle *clone = cloneAt(i);
            for (int slot = 0; slot < 3; ++slot) {
                const std::size_t c = 3 * i + std::size_t(slot);
                const std::uint32_t v = vertexOf[c];
                if (v == none)
                    continue;
                // The clone holds the vertex already, at the slot that takes this corner.
                if (firstCorner[v].load(std::memory_order_relaxed) >= 3 * begin)
                    clone->vertex(mirrored && slot ? 3 - slot : slot)->addTriangle(clone);
                else
                    later[b].push_back(static_cast<std::uint32_t>(c));
            }
        }
    });
    std::vector<std::uint32_t> laterCorners;
    for (const std::vector<std::uint32_t> &corners : later)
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

// The corners as vertex indices, corner 3i + s naming the vertex in slot s of triangle i
// (NoCorner without one), each vertex's first corner (NoCorner when no corner names it)
// and, block by block of triangles, how many vertices are first named before the block,
// so that the vertex records can be laid out in the order of their first corners.
struct StlObject::CopyCorners
{
    Platform::UnwrittenList<std::uint32_t> vertexOf;
    FirstCorners firstCorner;
    Parallel::Blocks blocks;
    // count() + 1 entries, the last the number of vertices the corners name.
    std::vector<std::size_t> firstNamedOfBlock;

    bool namesFirst(std::size_t c) const
    {
        return vertexOf[c] != NoCorner && firstCorner[vertexOf[c]].load(std::memory_order_relaxed) == c;
    }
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
    corners.firstCorner.reset(new std::atomic<std::uint32_t>[m_vertices.size()]);
    Parallel::forEach(m_vertices.size(),
                      [&](std::size_t v) { corners.firstCorner[v].store(NoCorner, std::memory_order_relaxed); });
    corners.blocks = Parallel::blocksFor(m_triangleCount, CornerWeight, CornerBlocksPerThread);
    Parallel::forEachBlock(corners.blocks, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            for (int slot = 0; slot < 3; ++slot) {
                const std::size_t c = 3 * i + std::size_t(slot);
                // As copiedVertexOf: an index outside the vertex list names no vertex.
                const StlVertex *v = m_triangles[i]->vertex(slot);
                const auto index = v ? static_cast<std::uint32_t>(v->index()) : NoCorner;
                corners.vertexOf[c] = index < m_vertices.size() ? index : NoCorner;
                if (corners.vertexOf[c] != NoCorner)
                    lowerFirstCorner(corners.firstCorner[index], static_cast<std::uint32_t>(c));
            }
    });
    corners.firstNamedOfBlock = Parallel::firstOutputOfBlocks(corners.blocks, [&](std::size_t begin, std::size_t end) {
        std::size_t named = 0;
        for (std::size_t c = 3 * begin; c < 3 * end; ++c)
            named += corners.namesFirst(c) ? 1 : 0;
        return named;
    });
    return corners;
}

void StlObject::copyVerticesTo(StlObject &target, const CopyCorners &corners) const
{
    Platform::UnwrittenList<void *> records = Platform::unwrittenListOnHugePages<void *>(m_vertices.size());
    StlVertex::allocateRecords(records.size(), records.data());
    target.m_vertices.resize(m_vertices.size());
    const auto copyVertex = [&](std::size_t record, std::uint32_t index) {
        auto *copy = new (records[record]) StlVertex;
        copy->copyWithoutTriangles(*m_vertices[index]);
        target.m_vertices[index] = copy;
    };
    // The vertices the corners name in the order of their first corners, block by block ...
    Parallel::forEachBlock(corners.blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::size_t next = corners.firstNamedOfBlock[b];
        for (std::size_t c = 3 * begin; c < 3 * end; ++c) {
            if (corners.namesFirst(c))
                copyVertex(next++, corners.vertexOf[c]);
        }
    });
    // ... then the others in index order.
    const std::size_t named = corners.firstNamedOfBlock.back();
    const auto unnamed = [&](std::size_t i) {
        return corners.firstCorner[i].load(std::memory_order_relaxed) == NoCorner;
    };
    const Parallel::Blocks blocks = Parallel::blocksFor(m_vertices.size());
    const std::vector<std::size_t> firstUnnamed =
        Parallel::firstOutputOfBlocks(blocks, [&](std::size_t begin, std::size_t end) {
            std::size_t count = 0;
            for (std::size_t i = begin; i < end; ++i)
                count += unnamed(i) ? 1 : 0;
            return count;
        });
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::size_t next = named + firstUnnamed[b];
        for (std::size_t i = begin; i < end; ++i)
            if (unnamed(i))
                copyVertex(next++, static_cast<std::uint32_t>(i));
    });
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
                                        const std::uint32_t *cornerVertex) const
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

void StlObject::cloneTrianglesInto(StlObject &target, int mirrorAxis, CopyCorners &corners,
                                   PercentProgress &progress) const
{
    // A new array on huge pages; it clears the area and volume, which the caller copies after.
    target.startFacets(m_triangleCapacity);
    target.reserveFacetMemory(m_triangleCount);
    StlTriangle::allocateRecords(m_triangleCount, reinterpret_cast<void **>(target.m_triangles));
    Platform::UnwrittenList<std::uint32_t> filing = Platform::unwrittenListOnHugePages<std::uint32_t>(m_triangleCount);
    cloneAndListAtCorners(corners.vertexOf.data(), corners.firstCorner, corners.blocks, target.m_vertices,
                          target.m_triangles, mirrorAxis >= 0, NoCorner, [&](std::size_t i) {
                              filing[i] = cloneTriangleAt(static_cast<std::uint32_t>(i), target, mirrorAxis,
                                                          corners.vertexOf.data());
                              return target.m_triangles[i];
                          });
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
    copyVerticesTo(target, corners);
    callProgressSink(0, CopyingTask, nameW());
    copyShellsTo(target);
    callProgressSink(1, 0);
    PercentProgress progress(m_triangleCount);
    cloneTrianglesInto(target, -1, corners, progress);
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
    copyVerticesTo(target, corners);
    for (StlVertex *v : target.m_vertices) {
        double &k = axis == 0 ? v->x : (axis == 1 ? v->y : v->z);
        k = a - k;
    }
    callProgressSink(15, CopyingTask, blankProgressText);
    copyShellsTo(target);
    for (StlShell *shell : target.m_shells)
        shell->mirrorBox(axis, a);
    PercentProgress progress(m_triangleCount, MirroredCopySpan, CopyingTask, blankProgressText);
    cloneTrianglesInto(target, axis, corners, progress);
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
    copyVerticesTo(target, copyCorners());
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

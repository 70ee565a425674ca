#include "StlObject.h"

#include "HugePages.h"
#include "ParallelLoop.h"
#include "Progress.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

constexpr unsigned BuildingShellsTask = 28;

constexpr int MainClassState = 1;
constexpr int InvertedClassState = 2;

// The box of the visited triangles; it starts inverted so that the first vertex sets
// both corners.
struct GrowingBox
{
    Point3d min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                std::numeric_limits<double>::infinity()};
    Point3d max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity()};

    void extend(const StlTriangle &t)
    {
        for (int i = 0; i < 3; ++i) {
            const StlVertex &v = *t.vertex(i);
            min = Point3d(std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z));
            max = Point3d(std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z));
        }
    }
    void join(const GrowingBox &other)
    {
        min = Point3d(std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z));
        max = Point3d(std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z));
    }
};

// Reading a triangle's three corners costs about as much as this many light items.
constexpr std::size_t CornerReadWeight = 4;

// The box of the triangles the shell lists, on the cores. The fill waits on memory, and
// reading every corner there would add to what it waits for, while a box does not depend
// on the order in which its triangles come.
GrowingBox boxOfListedTriangles(const StlShell &shell)
{
    GrowingBox box;
    for (const StlShell::TriangleList *list : {&shell.triangles(), &shell.invertedTriangles()}) {
        const std::vector<GrowingBox> parts = Parallel::eachBlockGives<GrowingBox>(
            Parallel::blocksFor(list->size(), CornerReadWeight), [&](std::size_t begin, std::size_t end) {
                GrowingBox part;
                for (std::size_t i = begin; i < end; ++i)
                    part.extend(*(*list)[i]);
                return part;
            });
        for (const GrowingBox &part : parts)
            box.join(part);
    }
    return box;
}

// The shell takes the box of the triangles it lists.
void setBoxOfListedTriangles(StlShell &shell)
{
    const GrowingBox box = boxOfListedTriangles(shell);
    shell.setBoxMin(box.min);
    shell.setBoxMax(box.max);
}

// Appends t; a list past a quarter megabyte grows onto huge pages, since the large shells
// of big meshes otherwise spend more on page faults than on the fill.
void appendTriangle(StlShell::TriangleList &list, StlTriangle *t)
{
    constexpr std::size_t HugeGrowthFrom = (std::size_t(1) << 18) / sizeof(StlTriangle *);
    if (list.size() == list.capacity() && list.capacity() >= HugeGrowthFrom)
        Platform::reserveOnHugePages(list, 2 * list.capacity());
    list.push_back(t);
}

enum class Winding { Consistent, Inconsistent, Unjoined };

// How l runs along the edge a → b of its neighbour: against it (b → a, consistent
// winding), with it (a → b), or not at all. The first slot of l joining a and b decides.
Winding windingAcross(const StlTriangle &l, const StlVertex *a, const StlVertex *b)
{
    for (int k = 0; k < 3; ++k) {
        const StlVertex *from = l.vertex(k);
        const StlVertex *to = l.vertex((k + 1) % 3);
        if (from == b && to == a)
            return Winding::Consistent;
        if (from == a && to == b)
            return Winding::Inconsistent;
    }
    return Winding::Unjoined;
}

// The flood fill proper: main-class triangles go to the front of the work queue,
// inverted-class ones to its back; the passState marks what was visited. Returns the
// number of marked triangles met. With within, only triangles of that shell are entered.
int fillShell(StlShell &shell, StlTriangle *seed, std::deque<StlTriangle *> &queue, const StlShell *within = nullptr)
{
    queue.clear();
    appendTriangle(shell.triangles(), seed);
    queue.push_back(seed);
    seed->setPassState(MainClassState);
    seed->setInverted(false);
    seed->setShell(&shell);
    int marked = seed->isMarked() ? 1 : 0;

    while (!queue.empty()) {
        StlTriangle *e = queue.front();
        queue.pop_front();
        // The three edges, then the three neighbours, are each fetched together: the
        // fill waits on memory more than it computes.
        for (int f = 0; f < 3; ++f)
            __builtin_prefetch(e->edge(f));
        StlTriangle *neighbours[3] = {};
        for (int f = 0; f < 3; ++f) {
            StlEdge *g = e->edge(f);
            if (!g)
                continue;
            const EdgeKind kind = g->kind();
            if (kind == EdgeKind::Border)
                shell.setOpen(true);
            if (kind != EdgeKind::Regular && kind != EdgeKind::Crease)
                continue;
            neighbours[f] = g->otherTriangle(e);
            __builtin_prefetch(neighbours[f]);
        }
        for (int f = 0; f < 3; ++f) {
            StlTriangle *l = neighbours[f];
            if (!l || l->isDeleted() || l->passState() != 0 || (within && l->shell() != within))
                continue;
            const Winding winding = windingAcross(*l, e->vertex(f), e->vertex((f + 1) % 3));
            if (winding == Winding::Unjoined)
                continue;
            if (l->isMarked())
                ++marked;
            const bool inverted = e->isInverted() != (winding == Winding::Inconsistent);
            if (inverted) {
                appendTriangle(shell.invertedTriangles(), l);
                queue.push_back(l);
            } else {
                appendTriangle(shell.triangles(), l);
                queue.push_front(l);
            }
            l->setPassState(inverted ? InvertedClassState : MainClassState);
            l->setInverted(inverted);
            l->setShell(&shell);
        }
    }
    return marked;
}

} // namespace

// --- building shells ----------------------------------------------------------------

StlShell *StlObject::buildShellFrom(StlTriangle *seed, bool addToList)
{
    std::deque<StlTriangle *> queue;
    return buildShellFrom(seed, addToList, queue);
}

StlShell *StlObject::buildShellFrom(StlTriangle *seed, bool addToList, std::deque<StlTriangle *> &queue)
{
    if (!seed)
        return nullptr;
    // Should an allocation fail during the fill, the half-built shell stays alive
    // (unlisted), because its triangles already point at it.
    auto *shell = new StlShell(this);
    shell->setMarkedCount(fillShell(*shell, seed, queue));
    setBoxOfListedTriangles(*shell);
    shell->updateStatistics();
    shell->setDirty();
    if (addToList) {
        if (shell->isNoise())
            m_shells.push_back(shell);
        else
            m_shells.push_front(shell);
    }
    return shell;
}

StlShell *StlShell::splitOffFrom(StlTriangle *seed)
{
    if (!seed)
        return nullptr;
    auto *part = new StlShell(m_owner);
    std::deque<StlTriangle *> queue;
    part->setMarkedCount(fillShell(*part, seed, queue, this));
    part->setTriangleCount(static_cast<std::uint32_t>(part->triangles().size() + part->invertedTriangles().size()));
    setBoxOfListedTriangles(*part);
    part->updateStatistics();
    part->setDirty();
    return part;
}

int StlObject::buildShells(bool withProgress)
{
    if (withProgress)
        callProgressSink(-2, BuildingShellsTask, nameW());
    for (StlShell *shell : m_shells)
        releaseShellLists(shell, false);
    m_shells.clear();

    // The old shells are gone: no triangle may point at one any more, including the
    // deleted triangles that no fill reaches. A state left over from an earlier pass
    // would keep a live triangle out of every shell.
    Parallel::forEach(m_triangleCount, [&](std::size_t i) {
        if (StlTriangle *t = m_triangles[i]) {
            t->setShell(nullptr);
            t->setPassState(0);
        }
    });

    std::deque<StlTriangle *> queue;
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        if (withProgress)
            reportProgress(static_cast<int>(i), static_cast<int>(m_triangleCount));
        StlTriangle *t = m_triangles[i];
        if (t && !t->isDeleted() && t->passState() == 0)
            buildShellFrom(t, true, queue);
    }
    clearTriangleStateBits();

    if (withProgress)
        callProgressSink(-1, 0);
    m_shellsChanged = true;
    m_shellsChecked = true;
    m_normalsChecked = true;
    return 0;
}

// --- the shell list ------------------------------------------------------------------

bool StlObject::addShell(StlShell *shell, bool refuseDuplicate)
{
    return shell && listShell(shell, refuseDuplicate, shell->isNoise());
}

bool StlObject::addShellBack(StlShell *shell, bool refuseDuplicate)
{
    return shell && listShell(shell, refuseDuplicate, true);
}

bool StlObject::listShell(StlShell *shell, bool refuseDuplicate, bool atBack)
{
    if (refuseDuplicate && std::find(m_shells.begin(), m_shells.end(), shell) != m_shells.end())
        return false;
    if (atBack)
        m_shells.push_back(shell);
    else
        m_shells.push_front(shell);
    // A new shell brings its own borders, holes and crossings.
    m_badEdgesChecked = false;
    m_holesChecked = false;
    m_intersectionsChecked = false;
    return true;
}

void StlObject::releaseShellLists(StlShell *shell, bool keep)
{
    if (!shell)
        return;
    for (int i = 0; i < 6; ++i) {
        if (shell->listId(i) != 0)
            m_displayItems.push_back(shell->listId(i));
        if (keep)
            shell->setListId(i, 0);
    }
    if (!keep)
        delete shell;
}

void StlObject::markShellsChanged()
{
    m_shellsChanged = true;
    m_sliceDisplayDirty = true;
    for (StlShell *shell : m_shells)
        shell->setDirty();
}

void StlObject::invalidateShells() { markShellsChanged(); }

void StlObject::markAllShells()
{
    for (StlShell *shell : m_shells)
        shell->setMarked(true);
}

void StlObject::unmarkAllShells()
{
    for (StlShell *shell : m_shells)
        shell->setMarked(false);
}

void StlObject::toggleAllMarks()
{
    for (StlShell *shell : m_shells)
        shell->toggleMarks();
}

void StlObject::reassignShellTriangles()
{
    for (StlShell *shell : m_shells) {
        for (StlTriangle *t : shell->triangles())
            t->setShell(shell);
        for (StlTriangle *t : shell->invertedTriangles())
            t->setShell(shell);
    }
}

void StlObject::flagShellsWithBadEdges()
{
    for (StlShell *shell : m_shells)
        shell->setOpen(false);
    for (const StlEdge *e : m_borderEdges) {
        const StlTriangle *t = e ? e->firstTriangle() : nullptr;
        if (t && t->shell())
            t->shell()->setOpen(true);
    }
}

std::uint32_t StlObject::countShellTriangles() const
{
    std::uint32_t count = 0;
    for (const StlShell *shell : m_shells)
        count += shell->validMainCount() + shell->validInvertedCount();
    return count;
}

void StlObject::sumShellStatistics()
{
    m_area = 0;
    m_volume = 0;
    for (const StlShell *shell : m_shells) {
        m_area += shell->area();
        m_volume += shell->volume();
    }
}

void StlObject::rebuildTriangleArrayFromShells()
{
    std::uint64_t held = 0;
    for (const StlShell *shell : m_shells)
        held += shell->triangles().size() + shell->invertedTriangles().size();
    const std::uint64_t capacity = held + 100;
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    auto **array = static_cast<StlTriangle **>(std::calloc(capacity, sizeof(StlTriangle *)));
    if (!array)
        throw std::bad_alloc();
    std::uint32_t count = 0;
    for (const StlShell *shell : m_shells)
        shell->appendTrianglesTo(array, count);
    // The triangles themselves are the shells'; only the old array goes.
    std::free(m_triangles);
    m_triangles = array;
    m_triangleCapacity = static_cast<std::uint32_t>(capacity);
    m_triangleCount = count;
    m_liveTriangles = count;
}

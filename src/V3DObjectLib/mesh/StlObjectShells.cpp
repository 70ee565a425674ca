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

// Reading a triangle's three corners costs about as much as this many light items.
constexpr std::size_t CornerReadWeight = 4;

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

// The shell's closing steps once its lists are filled: counts, box, statistics.
void finishFilledShell(StlShell &shell, int marked)
{
    shell.setMarkedCount(marked);
    shell.updateStatisticsAndBox();
    shell.setDirty();
}

// --- the whole mesh's fill on a side array -------------------------------------------
//
// fillShell waits on memory at every step: each neighbour's record, read to learn
// whether it was reached, is a cache miss in a mesh of millions. What a step needs of a
// slot (which neighbour the fill may enter across it and how the two are wound) depends
// on the mesh alone, so it is computed first for every slot on the cores, into one word
// per slot. The fill itself then runs in the same order over those words and a byte per
// triangle, and the records are written once, per shell, on the cores.

// A slot's word: 2 · neighbour index + 1 when the neighbour is wound the other way, or
// one of these.
constexpr std::uint32_t NoStep = 0xffffffffu;
constexpr std::uint32_t BorderStep = 0xfffffffeu;
// The neighbour index must leave both values free.
constexpr std::uint32_t MostFlatFillTriangles = 0x7ffffffeu;

enum FlatState : std::uint8_t { Unreached = 0, ReachedMain = 1, ReachedInverted = 2 };

// What fillShell does across slot f of e; a neighbour that is not the array's entry at
// its index makes the mesh unfit for the side array.
std::uint32_t stepAcross(const StlTriangle &e, int f, StlTriangle *const *triangles, std::uint32_t count, bool &fits)
{
    const StlEdge *g = e.edge(f);
    if (!g)
        return NoStep;
    const EdgeKind kind = g->kind();
    if (kind == EdgeKind::Border)
        return BorderStep;
    if (kind != EdgeKind::Regular && kind != EdgeKind::Crease)
        return NoStep;
    const StlTriangle *l = g->otherTriangle(&e);
    if (!l || l->isDeleted())
        return NoStep;
    const Winding winding = windingAcross(*l, e.vertex(f), e.vertex((f + 1) % 3));
    if (winding == Winding::Unjoined)
        return NoStep;
    if (std::uint32_t(l->index()) >= count || triangles[l->index()] != l) {
        fits = false;
        return NoStep;
    }
    return 2 * std::uint32_t(l->index()) + (winding == Winding::Inconsistent ? 1 : 0);
}

// The fills of all shells, as fillShell makes them, in triangle indices: shell k's lists
// run from the previous shell's ends to its own. Both lists have room for every triangle
// from the start: one shell may take them all, and growing lists of megabytes would copy
// them over and over.
struct FlatShells
{
    struct Ends
    {
        std::size_t main;
        std::size_t inverted;
        bool open;
    };

    explicit FlatShells(std::uint32_t triangles)
    {
        Platform::reserveOnHugePages(main, triangles);
        Platform::reserveOnHugePages(inverted, triangles);
    }

    std::vector<std::uint32_t> main;
    std::vector<std::uint32_t> inverted;
    std::vector<Ends> ends;
};

class FlatFill
{
public:
    FlatFill(StlTriangle *const *triangles, std::uint32_t count)
        : m_steps(Platform::unwrittenListOnHugePages<std::uint32_t>(3 * std::size_t(count))),
          m_state(count, Unreached), m_queue(Platform::unwrittenListOnHugePages<std::uint32_t>(count))
    {
        const std::vector<char> fit = Parallel::eachBlockGives<char>(
            Parallel::blocksFor(count, 3 * CornerReadWeight), [&](std::size_t begin, std::size_t end) {
                bool fits = true;
                for (std::size_t i = begin; i < end; ++i) {
                    const StlTriangle &t = *triangles[i];
                    for (int f = 0; f < 3; ++f)
                        m_steps[3 * i + std::size_t(f)] =
                            t.isDeleted() ? NoStep : stepAcross(t, f, triangles, count, fits);
                }
                return char(fits ? 1 : 0);
            });
        m_fits = std::all_of(fit.begin(), fit.end(), [](char blockFits) { return blockFits != 0; });
    }

    // False when a neighbour lies outside the array: the records' fill would enter it.
    bool fits() const { return m_fits; }
    bool isReached(std::uint32_t i) const { return m_state[i] != Unreached; }

    // One more shell, from seed. Main-class triangles go to the front of the queue,
    // inverted ones to its back: the queue is a ring, and no triangle enters it twice.
    void fill(std::uint32_t seed, FlatShells &shells)
    {
        bool open = false;
        const std::size_t size = m_queue.size();
        std::size_t head = 0, length = 1;
        m_queue[0] = seed;
        m_state[seed] = ReachedMain;
        shells.main.push_back(seed);
        while (length > 0) {
            const std::uint32_t e = m_queue[head];
            head = head + 1 == size ? 0 : head + 1;
            --length;
            const bool eInverted = m_state[e] == ReachedInverted;
            for (std::size_t f = 0; f < 3; ++f) {
                const std::uint32_t step = m_steps[3 * std::size_t(e) + f];
                if (step >= BorderStep) {
                    open = open || step == BorderStep;
                    continue;
                }
                const std::uint32_t l = step >> 1;
                if (m_state[l] != Unreached)
                    continue;
                const bool inverted = eInverted != ((step & 1) != 0);
                m_state[l] = inverted ? ReachedInverted : ReachedMain;
                if (inverted) {
                    shells.inverted.push_back(l);
                    m_queue[head + length < size ? head + length : head + length - size] = l;
                } else {
                    shells.main.push_back(l);
                    head = head == 0 ? size - 1 : head - 1;
                    m_queue[head] = l;
                }
                ++length;
            }
        }
        shells.ends.push_back({shells.main.size(), shells.inverted.size(), open});
    }

private:
    Platform::UnwrittenList<std::uint32_t> m_steps;
    std::vector<std::uint8_t> m_state;
    Platform::UnwrittenList<std::uint32_t> m_queue;
    bool m_fits = true;
};

// The lists of fill k, its triangles told their shell and class; returns the number of
// marked triangles.
int listFlatShell(StlShell &shell, const FlatShells &fills, std::size_t k, StlTriangle *const *triangles)
{
    const FlatShells::Ends &ends = fills.ends[k];
    int marked = 0;
    for (const bool inverted : {false, true}) {
        const std::vector<std::uint32_t> &all = inverted ? fills.inverted : fills.main;
        const std::size_t first = k == 0 ? 0 : (inverted ? fills.ends[k - 1].inverted : fills.ends[k - 1].main);
        const std::uint32_t *order = all.data() + first;
        const std::size_t size = (inverted ? ends.inverted : ends.main) - first;
        StlShell::TriangleList &list = inverted ? shell.invertedTriangles() : shell.triangles();
        Platform::reserveOnHugePages(list, size);
        list.resize(size);
        const std::vector<int> counts = Parallel::eachBlockGives<int>(
            Parallel::blocksFor(size, CornerReadWeight), [&](std::size_t begin, std::size_t end) {
                int count = 0;
                for (std::size_t i = begin; i < end; ++i) {
                    StlTriangle *t = triangles[order[i]];
                    list[i] = t;
                    t->setInverted(inverted);
                    t->setShell(&shell);
                    count += t->isMarked() ? 1 : 0;
                }
                return count;
            });
        for (const int count : counts)
            marked += count;
    }
    shell.setOpen(ends.open);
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
    finishFilledShell(*shell, fillShell(*shell, seed, queue));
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
    part->updateStatisticsAndBox();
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

    if (!canFillOnSideArray() || !fillShellsOnSideArray(withProgress)) {
        std::deque<StlTriangle *> queue;
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            if (withProgress)
                reportProgress(static_cast<int>(i), static_cast<int>(m_triangleCount));
            StlTriangle *t = m_triangles[i];
            if (t && !t->isDeleted() && t->passState() == 0)
                buildShellFrom(t, true, queue);
        }
    }
    clearTriangleStateBits();

    if (withProgress)
        callProgressSink(-1, 0);
    m_shellsChanged = true;
    m_shellsChecked = true;
    m_normalsChecked = true;
    return 0;
}

bool StlObject::canFillOnSideArray() const
{
    if (m_triangleCount > MostFlatFillTriangles)
        return false;
    const std::vector<char> fit = Parallel::eachBlockGives<char>(
        Parallel::blocksFor(m_triangleCount), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                if (!m_triangles[i] || std::size_t(m_triangles[i]->index()) != i)
                    return char(0);
            return char(1);
        });
    return std::all_of(fit.begin(), fit.end(), [](char blockFits) { return blockFits != 0; });
}

bool StlObject::fillShellsOnSideArray(bool withProgress)
{
    FlatShells fills(m_triangleCount);
    {
        // The side words go before the shells' lists are written, which take as much again.
        FlatFill flat(m_triangles, m_triangleCount);
        if (!flat.fits())
            return false;
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            if (withProgress)
                reportProgress(static_cast<int>(i), static_cast<int>(m_triangleCount));
            if (!m_triangles[i]->isDeleted() && !flat.isReached(i))
                flat.fill(i, fills);
        }
    }
    for (std::size_t k = 0; k < fills.ends.size(); ++k) {
        auto *shell = new StlShell(this);
        finishFilledShell(*shell, listFlatShell(*shell, fills, k, m_triangles));
        if (shell->isNoise())
            m_shells.push_back(shell);
        else
            m_shells.push_front(shell);
    }
    return true;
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

namespace {

// The shells' lists end to end, shell by shell, main list then inverted list, walked in
// blocks on the cores; each live entry has its place in the triangle array, the null
// entries skipped.
class ShellListEntries
{
public:
    explicit ShellListEntries(const std::deque<StlShell *> &shells)
    {
        m_starts.push_back(0);
        for (const StlShell *shell : shells)
            for (const StlShell::TriangleList *list : {&shell->triangles(), &shell->invertedTriangles()}) {
                m_lists.push_back(list);
                m_starts.push_back(m_starts.back() + list->size());
            }
        m_blocks = Parallel::blocksFor(m_starts.back());
        m_places = Parallel::firstOutputOfBlocks(m_blocks, [&](std::size_t begin, std::size_t end) {
            std::size_t live = 0;
            forEntries(begin, end, [&](StlTriangle *t) { live += t ? 1 : 0; });
            return live;
        });
    }

    std::size_t entries() const { return m_starts.back(); }
    std::size_t liveEntries() const { return m_places.back(); }

    // Whether visit(t, place) holds for every live entry t, place being its place in the
    // array; every entry is visited when it always holds.
    template <typename Visit>
    bool all(Visit visit) const
    {
        const std::vector<std::uint8_t> held = Parallel::eachBlockGives<std::uint8_t>(
            m_blocks, [&](std::size_t begin, std::size_t end) {
                const std::size_t block = blockOf(begin);
                std::size_t place = m_places[block];
                bool holds = true;
                forEntries(begin, end, [&](StlTriangle *t) {
                    if (t && holds)
                        holds = visit(t, place++);
                });
                return std::uint8_t(holds ? 1 : 0);
            });
        return std::find(held.begin(), held.end(), 0) == held.end();
    }

private:
    template <typename Visit>
    void forEntries(std::size_t begin, std::size_t end, Visit visit) const
    {
        std::size_t list = std::upper_bound(m_starts.begin(), m_starts.end(), begin) - m_starts.begin() - 1;
        for (std::size_t i = begin; i < end; ++list) {
            const StlShell::TriangleList &entries = *m_lists[list];
            const std::size_t stop = std::min(end, m_starts[list + 1]);
            for (; i < stop; ++i)
                visit(entries[i - m_starts[list]]);
        }
    }
    std::size_t blockOf(std::size_t begin) const
    {
        return std::lower_bound(m_blocks.starts.begin(), m_blocks.starts.end(), begin) - m_blocks.starts.begin();
    }

    std::vector<const StlShell::TriangleList *> m_lists;
    std::vector<std::size_t> m_starts; // of each list in the entries, and their number
    Parallel::Blocks m_blocks;
    std::vector<std::size_t> m_places; // of each block's first live entry, and their number
};

} // namespace

void StlObject::rebuildTriangleArrayFromShells()
{
    const ShellListEntries entries(m_shells);
    const std::uint64_t capacity = entries.entries() + 100;
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    auto **array = static_cast<StlTriangle **>(std::calloc(capacity, sizeof(StlTriangle *)));
    if (!array)
        throw std::bad_alloc();
    // Filled at once next: fresh pages come cheaper backed on the cores first.
    Platform::prefaultPages(array, capacity * sizeof(StlTriangle *));
    entries.all([&](StlTriangle *t, std::size_t place) {
        t->setIndex(static_cast<int>(place));
        array[place] = t;
        return true;
    });
    // The triangles themselves are the shells'; only the old array goes.
    std::free(m_triangles);
    m_triangles = array;
    m_triangleCapacity = static_cast<std::uint32_t>(capacity);
    m_triangleCount = static_cast<std::uint32_t>(entries.liveEntries());
    m_liveTriangles = m_triangleCount;
}

bool StlObject::triangleArrayFollowsShells() const
{
    const ShellListEntries entries(m_shells);
    const std::size_t count = entries.liveEntries();
    if (count != m_triangleCount || m_liveTriangles != count)
        return false;
    return entries.all([&](const StlTriangle *t, std::size_t place) {
        return m_triangles[place] == t && t->index() == static_cast<int>(place);
    });
}

// The walk of a long queue on the team, to the same result as the walk in order. A batch
// is the queue's triangles not yet visited: whatever their looks take joins behind them,
// so the batch's looks can be made side by side as long as they are settled in the
// walk's order, which each look's key gives (position in the batch, then slot).
//
// Most looks depend only on the mesh as it stood when the batch began, and are made on
// the cores: a rim (not Regular) edge, no live neighbour, a neighbour of this region or
// another. A steep neighbour not yet taken joins at the first look at it by key: each
// look claims it with an atomic maximum of KeyLimit - key, and the look that finds its own
// claim standing takes it. The looks at plain neighbours are deferred to the leader and
// made in key order with the walk's own lookAcross, since a gap test reads the numbers
// that earlier gaps of the batch gave; so are the looks across rim edges beside a plain
// triangle, whose state such a gap may clear. A gap's clearing of its side edges passes
// over the triangles claimed by later looks: in the walk in order they would not carry
// the number yet.
//
// The records of the triangles the team takes are written once the walk is over, on the
// cores: written batch by batch, their cache lines would move from core to core. Until
// then their claims tell that they are taken. The region's area is summed in the walk's
// order; the box takes each chunk's ranges, which meeting the corners one by one would
// give.

#include "SupportSurfaceDetector.h"

#include "HugePages.h"
#include "ParallelLoop.h"
#include "ParallelTeam.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <algorithm>
#include <limits>

namespace {

// The queue's untaken triangles from which the walk goes on in batches on the team.
constexpr std::size_t DefaultTeamFrom = 512;
// A shorter batch is walked in order by the leader alone.
constexpr std::size_t DefaultBatchFrom = 256;
std::size_t teamQueueTeamFrom = DefaultTeamFrom;
std::size_t teamQueueBatchFrom = DefaultBatchFrom;
// The fewest triangles a chunk of a batch looks from.
constexpr std::size_t ChunkTriangles = 8;
constexpr std::uint32_t KeyLimit = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t NoSlot = std::numeric_limits<std::size_t>::max();
// The claims have an entry for every triangle of the object: a shell this much smaller
// than its object walks in order rather than pay for them.
constexpr std::size_t ClaimsPerShellTriangle = 16;

} // namespace

void SupportSurfaceDetector::setTeamQueueLengthsForTests(std::size_t teamFrom, std::size_t batchFrom)
{
    teamQueueTeamFrom = teamFrom;
    teamQueueBatchFrom = batchFrom;
}

void SupportSurfaceDetector::restoreTeamQueueLengths()
{
    setTeamQueueLengthsForTests(DefaultTeamFrom, DefaultBatchFrom);
}

std::size_t SupportSurfaceDetector::teamWalkFrom()
{
    return teamQueueTeamFrom;
}

bool SupportSurfaceDetector::shellMayUseTeam(const StlShell &shell) const
{
    const std::size_t triangles = shell.triangles().size() + shell.invertedTriangles().size();
    return m_object && Parallel::threadCount() > 1 &&
           std::size_t(m_object->triangleCount()) <= ClaimsPerShellTriangle * triangles;
}

// The team's leader walks until the queue is empty, or until a batch finds a triangle the
// claims cannot hold; the walk in order then takes the rest, once the records of the
// triangles the team took are written.
void SupportSurfaceDetector::walkOnTeam(std::size_t next)
{
    if (m_claims.size() != m_object->triangleCount())
        m_claims = Platform::listOnHugePages<std::uint32_t>(m_object->triangleCount(), 0);
    const std::size_t teamFirst = next;
    m_regionFirstKey = m_batchFirstKey = m_nextKey;
    m_lookKey = KeyLimit;
    m_inTeam = true;
    Parallel::Team::run([&](Parallel::Team &team) {
        while (m_teamUsable && next < m_region.size()) {
            const std::size_t end = m_region.size();
            if (end - next >= teamQueueBatchFrom && walkBatch(team, next))
                next = end;
            else if (m_teamUsable)
                for (; next < end; ++next)
                    visit(next);
        }
    });
    m_inTeam = false;
    markTakenFrom(teamFirst);
    walkInOrder(next, std::numeric_limits<std::size_t>::max());
}

// Looks on the cores, then the claims settled on the cores, then everything in key order
// on the leader. False when a claim could not be made: the walk in order must take the
// batch again, and marks what the looks marked alike.
bool SupportSurfaceDetector::walkBatch(Parallel::Team &team, std::size_t first)
{
    const std::size_t end = m_region.size();
    const std::size_t count = end - first;
    if (std::size_t(KeyLimit - m_nextKey) <= 3 * count) {
        m_teamUsable = false;
        return false;
    }
    m_batchFirstKey = m_nextKey;
    m_nextKey += std::uint32_t(3 * count);
    const std::size_t perChunk = std::max(ChunkTriangles, count / (6 * std::size_t(Parallel::threadCount())) + 1);
    const std::size_t chunks = (count + perChunk - 1) / perChunk;
    if (m_chunks.size() < chunks)
        m_chunks.resize(chunks);
    for (std::size_t c = 0; c < chunks; ++c) {
        m_chunks[c].events.reserve(3 * perChunk);
        m_chunks[c].takes.reserve(3 * perChunk);
        m_chunks[c].edges.reserve(3 * perChunk);
    }
    m_batchAreas.resize(count);

    team.runRound(chunks, [&](std::size_t c) {
        lookFromChunk(m_chunks[c], first, first + c * perChunk, std::min(end, first + (c + 1) * perChunk));
    });
    const bool fits =
        std::all_of(m_chunks.begin(), m_chunks.begin() + std::ptrdiff_t(chunks), [](const BatchChunk &c) { return c.fits; });
    if (fits) {
        team.runRound(chunks, [&](std::size_t c) { settleTakes(m_chunks[c]); });
        takeBatchInOrder(chunks);
    } else {
        m_teamUsable = false;
    }

    m_batchFirstKey = m_nextKey;
    return fits;
}

// Only the writes that no other look of the batch orders are made here: the boundary
// marks of edges to no live neighbour, to another region, or across a rim that no plain
// triangle touches, which every look that meets them makes alike.
void SupportSurfaceDetector::lookFromChunk(BatchChunk &out, std::size_t first, std::size_t begin, std::size_t end)
{
    out.events.clear();
    out.deferred = false;
    out.fits = true;
    out.box = GrowingBox();
    for (std::size_t position = begin; position < end; ++position) {
        fetchAhead(position);
        StlTriangle *v = m_region[position];
        m_batchAreas[position - first] = v->area();
        out.box.extend(*v);
        for (int slot = 0; slot < 3; ++slot) {
            StlEdge *e = v->edge(slot);
            if (!e)
                continue;
            const std::uint32_t key = m_batchFirstKey + std::uint32_t(3 * (position - first)) + std::uint32_t(slot);
            StlTriangle *f = nullptr;
            switch (across(*e, v, f)) {
            case Across::Rim:
                fetchTrianglesOf(*e);
                if (mayBecomeGapBeside(*e, v)) {
                    out.deferred = true;
                    out.events.push_back({BatchEvent::Deferred, key, v, e});
                } else {
                    e->setStateAndIndexShared(BoundaryState, m_number);
                    out.events.push_back({BatchEvent::Boundary, key, nullptr, e});
                }
                break;
            case Across::Plain:
                out.deferred = true;
                out.events.push_back({BatchEvent::Deferred, key, v, e});
                break;
            case Across::Gone:
                markBoundaryEdge(e);
                out.events.push_back({BatchEvent::Boundary, key, nullptr, e});
                break;
            case Across::Other:
                e->setState(BoundaryState);
                out.events.push_back({BatchEvent::Boundary, key, nullptr, e});
                break;
            case Across::Own:
                break;
            case Across::Steep:
                out.fits = out.fits && claim(f, key);
                out.events.push_back({BatchEvent::Take, key, f, nullptr});
                break;
            }
        }
    }
}

// A triangle on the edge besides v that a gap test of this batch may take: a plain one
// not taken (no steep triangle is a gap).
bool SupportSurfaceDetector::mayBecomeGapBeside(const StlEdge &e, const StlTriangle *v) const
{
    StlTriangle *const *triangles = e.triangles();
    for (std::uint32_t i = 0; i < e.triangleCount(); ++i) {
        const StlTriangle *t = triangles[i];
        if (t && t != v && !t->isDeleted() && t->passState() != TakenPass && t->surfaceNumber() == 0 && !isSteep(*t))
            return true;
    }
    return false;
}

// The losing claims drop out; a chunk without deferred looks lists what it takes and
// meets, so that the leader copies the lists whole.
void SupportSurfaceDetector::settleTakes(BatchChunk &chunk) const
{
    chunk.takes.clear();
    chunk.edges.clear();
    for (BatchEvent &event : chunk.events) {
        if (event.kind == BatchEvent::Take && claimKeyOf(claimSlot(*event.triangle)) != event.key)
            event.kind = BatchEvent::Nothing;
        if (chunk.deferred)
            continue;
        if (event.kind == BatchEvent::Take)
            chunk.takes.push_back(event.triangle);
        else if (event.kind == BatchEvent::Boundary)
            chunk.edges.push_back(event.edge);
    }
}

void SupportSurfaceDetector::takeBatchInOrder(std::size_t chunks)
{
    for (std::size_t c = 0; c < chunks; ++c) {
        const BatchChunk &chunk = m_chunks[c];
        if (!chunk.deferred) {
            m_region.insert(m_region.end(), chunk.takes.begin(), chunk.takes.end());
            m_boundary.insert(m_boundary.end(), chunk.edges.begin(), chunk.edges.end());
            continue;
        }
        for (const BatchEvent &event : chunk.events)
            switch (event.kind) {
            case BatchEvent::Nothing:
                break;
            case BatchEvent::Take:
                m_region.push_back(event.triangle);
                break;
            case BatchEvent::Boundary:
                m_boundary.push_back(event.edge);
                break;
            case BatchEvent::Deferred:
                m_lookKey = event.key;
                lookAcross(event.edge, event.triangle);
                break;
            }
    }
    m_lookKey = KeyLimit;
    for (const double area : m_batchAreas)
        m_measures.area += area;
    for (std::size_t c = 0; c < chunks; ++c)
        m_measures.widenTo(m_chunks[c].box.min, m_chunks[c].box.max);
}

void SupportSurfaceDetector::markTakenFrom(std::size_t first) const
{
    Parallel::forEach(m_region.size() - first, [&](std::size_t k) { markTaken(m_region[first + k]); });
}

// The triangle's place in the object's array, NoSlot for one elsewhere.
std::size_t SupportSurfaceDetector::claimSlot(const StlTriangle &t) const
{
    const std::uint32_t i = std::uint32_t(t.index());
    return i < m_claims.size() && m_object->triangleAt(i) == &t ? i : NoSlot;
}

bool SupportSurfaceDetector::claim(StlTriangle *f, std::uint32_t key)
{
    const std::size_t slot = claimSlot(*f);
    if (slot == NoSlot)
        return false;
    std::uint32_t *entry = &m_claims[slot];
    const std::uint32_t mine = KeyLimit - key;
    std::uint32_t seen = __atomic_load_n(entry, __ATOMIC_RELAXED);
    while (seen < mine && !__atomic_compare_exchange_n(entry, &seen, mine, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
    }
    return true;
}

// The key of the look whose claim stands, KeyLimit for none.
std::uint32_t SupportSurfaceDetector::claimKeyOf(std::size_t slot) const
{
    if (slot == NoSlot)
        return KeyLimit;
    const std::uint32_t entry = __atomic_load_n(&m_claims[slot], __ATOMIC_RELAXED);
    return entry == 0 ? KeyLimit : KeyLimit - entry;
}

// Claimed by this region's walk on the team, by a look before `key`.
bool SupportSurfaceDetector::claimedBefore(const StlTriangle &t, std::uint32_t key) const
{
    const std::uint32_t claimKey = claimKeyOf(claimSlot(t));
    return claimKey >= m_regionFirstKey && claimKey < key;
}

// On the team, a neighbour counts as numbered once it is claimed before the current
// look, whether or not its record says so yet.
void SupportSurfaceDetector::clearSideEdgesOf(StlTriangle &f)
{
    if (!m_inTeam) {
        f.clearSurfaceSideEdges();
        return;
    }
    f.clearSurfaceSideEdges(
        [&](const StlTriangle &n) { return n.surfaceNumber() != 0 || claimedBefore(n, m_lookKey); });
}

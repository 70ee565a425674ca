#include "StlObject.h"

#include "HugePages.h"
#include "ParallelLoop.h"
#include "StlEdge.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <limits>
#include <new>

namespace {

// An edge looks through the few triangles of its first end: a few light items of a loop.
constexpr std::size_t EdgeAttachWeight = 16;

// An array of this many bytes or more that realloc moved leaves a hole behind.
constexpr std::size_t LargeArrayBytes = std::size_t(1) << 20;

// Resizes a plain pointer array to exactly newCapacity entries, the new entries left
// unwritten. Once the heap has freed large blocks, the allocator keeps arrays of many
// megabytes in the heap instead of mapping them, and a move by realloc leaves the old
// block resident: an array grown a quarter at a time through a million appends would
// leave four times its size behind. Freed pages are handed back whenever a large array
// moved.
template <typename T>
void reallocatePointerArray(T **&array, std::uint32_t &capacity, std::uint32_t newCapacity)
{
    const bool large = std::size_t(capacity) * sizeof(T *) >= LargeArrayBytes;
    const auto oldAddress = reinterpret_cast<std::uintptr_t>(array);
    auto *grown = static_cast<T **>(std::realloc(array, std::size_t(newCapacity) * sizeof(T *)));
    if (!grown && newCapacity)
        throw std::bad_alloc();
    if (large && reinterpret_cast<std::uintptr_t>(grown) != oldAddress)
        malloc_trim(0);
    array = grown;
    capacity = newCapacity;
}

// As reallocatePointerArray, the new entries null.
template <typename T>
void resizePointerArray(T **&array, std::uint32_t &capacity, std::uint32_t newCapacity)
{
    const std::uint32_t oldCapacity = capacity;
    reallocatePointerArray(array, capacity, newCapacity);
    if (newCapacity > oldCapacity)
        std::fill(array + oldCapacity, array + newCapacity, nullptr);
}

// Frees a plain pointer array, and the records it points at when deleteRecords; count
// and capacity go with it, so that a later append allocates a new array.
template <typename T>
void releasePointerArray(T **&array, std::uint32_t &count, std::uint32_t &capacity, bool deleteRecords)
{
    if (deleteRecords)
        for (std::uint32_t i = 0; i < count; ++i)
            delete array[i];
    std::free(array);
    array = nullptr;
    count = 0;
    capacity = 0;
}

// Growing by a quarter keeps appends cheap on meshes of millions of elements while
// wasting little of the array; small arrays still grow by at least 100 entries.
std::uint32_t grownCapacity(std::uint32_t capacity, std::uint32_t needed)
{
    const std::uint64_t step = std::max<std::uint64_t>(100, capacity / 4);
    const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t target = std::min(limit, std::max<std::uint64_t>(needed, capacity + step));
    return static_cast<std::uint32_t>(target);
}

// needed = count + n, refusing counts that no 32-bit array can hold.
std::uint32_t countAfterAppend(std::uint32_t count, std::uint32_t n)
{
    if (n > std::numeric_limits<std::uint32_t>::max() - count)
        throw std::bad_alloc();
    return count + n;
}

} // namespace

// --- lifetime -------------------------------------------------------------------

StlObject::StlObject() { createSupportSet(); }

StlObject::~StlObject()
{
    releaseSupportSet();
    deleteOctree();
    deleteElements();
    releaseHoleLoops();
    releaseSliceStack();
    m_nearBadEdgeRecords.clear();
}

// Deletes the vertices, triangles, edges and shells unless they belong to another
// object (meshShared), and frees the arrays in both cases. Each kind of element has a
// pool of its own, so those of a large mesh are freed side by side.
void StlObject::deleteElements()
{
    const bool onCores = !m_meshShared && Parallel::runsOnCores(m_triangleCount);
    Parallel::runBlocks(
        3,
        [this](std::size_t part) {
            if (part == 0)
                deleteVertices();
            else if (part == 1)
                deleteTriangles();
            else
                freeEdgeArray(!m_meshShared);
        },
        onCores);

    if (!m_meshShared) {
        for (StlShell *shell : m_shells)
            delete shell;
        m_shells.clear();
        m_shells.shrink_to_fit();
    }
}

void StlObject::deleteVertices()
{
    if (!m_meshShared)
        for (StlVertex *&v : m_vertices) {
            delete v;
            v = nullptr;
        }
    m_vertices.clear();
    m_vertexCount = 0;
}

void StlObject::deleteTriangles()
{
    releaseCompactedTriangles();
    releasePointerArray(m_triangles, m_triangleCount, m_triangleCapacity, !m_meshShared);
}

void StlObject::freeEdgeArray(bool deleteEdges)
{
    releasePointerArray(m_edges, m_edgeCount, m_edgeCapacity, deleteEdges);
}

void StlObject::clearMesh()
{
    deleteOctree();
    deleteElements();
    m_borderEdges.clear();
    m_borderEdges.shrink_to_fit();
    releaseHoleLoops();
}

// --- virtual interface: what a bare mesh answers -----------------------------------

std::wstring StlObject::nameW() const { return {}; }

void StlObject::setNameW(const std::wstring &) {}

std::wstring StlObject::sourcePath() const { return {}; }

void StlObject::setFilePath(const std::wstring &) {}

std::wstring StlObject::filePath() const { return {}; }

bool StlObject::isCalcTaskRestarting(int) const { return false; }

double StlObject::area() const { return m_area; }

double StlObject::volume() const { return m_volume; }

void StlObject::getBoundingBoxMin(Point3d &out) const { out = m_boundingBoxMin; }

void StlObject::getBoundingBoxMax(Point3d &out) const { out = m_boundingBoxMax; }

std::uint32_t StlObject::liveTriangleCount() const { return m_liveTriangles; }

std::uint32_t StlObject::vertexCount() const { return m_vertexCount; }

// --- plain accessors -------------------------------------------------------------

int StlObject::setArea(double a)
{
    m_area = a;
    return 0;
}

int StlObject::setVolume(double v)
{
    m_volume = v;
    return 0;
}

void StlObject::getBoundingBox(Point3d &min, Point3d &max) const
{
    min = m_boundingBoxMin;
    max = m_boundingBoxMax;
}

double StlObject::extent(int axis) const
{
    switch (axis) {
    case 0:
        return m_boundingBoxMax.x - m_boundingBoxMin.x;
    case 1:
        return m_boundingBoxMax.y - m_boundingBoxMin.y;
    case 2:
        return m_boundingBoxMax.z - m_boundingBoxMin.z;
    default:
        return 0;
    }
}

void StlObject::setTriangleCount(std::uint32_t n) { m_triangleCount = std::min(n, m_triangleCapacity); }

void StlObject::setDiagnosticFlags(bool on)
{
    m_normalsChecked = on;
    m_badEdgesChecked = on;
    m_holesChecked = on;
    m_intersectionsChecked = on;
}

// --- array and number keeping ------------------------------------------------------

void StlObject::reserveTriangles(std::uint32_t needed)
{
    if (needed > m_triangleCapacity)
        resizePointerArray(m_triangles, m_triangleCapacity, grownCapacity(m_triangleCapacity, needed));
}

// No slot past the edge count is read (a build's growth leaves them unwritten too), so a
// large array's growth by a quarter costs only the pages its new edges fill.
void StlObject::reserveEdges(std::uint32_t needed)
{
    if (needed > m_edgeCapacity)
        reallocatePointerArray(m_edges, m_edgeCapacity, grownCapacity(m_edgeCapacity, needed));
}

void StlObject::appendTriangle(StlTriangle *t)
{
    if (!t)
        return;
    appendToTriangleArray(t);
    addTriangleToOctree(t);
}

void StlObject::appendToTriangleArray(StlTriangle *t)
{
    reserveTriangles(countAfterAppend(m_triangleCount, 1));
    t->setIndex(static_cast<int>(m_triangleCount));
    m_triangles[m_triangleCount++] = t;
    ++m_liveTriangles;
}

void StlObject::addEdge(StlEdge *e)
{
    if (!e)
        return;
    reserveEdges(countAfterAppend(m_edgeCount, 1));
    m_edges[m_edgeCount++] = e;
}

std::uint32_t StlObject::dropLastEdges(std::uint32_t n)
{
    n = std::min(n, m_edgeCount);
    m_edgeCount -= n;
    return n;
}

void StlObject::appendTriangleArray(std::uint32_t n, StlTriangle *const *array)
{
    if (!n || !array)
        return;
    const std::uint32_t needed = countAfterAppend(m_triangleCount, n);
    if (needed > m_triangleCapacity)
        resizePointerArray(m_triangles, m_triangleCapacity, needed);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (array[i])
            array[i]->setIndex(static_cast<int>(m_triangleCount));
        m_triangles[m_triangleCount++] = array[i];
    }
}

void StlObject::appendEdgeArray(std::uint32_t n, StlEdge *const *array)
{
    if (!n || !array)
        return;
    const std::uint32_t needed = countAfterAppend(m_edgeCount, n);
    // Every new slot is written below: a large array's fresh pages are then filled once,
    // and on the cores.
    if (needed > m_edgeCapacity)
        reallocatePointerArray(m_edges, m_edgeCapacity, needed);
    StlEdge **to = m_edges + m_edgeCount;
    Parallel::forEachBlock(Parallel::blocksFor(n), [&](std::size_t, std::size_t begin, std::size_t end) {
        std::copy(array + begin, array + end, to + begin);
    });
    m_edgeCount = needed;
}

void StlObject::renumberTriangles()
{
    for (std::uint32_t i = 0; i < m_triangleCount; ++i)
        if (m_triangles[i])
            m_triangles[i]->setIndex(static_cast<int>(i));
}

void StlObject::renumberVertices()
{
    for (std::size_t i = 0; i < m_vertices.size(); ++i)
        if (m_vertices[i])
            m_vertices[i]->setIndex(static_cast<int>(i));
}

void StlObject::setVertices(const std::vector<StlVertex *> &vertices)
{
    const std::size_t first = m_vertices.size();
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    // Numbering visits every record: a million of them fresh from the cores' caches come
    // cheaper numbered on the cores.
    Parallel::forEach(vertices.size(), [&](std::size_t i) {
        if (vertices[i])
            vertices[i]->setIndex(static_cast<int>(first + i));
    });
    m_vertexCount = static_cast<std::uint32_t>(m_vertices.size());
}

void StlObject::clearTriangleStateBits()
{
    Parallel::forEach(m_triangleCount, [&](std::size_t i) {
        if (m_triangles[i])
            m_triangles[i]->setPassState(0);
    });
}

void StlObject::clearSurfaceNumbers()
{
    for (std::uint32_t i = 0; i < m_triangleCount; ++i)
        if (StlTriangle *t = m_triangles[i])
            t->setFlags(t->flags() & ((1u << StlTriangle::PassStateShift) - 1));
}

void StlObject::resetEdgeStates()
{
    for (std::uint32_t i = 0; i < m_edgeCount; ++i)
        if (m_edges[i] && !m_edges[i]->isRetired())
            m_edges[i]->setState(0);
}

double StlObject::averageEdgeLength() const
{
    double total = 0;
    std::uint32_t counted = 0;
    for (std::uint32_t i = 1; i < m_edgeCount; ++i) {
        const StlEdge *e = m_edges[i];
        if (!e || e->isRetired() || !e->vertex(0) || !e->vertex(1))
            continue;
        total += e->vertex(0)->position().distance(e->vertex(1)->position());
        ++counted;
    }
    return counted ? total / counted : 0;
}

void StlObject::attachEdgesToTriangles()
{
    // The edges link on the cores. Each triangle slot is claimed by the first edge that
    // joins its ends, so that no two write one slot; an edge that repeats another's pair
    // still lists the triangle, so that the repeat shows (the slot names only one of them).
    std::vector<std::uint8_t> claimed = Platform::listOnHugePages<std::uint8_t>(3 * std::size_t(m_triangleCount), 0);
    Parallel::forEach(
        m_edgeCount,
        [&](std::size_t i) {
            StlEdge *e = m_edges[i];
            StlVertex *a = e ? e->vertex(0) : nullptr;
            const StlVertex *b = e ? e->vertex(1) : nullptr;
            if (!a || !b)
                return;
            for (std::uint32_t k = 0; k < a->triangleCount(); ++k) {
                StlTriangle *t = a->triangleAt(k);
                const int slot = t->isDeleted() ? -1 : t->edgeSlotOf(a, b);
                if (slot < 0)
                    continue;
                const auto index = static_cast<std::size_t>(t->index());
                const bool inArray = t->index() >= 0 && index < m_triangleCount && m_triangles[index] == t;
                if (inArray && __atomic_exchange_n(&claimed[3 * index + std::size_t(slot)], 1, __ATOMIC_RELAXED) == 0)
                    t->setEdge(slot, e);
                e->addTriangle(t);
            }
        },
        EdgeAttachWeight);
}

StlTriangle *StlObject::findTriangleByVertices(const StlVertex *a, const StlVertex *b, const StlVertex *c) const
{
    if (!a || !b || !c)
        return nullptr;
    for (std::uint32_t i = 0; i < a->triangleCount(); ++i) {
        StlTriangle *t = a->triangleAt(i);
        if (!t)
            continue;
        bool inB = false;
        for (std::uint32_t j = 0; j < b->triangleCount() && !inB; ++j)
            inB = b->triangleAt(j) == t;
        if (!inB)
            continue;
        for (std::uint32_t j = 0; j < c->triangleCount(); ++j)
            if (c->triangleAt(j) == t)
                return t;
    }
    return nullptr;
}

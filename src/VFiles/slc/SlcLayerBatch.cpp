#include "SlcLayerBatch.h"

#include "BinaryStreamReader.h"
#include "ParallelLoop.h"
#include "SliceContour.h"
#include "SlicePoint.h"
#include "SlicePointListAllocator.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::uint64_t VertexBytes = 8;
// The pool's blocks of 8-byte records lie 8 bytes apart, so a run of records takes the
// vertices' bytes as the file stores them.
static_assert(sizeof(SlicePoint) == VertexBytes, "a point record has a file vertex's layout");

} // namespace

SlcLayerBatch::SlcLayerBatch(BinaryStreamReader &in) : m_in(in), m_intoRecords(in.bytesLeft() >= 0) {}

SlcLayerBatch::~SlcLayerBatch()
{
    clear();
}

bool SlcLayerBatch::read(void *out, std::size_t byteCount)
{
    if (m_intoRecords) {
        const std::int64_t before = m_in.consumed();
        const bool whole = m_in.read(out, byteCount);
        m_handedOut += m_in.consumed() - before;
        return whole;
    }
    if (!readAhead(byteCount))
        return false;
    std::memcpy(out, m_bytes.data() + m_next, byteCount);
    m_next += byteCount;
    return true;
}

bool SlcLayerBatch::canHold(std::uint64_t count, std::uint64_t recordSize) const
{
    const std::uint64_t ahead = m_filled - m_next;
    if (recordSize == 0 || count <= ahead / recordSize)
        return true;
    // At most 2^32 records of a few bytes: the product does not overflow.
    return m_in.canHold(count * recordSize - ahead, 1);
}

std::int64_t SlcLayerBatch::consumed() const
{
    return m_handedOut + static_cast<std::int64_t>(m_next);
}

bool SlcLayerBatch::readAhead(std::size_t byteCount)
{
    while (m_filled - m_next < byteCount) {
        if (m_filled == m_bytes.size())
            growRoom();
        const std::size_t missing = byteCount - (m_filled - m_next);
        const std::size_t want = std::min(m_bytes.size() - m_filled, std::max(missing, BytesPerRead));
        const std::int64_t before = m_in.consumed();
        const bool whole = m_in.read(m_bytes.data() + m_filled, want);
        m_filled += static_cast<std::size_t>(m_in.consumed() - before);
        if (!whole)
            return m_filled - m_next >= byteCount;
    }
    return true;
}

void SlcLayerBatch::growRoom()
{
    std::size_t size = 2 * m_bytes.size();
    if (m_bytes.empty()) {
        // A batch and one read ahead, or what the stream says it still holds; one read
        // when it cannot tell.
        const std::int64_t left = m_in.bytesLeft();
        size = left < 0 ? BytesPerRead
                        : std::min(BytesPerBatch + BytesPerRead, std::max<std::size_t>(std::size_t(left), 64));
    }
    Platform::reserveOnHugePages(m_bytes, size);
    const bool fresh = m_bytes.empty();
    m_bytes.resize(size);
    // Megabytes of fresh room fault page by page otherwise, a slow fault a page.
    if (fresh)
        Platform::prefaultPages(m_bytes.data(), m_bytes.size());
}

void SlcLayerBatch::continueFrom(SlcLayerBatch &previous)
{
    const std::size_t ahead = previous.m_filled - previous.m_next;
    m_handedOut = previous.consumed();
    m_next = 0;
    m_filled = 0;
    while (m_bytes.size() < ahead)
        growRoom();
    if (ahead > 0)
        std::memcpy(m_bytes.data(), previous.m_bytes.data() + previous.m_next, ahead);
    m_filled = ahead;
    m_batchStart = m_handedOut;
    previous.m_filled = previous.m_next;
}

void SlcLayerBatch::reserveRun() const
{
    const std::int64_t left = m_in.bytesLeft();
    if (m_intoRecords && left > 0)
        SlicePoint::reserveRecords(std::min<std::size_t>(std::size_t(left), BytesPerBatch) / VertexBytes);
}

void SlcLayerBatch::startLayer(float z)
{
    m_open = Layer();
    m_open.z = z;
    m_open.firstBoundary = m_spans.size();
}

bool SlcLayerBatch::readBoundary(std::string &error)
{
    std::uint32_t counts[2] = {}; // vertices, gaps
    if (!read(counts, sizeof counts)) {
        error = "the data ends within the counts of a boundary";
        return false;
    }
    Span span;
    span.count = counts[0];
    if (!canHold(span.count, VertexBytes)) {
        error = "a boundary of " + std::to_string(span.count) + " vertices does not fit in the bytes left";
        return false;
    }
    span.firstVertex = vertexCount();
    const std::size_t bytes = std::size_t(span.count) * VertexBytes;
    // Listed before its records are taken, so that they are always the batch's to give back.
    m_spans.push_back(span);
    if (m_intoRecords ? !readIntoRecords(span) : !readAhead(bytes)) {
        m_spans.pop_back();
        error = "the data ends within a boundary of " + std::to_string(span.count) + " vertices";
        return false;
    }
    if (!m_intoRecords) {
        m_spans.back().offset = m_next;
        m_next += bytes;
    }
    ++m_open.boundaryCount;
    return true;
}

bool SlcLayerBatch::readIntoRecords(const Span &span)
{
    takeRecords(span.count);
    bool whole = true;
    SlicePoint::recordPool().forEachPiece(m_runs, span.firstVertex, span.count, [&](char *records, std::size_t n) {
        whole = whole && read(records, n * VertexBytes);
    });
    return whole;
}

void SlcLayerBatch::takeRecords(std::size_t count)
{
    if (count == 0)
        return;
    SlicePoint::allocateRecordRuns(count, m_taken);
    try {
        if (m_runs.capacity() - m_runs.size() < m_taken.size())
            m_runs.reserve(std::max(2 * m_runs.capacity(), m_runs.size() + m_taken.size()));
    } catch (const std::bad_alloc &) {
        for (const RecordPool::Run &run : m_taken)
            SlicePoint::releaseRecordRun(run.first, run.count);
        throw;
    }
    const std::size_t blockSize = SlicePoint::recordPool().blockSize();
    for (RecordPool::Run run : m_taken) {
        run.position += m_takenRecords;
        // Boundaries taken one after another mostly lie side by side: one run then.
        RecordPool::Run *last = m_runs.empty() ? nullptr : &m_runs.back();
        if (last && last->first + last->count * blockSize == run.first)
            last->count += run.count;
        else
            m_runs.push_back(run);
    }
    m_takenRecords += count;
}

void SlcLayerBatch::endLayer(std::int64_t endOffset)
{
    m_open.endOffset = endOffset;
    m_layers.push_back(m_open);
}

std::size_t SlcLayerBatch::wholeBoundaries() const
{
    return m_layers.empty() ? 0 : m_layers.back().firstBoundary + m_layers.back().boundaryCount;
}

std::size_t SlcLayerBatch::vertexCount() const
{
    return m_spans.empty() ? 0 : m_spans.back().firstVertex + m_spans.back().count;
}

void SlcLayerBatch::make()
{
    const std::size_t boundaries = wholeBoundaries();
    const std::size_t vertices = boundaries ? m_spans[boundaries - 1].firstVertex + m_spans[boundaries - 1].count : 0;
    m_boundaries.clear();
    m_boundaries.resize(boundaries);
    // The lists' room first: it stays with its pools, so a failure there leaks nothing.
    m_lengths.clear();
    for (std::size_t i = 0; i < boundaries; ++i)
        m_lengths.push_back(m_spans[i].count);
    SlicePointListAllocator::reserve(m_lengths.data(), m_lengths.size());
    if (!m_intoRecords)
        takeRecords(vertices);
    // Boundaries differ in size: several blocks a thread even them out.
    const std::size_t weight = std::max<std::size_t>(1, vertices / std::max<std::size_t>(1, boundaries));
    try {
        Parallel::forEach(boundaries, [&](std::size_t i) { makeBoundary(i); }, weight, 4);
    } catch (const std::bad_alloc &) {
        releaseUnmade(boundaries);
        m_boundaries.clear();
        m_settledRecords = vertices;
        throw;
    }
    m_settledRecords = vertices;
}

void SlcLayerBatch::copyIntoRecords(const Span &span) const
{
    const unsigned char *vertices = m_bytes.data() + span.offset;
    SlicePoint::recordPool().forEachPiece(m_runs, span.firstVertex, span.count, [&](char *records, std::size_t n) {
        std::memcpy(records, vertices, n * VertexBytes);
        vertices += n * VertexBytes;
    });
}

void SlcLayerBatch::makeBoundary(std::size_t i)
{
    const Span &span = m_spans[i];
    Boundary &made = m_boundaries[i];
    if (!m_intoRecords)
        copyIntoRecords(span);
    auto contour = std::make_unique<SliceContour>();
    SlcRecords::makeContour(m_runs, span.firstVertex, span.count, *contour, made);
    made.contour = std::move(contour);
}

void SlcLayerBatch::releaseUnmade(std::size_t boundaries)
{
    for (std::size_t i = 0; i < boundaries; ++i)
        if (!m_boundaries[i].contour)
            releaseRecords(m_spans[i].firstVertex, m_spans[i].firstVertex + m_spans[i].count);
}

void SlcLayerBatch::releaseRecords(std::size_t from, std::size_t to)
{
    if (to > from)
        SlicePoint::recordPool().forEachPiece(m_runs, from, to - from, SlicePoint::releaseRecordRun);
}

void SlcLayerBatch::clear()
{
    m_boundaries.clear();
    // The records of a layer left unwhole, or of a batch never made.
    releaseRecords(m_settledRecords, m_takenRecords);
    m_runs.clear();
    m_takenRecords = 0;
    m_settledRecords = 0;
    m_layers.clear();
    m_spans.clear();
    m_open = Layer();
    const std::size_t ahead = m_filled - m_next;
    if (ahead > 0)
        std::memmove(m_bytes.data(), m_bytes.data() + m_next, ahead);
    m_handedOut += static_cast<std::int64_t>(m_next);
    m_filled = ahead;
    m_next = 0;
    m_batchStart = m_handedOut;
}

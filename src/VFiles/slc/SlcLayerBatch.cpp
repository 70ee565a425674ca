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

} // namespace

SlcLayerBatch::SlcLayerBatch(BinaryStreamReader &in) : m_in(in) {}

SlcLayerBatch::~SlcLayerBatch()
{
    clear();
}

bool SlcLayerBatch::read(void *out, std::size_t byteCount)
{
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
    previous.m_filled = previous.m_next;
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
    const std::size_t bytes = std::size_t(span.count) * VertexBytes;
    if (!readAhead(bytes)) {
        error = "the data ends within a boundary of " + std::to_string(span.count) + " vertices";
        return false;
    }
    span.offset = m_next;
    span.firstVertex = vertexCount();
    m_next += bytes;
    m_spans.push_back(span);
    ++m_open.boundaryCount;
    return true;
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
    SlicePoint::allocateRecordRuns(vertices, m_runs);
    // Boundaries differ in size: several blocks a thread even them out.
    const std::size_t weight = std::max<std::size_t>(1, vertices / std::max<std::size_t>(1, boundaries));
    try {
        Parallel::forEach(boundaries, [&](std::size_t i) { makeBoundary(i); }, weight, 4);
    } catch (const std::bad_alloc &) {
        releaseUnmade(boundaries);
        m_boundaries.clear();
        throw;
    }
}

void SlcLayerBatch::makeBoundary(std::size_t i)
{
    const Span &span = m_spans[i];
    Boundary &made = m_boundaries[i];
    auto contour = std::make_unique<SliceContour>();
    SlcRecords::makeContour(m_bytes.data() + span.offset, span.count, m_runs, span.firstVertex, *contour, made.box,
                            made.finite);
    made.contour = std::move(contour);
    if (!made.finite)
        return;
    made.contour->measure(made.signedArea, made.length);
}

void SlcLayerBatch::releaseUnmade(std::size_t boundaries)
{
    for (std::size_t i = 0; i < boundaries; ++i)
        if (!m_boundaries[i].contour)
            SlicePoint::recordPool().forEachPiece(m_runs, m_spans[i].firstVertex, m_spans[i].count,
                                                  SlicePoint::releaseRecordRun);
}

void SlcLayerBatch::clear()
{
    m_boundaries.clear();
    m_layers.clear();
    m_spans.clear();
    m_open = Layer();
    const std::size_t ahead = m_filled - m_next;
    if (ahead > 0)
        std::memmove(m_bytes.data(), m_bytes.data() + m_next, ahead);
    m_handedOut += static_cast<std::int64_t>(m_next);
    m_filled = ahead;
    m_next = 0;
}

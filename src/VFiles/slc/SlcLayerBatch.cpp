/*
 * Reads layers and makes their contours in two phases. startLayer, readBoundary and endLayer note
 * in spans and layers where vertices lie; make then turns the boundaries of the whole layers into
 * contours in parallel, and clear gives back what no contour took. Both ways of reading share one
 * cursor: m_next and m_filled are byte offsets into the batch, and m_handedOut is the stream
 * position of its byte 0. Records are addressed by their index in the batch, which m_runs maps to
 * memory, so the order and positions of its runs must stay gapless.
 */
#include "SlcLayerBatch.h"

#include "BinaryStreamReader.h"
#include "FileReadSizes.h"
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

// The records a list of runs holds: the runs lie one after another from position 0.
std::size_t recordsIn(const std::vector<RecordPool::Run> &runs)
{
    // The last run is enough because positions ascend without gaps: runs of 3 records at 0 and 5
    // at 3 give 3 + 5 = 8.
    return runs.empty() ? 0 : runs.back().position + runs.back().count;
}

} // namespace

SlcLayerBatch::SlcLayerBatch(BinaryStreamReader &in)
    : m_in(in), m_intoRecords(in.bytesLeft() >= 0), m_bytesPerBatch(fileReadSize(FirstBatchBytes))
{
}

SlcLayerBatch::~SlcLayerBatch()
{
    // clear spares the records that hold bytes read ahead, for the next layers. No next layers
    // come here, so the second call gives those back too.
    clear();
    releaseRecords(0, m_takenRecords);
}

// The cursor moves only once the bytes are there, so a read that fails hands out nothing and
// consumed() stays as it was.
bool SlcLayerBatch::read(void *out, std::size_t byteCount)
{
    if (!readAhead(byteCount))
        return false;
    if (m_intoRecords)
        copyFromRecords(m_next, out, byteCount);
    else
        std::memcpy(out, m_bytes.data() + m_next, byteCount);
    m_next += byteCount;
    return true;
}

bool SlcLayerBatch::canHold(std::uint64_t count, std::uint64_t recordSize) const
{
    const std::uint64_t ahead = m_filled - m_next;
    // Bytes read ahead count first, and the stream is asked for the rest: 10 records of 8 bytes
    // with 24 ahead leave 80 - 24 = 56 to ask for. A count that gets past this test needs more
    // than is ahead, so the subtraction below cannot wrap.
    if (recordSize == 0 || count <= ahead / recordSize)
        return true;
    // At most 2^32 records of a few bytes: the product does not overflow.
    return m_in.canHold(count * recordSize - ahead, 1);
}

std::int64_t SlcLayerBatch::consumed() const
{
    // Bytes read ahead but not yet handed out are left out, so this can lag behind the reader's
    // own consumed().
    return m_handedOut + static_cast<std::int64_t>(m_next);
}

bool SlcLayerBatch::readAhead(std::size_t byteCount)
{
    return m_intoRecords ? readAheadIntoRecords(byteCount) : readAheadIntoBuffer(byteCount);
}

bool SlcLayerBatch::readAheadIntoBuffer(std::size_t byteCount)
{
    while (m_filled - m_next < byteCount) {
        if (m_filled == m_bytes.size())
            growRoom();
        const std::size_t missing = byteCount - (m_filled - m_next);
        // Capped by the room left, a read may bring less than is missing; the loop then grows the
        // room, after those bytes have really arrived.
        const std::size_t want = std::min(m_bytes.size() - m_filled, std::max(missing, fileReadSize(BytesPerRead)));
        const std::int64_t before = m_in.consumed();
        const bool whole = m_in.read(m_bytes.data() + m_filled, want);
        // The reader's own count is used rather than want, so that the bytes of a read that came
        // short are kept. They may still satisfy the request, since want can exceed what was
        // missing.
        m_filled += static_cast<std::size_t>(m_in.consumed() - before);
        if (!whole)
            return m_filled - m_next >= byteCount;
    }
    return true;
}

bool SlcLayerBatch::readAheadIntoRecords(std::size_t byteCount)
{
    // Until the data ends, the records taken are filled whole.
    while (m_filled - m_next < byteCount) {
        const std::size_t missing = byteCount - (m_filled - m_next);
        const auto left = static_cast<std::uint64_t>(std::max<std::int64_t>(0, m_in.bytesLeft()));
        // Capping at the bytes left keeps a false count from taking records the data cannot fill.
        const std::size_t want = std::min<std::uint64_t>(std::max(missing, readSize()), left);
        if (m_dataEnded || want == 0)
            return false;
        // The next byte belongs at the start of this record, because earlier reads filled theirs
        // whole. That is why a record filled in part has to end the reading.
        const std::size_t first = m_takenRecords;
        // Rounded up to whole records: 20 bytes take (20 + 7) / 8 = 3.
        const std::size_t records = (want + VertexBytes - 1) / VertexBytes;
        const std::size_t runsBefore = m_runs.size();
        takeRecords(records);
        // Records given back one by one come as runs of a few: those are filled through the
        // reader's block, a piece at a time.
        const std::size_t pieces = m_runs.size() - runsBefore + 1;
        // The 1 added above covers records that merely lengthened the run already listed last, and
        // keeps the divisor from being 0. A megabyte in 3 new runs counts as 4 pieces of 256 KB,
        // side by side; in 1500 new runs it is 698 bytes a piece, scattered.
        m_recordsSideBySide = want / pieces >= MinPieceBytes;
        const std::int64_t before = m_in.consumed();
        if (m_recordsSideBySide && want >= fileReadSize(BinaryStreamReader::ParallelReadBytes))
            m_dataEnded = !readIntoRecordsAtOnce(first, records, want);
        else
            m_dataEnded = !readIntoRecordsPieceByPiece(first, records, want);
        m_filled += static_cast<std::size_t>(m_in.consumed() - before);
        // A record filled in part ends the data.
        m_dataEnded = m_dataEnded || m_filled % VertexBytes != 0;
    }
    return true;
}

bool SlcLayerBatch::readIntoRecordsAtOnce(std::size_t first, std::size_t records, std::size_t bytes)
{
    m_pieces.clear();
    SlicePoint::recordPool().forEachPiece(m_runs, first, records, [&](char *piece, std::size_t n) {
        // The last record may be filled in part, so the final piece is cut to the bytes still
        // wanted.
        const std::size_t step = std::min(n * VertexBytes, bytes);
        m_pieces.push_back({piece, step});
        bytes -= step;
    });
    return m_in.readInto(m_pieces);
}

bool SlcLayerBatch::readIntoRecordsPieceByPiece(std::size_t first, std::size_t records, std::size_t bytes)
{
    bool whole = true;
    SlicePoint::recordPool().forEachPiece(m_runs, first, records, [&](char *piece, std::size_t n) {
        const std::size_t step = std::min(n * VertexBytes, bytes);
        // The callback cannot stop the walk, so after a short read the remaining pieces are passed
        // over here.
        if (!whole || step == 0)
            return;
        whole = m_in.read(piece, step);
        bytes -= step;
    });
    return whole;
}

std::size_t SlcLayerBatch::readSize() const
{
    // A batch's first megabyte tells whether the pool hands out its records side by side;
    // then the rest of the batch is read at once, so that the read can go on several threads.
    // Scattered records, listed a run each, would cost more than they hold if a whole batch
    // were taken so.
    const std::size_t bytesPerRead = fileReadSize(BytesPerRead);
    if (!m_recordsSideBySide)
        return bytesPerRead;
    // Both ends are stream positions. With a batch of 12 MB from 0 and 1 MB read, the next read is
    // 11 MB; past the batch's end the difference is negative and is raised to 0 before it becomes
    // unsigned.
    const std::int64_t batchEnd = m_batchStart + static_cast<std::int64_t>(m_bytesPerBatch);
    const std::int64_t readEnd = m_handedOut + static_cast<std::int64_t>(m_filled);
    return std::max<std::size_t>(bytesPerRead, static_cast<std::size_t>(std::max<std::int64_t>(0, batchEnd - readEnd)));
}

void SlcLayerBatch::copyFromRecords(std::size_t from, void *out, std::size_t byteCount) const
{
    auto *to = static_cast<unsigned char *>(out);
    // The offset within the first record applies to the first piece alone. From byte 12, 8 bytes
    // start 4 into record 1 and span (4 + 8 + 7) / 8 = 2 records, 4 bytes from each.
    std::size_t skip = from % VertexBytes;
    const std::size_t records = (skip + byteCount + VertexBytes - 1) / VertexBytes;
    SlicePoint::recordPool().forEachPiece(m_runs, from / VertexBytes, records, [&](char *piece, std::size_t n) {
        const std::size_t step = std::min(n * VertexBytes - skip, byteCount);
        std::memcpy(to, piece + skip, step);
        to += step;
        byteCount -= step;
        skip = 0;
    });
}

void SlcLayerBatch::growRoom()
{
    std::size_t size = 2 * m_bytes.size();
    if (m_bytes.empty()) {
        // A batch and one read ahead, or what the stream says it still holds; one read
        // when it cannot tell.
        const std::int64_t left = m_in.bytesLeft();
        const std::size_t bytesPerRead = fileReadSize(BytesPerRead);
        size = left < 0 ? bytesPerRead
                        : std::min(fileReadSize(BytesPerBatch) + bytesPerRead, std::max<std::size_t>(std::size_t(left), 64));
    }
    Platform::reserveOnHugePages(m_bytes, size);
    // Asked before the resize, after which the list is no longer empty.
    const bool fresh = m_bytes.empty();
    m_bytes.resize(size);
    // Megabytes of fresh room fault page by page otherwise, a slow fault a page.
    if (fresh)
        Platform::prefaultPages(m_bytes.data(), m_bytes.size());
}

void SlcLayerBatch::continueFrom(SlcLayerBatch &previous)
{
    // Records this batch still holds go back while m_runs can find them; the list is emptied next.
    releaseRecords(0, m_takenRecords);
    m_runs.clear();
    m_takenRecords = 0;
    m_dataEnded = previous.m_dataEnded;
    if (m_intoRecords) {
        // The records that hold the bytes read ahead move over as they stand.
        const std::size_t first = previous.m_next / VertexBytes;
        // The cut falls on a record's start, so a cursor inside a record stays inside it: at byte
        // 44, record 5 moves over, 40 bytes stay with previous, and the cursor here becomes 4.
        const std::size_t moved = first * VertexBytes;
        m_runs = previous.cutRecords(first);
        m_takenRecords = recordsIn(m_runs);
        m_handedOut = previous.m_handedOut + static_cast<std::int64_t>(moved);
        m_next = previous.m_next - moved;
        m_filled = previous.m_filled - moved;
        // previous now has nothing read ahead, so clearing it later cannot give back the records
        // that moved. Its spans lie before the cut and can still be made.
        previous.m_filled = previous.m_next = moved;
    } else {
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
    m_batchStart = consumed();
    m_bytesPerBatch = fileReadSize(BytesPerBatch);
    // Whether the pool's records lie side by side is found out anew for each batch, from its first
    // read.
    m_recordsSideBySide = false;
}

void SlcLayerBatch::reserveRun() const
{
    const std::int64_t left = m_in.bytesLeft();
    if (m_intoRecords && left > 0)
        SlicePoint::reserveRecords(std::min<std::size_t>(std::size_t(left), m_bytesPerBatch) / VertexBytes);
}

bool SlcLayerBatch::isFull() const
{
    // Bytes read ahead do not count towards a full batch, as consumed() stops at the cursor.
    const std::size_t records = fileReadSize(RecordsPerBatch);
    return consumed() - m_batchStart >= std::int64_t(m_bytesPerBatch) || m_spans.size() >= records ||
           m_layers.size() >= records;
}

void SlcLayerBatch::startLayer(float z)
{
    m_open = Layer();
    m_open.z = z;
    // The layer stays out of m_layers until endLayer, so the boundaries of one that breaks off lie
    // beyond wholeBoundaries().
    m_open.firstBoundary = m_spans.size();
}

bool SlcLayerBatch::readBoundary(std::string &error)
{
    std::uint32_t counts[2] = {}; // vertices, gaps
    if (!read(counts, sizeof counts)) {
        error = "the data ends within the counts of a boundary";
        return false;
    }
    // Into records, indexes skip the counts: after a layer's 8 bytes and a boundary's 8, the
    // vertices start at record 2; with 3 of them the next counts are record 5 and the next
    // vertices start at 6. In the buffer's case vertices are numbered without gaps.
    Span span;
    span.count = counts[0];
    // Tested before readAhead, so that an impossible count is refused before room or records are
    // taken for it.
    if (!canHold(span.count, VertexBytes)) {
        error = "a boundary of " + std::to_string(span.count) + " vertices does not fit in the bytes left";
        return false;
    }
    // Read into records, the counts leave the cursor on a record's start.
    span.firstVertex = m_intoRecords ? m_next / VertexBytes : vertexCount();
    const std::size_t bytes = std::size_t(span.count) * VertexBytes;
    if (!readAhead(bytes)) {
        error = "the data ends within a boundary of " + std::to_string(span.count) + " vertices";
        return false;
    }
    // An offset rather than a pointer, since the buffer may move when it grows.
    span.offset = m_next;
    m_spans.push_back(span);
    m_next += bytes;
    ++m_open.boundaryCount;
    return true;
}

void SlcLayerBatch::takeRecords(std::size_t count)
{
    if (count == 0)
        return;
    SlicePoint::allocateRecordRuns(count, m_taken);
    // The room is made before the list changes, so the push_back below cannot fail halfway; if it
    // cannot be had, the records just taken go back.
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
        // Positions of a take count from 0, so they are shifted behind the records already listed.
        // m_takenRecords must keep its old value until the loop ends.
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
    m_boundaries.clear();
    m_boundaries.resize(boundaries);
    // The lists' room first: it stays with its pools, so a failure there leaks nothing.
    m_lengths.clear();
    std::size_t vertices = 0;
    for (std::size_t i = 0; i < boundaries; ++i) {
        m_lengths.push_back(m_spans[i].count);
        vertices += m_spans[i].count;
    }
    SlicePointListAllocator::reserve(m_lengths.data(), m_lengths.size());
    // Taken as one block from position 0, which matches the gapless firstVertex values as long as
    // the batch holds no records yet; clear sees to that between runs.
    if (!m_intoRecords)
        takeRecords(vertices);
    // Boundaries differ in size: several blocks a thread even them out.
    const std::size_t weight = std::max<std::size_t>(1, vertices / std::max<std::size_t>(1, boundaries));
    try {
        Parallel::forEach(boundaries, [&](std::size_t i) { makeBoundary(i); }, weight, 4);
    } catch (const std::bad_alloc &) {
        // Runs before the boundaries are cleared, because a missing contour is what marks records
        // nobody owns. The contours that were made give back their own, and settling the spans
        // keeps clear from releasing any of them twice.
        releaseUnmade(boundaries);
        m_boundaries.clear();
        m_settledSpans = boundaries;
        throw;
    }
    m_settledSpans = boundaries;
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
    // Calls run at the same time for different i, each writing its own boundary and its own
    // records.
    const Span &span = m_spans[i];
    Boundary &made = m_boundaries[i];
    if (!m_intoRecords)
        copyIntoRecords(span);
    auto contour = std::make_unique<SliceContour>();
    SlcRecords::makeContour(m_runs, span.firstVertex, span.count, *contour, made);
    // Set last: a contour in place means that it owns the boundary's records, which releaseUnmade
    // relies on.
    made.contour = std::move(contour);
}

void SlcLayerBatch::releaseUnmade(std::size_t boundaries)
{
    for (std::size_t i = 0; i < boundaries; ++i)
        if (!m_boundaries[i].contour)
            releaseRecords(m_spans[i].firstVertex, m_spans[i].firstVertex + m_spans[i].count);
}

void SlcLayerBatch::releaseUnsettled()
{
    // Walks the gaps between settled spans, which lie in ascending order. With [2, 5) and [6, 9)
    // settled of 12 records, 0 to 1, 5 and 9 to 11 go back.
    std::size_t from = 0;
    for (std::size_t i = 0; i < m_settledSpans; ++i) {
        releaseRecords(from, m_spans[i].firstVertex);
        from = m_spans[i].firstVertex + m_spans[i].count;
    }
    releaseRecords(from, m_takenRecords);
}

std::vector<RecordPool::Run> SlcLayerBatch::cutRecords(std::size_t first)
{
    std::vector<RecordPool::Run> cut;
    // Copied out before m_runs is shortened, since the walk needs the full list. With runs of 4
    // records at 0 and 6 at 4, a cut at 6 returns 4 records at position 0.
    if (first < m_takenRecords)
        SlicePoint::recordPool().forEachPiece(m_runs, first, m_takenRecords - first, [&](char *piece, std::size_t n) {
            cut.push_back({piece, n, recordsIn(cut)});
        });
    while (!m_runs.empty() && m_runs.back().position >= first)
        m_runs.pop_back();
    // At most one run straddles the cut, and it keeps its front part: in that example the second
    // run shrinks from 6 records to 2.
    if (!m_runs.empty())
        m_runs.back().count = std::min(m_runs.back().count, first - m_runs.back().position);
    m_takenRecords = std::min(m_takenRecords, first);
    return cut;
}

void SlcLayerBatch::releaseRecords(std::size_t from, std::size_t to)
{
    if (to > from)
        SlicePoint::recordPool().forEachPiece(m_runs, from, to - from, SlicePoint::releaseRecordRun);
}

void SlcLayerBatch::clear()
{
    m_boundaries.clear();
    // Read into records, the bytes read ahead keep theirs, from the cursor's record on.
    const std::size_t keptRecord = m_intoRecords ? m_next / VertexBytes : m_takenRecords;
    // Must come before releaseUnsettled, which gives back everything up to m_takenRecords outside
    // the settled spans and would take the bytes read ahead with it.
    std::vector<RecordPool::Run> kept = cutRecords(keptRecord);
    releaseUnsettled();
    m_runs = std::move(kept);
    m_takenRecords = recordsIn(m_runs);
    m_settledSpans = 0;
    m_layers.clear();
    m_spans.clear();
    m_open = Layer();
    const std::size_t dropped = m_intoRecords ? keptRecord * VertexBytes : m_next;
    // The two ranges may overlap, hence memmove.
    if (!m_intoRecords && m_filled > m_next)
        std::memmove(m_bytes.data(), m_bytes.data() + m_next, m_filled - m_next);
    // What leaves the front is added here and taken off m_next below, so consumed() does not
    // change and the new batch starts exactly at the cursor.
    m_handedOut += static_cast<std::int64_t>(dropped);
    m_filled -= dropped;
    m_next -= dropped;
    m_batchStart = consumed();
}

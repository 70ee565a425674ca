#pragma once

#include "HugePages.h"
#include "RecordPool.h"
#include "SlcRecords.h"
#include "VBaseStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BinaryStreamReader;
class SliceContour;

// Binary layers read a run at a time, their contours made on the cores. Making the
// contours is most of a load, since every point is a record of its own: the contours of all
// whole layers of a run are made at once, each listed, oriented and measured on a core in
// one pass over its records. The caller takes the layers in file order, so that its sums
// over them come out as when the layers are made one by one.
//
// After the sample table everything comes in 8-byte units (a layer's height and count, a
// boundary's two counts, each vertex), and a file vertex has a point record's layout. So on
// a stream that tells its size the bytes are read straight into point records, taken from
// the pool as they are read (the size tells, before anything is taken, whether the data can
// back them): a boundary's vertices are then its records as they stand, and the records
// that held counts go back when the batch is cleared. A batch reads its first megabyte, and
// when the pool hands the records out side by side, the rest of its bytes in one read that
// the stream may spread over threads; records handed out scattered are read a megabyte at a
// time. A stream that cannot tell its size gets no record before its data has arrived:
// there the layers' bytes arrive as they stand, in reads of a megabyte or more, in one
// buffer kept from run to run, and the records are taken and filled from it when the run
// is made.
//
// All reading of the layers goes through the batch: the stream moves forward only.
class SlcLayerBatch
{
public:
    // A boundary once made: its contour and its measures.
    struct Boundary : SlcRecords::Measures
    {
        std::unique_ptr<SliceContour> contour;
    };
    // A layer read whole: its height, its boundaries [firstBoundary, firstBoundary +
    // boundaryCount) and the bytes the reader had consumed at its end.
    struct Layer
    {
        float z = 0;
        std::size_t firstBoundary = 0;
        std::size_t boundaryCount = 0;
        std::int64_t endOffset = 0;
    };

    // A batch is made once this many bytes of it are read, or this many boundaries or
    // layers (files of tiny boundaries). The sizes below are the program's; the batch takes
    // them through fileReadSize, which tests lower.
    static constexpr std::size_t BytesPerBatch = std::size_t(12) << 20;
    // The cores wait while the first batch is read, so it is made at a sixth of the size.
    static constexpr std::size_t FirstBatchBytes = BytesPerBatch / 6;
    static constexpr std::size_t RecordsPerBatch = std::size_t(1) << 16;
    // The batch reads ahead by at least this much at a time.
    static constexpr std::size_t BytesPerRead = std::size_t(1) << 20;
    // Records read straight into lie side by side when their runs hold this much on average.
    static constexpr std::size_t MinPieceBytes = std::size_t(1) << 10;

    // The batch reads straight into the records when the reader tells the bytes left.
    explicit SlcLayerBatch(BinaryStreamReader &in);
    ~SlcLayerBatch();
    SlcLayerBatch(const SlcLayerBatch &) = delete;
    SlcLayerBatch &operator=(const SlcLayerBatch &) = delete;

    // The next byteCount bytes of the data into out; false when the data ends first.
    // Throws std::bad_alloc.
    bool read(void *out, std::size_t byteCount);
    // Whether count records of recordSize bytes each can still follow what was handed out
    // (BinaryStreamReader::canHold).
    bool canHold(std::uint64_t count, std::uint64_t recordSize) const;
    // Bytes handed out since the batch was made.
    std::int64_t consumed() const;

    // This batch, empty, reads on where previous, which holds whole layers only, stands:
    // it takes the bytes previous read ahead (with the records that hold them). Throws
    // std::bad_alloc.
    void continueFrom(SlcLayerBatch &previous);
    // Room in the point pool for the records of the next run, when they are read straight
    // into them (at most what the bytes left can hold), backed on the cores: called before
    // the run is read on a thread of its own, where the backing would run on that thread
    // alone. Throws std::bad_alloc.
    void reserveRun() const;

    // The boundaries read next belong to a new layer at height z.
    void startLayer(float z);
    // The next boundary of the layer started last: its counts, then its vertices, kept as
    // they stand (in records, or in the buffer); the gap count is dropped. False, with
    // why in error, when the data ends first or the bytes left cannot hold its vertex count;
    // that layer is then not whole, make passes over it and its records go back when the
    // batch is cleared. Throws std::bad_alloc.
    bool readBoundary(std::string &error);
    // The layer started last is whole; the reader stood at endOffset after it.
    void endLayer(std::int64_t endOffset);
    bool isFull() const;

    // Makes the contours of the whole layers read since the batch was last cleared. Throws
    // std::bad_alloc, having made none (their records go back).
    void make();
    const std::vector<Layer> &layers() const { return m_layers; }
    // Boundary i of the batch, made; the caller may take its contour.
    Boundary &boundary(std::size_t i) { return m_boundaries[i]; }
    // Empties the batch for the next layers; contours not taken are deleted and records
    // not made into contours go back. The bytes read ahead stay: in their records, or moved
    // to the front of the buffer, which keeps its room.
    void clear();

private:
    // Where a boundary's vertices lie: from byte offset on in the buffer (when they are
    // read into it), and from vertex firstVertex on among the batch's records.
    struct Span
    {
        std::size_t offset = 0;
        std::size_t firstVertex = 0;
        std::uint32_t count = 0;
    };

    // At least byteCount bytes read ahead; false when the data ends first.
    bool readAhead(std::size_t byteCount);
    // readAhead into the buffer. The room grows (at least twofold) only when the data
    // arrives and does not fit, so a count the data does not back sizes nothing.
    bool readAheadIntoBuffer(std::size_t byteCount);
    // readAhead into records taken after the batch's last ones, no more than the bytes
    // left back.
    bool readAheadIntoRecords(std::size_t byteCount);
    // How much readAheadIntoRecords reads at least at a time.
    std::size_t readSize() const;
    // bytes into records [first, first + records) of the batch: in one read of the reader,
    // which may spread it over threads, or piece by piece through the reader's block.
    bool readIntoRecordsAtOnce(std::size_t first, std::size_t records, std::size_t bytes);
    bool readIntoRecordsPieceByPiece(std::size_t first, std::size_t records, std::size_t bytes);
    void growRoom();
    // byteCount bytes of the records from byte offset from on into out.
    void copyFromRecords(std::size_t from, void *out, std::size_t byteCount) const;
    std::size_t wholeBoundaries() const;
    std::size_t vertexCount() const;
    // count more records after those taken, listed in m_runs. Throws std::bad_alloc,
    // having taken none.
    void takeRecords(std::size_t count);
    // The records from first on leave the batch's list, listed from 0 in the runs returned.
    std::vector<RecordPool::Run> cutRecords(std::size_t first);
    // The boundary's vertices from the buffer into its records.
    void copyIntoRecords(const Span &span) const;
    void makeBoundary(std::size_t i);
    // After a failed make: the blocks of boundaries left without a contour go back.
    void releaseUnmade(std::size_t boundaries);
    // Every record taken that is not among the settled boundaries' goes back: counts,
    // boundaries never made, bytes read ahead.
    void releaseUnsettled();
    // Records [from, to) of m_runs go back.
    void releaseRecords(std::size_t from, std::size_t to);

    BinaryStreamReader &m_in;
    const bool m_intoRecords; // the bytes read straight into point records
    Platform::UnwrittenList<unsigned char> m_bytes; // room of the buffer
    // [m_next, m_filled) read ahead: bytes of the buffer, or of the records from the first
    std::size_t m_filled = 0;
    std::size_t m_next = 0;
    std::int64_t m_handedOut = 0; // before m_bytes[0], or before the first record
    std::int64_t m_batchStart = 0; // bytes handed out before the batch's first layer
    std::vector<RecordPool::Run> m_runs; // the records taken, in the order of the bytes they hold
    std::vector<RecordPool::Run> m_taken; // the runs of the last take, for takeRecords
    std::vector<VBaseStream::Piece> m_pieces; // the records of the last read into them
    std::size_t m_takenRecords = 0; // listed in m_runs
    std::size_t m_settledSpans = 0; // the first spans, made into contours or given back
    bool m_dataEnded = false; // a read into the records came short
    bool m_recordsSideBySide = false; // the batch's last take of records came in long runs
    std::vector<std::uint32_t> m_lengths; // of the boundaries made, in points
    std::vector<Span> m_spans;
    std::vector<Boundary> m_boundaries;
    std::vector<Layer> m_layers;
    Layer m_open;
    std::size_t m_bytesPerBatch; // FirstBatchBytes, BytesPerBatch once it continues another
};

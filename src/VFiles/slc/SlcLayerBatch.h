#pragma once

#include "HugePages.h"
#include "SlcRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BinaryStreamReader;
class SliceContour;

// Binary layers read a few megabytes at a time, their contours made on the cores. Reading
// a boundary is a copy of its bytes; making it is most of a load, since every point is a
// record of its own in memory fresh from the system. So the vertices of several layers are
// read as they stand into one list, reused from batch to batch, and then the contours of
// all of them are made at once: the points' records taken from the pool in one call, each
// contour filled, oriented and measured on a core. The caller takes the layers in file
// order, so that its sums over them come out as when the layers are made one by one.
class SlcLayerBatch
{
public:
    // A boundary once made: its contour, the box of its vertices and, when they are all
    // finite points, its signed area and length (both 0 otherwise).
    struct Boundary
    {
        std::unique_ptr<SliceContour> contour;
        SlcRecords::Box box;
        bool finite = true;
        double signedArea = 0;
        double length = 0;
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

    // A batch is made once it holds this many vertices, or this many boundaries or layers
    // (files of tiny boundaries).
    static constexpr std::size_t VerticesPerBatch = std::size_t(1) << 20;
    static constexpr std::size_t RecordsPerBatch = std::size_t(1) << 16;

    SlcLayerBatch() = default;
    ~SlcLayerBatch();
    SlcLayerBatch(const SlcLayerBatch &) = delete;
    SlcLayerBatch &operator=(const SlcLayerBatch &) = delete;

    // The boundaries read next belong to a new layer at height z.
    void startLayer(float z);
    // The next boundary of the layer started last (SlcRecords::readVertices). False, with
    // why in error, when the data ends first or the bytes left cannot hold it; that layer
    // is then not whole and make passes over it. Throws std::bad_alloc.
    bool readBoundary(BinaryStreamReader &in, std::string &error);
    // The layer started last is whole; the reader stood at endOffset after it.
    void endLayer(std::int64_t endOffset);
    bool isFull() const
    {
        return m_xyUsed >= 2 * VerticesPerBatch || m_spans.size() >= RecordsPerBatch ||
               m_layers.size() >= RecordsPerBatch;
    }

    // Makes the contours of the whole layers read since the batch was last cleared. Throws
    // std::bad_alloc, having made none.
    void make();
    const std::vector<Layer> &layers() const { return m_layers; }
    // Boundary i of the batch, made; the caller may take its contour.
    Boundary &boundary(std::size_t i) { return m_boundaries[i]; }
    // Empties the batch for the next layers; contours not taken are deleted. The lists keep
    // their room.
    void clear();

private:
    // Where a boundary's vertices lie in m_xy, in vertices.
    struct Span
    {
        std::size_t first = 0;
        std::uint32_t count = 0;
    };

    std::size_t wholeBoundaries() const;
    void makeBoundary(std::size_t i);
    // After a failed make: the blocks of boundaries left without a contour go back.
    void releaseUnmade(std::size_t boundaries);

    Platform::UnwrittenList<float> m_xy; // room; the batch's vertices are [0, m_xyUsed)
    std::size_t m_xyUsed = 0;
    Platform::UnwrittenList<void *> m_blocks;
    std::vector<Span> m_spans;
    std::vector<Boundary> m_boundaries;
    std::vector<Layer> m_layers;
    Layer m_open;
};

#pragma once

#include "FileHandling.h"
#include "SlcHeader.h"
#include "SlcRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

class BinaryStreamReader;
class BinaryStreamWriter;
class SlcLayerBatch;
class SlcTextReader;
class SliceLayer;
class SliceStack;

// Reads and writes slice-contour files (binary and text) for one object: a stack of layers,
// each a set of closed boundaries in the XY plane, loaded into the object's slice stack
// (made when it has none) and written from it. An object loaded so has layers and no
// triangles. Loads and saves answer 1 or 0; every failure leaves one "ERROR" line in the
// file log. What a failed load added to the stack stays there, for the caller to discard.
//
// Reading trusts no count: a count whose records cannot fit in the bytes left fails before
// anything is sized by it, the header ends within 2048 bytes, and layers or boundaries that
// hold numbers that are not finite are dropped (counted in a "WARNING" line of the log), as
// binary layers below the layer before them are.
//
// Member functions are grouped by topic: SlcFileHandling.cpp (the frame, the choice between
// the two bodies, the estimate and the binary readers), SlcFileHandlingWriter.cpp (the binary
// writer and the header writers) and SlcFileHandlingText.cpp (the text reader and writer).
class SlcFileHandling : public FileHandling
{
public:
    SlcFileHandling();
    SlcFileHandling(const QString &filePath, StlObject *stlObj);

    // By path: the text reader when the 100 bytes after the header and the reserved bytes
    // look like text, else the binary one.
    int load() override;
    // 3.2 bytes per byte of the stream, or of the file when none is given; 0 when it cannot
    // be opened.
    std::int64_t estimateMemory(VBaseStream *stream = nullptr) override;
    int loadAsciiFile() override;
    // The binary reader on any stream (a zip entry of a project); it only reads forward.
    int loadFromStream(VBaseStream *stream) override;
    int loadBinaryFile() override;
    // Both need a bound object whose slice stack holds a layer and a sample entry.
    int saveAsciiFile() override;
    int saveToStream(VBaseStream *stream) override;
    int saveBinaryFile() override;

    // --- header (SlcFileHandlingWriter.cpp, SlcFileHandling.cpp) ------------------------

    // _header cleared, version "2.0". True.
    bool resetHeader();
    // r's header lines for the bound object (SlcHeader::text) appended to out. True.
    bool writeHeaderText(std::string &out, const SlcHeader &r, const char *lineEnd = "\n") const;
    // Creates (empties) the file and writes r's header text into it, lines ended by CR LF.
    bool writeHeaderFile(const QString &path, const SlcHeader &r) const;
    // Into _header (not cleared first); _bytesRead becomes the header's length. False, logged,
    // when the text is no header.
    bool parseHeaderText(std::string_view text);
    // The header text up to its 0x1A byte from the stream, parsed. 1 or 0.
    int readBinHeader(VBaseStream &stream);

    // --- binary records (SlcFileHandling.cpp, SlcFileHandlingWriter.cpp) ----------------

    // The sample table into the object's stack (made when it has none). 1, or 0 when the
    // table is empty or cut short.
    int readBinSampTblData(BinaryStreamReader &in);
    // The layers up to the end mark: accepted layers join the stack, the object's area and
    // volume grow by each, and at the end mark the object's and the stack's box are set and
    // the sample table applied. 1, or 0 when the data ends first, a boundary cannot be read
    // or no layer came before the end mark. The layers are read a run at a time
    // (SlcLayerBatch), the next run on a thread of its own while the cores make the last,
    // and taken in file order. The stream is read ahead of the layers.
    int readBinLayerData(BinaryStreamReader &in);
    // One boundary into the batch's open layer (SlcLayerBatch::readBoundary): its contour is
    // made with the rest of the batch. 1, or 0 when the data ends first or the bytes left
    // cannot hold it.
    int readBinContourData(SlcLayerBatch &batch);
    // Whether the layer may join the stack: always while the stack holds at most one layer;
    // after that not when it lies below the last, and when it is accepted its spacing to the
    // last becomes the thickness of the first sample entry at or below the last layer (the
    // last entry when none is).
    bool acceptLayer(SliceLayer &layer, SliceStack &stack);

    // The sample table (mapped by _transform), the layers (resampled to _layerThickness when
    // it is set and differs from the first layer's thickness) and the end, into out. 0 when
    // the object cannot be written (writeProblem).
    int exportSlcData(BinaryStreamWriter &out);
    // A one-entry sample table for a part sliced layer by layer: the object's lowest z (not
    // transformed), the thickness, 0.004 and 0. 1.
    int writeSampleTable(BinaryStreamWriter &out, float thickness) const;
    // One layer through _transform. 1.
    int writeLayer(BinaryStreamWriter &out, const SliceLayer &layer) const;

    // --- text records (SlcFileHandlingText.cpp) -----------------------------------------

    // The sample table; true, or false when a count or a number cannot be read.
    bool readAsciiSampTblData(SlcTextReader &in);
    // Every layer joins the stack in file order; a clean end of the data between layers ends
    // the layers as the end mark does, a read that fails inside a layer fails.
    bool readAsciiLayerData(SlcTextReader &in);

    SlcHeader _header;
    // When set before a binary save, the layers are resampled to this thickness.
    float _layerThickness = 0;
    // Bytes consumed by the binary readers, for progress.
    std::uint32_t _bytesRead = 0;

    // Resampling writes at most this many layers; a thinner step is refused.
    static constexpr double MaxResampledLayers = double(1 << 24);

private:
    // The stack the readers fill: the object's, made when it has none. Throws std::bad_alloc.
    SliceStack &stackToFill();
    // The object's lowest and highest z.
    double objectMinZ() const;
    double objectMaxZ() const;
    // Why the bound object cannot be written (binary: with the count byte and the
    // resampling): no object, no stack, no layer or no sample entry, or, binary only, more
    // than 255 sample entries or a layer thickness that cannot be resampled to. Empty when
    // it can.
    std::string writeProblem(bool binary) const;
    // Whether the layers are resampled to _layerThickness when written.
    bool resamples() const;
    // What the layers add to the object's area and volume, in file order: t0 the first
    // sample entry's thickness, previousArea the last accepted layer's area.
    struct LayerSums
    {
        double t0 = 0;
        double area = 0;
        double volume = 0;
        double previousArea = 0;
    };
    // How a run of layers read into a batch ended: the batch is full, the end mark came,
    // or the reading failed (logged), for want of memory or else.
    enum class RunEnd { Full, EndMark, Failed, OutOfMemory };
    // Layers into the batch until one of those. It touches nothing the taking of another
    // batch's layers (addLayers) touches, so the two may run side by side.
    RunEnd readLayerRun(SlcLayerBatch &batch);
    // The batch made, and its whole layers taken in file order: accepted layers join the
    // stack and add to sums, the others are dropped and counted. The batch is cleared.
    // False, logged, when memory runs out.
    bool addLayers(SlcLayerBatch &batch, SliceStack &stack, LayerSums &sums);
    // What the readers dropped, counted while a load runs and logged at its end.
    struct Dropped
    {
        std::uint32_t descendingLayers = 0;
        std::uint32_t nonFiniteLayers = 0;
        std::uint32_t nonFiniteBoundaries = 0;
    };
    void startLoad();
    void logDropped(const char *function) const;
    // The box of the boundaries kept so far grows by one boundary's.
    void extendBox(const SlcRecords::Box &box);
    // Progress by bytes, in thousands of the file's size (at least 1).
    void reportBytes(std::int64_t done) const;
    // At the end of the layers: the box of the boundaries kept, with the first and the last
    // layer's z, becomes the object's and the stack's, and the sample table is applied.
    // False, logged, when no layer was read.
    bool finishLayers(SliceStack &stack, const char *function);

    Dropped m_dropped;
    SlcRecords::Box m_box;
    bool m_boxEmpty = true;
};

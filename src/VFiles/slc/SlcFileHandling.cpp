/*
 * Loads an SLC file's sliced contours into the slice stack of an StlObject and works out the
 * object's area, volume and bounding box on the way. load() tells text from binary bodies; a
 * binary one is read in strict order: header, reserved bytes, sample table, layers. Layers travel
 * in two batches that swap roles, one being read, if possible on a second thread, while the
 * calling thread turns the other into contours and adds them. The reading side advances
 * _bytesRead; the adding side alone touches the stack, the sums, m_box and m_dropped. Keep that
 * division, as nothing locks these fields.
 */
#include "SlcFileHandling.h"

#include "BinaryStreamReader.h"
#include "FileLog.h"
#include "FileReadSizes.h"
#include "ParallelLoop.h"
#include "Point3d.h"
#include "Progress.h"
#include "SlcLayerBatch.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SliceSampleEntry.h"
#include "SliceStack.h"
#include "StlObject.h"
#include "VStdFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#define SLC_LOG(function, ...) writeFileLog(__TIMESTAMP__, __FILE__, __LINE__, function, __VA_ARGS__)

namespace {

constexpr unsigned ImportingTask = 11;
// Four floats of 4 bytes each.
constexpr std::uint64_t SampleEntryBytes = 16;
constexpr std::uint64_t BoundaryCountBytes = 8; // the least a boundary takes
// The batches read the layers in reads of a megabyte or more, which pass the reader's block
// by once it is drained. The block serves the sample table, the layers' first bytes and, on
// a stream that tells its size, the short pieces of records a fragmented pool hands out
// (runs of one record); loads ran a little faster with 256 KiB than with 64 KiB.
constexpr std::size_t ReaderBlockBytes = std::size_t(256) << 10;

// Progress is counted in units of 1000 bytes so that large files fit an int: 2,500,000 bytes give
// 2500. Anything under 1000 bytes gives 0, so callers raise a total to at least 1.
int thousands(std::int64_t bytes)
{
    return static_cast<int>(std::min<std::int64_t>(bytes / 1000, 0x7fffffff));
}

// Joins the thread, if it runs, when the scope is left.
struct JoinedOnExit
{
    std::thread &thread;
    // Destroying a std::thread that is still joinable terminates the program, so an early return
    // or an exception has to pass through this join.
    ~JoinedOnExit()
    {
        if (thread.joinable())
            thread.join();
    }
};

// Both boxes must hold real points: a default box would pull the result towards its own values.
// Callers therefore copy the first box and join only from the second on.
SlcRecords::Box joined(const SlcRecords::Box &a, const SlcRecords::Box &b)
{
    return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

} // namespace

SlcFileHandling::SlcFileHandling()
{
    _fileType = SlcType;
    _header.reset();
}

SlcFileHandling::SlcFileHandling(const QString &filePath, StlObject *stlObj) : FileHandling(filePath, stlObj)
{
    _fileType = SlcType;
    _header.reset();
}

// --- the frame --------------------------------------------------------------------------

int SlcFileHandling::load()
{
    static const char *const function = "SlcFileHandling::load";
    VStdFile file(_filePath, VStdFile::ReadBinary);
    if (!file.isOpen()) {
        SLC_LOG(function, "ERROR: cannot open %s", _filePath.toUtf8().constData());
        return 0;
    }
    _fileSize = file.size();
    if (_stlObj)
        callProgressSink(-2, ImportingTask, _stlObj->filePath());
    // The file is opened here only to learn the kind of its body; it is closed again, and
    // loadBinaryFile opens it anew from the start.
    const SlcRecords::Body body = SlcRecords::bodyOf(file);
    file.close();
    int result = 0;
    if (body == SlcRecords::Body::NoHeaderEnd)
        SLC_LOG(function, "ERROR: the header does not end with the byte 0x1A within %d bytes followed by %d more",
                int(SlcHeader::MaxTextLength), SlcRecords::ReservedBytes);
    else
        result = body == SlcRecords::Body::Ascii ? loadAsciiFile() : loadBinaryFile();
    // Full progress, left for the caller to close.
    const int total = std::max(1, thousands(_fileSize));
    reportProgress(total, total);
    return result;
}

// Judges by size alone, without parsing. A given stream takes precedence over the file path; a
// file that cannot be opened counts as 0 bytes.
std::int64_t SlcFileHandling::estimateMemory(VBaseStream *stream)
{
    if (stream)
        return SlcRecords::loadBytesFor(stream->size());
    VStdFile file(_filePath, VStdFile::ReadBinary);
    return file.isOpen() ? SlcRecords::loadBytesFor(file.size()) : 0;
}

int SlcFileHandling::loadBinaryFile()
{
    VStdFile file(_filePath, VStdFile::ReadBinary);
    if (!file.isOpen()) {
        SLC_LOG("SlcFileHandling::loadBinaryFile", "ERROR: cannot open %s", _filePath.toUtf8().constData());
        return 0;
    }
    return loadFromStream(&file);
}

int SlcFileHandling::loadFromStream(VBaseStream *stream)
{
    static const char *const function = "SlcFileHandling::loadFromStream";
    if (!stream || !_stlObj) {
        SLC_LOG(function, "ERROR: no stream or no object to load into");
        return 0;
    }
    _fileSize = stream->size(); // a file returns to its start
    startLoad();
    if (readBinHeader(*stream) != 1)
        return 0;
    if (!stream->seek(SlcRecords::ReservedBytes)) {
        SLC_LOG(function, "ERROR: the data ends within the reserved bytes after the header");
        return 0;
    }
    _bytesRead += SlcRecords::ReservedBytes;
    // A stream that cannot tell its size leaves the counts to the data itself.
    const std::int64_t left = _fileSize > 0 ? _fileSize - std::max<std::int64_t>(0, stream->pos()) : -1;
    BinaryStreamReader in(*stream, left, fileReadSize(ReaderBlockBytes));
    // The sample table has to succeed first, because the layer step takes the front sample entry
    // without a test.
    const int result = readBinSampTblData(in) == 1 && readBinLayerData(in) == 1 ? 1 : 0;
    // Runs after a failed read as well, since layers may have been dropped before the failure.
    logDropped(function);
    return result;
}

// Clears what an earlier load with the same handler left, so its box and drop counts do not leak
// into this one.
void SlcFileHandling::startLoad()
{
    m_dropped = Dropped();
    m_boxEmpty = true;
    m_box = SlcRecords::Box();
}

// --- header -----------------------------------------------------------------------------

bool SlcFileHandling::parseHeaderText(std::string_view text)
{
    std::string error;
    if (!_header.parseText(text, error)) {
        SLC_LOG("SlcFileHandling::parseHeaderText", "ERROR: %s", error.c_str());
        return false;
    }
    // Assigned, not added: this restarts the byte count, and the later steps add to it.
    _bytesRead = _header.headerLength;
    return true;
}

int SlcFileHandling::readBinHeader(VBaseStream &stream)
{
    std::string text;
    std::string error;
    if (!SlcRecords::readHeaderText(stream, text, error)) {
        SLC_LOG("SlcFileHandling::readBinHeader", "ERROR: %s", error.c_str());
        return 0;
    }
    return parseHeaderText(text) ? 1 : 0;
}

// --- binary records ---------------------------------------------------------------------

SliceStack &SlcFileHandling::stackToFill()
{
    // Both the sample step and the layer step come through here, so the layers land in the stack
    // that already holds the samples. An existing stack is reused with its contents.
    if (!_stlObj->hasSliceStack())
        _stlObj->setSliceStack(new SliceStack);
    return *_stlObj->sliceStack();
}

int SlcFileHandling::readBinSampTblData(BinaryStreamReader &in)
{
    static const char *const function = "SlcFileHandling::readBinSampTblData";
    std::uint8_t count = 0;
    if (!in.readByte(count)) {
        SLC_LOG(function, "ERROR: the data ends before the sample table");
        return 0;
    }
    _bytesRead += 1;
    // The first entry's thickness measures the layers' walls and volume.
    if (count == 0) {
        SLC_LOG(function, "ERROR: the sample table is empty");
        return 0;
    }
    // The count is one byte, so the table takes at most 255 * 16 = 4080 bytes.
    if (!in.canHold(count, SampleEntryBytes)) {
        SLC_LOG(function, "ERROR: the file cannot hold its %u sample entries", unsigned(count));
        return 0;
    }
    try {
        SliceStack &stack = stackToFill();
        for (unsigned i = 0; i < count; ++i) {
            float values[4];
            if (!in.read(values, sizeof values)) {
                SLC_LOG(function, "ERROR: the data ends within sample entry %u of %u", i + 1, unsigned(count));
                return 0;
            }
            // The unique_ptr keeps the entry until push_back has succeeded. If push_back throws,
            // the entry is freed; releasing it earlier would leak it.
            auto entry = std::make_unique<SliceSampleEntry>();
            *entry = {values[0], values[1], values[2], values[3]};
            stack.samples.push_back(entry.get());
            entry.release();
            _bytesRead += SampleEntryBytes;
            reportBytes(_bytesRead);
        }
    } catch (const std::bad_alloc &) {
        SLC_LOG(function, "-ERROR###");
        return 0;
    }
    return 1;
}

int SlcFileHandling::readBinContourData(SlcLayerBatch &batch)
{
    static const char *const function = "SlcFileHandling::readBinContourData";
    const std::int64_t before = batch.consumed();
    std::string error;
    bool read = false;
    try {
        read = batch.readBoundary(error);
    } catch (const std::bad_alloc &) {
        SLC_LOG(function, "-ERROR###");
        return 0;
    }
    // consumed() is a running total, so the difference is what this boundary took: from 4000 to
    // 4032 adds 32. It is added before the result is tested, so a failed boundary's bytes count
    // too.
    _bytesRead += static_cast<std::uint32_t>(batch.consumed() - before);
    if (!read) {
        SLC_LOG(function, "ERROR: %s", error.c_str());
        return 0;
    }
    return 1;
}

// Decides whether a layer may join the stack and, if so, records its distance from the layer
// before in a sample entry. The comparison starts once the stack holds two layers; until then a
// layer is accepted and the samples stay unchanged.
bool SlcFileHandling::acceptLayer(SliceLayer &layer, SliceStack &stack)
{
    if (stack.layers.size() <= 1)
        return true;
    const float last = stack.layers.back()->z;
    // A layer at the same height gives 0 and is accepted; only a negative step is refused. From
    // 1.0 to 1.25 the step is 0.25.
    const float d = layer.z - last;
    if (d < 0)
        return false;
    SliceSampleEntry *entry = nullptr;
    for (SliceSampleEntry *e : stack.samples)
        if (e && e->minZ <= last) {
            entry = e;
            break;
        }
    if (!entry && !stack.samples.empty())
        entry = stack.samples.back();
    // The readers refuse a file without sample entries, so one is always there.
    if (entry)
        entry->layerThickness = d;
    return true;
}

int SlcFileHandling::readBinLayerData(BinaryStreamReader &in)
{
    static const char *const function = "SlcFileHandling::readBinLayerData";
    try {
        SliceStack &stack = stackToFill();
        LayerSums sums;
        // Copied once before any layer is added, because acceptLayer may overwrite an entry's
        // layerThickness later. The sums thus use one thickness throughout.
        sums.t0 = stack.samples.front()->layerThickness;
        // The sums continue from the object's present area and volume. They are written back only
        // after the last batch, so an early return leaves the object's values as they were.
        sums.area = _stlObj->area();
        sums.volume = _stlObj->volume();
        // While the layers of one batch are made, the next run is read into the other.
        SlcLayerBatch first(in);
        SlcLayerBatch second(in);
        SlcLayerBatch *made = &first;
        SlcLayerBatch *reading = &second;
        made->reserveRun();
        RunEnd end = readLayerRun(*made);
        while (end == RunEnd::Full) {
            // This and the reservation come before the thread starts and before addLayers clears
            // the other batch, so neither batch is in use elsewhere yet.
            reading->continueFrom(*made);
            reading->reserveRun();
            // Written by the reader thread, so it must not be looked at before the join.
            RunEnd next = RunEnd::Failed;
            std::thread reader;
            // With a single thread, or when the system refuses a new one, reader stays empty and
            // the run is read below, after the layers are added.
            if (Parallel::threadCount() > 1) {
                try {
                    reader = std::thread([&] { next = readLayerRun(*reading); });
                } catch (const std::system_error &) {
                }
            }
            // Remembered now, since joinable() turns false after the join and could no longer tell
            // whether the run has been read.
            const bool alongside = reader.joinable();
            // Declared after next and reader, so it is destroyed before them: when addLayers
            // fails, the thread is joined while the variables it writes to still exist.
            const JoinedOnExit joined{reader};
            if (!addLayers(*made, stack, sums))
                return 0;
            if (alongside)
                reader.join();
            else
                next = readLayerRun(*reading);
            // The batch just read becomes the one to add, and the one addLayers emptied takes the
            // next run.
            std::swap(made, reading);
            end = next;
        }
        // The layers read whole before a failure stay in the stack.
        if (end == RunEnd::OutOfMemory || !addLayers(*made, stack, sums) || end == RunEnd::Failed)
            return 0;
        // Each layer has added only its wall and its change in area from the layer below; the top
        // layer's own area closes the body.
        if (!stack.layers.empty())
            sums.area += stack.layers.back()->area();
        _stlObj->setArea(sums.area);
        _stlObj->setVolume(sums.volume);
        return finishLayers(stack, function) ? 1 : 0;
    } catch (const std::bad_alloc &) {
        SLC_LOG(function, "-ERROR###");
        return 0;
    }
}

// Reads whole layers into the batch until it is full, the end mark comes or the data fails. It may
// run beside addLayers, so it must stay away from the stack, the sums and m_dropped.
SlcFileHandling::RunEnd SlcFileHandling::readLayerRun(SlcLayerBatch &batch)
{
    static const char *const function = "SlcFileHandling::readBinLayerData";
    // Caught here and returned as a value, because an exception leaving the reader thread's
    // function would terminate the program.
    try {
        for (;;) {
            float z = 0;
            std::uint32_t boundaries = 0;
            if (!batch.read(&z, sizeof z) || !batch.read(&boundaries, sizeof boundaries)) {
                SLC_LOG(function, "ERROR: the data ends before the end mark of the layers");
                return RunEnd::Failed;
            }
            // 4 bytes of height and 4 of count. The end mark stands in the place of a count, so
            // the height read with it is not used.
            _bytesRead += 8;
            if (boundaries == SlcRecords::EndMark)
                return RunEnd::EndMark;
            // Tested before the loop so that a damaged count does not start a long run of reads:
            // 800 bytes have room for at most 100 boundaries.
            if (!batch.canHold(boundaries, BoundaryCountBytes)) {
                SLC_LOG(function, "ERROR: a layer counts %u boundaries, more than the bytes left hold", boundaries);
                return RunEnd::Failed;
            }
            batch.startLayer(z);
            for (std::uint32_t b = 0; b < boundaries; ++b)
                if (readBinContourData(batch) != 1)
                    return RunEnd::Failed;
            // The offset is stored with the layer so that addLayers can report progress without
            // reading _bytesRead, which the reader thread may be changing at that moment.
            batch.endLayer(_bytesRead);
            // Asked only between layers, so a layer is never split over two batches.
            if (batch.isFull())
                return RunEnd::Full;
        }
    } catch (const std::bad_alloc &) {
        SLC_LOG(function, "-ERROR###");
        return RunEnd::OutOfMemory;
    }
}

// Makes the batch's contours, then adds its layers in file order, which both the height test and
// the area sum depend on. False only when making the contours runs out of memory; bad_alloc from
// the later steps goes to the caller.
bool SlcFileHandling::addLayers(SlcLayerBatch &batch, SliceStack &stack, LayerSums &sums)
{
    try {
        batch.make();
    } catch (const std::bad_alloc &) {
        SLC_LOG("SlcFileHandling::readBinContourData", "-ERROR###");
        return false;
    }
    for (const SlcLayerBatch::Layer &read : batch.layers()) {
        auto layer = std::make_unique<SliceLayer>();
        layer->z = read.z;
        double layerArea = 0;
        double perimeter = 0;
        SlcRecords::Box layerBox;
        bool layerBoxEmpty = true;
        for (std::size_t b = read.firstBoundary; b < read.firstBoundary + read.boundaryCount; ++b) {
            SlcLayerBatch::Boundary &boundary = batch.boundary(b);
            // A boundary with a vertex that is not finite would spoil the area, the perimeter and
            // the box for good, so it is left out of all three while the rest of its layer is
            // kept.
            if (!boundary.finite) {
                ++m_dropped.nonFiniteBoundaries;
                continue;
            }
            // Areas carry a sign, so boundaries of 100 and -20 leave 80, whereas their lengths
            // both add to the perimeter.
            layerArea += boundary.signedArea;
            perimeter += boundary.length;
            // A contour without points has no extent to join.
            if (!boundary.contour->points.empty()) {
                layerBox = layerBoxEmpty ? boundary.box : joined(layerBox, boundary.box);
                layerBoxEmpty = false;
            }
            // Released only after push_back has succeeded; until then the batch still owns the
            // contour.
            layer->contours.push_back(boundary.contour.get());
            boundary.contour.release();
        }
        // The height is tested first because every comparison with NaN is false: acceptLayer would
        // let such a layer in and write NaN as a thickness. A dropped layer is freed with its
        // unique_ptr and adds nothing to the sums or the box.
        if (!std::isfinite(read.z)) {
            ++m_dropped.nonFiniteLayers;
        } else if (!acceptLayer(*layer, stack)) {
            ++m_dropped.descendingLayers;
        } else {
            stack.layers.push_back(layer.get());
            layer.release();
            if (!layerBoxEmpty)
                extendBox(layerBox);
            // The side surface is treated as sloping between two layers. With t0 0.5 and perimeter
            // 40 the wall is 20; an area of 100 after 85 differs by 15, so sqrt(15 * 15 + 20 * 20)
            // = 25 is added to the area and 0.5 * 100 = 50 to the volume.
            const double wall = sums.t0 * perimeter;
            sums.area += std::sqrt((layerArea - sums.previousArea) * (layerArea - sums.previousArea) + wall * wall);
            sums.volume += sums.t0 * layerArea;
            // Set only for accepted layers, so the next one is compared with the layer really
            // below it in the stack.
            sums.previousArea = layerArea;
        }
        // Dropped layers report too, so progress keeps up with the bytes.
        reportBytes(read.endOffset);
    }
    // Empties the batch for its next turn as the one being read.
    batch.clear();
    return true;
}

// The first box is copied, not joined, so that the initial values of m_box do not count as a
// point.
void SlcFileHandling::extendBox(const SlcRecords::Box &box)
{
    if (m_boxEmpty) {
        m_box = box;
        m_boxEmpty = false;
        return;
    }
    m_box = joined(m_box, box);
}

bool SlcFileHandling::finishLayers(SliceStack &stack, const char *function)
{
    // Also reached when layers were read but every one of them was dropped.
    if (stack.layers.empty()) {
        SLC_LOG(function, "ERROR: no layer comes before the end of the layers");
        return false;
    }
    // Layers without a boundary leave the box at 0 in x and y.
    const Point3d min(m_box.minX, m_box.minY, stack.layers.front()->z);
    // m_box holds only x and y; the heights come from the first and last layers of the stack.
    const Point3d max(m_box.maxX, m_box.maxY, stack.layers.back()->z);
    stack.min = min;
    stack.max = max;
    _stlObj->setBoundingBox(min, max);
    stack.applySampleTable();
    return true;
}

void SlcFileHandling::logDropped(const char *function) const
{
    const Dropped &d = m_dropped;
    if (d.descendingLayers + d.nonFiniteLayers + d.nonFiniteBoundaries == 0)
        return;
    SLC_LOG(function,
            "WARNING: dropped %u layers below the layer before them, %u layers at a height that is not a finite "
            "number and %u boundaries with a vertex that is not a finite number",
            d.descendingLayers, d.nonFiniteLayers, d.nonFiniteBoundaries);
}

void SlcFileHandling::reportBytes(std::int64_t done) const
{
    // The total is at least 1, even for a small file or an unknown size. At 2,500,000 of
    // 10,000,000 bytes this reports 2500 of 10000.
    reportProgress(thousands(done), std::max(1, thousands(_fileSize)));
}

// Needs an object, as _stlObj is used without a test. After a successful binary load this is the
// first layer's height, set by finishLayers.
double SlcFileHandling::objectMinZ() const
{
    Point3d p;
    _stlObj->getBoundingBoxMin(p);
    return p.z;
}

// Needs an object too; after a successful binary load it is the last layer's height.
double SlcFileHandling::objectMaxZ() const
{
    Point3d p;
    _stlObj->getBoundingBoxMax(p);
    return p.z;
}

/*
 * Loads and saves the text form of a slice-contour file for the bound object. Loading parses the
 * header, seeks past it and the reserved bytes, and lets one SlcTextReader run through the body,
 * so the sample table must be taken before the layers. Counts of entries, boundaries and vertices
 * are tested against the bytes left before their records are read, and each record joins the
 * object's slice stack once it is complete. Saving tests the object, writes the header, then
 * appends the body through a string buffer, mapped by _transform when that is set.
 */
#include "SlcFileHandling.h"

#include "FileLog.h"
#include "Matrix4d.h"
#include "Point2D.h"
#include "Progress.h"
#include "SlcTextReader.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SliceSampleEntry.h"
#include "SliceStack.h"
#include "StlObject.h"
#include "VStdFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#define SLC_LOG(function, ...) writeFileLog(__TIMESTAMP__, __FILE__, __LINE__, function, __VA_ARGS__)

// The text body holds the same records as the binary one, each number a word: counts in
// decimal, heights and coordinates as C's %g writes them, lines ended by CR LF.

namespace {

constexpr unsigned SavingTask = 16;
// The fewest bytes a record of the text body takes: each number at least one character
// and one blank after it (the last number of the file may lack its blank).
constexpr std::uint64_t LeastEntryBytes = 8;     // "0 0 0 0\n"
// Two counts of one digit and one blank each. With 3 bytes left, "0\n0" still fits, as (3 + 1) / 4
// = 1.
constexpr std::uint64_t LeastBoundaryBytes = 4;  // "0\n0\n"
constexpr std::uint64_t LeastVertexBytes = 4;    // "0 0\n"
// At most 4194304 points are reserved ahead for one boundary. Beyond that the vector grows as
// vertices are read, so a large count does not claim its memory at once.
constexpr std::size_t ReserveLimit = std::size_t(1) << 22;
constexpr std::size_t FlushBytes = std::size_t(1) << 20;
const char *const LineEnd = "\r\n";

// Whether count records of at least recordBytes each can still follow in a file of
// fileSize bytes of which consumed are read.
bool fits(std::uint64_t count, std::uint64_t recordBytes, std::int64_t fileSize, std::int64_t consumed)
{
    // Held at 0, because a negative difference would become a huge unsigned number and let any
    // count pass.
    const auto left = static_cast<std::uint64_t>(std::max<std::int64_t>(0, fileSize - consumed));
    // The byte added stands for the blank that the last number may lack: with 31 bytes left, (31 +
    // 1) / 8 = 4 sample entries fit and a fifth is refused. Passing is no promise that the records
    // are there; the readers still test each number.
    return count <= (left + 1) / recordBytes;
}

// Six significant digits are kept, so 12.3456789 is written as 12.3457 and does not come back
// exactly.
std::string number(double value)
{
    return SlcHeader::numberText(value);
}

} // namespace

int SlcFileHandling::loadAsciiFile()
{
    static const char *const function = "SlcFileHandling::loadAsciiFile";
    VStdFile file(_filePath, VStdFile::ReadBinary);
    if (!file.isOpen() || !_stlObj) {
        SLC_LOG(function, "ERROR: cannot open %s, or no object to load into", _filePath.toUtf8().constData());
        return 0;
    }
    _fileSize = file.size();
    startLoad();
    // No more than the file holds is asked for, so a file shorter than MaxTextLength does not fail
    // the read.
    std::string start(static_cast<std::size_t>(std::min<std::int64_t>(_fileSize, SlcHeader::MaxTextLength)), '\0');
    if (!file.read(start.data(), static_cast<std::int64_t>(start.size()))) {
        SLC_LOG(function, "ERROR: the file cannot be read");
        return 0;
    }
    start.resize(std::strlen(start.c_str())); // the header text ends at the first zero byte
    // Sets _header.headerLength, on which the seek below and both body readers rest. It logs its
    // own failure, so none is logged here.
    if (!parseHeaderText(start))
        return 0;
    file.size(); // back to the start
    if (!file.seek(std::int64_t(_header.headerLength) + SlcRecords::ReservedBytes)) {
        SLC_LOG(function, "ERROR: the file ends within the reserved bytes after the header");
        return 0;
    }
    // Made after the seek, so consumed() counts from the start of the body; the readers add
    // bodyStart to it to get a place in the file.
    SlcTextReader in(file);
    // The layers are left unread when the sample table fails. The log of what was dropped follows
    // in either case.
    const bool read = readAsciiSampTblData(in) && readAsciiLayerData(in);
    logDropped(function);
    return read ? 1 : 0;
}

// Each entry is four numbers in the order saveAsciiFile writes them: lowest z, layer thickness,
// line width compensation and the reserved value.
bool SlcFileHandling::readAsciiSampTblData(SlcTextReader &in)
{
    static const char *const function = "SlcFileHandling::readAsciiSampTblData";
    const std::int64_t bodyStart = std::int64_t(_header.headerLength) + SlcRecords::ReservedBytes;
    std::uint32_t count = 0;
    if (in.readCount(count) != SlcTextReader::Result::Number) {
        SLC_LOG(function, "ERROR: the sample table has no count, but \"%s\"", in.lastWord().c_str());
        return false;
    }
    if (!fits(count, LeastEntryBytes, _fileSize, bodyStart + in.consumed())) {
        SLC_LOG(function, "ERROR: the file cannot hold its %u sample entries", count);
        return false;
    }
    try {
        SliceStack &stack = stackToFill();
        for (std::uint32_t i = 0; i < count; ++i) {
            float v[4];
            for (float &value : v)
                if (in.readFloat(value) != SlcTextReader::Result::Number) {
                    SLC_LOG(function, "ERROR: sample entry %u of %u breaks off at \"%s\"", i + 1, count,
                            in.lastWord().c_str());
                    return false;
                }
            auto entry = std::make_unique<SliceSampleEntry>();
            *entry = {v[0], v[1], v[2], v[3]};
            // The stack takes a raw pointer, so release comes after push_back: should push_back
            // throw, entry still owns the record and frees it.
            stack.samples.push_back(entry.get());
            entry.release();
        }
    } catch (const std::bad_alloc &) {
        SLC_LOG(function, "-ERROR###");
        return false;
    }
    reportBytes(bodyStart + in.consumed());
    return true;
}

// Each layer is built whole under a unique_ptr and pushed last, so a layer that breaks off never
// reaches the stack, while the whole layers before it stay there.
bool SlcFileHandling::readAsciiLayerData(SlcTextReader &in)
{
    static const char *const function = "SlcFileHandling::readAsciiLayerData";
    const std::int64_t bodyStart = std::int64_t(_header.headerLength) + SlcRecords::ReservedBytes;
    std::size_t layerNumber = 0;
    const auto fail = [&](const char *what) {
        SLC_LOG(function, "ERROR: layer %u breaks off within %s, at \"%s\"", unsigned(layerNumber + 1), what,
                in.lastWord().c_str());
        return false;
    };
    using Result = SlcTextReader::Result;
    try {
        SliceStack &stack = stackToFill();
        for (;; ++layerNumber) {
            float z = 0;
            std::uint32_t boundaries = 0;
            const Result zRead = in.readFloat(z);
            // A file may end between its layers without the end mark.
            if (zRead == Result::End)
                return finishLayers(stack, function);
            if (zRead != Result::Number)
                return fail("its height");
            const Result countRead = in.readCount(boundaries);
            // A file that ends right after a height counts as ended too, and that height goes
            // unused. The end mark is compared before the fit test, so it is not taken for a
            // number of boundaries.
            if (countRead == Result::End || (countRead == Result::Number && boundaries == SlcRecords::EndMark))
                return finishLayers(stack, function);
            if (countRead != Result::Number)
                return fail("its boundary count");
            if (!fits(boundaries, LeastBoundaryBytes, _fileSize, bodyStart + in.consumed()))
                return fail("a boundary count beyond the bytes left");
            auto layer = std::make_unique<SliceLayer>();
            layer->z = z;
            SlcRecords::Box layerBox;
            bool layerBoxEmpty = true;
            for (std::uint32_t b = 0; b < boundaries; ++b) {
                // The vertex count and a second count, which must be present but is not used;
                // saveAsciiFile writes it as 0.
                std::uint32_t counts[2];
                if (in.readCount(counts[0]) != Result::Number || in.readCount(counts[1]) != Result::Number)
                    return fail("the counts of a boundary");
                if (!fits(counts[0], LeastVertexBytes, _fileSize, bodyStart + in.consumed()))
                    return fail("a vertex count beyond the bytes left");
                std::vector<Point2D> points;
                points.reserve(std::min<std::size_t>(counts[0], ReserveLimit));
                bool finite = true;
                SlcRecords::Box box;
                for (std::uint32_t v = 0; v < counts[0]; ++v) {
                    float x = 0;
                    float y = 0;
                    if (in.readFloat(x) != Result::Number || in.readFloat(y) != Result::Number)
                        return fail("a vertex");
                    // A number that is not finite does not end the loop: the other vertices must
                    // still be read, or the next one would be taken for the next boundary's count.
                    finite = finite && std::isfinite(x) && std::isfinite(y);
                    // The first vertex starts the box, so no default value mixes in. Vertices (2,
                    // 5) and (4, 1) give a box from (2, 1) to (4, 5), hence extents of 2 and 4.
                    box = v == 0 ? SlcRecords::Box{x, y, x, y}
                                 : SlcRecords::Box{std::min(box.minX, x), std::min(box.minY, y),
                                                   std::max(box.maxX, x), std::max(box.maxY, y)};
                    points.emplace_back(x, y);
                }
                // Dropped before its box is used, because min and max give no dependable result
                // with a NaN. The layer keeps its other boundaries.
                if (!finite) {
                    ++m_dropped.nonFiniteBoundaries;
                    continue;
                }
                auto contour = std::make_unique<SliceContour>();
                contour->appendPoints(points.data(), points.size());
                contour->extentX = box.maxX - box.minX;
                contour->extentY = box.maxY - box.minY;
                contour->updateOrientation();
                layer->contours.push_back(contour.get());
                contour.release();
                // A boundary of 0 vertices is kept as an empty contour but has no box to widen the
                // layer's with.
                if (!points.empty()) {
                    layerBox = layerBoxEmpty ? box
                                             : SlcRecords::Box{std::min(layerBox.minX, box.minX),
                                                               std::min(layerBox.minY, box.minY),
                                                               std::max(layerBox.maxX, box.maxX),
                                                               std::max(layerBox.maxY, box.maxY)};
                    layerBoxEmpty = false;
                }
            }
            // Layers join in file order, their heights not compared.
            if (!std::isfinite(z)) {
                // The layer was read to its end only to reach the next one; its box is left out of
                // the total as well.
                ++m_dropped.nonFiniteLayers;
            } else {
                stack.layers.push_back(layer.get());
                layer.release();
                if (!layerBoxEmpty)
                    extendBox(layerBox);
            }
            reportBytes(bodyStart + in.consumed());
        }
    } catch (const std::bad_alloc &) {
        SLC_LOG(function, "-ERROR###");
        return false;
    }
}

// The file is opened twice: writeHeaderFile creates or empties it, then the body is appended.
// writeProblem is asked before either, so an object that cannot be written leaves an existing file
// as it was. _layerThickness plays no part here.
int SlcFileHandling::saveAsciiFile()
{
    static const char *const function = "SlcFileHandling::saveAsciiFile";
    const std::string problem = writeProblem(false);
    if (!problem.empty()) {
        SLC_LOG(function, "ERROR: %s", problem.c_str());
        return 0;
    }
    if (!writeHeaderFile(_filePath, _header)) {
        SLC_LOG(function, "ERROR: cannot write %s", _filePath.toUtf8().constData());
        return 0;
    }
    VStdFile file(_filePath, VStdFile::AppendBinary);
    if (!file.isOpen()) {
        SLC_LOG(function, "ERROR: cannot append to %s", _filePath.toUtf8().constData());
        return 0;
    }
    callProgressSink(-2, SavingTask, _filePath.toStdWString());
    const SliceStack &stack = *_stlObj->sliceStack();
    const Matrix4d *m = _transform;
    // Heights take the matrix's z scale and z shift: with m[10] = 2 and m[14] = 5, a height of 3
    // becomes 11. Thicknesses take the scale alone, so 0.1 becomes 0.2.
    const auto mapZ = [m](double z) { return m ? z * m->m[10] + m->m[14] : z; };
    // The reserved bytes are blanks, so the word that the header's end byte opens stops right
    // after that byte and parseText finds the exact header length.
    std::string out(SlcRecords::ReservedBytes, ' ');
    bool stored = true;
    const auto flush = [&](bool always) {
        if (always || out.size() >= FlushBytes) {
            // The write stands before the &&, so it is made even after an earlier failure, and
            // stored stays false once it is false.
            stored = file.write(out.data(), static_cast<std::int64_t>(out.size())) && stored;
            out.clear();
        }
    };
    // Null entries are skipped below, so the count must leave them out too, or a reader would take
    // the first layer's numbers for sample entries. The contours of a layer are counted in the
    // same way.
    std::size_t rows = 0;
    for (const SliceSampleEntry *e : stack.samples)
        rows += e ? 1 : 0;
    out += std::to_string(rows) + LineEnd;
    for (const SliceSampleEntry *e : stack.samples)
        if (e)
            out += number(static_cast<float>(mapZ(e->minZ))) + ' '
                   + number(static_cast<float>(m ? e->layerThickness * m->m[10] : e->layerThickness)) + ' '
                   + number(e->lineWidthCompensation) + ' ' + number(e->reserved) + LineEnd;
    for (std::size_t i = 0; i < stack.layers.size(); ++i) {
        const SliceLayer *layer = stack.layers[i];
        if (!layer)
            continue;
        std::size_t contours = 0;
        for (const SliceContour *c : layer->contours)
            contours += c ? 1 : 0;
        out += number(static_cast<float>(mapZ(layer->z))) + LineEnd + std::to_string(contours) + LineEnd;
        for (const SliceContour *c : layer->contours) {
            if (!c)
                continue;
            out += std::to_string(c->points.size()) + LineEnd + "0" + LineEnd;
            for (const SlicePoint *p : c->points) {
                const std::pair<float, float> xy = m ? m->map2D(p->x, p->y) : std::make_pair(p->x, p->y);
                out += number(xy.first) + ' ' + number(xy.second) + LineEnd;
            }
            flush(false);
        }
        reportProgress(static_cast<int>(i), static_cast<int>(stack.layers.size()));
    }
    // The end mark stands where a layer's boundary count would, after a height. No line end
    // follows it, which is the case the added byte in fits allows for.
    out += number(static_cast<float>(mapZ(objectMaxZ()))) + LineEnd + std::to_string(SlcRecords::EndMark);
    flush(true);
    // The file is closed even when a write failed, and a failure to close counts as a failed save.
    stored = file.close() && stored;
    callProgressSink(-1, 0, std::wstring(), std::wstring(), std::wstring());
    if (!stored) {
        SLC_LOG(function, "ERROR: writing %s fell short", _filePath.toUtf8().constData());
        return 0;
    }
    return 1;
}

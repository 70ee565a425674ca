#include "StlFileHandling.h"

#include "FacetBox.h"
#include "FileLog.h"
#include "HugePages.h"
#include "Matrix4d.h"
#include "MemoryCheckHook.h"
#include "PercentProgress.h"
#include "Progress.h"
#include "StlBinaryLayout.h"
#include "SplittingFileStl.h"
#include "StlObject.h"
#include "StlTextReader.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VStdFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#define STL_LOG(function, ...) writeFileLog(__TIMESTAMP__, __FILE__, __LINE__, function, __VA_ARGS__)

namespace {

using namespace StlBinaryLayout;

constexpr std::size_t MaxCountedLine = 1023;
constexpr unsigned ImportingTask = 11;
constexpr unsigned SavingTask = 16;
constexpr std::uint32_t TextArrayStep = 1000; // the least a text file's arrays start with
constexpr std::int64_t TextBytesPerFacet = 160; // fewer than the usual layouts take

// The first bytes of a stream, for a look at how a file begins that cannot run on through
// the whole of a large one.
class StreamStart : public VBaseStream
{
public:
    StreamStart(VBaseStream &stream, std::int64_t limit) : m_stream(stream), m_left(limit) {}

    bool write(const void *, std::int64_t) override { return false; }
    bool read(void *buffer, std::int64_t byteCount) override
    {
        const std::int64_t wanted = std::min(byteCount, m_left);
        bool ended = false;
        const auto got = static_cast<std::int64_t>(readAvailable(m_stream, buffer, std::size_t(wanted), ended));
        m_left -= got;
        m_ended = ended || m_left == 0;
        return got == byteCount;
    }
    std::int64_t size() override { return 0; }
    bool seek(std::int64_t) override { return false; }
    std::int64_t pos() const override { return m_stream.pos(); }
    bool atEnd() const override { return m_ended; }

private:
    VBaseStream &m_stream;
    std::int64_t m_left;
    bool m_ended = false;
};

// Text files put their first facet within a few hundred bytes of the start.
constexpr std::int64_t FirstFacetWithin = 64 * 1024;

// The stream opens with "solid" (after an optional byte-order mark) and a whole facet of
// the text grammar follows within FirstFacetWithin bytes.
bool opensWithTextFacet(VBaseStream &stream)
{
    StreamStart start(stream, FirstFacetWithin);
    StlTextReader reader(start, 4096);
    StlFacetRecord facet{};
    return reader.readSolidKeyword() && reader.nextFacet(facet) == StlTextReader::Result::Facet;
}

// Lines of at most 1023 characters that hold "endfacet", up to the first longer line.
std::uint32_t countFacetLines(VBaseStream &stream, std::size_t blockSize)
{
    std::vector<char> block(blockSize);
    std::string pending; // the start of a line that runs on into the next block
    std::uint32_t count = 0;
    const auto countLine = [&count](std::string_view line) {
        if (line.find("endfacet") != std::string_view::npos)
            ++count;
    };
    bool ended = false;
    while (!ended) {
        const std::size_t got = readAvailable(stream, block.data(), block.size(), ended);
        const char *p = block.data();
        const char *const end = p + got;
        while (p < end) {
            const char *lineEnd = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
            const char *const pieceEnd = lineEnd ? lineEnd : end;
            if (pending.size() + std::size_t(pieceEnd - p) > MaxCountedLine)
                return count;
            if (!lineEnd) {
                pending.append(p, end);
                break;
            }
            if (pending.empty()) {
                countLine(std::string_view(p, std::size_t(lineEnd - p)));
            } else {
                pending.append(p, lineEnd);
                countLine(pending);
                pending.clear();
            }
            p = lineEnd + 1;
        }
    }
    countLine(pending);
    return count;
}

int progressOf(std::int64_t bytes)
{
    return static_cast<int>(bytes / 1000);
}

bool isWritable(const StlTriangle *t)
{
    return t && !t->isDeleted() && t->vertex(0) && t->vertex(1) && t->vertex(2);
}

// A writer's output, kept in a large block and handed to the file when it fills.
class BlockWriter
{
public:
    explicit BlockWriter(VStdFile &file) : m_file(file) { m_block.reserve(TextBlockSize + 4096); }

    void append(const char *text) { m_block.append(text); }
    void append(const void *bytes, std::size_t byteCount)
    {
        m_block.append(static_cast<const char *>(bytes), byteCount);
    }
    // Exponent notation with eight digits after the point, as printf's "%.8e" writes it
    // in the C locale, whatever the program's locale.
    void appendNumber(double value)
    {
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 8);
        m_block.append(text, result.ptr);
    }
    void flushWhenFull()
    {
        if (m_block.size() >= TextBlockSize)
            flush();
    }
    // False once any write fell short.
    bool finish()
    {
        flush();
        return m_ok && m_file.close();
    }

private:
    void flush()
    {
        if (!m_block.empty())
            m_ok = m_file.write(m_block.data(), static_cast<std::int64_t>(m_block.size())) && m_ok;
        m_block.clear();
    }

    VStdFile &m_file;
    std::string m_block;
    bool m_ok = true;
};

// Hands each live triangle to write as its normal and three corners, mapped by the
// transform when there is one (the normal without being made unit length again).
template <typename Write>
void forEachWrittenFacet(const StlObject &object, const Matrix4d *transform, Write write)
{
    const std::uint32_t count = object.triangleCount();
    PercentProgress progress(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        progress.report(i);
        const StlTriangle *t = object.triangleAt(i);
        if (!isWritable(t))
            continue;
        Point3d normal;
        t->getNormal(normal);
        Point3d facet[4] = {transform ? transform->mapVector(normal) : normal};
        for (int corner = 0; corner < 3; ++corner) {
            const Point3d p = t->vertex(corner)->position();
            facet[corner + 1] = transform ? transform->map(p) : p;
        }
        write(facet);
    }
}

// Hands facets to the mesh object in the order its intake expects, with the box and the
// reference point of the volume sums that the reader keeps.
class FacetFeed
{
public:
    explicit FacetFeed(StlObject &object) : m_object(object) {}

    // Room for three corner records per facet, so that appending them never moves the list:
    // each record is then written once, as it is appended. A count the data is known to
    // hold has the list's memory taken at once. False when there is no memory.
    bool reserveCorners(std::uint32_t facetCount, bool countIsKnown)
    {
        try {
            Platform::reserveOnHugePages(m_corners, std::size_t(3) * facetCount);
            if (countIsKnown)
                Platform::prefaultPages(m_corners.data(), m_corners.capacity() * sizeof(VertexKey));
        } catch (const std::bad_alloc &) {
            return false;
        }
        return true;
    }
    // Throws std::bad_alloc.
    void add(const float *facet)
    {
        ++m_facetsRead;
        if (!hasFiniteCorners(facet)) {
            ++m_nonFinite;
            return;
        }
        if (!m_hasReference) {
            m_reference = Point3d(facet[3], facet[4], facet[5]);
            m_hasReference = true;
        }
        m_object.addFacets(m_cornerNumber, m_reference, facet, m_corners, true);
        m_box.include(facet);
    }
    // add for each of count facets, facet i being twelve floats at records + i · stride.
    // Throws std::bad_alloc.
    void addBlock(const unsigned char *records, std::size_t stride, std::uint32_t count)
    {
        m_facetsRead += count;
        m_hasReference = m_hasReference || firstFiniteCorner(records, stride, count, m_reference);
        m_nonFinite += m_object.addFacetBlock(m_cornerNumber, m_reference, records, stride, count, m_corners, m_box);
    }
    // Logs the facets skipped for a non-finite corner; false, logged, when no live
    // triangle was made (a file of facets without area holds no mesh).
    bool madeTriangles(const char *function) const
    {
        if (m_nonFinite > 0)
            STL_LOG(function, "ERROR: %u facets with a corner that is not a finite number were skipped", m_nonFinite);
        if (m_object.liveTriangleCount() < 1) {
            STL_LOG(function, "ERROR: _stlObj->_nTriangle < 1");
            return false;
        }
        return true;
    }
    // Welds the corners and finishes the object's measures: 1, or 0 (logged) when memory
    // runs out.
    int finish(const char *function)
    {
        try {
            m_object.finishFacets(m_corners, m_cornerNumber, &m_box);
        } catch (const std::bad_alloc &) {
            STL_LOG(function, "-ERROR###");
            return 0;
        }
        return 1;
    }
    std::uint32_t facetsRead() const { return m_facetsRead; }

private:
    StlObject &m_object;
    std::vector<VertexKey> m_corners;
    std::int32_t m_cornerNumber = 0;
    Point3d m_reference;
    bool m_hasReference = false;
    FacetBox m_box;
    std::uint32_t m_facetsRead = 0;
    std::uint32_t m_nonFinite = 0;
};

// Opens the file to load into object; false, logged, when there is no object or the
// file does not open (openFailure is the log's text for that).
bool openToLoad(const StlObject *object, const QString &path, VStdFile &file, const char *function,
                const char *openFailure)
{
    if (!object) {
        STL_LOG(function, "ERROR: no mesh object to load into");
        return false;
    }
    if (!file.open(path, VStdFile::ReadBinary)) {
        STL_LOG(function, "%s", openFailure);
        return false;
    }
    return true;
}

// Why the text ended where it did, when that is worth a line of the log.
void logTextEnding(StlTextReader &reader, StlTextReader::Result result, std::uint32_t facetsRead)
{
    static const char *const function = "StlFileHandling::loadAsciiFile";
    const long long at = static_cast<long long>(reader.bytesConsumed());
    switch (result) {
    case StlTextReader::Result::BrokenFacet:
        STL_LOG(function, "ERROR: facet %u breaks off before byte %lld; the facets before it are kept",
                facetsRead + 1, at);
        break;
    case StlTextReader::Result::WordTooLong:
        STL_LOG(function, "ERROR: a word too long to be a keyword or number at byte %lld; the facets before it are kept",
                at);
        break;
    case StlTextReader::Result::EndSolid:
        if (reader.findAnotherSolid())
            STL_LOG(function, "ERROR: another solid follows endsolid and is not read");
        break;
    case StlTextReader::Result::Facet:
        STL_LOG(function, "ERROR: reading stops after %u facets, the most a mesh takes", facetsRead);
        break;
    case StlTextReader::Result::EndOfData:
        break;
    }
}

// Opens the file for writing, shows the saving progress around body(writer) and reports a
// write that fell short: 1 when every byte is stored, 0 otherwise.
template <typename Body>
int saveThroughWriter(const StlObject *object, const QString &path, const char *function, Body body)
{
    VStdFile file;
    if (!object || !file.open(path, VStdFile::WriteBinary)) {
        STL_LOG(function, "ERROR: cannot write %s", path.toUtf8().constData());
        return 0;
    }
    callProgressSink(-2, SavingTask, path.toStdWString());
    BlockWriter out(file);
    body(out);
    const bool stored = out.finish();
    callProgressSink(-1, 0, std::wstring(), std::wstring(), std::wstring());
    if (!stored) {
        STL_LOG(function, "ERROR: writing %s fell short", path.toUtf8().constData());
        return 0;
    }
    return 1;
}

} // namespace

StlFileHandling::StlFileHandling()
{
    _fileType = StlType;
    _splittingFile = std::make_unique<SplittingFileStl>();
}

StlFileHandling::StlFileHandling(const QString &filePath, StlObject *stlObj) : StlFileHandling()
{
    _filePath = filePath;
    _stlObj = stlObj;
}

int StlFileHandling::load()
{
    return isTextStl() ? loadAsciiFile() : loadBinaryFile();
}

std::int64_t StlFileHandling::estimateMemory(VBaseStream *)
{
    return BytesPerTriangle * static_cast<std::int64_t>(countTriangles());
}

bool StlFileHandling::isTextStl() const
{
    VStdFile file(_filePath, VStdFile::ReadBinary);
    if (!file.isOpen())
        return false;
    const std::int64_t size = file.size();
    std::uint32_t count = 0;
    if (size >= CountedHeaderSize && readCountedHeader(file, count)
        && size == CountedHeaderSize + std::int64_t(RecordSize) * count)
        return false;
    // Text may hold any byte in its name, and begin with a byte-order mark; binary headers
    // often begin with "solid" too, so the first facet decides.
    file.size(); // back to the start
    if (opensWithTextFacet(file))
        return true;
    file.size();
    return isAscii(file);
}

std::uint32_t StlFileHandling::countTriangles() const
{
    const bool text = isTextStl();
    VStdFile file(_filePath, VStdFile::ReadBinary);
    if (!file.isOpen())
        return 0;
    const std::int64_t size = file.size();
    if (text)
        return countFacetLines(file, readBlockFor(size));
    // The count the header declares, but no more than the file holds, as the loader reads.
    std::uint32_t count = 0;
    if (!readCountedHeader(file, count))
        return 0;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(count, recordsHeld(size)));
}

int StlFileHandling::loadAsciiFile()
{
    static const char *const function = "StlFileHandling::loadAsciiFile";
    VStdFile file;
    if (!openToLoad(_stlObj, _filePath, file, function, "ERROR: fin == 0"))
        return 0;
    const std::int64_t size = file.size();
    if (size <= 0) {
        STL_LOG(function, "ERROR: the file is empty");
        return 0;
    }
    StlTextReader reader(file, readBlockFor(size));
    if (!reader.readSolidKeyword()) {
        STL_LOG(function, "ERROR: command!='solid'");
        return 0;
    }

    callProgressSink(-2, ImportingTask, _stlObj->filePath());
    const int total = progressOf(size);
    PercentProgress progress(total);
    FacetFeed feed(*_stlObj);
    StlFacetRecord facet{};
    StlTextReader::Result result = StlTextReader::Result::EndOfData;
    try {
        // A first guess from the size spares the arrays most of their growing; they still
        // grow when the text holds more facets.
        const std::uint32_t guess = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(size / TextBytesPerFacet, TextArrayStep, MaxFacets));
        _stlObj->startFacets(guess);
        if (!feed.reserveCorners(guess, false))
            throw std::bad_alloc();
        while (feed.facetsRead() < MaxFacets && (result = reader.nextFacet(facet)) == StlTextReader::Result::Facet) {
            progress.report(progressOf(reader.bytesConsumed()));
            feed.add(facet.data());
        }
    } catch (const std::bad_alloc &) {
        STL_LOG(function, "-ERROR###");
        return 0;
    }
    logTextEnding(reader, result, feed.facetsRead());
    file.close();
    reportProgress(total, total);
    return feed.madeTriangles(function) ? feed.finish(function) : 0;
}

int StlFileHandling::loadBinaryFile()
{
    static const char *const function = "StlFileHandling::loadBinaryFile";
    VStdFile file;
    if (!openToLoad(_stlObj, _filePath, file, function, "ERROR:!fin.is_open()"))
        return 0;
    const std::int64_t size = file.size();
    std::uint32_t declared = 0;
    if (size <= 0 || !readCountedHeader(file, declared)) {
        STL_LOG(function, "ERROR: fin.eof()");
        return 0;
    }
    if (declared == 0) {
        STL_LOG(function, "ERROR: _stlObj->_nTriangle < 1");
        return 0;
    }
    // The arrays are sized for the records that are there, not for a count the data belies.
    const std::int64_t held = recordsHeld(size);
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::int64_t>({declared, MaxFacets, held}));
    if (held < std::min<std::int64_t>(declared, MaxFacets))
        STL_LOG(function, "ERROR: the file holds %lld whole facets of the %u it declares", static_cast<long long>(held),
                declared);
    if (n == 0) {
        STL_LOG(function, "ERROR: _stlObj->_nTriangle < 1");
        return 0;
    }
    const char *const arrayFailure = "_triangleArray: Memory allocation failure!-[%d]";
    // The machine may not hold the mesh at all; asking first spares it gigabytes of pages.
    if (memoryCheckRefuses(MeshBytesPerTriangle * n)) {
        STL_LOG(function, arrayFailure, static_cast<int>(n));
        return 0;
    }
    try {
        _stlObj->startFacets(n);
        _stlObj->reserveFacetMemory(n);
    } catch (const std::bad_alloc &) {
        STL_LOG(function, arrayFailure, static_cast<int>(n));
        return 0;
    }
    FacetFeed feed(*_stlObj);
    if (!feed.reserveCorners(n, true)) {
        STL_LOG(function, "simpleVertexArray-(I): Vector resize failure!-[%d]", static_cast<int>(n));
        return 0;
    }

    callProgressSink(-2, ImportingTask, _stlObj->filePath());
    PercentProgress progress(n);
    std::vector<unsigned char> block(std::min<std::size_t>(BlockRecords, n) * RecordSize);
    bool ended = false;
    std::uint32_t done = 0;
    while (done < n && !ended) {
        const std::size_t wanted = std::min<std::size_t>(BlockRecords, n - done) * RecordSize;
        const auto records = static_cast<std::uint32_t>(readAvailable(file, block.data(), wanted, ended) / RecordSize);
        progress.report(done);
        try {
            feed.addBlock(block.data(), RecordSize, records); // the host is little-endian
        } catch (const std::bad_alloc &) {
            STL_LOG(function, "ERROR: _stlObj->makeSimpleTriangle()!-[%d]", static_cast<int>(_stlObj->triangleCount()));
            return 0;
        }
        done += records;
    }
    file.close();
    if (done < n)
        STL_LOG(function, "ERROR: the data ends after %u of %u facets", done, n);
    if (!feed.madeTriangles(function))
        return 0;
    try {
        _stlObj->shrinkTriangleArray();
    } catch (const std::bad_alloc &) {
        STL_LOG(function, "newTriangleArray: Memory allocation failure!-[%d]",
                static_cast<int>(_stlObj->triangleCount()));
        return 0;
    }
    reportProgress(static_cast<int>(n), static_cast<int>(n));
    return feed.finish(function);
}

int StlFileHandling::saveAsciiFile()
{
    static const char *const function = "StlFileHandling::saveAsciiFile";
    return saveThroughWriter(_stlObj, _filePath, function, [this](BlockWriter &out) {
        const auto appendPoint = [&out](const char *lead, const Point3d &p) {
            out.append(lead);
            out.appendNumber(p.x);
            out.append(" ");
            out.appendNumber(p.y);
            out.append(" ");
            out.appendNumber(p.z);
            out.append("\r\n");
        };
        out.append("solid Velmora\r\n");
        forEachWrittenFacet(*_stlObj, _transform, [&](const Point3d *facet) {
            appendPoint("  facet normal ", facet[0]);
            out.append("    outer loop \r\n");
            for (int corner = 1; corner <= 3; ++corner)
                appendPoint("      vertex ", facet[corner]);
            out.append("    endloop\r\n  endfacet\r\n");
            out.flushWhenFull();
        });
        out.append("endsolid\r\n");
    });
}

int StlFileHandling::saveBinaryFile()
{
    static const char *const function = "StlFileHandling::saveBinaryFile";
    return saveThroughWriter(_stlObj, _filePath, function, [this](BlockWriter &out) {
        const std::uint32_t count = _stlObj->triangleCount();
        std::uint32_t written = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            written += isWritable(_stlObj->triangleAt(i)) ? 1 : 0;

        const unsigned char header[HeaderSize] = {};
        const unsigned char countBytes[4] = {static_cast<unsigned char>(written), static_cast<unsigned char>(written >> 8),
                                             static_cast<unsigned char>(written >> 16),
                                             static_cast<unsigned char>(written >> 24)};
        out.append(header, sizeof header);
        out.append(countBytes, sizeof countBytes);
        forEachWrittenFacet(*_stlObj, _transform, [&](const Point3d *facet) {
            unsigned char record[RecordSize] = {};
            for (int k = 0; k < RecordFloats; ++k) {
                const Point3d &p = facet[k / 3];
                const float value = static_cast<float>(k % 3 == 0 ? p.x : k % 3 == 1 ? p.y : p.z);
                std::memcpy(record + 4 * k, &value, sizeof value); // the host is little-endian
            }
            out.append(record, sizeof record);
            out.flushWhenFull();
        });
    });
}

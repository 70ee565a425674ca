#include "VstlFileHandling.h"

#include "BinaryStreamReader.h"
#include "BinaryStreamWriter.h"
#include "FacetBox.h"
#include "FileLog.h"
#include "HugePages.h"
#include "ParallelLoop.h"
#include "PickedRecords.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VStdFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#define VSTL_LOG(function, ...) writeFileLog(__TIMESTAMP__, __FILE__, __LINE__, function, __VA_ARGS__)

// Reading trusts nothing it is given: every count is tested against the bytes left before
// anything is sized by it (a list never reserves more than ReserveLimit entries ahead of its
// records either, in case a zip entry misstates its size), and every index against the
// vertex list, so a damaged file fails with a line in the log instead of taking memory it
// cannot back or pointing a triangle at nothing.

namespace {

constexpr std::uint64_t VertexRecord = 12;
constexpr std::uint64_t ShellRecord = 19; // three flag bytes, area, volume and the two counts
constexpr std::uint64_t TriangleRecord = 12;
constexpr std::uint64_t EdgeRecord = 8;
// Vertices narrowed for the file at a time: 1.5 MiB of floats.
constexpr std::size_t VerticesPerPiece = std::size_t(1) << 17;
constexpr std::size_t ReserveLimit = std::size_t(1) << 22;
constexpr std::size_t RecordsPerRead = std::size_t(1) << 16;
// A triangle's normal costs a few light items of a parallel loop.
constexpr std::size_t TriangleWeight = 8;
// So does telling whether a triangle or an edge is written (its area, its vertices' state).
constexpr std::size_t PickWeight = 8;
// And testing a record's indices, or an edge's or a triangle's links.
constexpr std::size_t CheckWeight = 4;

// Room for extra more entries, in memory advised for huge pages, growing at least twofold so
// that many short lists appended one after another cost no more than one long one. Never
// more than ReserveLimit ahead of the records, in case a zip entry misstates its size.
template <typename List>
void reserveAhead(List &list, std::size_t extra)
{
    const std::size_t needed = list.size() + std::min(extra, ReserveLimit);
    if (needed > list.capacity())
        Platform::reserveOnHugePages(list, std::max(needed, 2 * list.capacity()));
}

bool isFinitePoint(const float *p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Whether n vertex indices of one triangle or edge are each below the vertex count and
// none is named twice.
bool indicesFit(const std::uint32_t *indices, int n, std::uint32_t vertexCount)
{
    for (int k = 0; k < n; ++k) {
        if (indices[k] >= vertexCount)
            return false;
        for (int j = 0; j < k; ++j)
            if (indices[j] == indices[k])
                return false;
    }
    return true;
}

// Logs why the indices of a record (named in the log) do not fit.
void logIndicesMisfit(const std::uint32_t *indices, int n, std::uint32_t vertexCount, const char *function,
                      const std::string &record)
{
    for (int k = 0; k < n; ++k) {
        if (indices[k] >= vertexCount) {
            VSTL_LOG(function, "ERROR: %s: vertex index %u is not below the vertex count %u", record.c_str(),
                     indices[k], vertexCount);
            return;
        }
        for (int j = 0; j < k; ++j)
            if (indices[j] == indices[k]) {
                VSTL_LOG(function, "ERROR: %s names vertex %u twice", record.c_str(), indices[k]);
                return;
            }
    }
}

// The first item of [0, n) that holds accepts, n when none does; looked for on the cores.
template <typename Holds>
std::size_t firstWhere(std::size_t n, Holds holds)
{
    const Parallel::Blocks blocks = Parallel::blocksFor(n, CheckWeight);
    const std::vector<std::size_t> firsts =
        Parallel::eachBlockGives<std::size_t>(blocks, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                if (holds(i))
                    return i;
            return n;
        });
    return firsts.empty() ? n : *std::min_element(firsts.begin(), firsts.end());
}

// The first of count records of perRecord vertex indices each whose indices do not fit;
// count when all do.
std::size_t firstMisfit(const std::uint32_t *indices, std::size_t count, int perRecord, std::uint32_t vertexCount)
{
    return firstWhere(count, [&](std::size_t i) {
        return !indicesFit(indices + i * std::size_t(perRecord), perRecord, vertexCount);
    });
}

// Appends count records of recordSize bytes to the list of their numbers, read a batch at a
// time straight into it, so that the list grows only as data arrives; false when the data
// ends first (logged with the record it ends in).
template <typename List>
bool readRecords(BinaryStreamReader &in, std::uint32_t count, std::size_t recordSize, const char *function,
                 const std::string &what, List &list)
{
    using Number = typename List::value_type;
    const std::size_t numbersPerRecord = recordSize / sizeof(Number);
    reserveAhead(list, numbersPerRecord * count);
    for (std::uint32_t done = 0; done < count;) {
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(count - done, RecordsPerRead));
        const std::size_t size = list.size();
        reserveAhead(list, numbersPerRecord * n);
        list.resize(size + numbersPerRecord * n);
        const std::int64_t before = in.consumed();
        if (!in.read(list.data() + size, n * recordSize)) {
            const auto whole = static_cast<std::uint32_t>((in.consumed() - before) / std::int64_t(recordSize));
            VSTL_LOG(function, "ERROR: the data ends within %s %u of %u", what.c_str(), done + whole + 1, count);
            return false;
        }
        done += n;
    }
    return true;
}

// A stored count; false, logged, when the data ends before it or the bytes left cannot hold
// its records.
bool readCount(BinaryStreamReader &in, std::uint64_t recordSize, const char *function, const char *what,
               std::uint32_t &count)
{
    if (!in.readUint32(count)) {
        VSTL_LOG(function, "ERROR: the data ends before the count of %s", what);
        return false;
    }
    if (!in.canHold(count, recordSize)) {
        VSTL_LOG(function, "ERROR: the file cannot hold the %u %s it counts", count, what);
        return false;
    }
    return true;
}

} // namespace

VstlFileHandling::VstlFileHandling()
{
    _fileType = VstlType;
}

VstlFileHandling::VstlFileHandling(const QString &filePath, StlObject *stlObj) : FileHandling(filePath, stlObj)
{
    _fileType = VstlType;
}

int VstlFileHandling::load()
{
    return loadBinaryFile();
}

std::int64_t VstlFileHandling::estimateMemory(VBaseStream *stream)
{
    VStdFile file;
    if (!stream) {
        if (!file.open(_filePath, VStdFile::ReadBinary))
            return 0;
        stream = &file;
    }
    const std::int64_t size = stream->size(); // a file returns to its start
    const std::int64_t bytesLeft = size - std::max<std::int64_t>(0, stream->pos());
    unsigned char start[EstimateBytes];
    if (bytesLeft < EstimateBytes || !stream->read(start, sizeof start))
        return 0;
    std::uint32_t count = 0;
    std::memcpy(&count, start + HeaderSize, sizeof count);
    const std::int64_t held = (bytesLeft - EstimateBytes) / static_cast<std::int64_t>(TriangleRecord);
    return BytesPerTriangle * std::min<std::int64_t>(count, held);
}

int VstlFileHandling::loadAsciiFile()
{
    return 0;
}

int VstlFileHandling::saveAsciiFile()
{
    return 0;
}

int VstlFileHandling::loadFromStream(VBaseStream *stream)
{
    return stream ? readMesh(*stream) : 0;
}

int VstlFileHandling::loadBinaryFile()
{
    VStdFile file(_filePath, VStdFile::ReadBinary);
    if (!file.isOpen()) {
        VSTL_LOG("VstlFileHandling::loadBinaryFile", "ERROR: cannot open %s", _filePath.toUtf8().constData());
        return 0;
    }
    return readMesh(file);
}

int VstlFileHandling::saveToStream(VBaseStream *stream)
{
    return stream ? writeMesh(*stream) : 0;
}

int VstlFileHandling::saveBinaryFile()
{
    static const char *const function = "VstlFileHandling::saveBinaryFile";
    VStdFile file;
    if (!_stlObj || !file.open(_filePath, VStdFile::WriteBinary)) {
        VSTL_LOG(function, "ERROR: cannot write %s", _filePath.toUtf8().constData());
        return 0;
    }
    if (writeMesh(file) != 1 || !file.close()) {
        VSTL_LOG(function, "ERROR: writing %s fell short", _filePath.toUtf8().constData());
        return 0;
    }
    return 1;
}

// --- writing ----------------------------------------------------------------------------

int VstlFileHandling::writeMesh(VBaseStream &stream)
{
    if (!_stlObj)
        return 0;
    // The valid triangles are picked first: their number leads the file, and each list's
    // count leads its records. The edges are picked into the same room after them.
    PickedRecords records;
    pickValidTriangles(records);
    BinaryStreamWriter out(stream);
    out.writeZeros(HeaderSize);
    out.writeUint32(records.total()); // countShellTriangles, counted while picking them
    const Point3d *box[2] = {_stlObj->boundingBoxMin(), _stlObj->boundingBoxMax()};
    for (const Point3d *p : box) {
        out.writeFloat(static_cast<float>(p->x));
        out.writeFloat(static_cast<float>(p->y));
        out.writeFloat(static_cast<float>(p->z));
    }
    writeVertices(out);
    writeShells(out, records);
    writeEdges(out, records);
    return out.finish() ? 1 : 0;
}

void VstlFileHandling::pickValidTriangles(PickedRecords &corners) const
{
    std::size_t listed = 0;
    for (const StlShell *shell : _stlObj->shells())
        listed += shell->triangles().size() + shell->invertedTriangles().size();
    corners.restart(listed, 3);
    for (const StlShell *shell : _stlObj->shells())
        for (const StlShell::TriangleList *list : {&shell->triangles(), &shell->invertedTriangles()})
            corners.addList(
                list->size(), PickWeight, [&](std::size_t i) { return _stlObj->isValidTriangle((*list)[i]); },
                [&](std::size_t i, std::uint32_t *out) {
                    for (int k = 0; k < 3; ++k)
                        out[k] = static_cast<std::uint32_t>((*list)[i]->vertex(k)->index());
                });
}

void VstlFileHandling::writeVertices(BinaryStreamWriter &out) const
{
    const std::deque<StlVertex *> &vertices = _stlObj->vertices();
    out.writeUint32(static_cast<std::uint32_t>(vertices.size()));
    // A piece at a time through one room, which costs fewer fresh pages than the whole list;
    // a piece is larger than the writer's block, so it goes to the stream uncopied.
    const std::size_t perPiece = std::min(vertices.size(), VerticesPerPiece);
    Platform::UnwrittenList<float> xyz = Platform::unwrittenListOnHugePages<float>(3 * perPiece);
    for (std::size_t first = 0; first < vertices.size(); first += perPiece) {
        const std::size_t count = std::min(perPiece, vertices.size() - first);
        Parallel::forEach(count, [&](std::size_t i) {
            const StlVertex *v = vertices[first + i];
            xyz[3 * i] = static_cast<float>(v->x);
            xyz[3 * i + 1] = static_cast<float>(v->y);
            xyz[3 * i + 2] = static_cast<float>(v->z);
        });
        out.write(xyz.data(), 3 * count * sizeof(float));
    }
}

void VstlFileHandling::writeShells(BinaryStreamWriter &out, const PickedRecords &corners) const
{
    out.writeUint32(static_cast<std::uint32_t>(_stlObj->shells().size()));
    std::size_t list = 0;
    for (const StlShell *shell : _stlObj->shells()) {
        out.writeByte(shell->isReversed() ? 1 : 0);
        out.writeByte(shell->isOpen() ? 1 : 0);
        out.writeByte(shell->mainMisoriented() ? 1 : 0);
        out.writeFloat(static_cast<float>(shell->area()));
        out.writeFloat(static_cast<float>(shell->volume()));
        for (int side = 0; side < 2; ++side, ++list) {
            out.writeUint32(corners.count(list));
            corners.write(out, list);
        }
    }
}

void VstlFileHandling::writeEdges(BinaryStreamWriter &out, PickedRecords &ends) const
{
    StlEdge *const *edges = _stlObj->edgeArray();
    ends.restart(_stlObj->edgeCount(), 2);
    ends.addList(
        _stlObj->edgeCount(), PickWeight, [&](std::size_t i) { return _stlObj->isValidEdge(edges[i]); },
        [&](std::size_t i, std::uint32_t *out) {
            out[0] = static_cast<std::uint32_t>(edges[i]->vertex(0)->index());
            out[1] = static_cast<std::uint32_t>(edges[i]->vertex(1)->index());
        });
    // The valid-edge count, as the edges written.
    out.writeUint32(ends.total());
    ends.write(out, 0);
}

// --- reading ----------------------------------------------------------------------------

int VstlFileHandling::readMesh(VBaseStream &stream)
{
    static const char *const function = "VstlFileHandling::readMesh";
    if (!_stlObj) {
        VSTL_LOG(function, "ERROR: no mesh object to load into");
        return 0;
    }
    if (stream.atEnd()) {
        VSTL_LOG(function, "ERROR: no data: the stream is at its end");
        return 0;
    }
    _fileSize = stream.size(); // a file returns to its start
    if (_fileSize <= 0) {
        VSTL_LOG(function, "ERROR: no data: the file is empty");
        return 0;
    }
    BinaryStreamReader in(stream, _fileSize - std::max<std::int64_t>(0, stream.pos()));
    std::uint32_t storedCount = 0;
    float box[6] = {};
    if (!in.skip(HeaderSize) || !in.readUint32(storedCount) || !in.read(box, sizeof box)) {
        VSTL_LOG(function, "ERROR: the file ends within its header");
        return 0;
    }
    if (!isFinitePoint(box) || !isFinitePoint(box + 3)) {
        VSTL_LOG(function, "ERROR: the bounding box holds a value that is not a finite number");
        return 0;
    }
    const int result = readVertices(in);
    if (result != 1)
        return result;
    // The triangles are made once every shell has been read and join the object's array
    // at once, so that they are freed with it whatever the rest of the file holds.
    const int shellsRead = readShells(in);
    if (shellsRead != 1)
        return shellsRead;
    const int edgesRead = readEdges(in);
    if (edgesRead != 1)
        return edgesRead;
    try {
        // Area and volume are still 0 here, so taking the box this way changes neither;
        // refreshAfterLoad sets both from the shells.
        FacetBox stored;
        stored.min = Point3d(box[0], box[1], box[2]);
        stored.max = Point3d(box[3], box[4], box[5]);
        _stlObj->finishMeasures(&stored);
        _stlObj->refreshAfterLoad();
        // The shells' volume figures are three times the volume they enclose; the object's
        // volume is the enclosed one, as a load from triangles gives it.
        _stlObj->setVolume(_stlObj->volume() / 3);
    } catch (const std::bad_alloc &) {
        VSTL_LOG(function, "-ERROR###");
        return 0;
    }
    return checkEdgeWeb();
}

int VstlFileHandling::readVertices(BinaryStreamReader &in)
{
    static const char *const function = "VstlFileHandling::readVertices";
    std::uint32_t count = 0;
    if (!readCount(in, VertexRecord, function, "vertices", count))
        return 0;
    try {
        Platform::UnwrittenList<float> xyz;
        if (!readRecords(in, count, VertexRecord, function, "vertex", xyz))
            return 0;
        const std::size_t notFinite = firstWhere(count, [&](std::size_t i) { return !isFinitePoint(&xyz[3 * i]); });
        if (notFinite < count) {
            VSTL_LOG(function, "ERROR: vertex %u is not a finite point", unsigned(notFinite));
            return 0;
        }
        // The records are taken from the pool at once and made on the cores, in file order.
        m_vertices = Platform::listOnHugePages<StlVertex *>(count, nullptr);
        StlVertex::allocateRecords(count, reinterpret_cast<void **>(m_vertices.data()));
        Parallel::forEach(count, [&](std::size_t i) { new (m_vertices[i]) StlVertex(&xyz[3 * i]); });
        try {
            _stlObj->setVertices(m_vertices);
        } catch (const std::bad_alloc &) {
            for (StlVertex *v : m_vertices)
                delete v;
            m_vertices.clear();
            throw;
        }
    } catch (const std::bad_alloc &) {
        VSTL_LOG(function, "-ERROR###");
        return 0;
    }
    return 1;
}

int VstlFileHandling::readShells(BinaryStreamReader &in)
{
    static const char *const function = "VstlFileHandling::readShells";
    std::uint32_t count = 0;
    if (!readCount(in, ShellRecord, function, "shells", count))
        return 0;
    m_corners.clear();
    m_lists.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        unsigned char flags[3];
        float area = 0;
        float volume = 0;
        if (!in.read(flags, sizeof flags) || !in.readFloat(area) || !in.readFloat(volume)) {
            VSTL_LOG(function, "ERROR: the data ends within shell %u of %u", i + 1, count);
            return 0;
        }
        StlShell *shell = nullptr;
        try {
            shell = new StlShell(_stlObj);
            _stlObj->addShellBack(shell, false);
        } catch (const std::bad_alloc &) {
            delete shell;
            VSTL_LOG(function, "-ERROR###");
            return 0;
        }
        // Reversing flips the orientation flag, so the stored flag is set after it.
        shell->setReversed(flags[0] != 0);
        shell->setOpen(flags[1] != 0);
        shell->setMainMisoriented(flags[2] != 0);
        shell->setArea(area);
        shell->setVolume(volume);
        if (readTriangleList(in, *shell, i, false) != 1 || readTriangleList(in, *shell, i, true) != 1)
            return 0;
    }
    try {
        makeTriangles();
    } catch (const std::bad_alloc &) {
        VSTL_LOG(function, "-ERROR###");
        return 0;
    }
    for (StlShell *shell : _stlObj->shells()) {
        shell->setTriangleCount(static_cast<std::uint32_t>(shell->triangles().size() + shell->invertedTriangles().size()));
        shell->updateBoundingBox();
    }
    _stlObj->setShellsChecked(true);
    _stlObj->setNormalsChecked(true);
    return 1;
}

int VstlFileHandling::readTriangleList(BinaryStreamReader &in, StlShell &shell, std::uint32_t shellNumber,
                                       bool secondList)
{
    static const char *const function = "VstlFileHandling::readShells";
    std::uint32_t count = 0;
    const std::string listName =
        "shell " + std::to_string(shellNumber) + (secondList ? ", second list," : ", main list,");
    if (!readCount(in, TriangleRecord, function, (listName + " triangles").c_str(), count))
        return 0;
    const std::size_t first = m_corners.size() / 3;
    const auto vertexCount = static_cast<std::uint32_t>(m_vertices.size());
    try {
        if (!readRecords(in, count, TriangleRecord, function, listName + " triangle", m_corners))
            return 0;
        // Through data(): an empty list, with none read before it, has no element to name.
        const std::uint32_t *corners = m_corners.data() + 3 * first;
        const std::size_t misfit = firstMisfit(corners, count, 3, vertexCount);
        if (misfit < count) {
            logIndicesMisfit(corners + 3 * misfit, 3, vertexCount, function,
                             listName + " triangle " + std::to_string(misfit));
            return 0;
        }
        m_lists.push_back({&shell, secondList, first, count});
    } catch (const std::bad_alloc &) {
        VSTL_LOG(function, "-ERROR###");
        return 0;
    }
    return 1;
}

void VstlFileHandling::makeTriangles()
{
    const std::size_t count = m_corners.size() / 3;
    // Every list's room first, on huge pages (a list of megabytes filled on small ones
    // costs a slow fault per page), then its records straight into it.
    std::size_t taken = 0;
    try {
        for (const ListRead &read : m_lists) {
            StlShell::TriangleList &list = listOf(read);
            Platform::reserveOnHugePages(list, read.count);
            list.resize(read.count);
        }
        for (; taken < m_lists.size(); ++taken)
            StlTriangle::allocateRecords(m_lists[taken].count,
                                         reinterpret_cast<void **>(listOf(m_lists[taken]).data()));
    } catch (const std::bad_alloc &) {
        // No list may keep blocks that hold no triangle yet.
        for (std::size_t k = 0; k < m_lists.size(); ++k) {
            StlShell::TriangleList &list = listOf(m_lists[k]);
            if (k < taken)
                StlTriangle::releaseRecords(list.size(), reinterpret_cast<void *const *>(list.data()));
            list.clear();
        }
        throw;
    }
    // Each triangle on the cores; its list is found among the lists' first triangles.
    Parallel::forEach(
        count,
        [&](std::size_t i) {
            const auto after = std::upper_bound(m_lists.begin(), m_lists.end(), i,
                                                [](std::size_t k, const ListRead &read) { return k < read.first; });
            const ListRead &read = *(after - 1);
            auto *t = new (listOf(read)[i - read.first]) StlTriangle(read.shell);
            for (int k = 0; k < 3; ++k)
                t->setVertex(k, m_vertices[m_corners[3 * i + std::size_t(k)]]);
            t->computeNormal();
            // The second list holds the other orientation class, as the flood fill that
            // built the shell left it.
            t->setInverted(read.secondList);
        },
        TriangleWeight);
    // The object's array holds the triangles in file order; the vertices list theirs in
    // that order too.
    _stlObj->rebuildTriangleArrayFromShells();
    _stlObj->listTrianglesAtCorners(m_corners.data(), m_corners.size(),
                                    _stlObj->triangleCount() - static_cast<std::uint32_t>(count));
    // Done with: the edges and the relinking after them need the room.
    std::vector<std::uint32_t>().swap(m_corners);
    std::vector<ListRead>().swap(m_lists);
}

StlShell::TriangleList &VstlFileHandling::listOf(const ListRead &read)
{
    return read.secondList ? read.shell->invertedTriangles() : read.shell->triangles();
}

int VstlFileHandling::readEdges(BinaryStreamReader &in)
{
    static const char *const function = "VstlFileHandling::readEdges";
    std::uint32_t count = 0;
    if (!readCount(in, EdgeRecord, function, "edges", count))
        return 0;
    const auto vertexCount = static_cast<std::uint32_t>(m_vertices.size());
    try {
        Platform::UnwrittenList<std::uint32_t> ends;
        if (!readRecords(in, count, EdgeRecord, function, "edge", ends))
            return 0;
        const std::size_t misfit = firstMisfit(ends.data(), count, 2, vertexCount);
        if (misfit < count) {
            logIndicesMisfit(&ends[2 * misfit], 2, vertexCount, function, "edge " + std::to_string(misfit));
            return 0;
        }
        Platform::UnwrittenList<StlEdge *> edges = Platform::unwrittenListOnHugePages<StlEdge *>(count);
        StlEdge::allocateRecords(count, reinterpret_cast<void **>(edges.data()));
        Parallel::forEach(count, [&](std::size_t i) {
            new (edges[i]) StlEdge(m_vertices[ends[2 * i]], m_vertices[ends[2 * i + 1]]);
        });
        try {
            _stlObj->appendEdgeArray(count, edges.data());
        } catch (const std::bad_alloc &) {
            for (StlEdge *e : edges)
                delete e;
            throw;
        }
    } catch (const std::bad_alloc &) {
        VSTL_LOG(function, "-ERROR###");
        return 0;
    }
    return 1;
}

int VstlFileHandling::checkEdgeWeb()
{
    static const char *const function = "VstlFileHandling::readEdges";
    StlEdge *const *edges = _stlObj->edgeArray();
    const std::uint32_t edgeCount = _stlObj->edgeCount();
    // An edge whose triangles were all deleted before the save comes back bare.
    Parallel::forEach(edgeCount, [&](std::size_t i) {
        if (edges[i]->triangleCount() == 0)
            edges[i]->setKind(EdgeKind::Retired);
    });
    const std::size_t repeat = firstWhere(edgeCount, [&](std::size_t i) {
        const StlEdge *e = edges[i];
        for (std::uint32_t k = 0; k < e->triangleCount(); ++k)
            if (e->triangleAt(static_cast<int>(k))->edgeIndex(e) < 0)
                return true;
        return false;
    });
    if (repeat < edgeCount) {
        VSTL_LOG(function, "ERROR: edge %u repeats the vertex pair of another edge", unsigned(repeat));
        return 0;
    }
    const std::uint32_t triangleCount = _stlObj->triangleCount();
    const std::size_t lacking = firstWhere(triangleCount, [&](std::size_t i) {
        const StlTriangle *t = _stlObj->triangleAt(static_cast<std::uint32_t>(i));
        return !t->isDeleted() && (!t->edge(0) || !t->edge(1) || !t->edge(2));
    });
    if (lacking < triangleCount) {
        VSTL_LOG(function, "ERROR: triangle %u lacks an edge between two of its corners", unsigned(lacking));
        return 0;
    }
    return 1;
}

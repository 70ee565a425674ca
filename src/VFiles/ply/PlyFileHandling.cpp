/*
 * Loads a PLY file into a mesh object. The header is parsed from a mapping of the file, then the
 * elements are read in file order: vertices into m_vertexData, faces and strips as three entries
 * of m_corners per triangle. Polygons are cut into triangles on the way. m_vertices runs parallel
 * to m_vertexData and sets the limit for indices, so the vertex element has to come before the
 * faces. After the body, loadBody hands the vertex records to the object and only then lets
 * finishLoad build facets from the corners, whose numbers refer to those vertices.
 */
#include "PlyFileHandling.h"

#include "FileLog.h"
#include "FileReadSizes.h"
#include "FirstCorners.h"
#include "HoleLoop.h"
#include "HoleLoopQueue.h"
#include "ParallelLoop.h"
#include "PlyBody.h"
#include "PlyReading.h"
#include "SplittingFilePly.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#define PLY_LOG(function, ...) writeFileLog(__TIMESTAMP__, __FILE__, __LINE__, function, __VA_ARGS__)

namespace {

constexpr unsigned ImportingTask = 11;
// A binary triangle of the plain layout: the count byte, then three 32-bit indices.
constexpr std::size_t PlainTriangleBytes = 13;
// Marks a vertex that no corner uses; verticesInFirstUse refuses corner lists long enough for a
// real corner to reach this number.
constexpr std::uint32_t NoCorner = UINT32_MAX;

// A 32-bit value of the body as its bits, in the host's order.
std::uint32_t wordAt(const unsigned char *bytes, bool swap)
{
    // Copied, as the word may be unaligned: the indices of a plain triangle start at byte 1 of 13.
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return swap ? __builtin_bswap32(word) : word;
}

float floatAt(const unsigned char *bytes, bool swap)
{
    const std::uint32_t word = wordAt(bytes, swap);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// A value of the vertex element that a reader takes, at its offset in a binary item.
struct WantedValue
{
    std::size_t offset;
    std::int32_t type;
    int role; // as vertexRolesByProperty numbers them
};

// The positions and colours of an element without lists, at their offsets.
std::vector<WantedValue> wantedValues(const PlyElement &element, const std::vector<int> &roles)
{
    std::vector<WantedValue> wanted;
    std::size_t offset = 0;
    for (std::size_t p = 0; p < roles.size(); ++p) {
        if (roles[p] >= 0)
            wanted.push_back({offset, element.properties[p].type, roles[p]});
        // Unwanted properties move the offset on too: with floats x, y, z, one unused float and a
        // uchar colour, the wanted offsets are 0, 4, 8 and 16.
        offset += std::size_t(typeSize(element.properties[p].type));
    }
    return wanted;
}

// Faces that hold nothing but their index list, its count a uchar and its items 32-bit
// integers: the layout most writers use, read without walking properties.
bool isPlainIndexList(const PlyElement &element)
{
    // A second property would change the item's stride, which the readers of this layout take as
    // the count byte plus four bytes per corner.
    if (element.properties.size() != 1)
        return false;
    const PlyProperty &list = element.properties[0];
    return list.isList && list.type == PlyUChar && (list.listItemType == PlyInt || list.listItemType == PlyUInt);
}

// Hands the index list of every item to takeList (property, item), passing over the other
// properties; false, logged, when the data ends in one of them, when takeList fails, or
// (-ERROR###) when memory runs out.
template <typename TakeList>
bool forEachIndexList(const ValueReader &values, const PlyElement &element, const char *function, TakeList takeList)
{
    const int indexList = findIndexList(element);
    try {
        for (std::uint32_t item = 0; item < element.count; ++item) {
            for (int p = 0; p < int(element.properties.size()); ++p) {
                const PlyProperty &property = element.properties[std::size_t(p)];
                if (p == indexList ? takeList(property, item) : values.skipProperty(property))
                    continue;
                if (p != indexList)
                    PLY_LOG(function, "ERROR: element %s, item %u: the data ends in property %s", element.name.c_str(),
                            item, property.name.c_str());
                return false;
            }
        }
    } catch (const std::bad_alloc &) {
        PLY_LOG(function, "-ERROR###");
        return false;
    }
    return true;
}

// Three float coordinates and no colour in items of fixed size: the layout of most binary
// files, whose positions are then taken in place.
bool hasFloatPositionsOnly(const PlyElement &element, const std::vector<int> &roles)
{
    if (hasLists(element))
        return false;
    int positions = 0;
    for (std::size_t p = 0; p < roles.size(); ++p) {
        // A role of 3 or more is a colour, which the fast path does not decode. Properties without
        // a role are let through whatever their type: x, y, z and three float normals still
        // qualify, as items of 24 bytes.
        if (roles[p] >= 3 || (roles[p] >= 0 && element.properties[p].type != PlyFloat))
            return false;
        positions += roles[p] >= 0 ? 1 : 0;
    }
    return positions == 3;
}

// What a piece of vertices read on the cores found: the box of its finite vertices and
// the first of them (its end when there is none).
struct VertexBlock
{
    FacetBox box;
    std::size_t firstFinite;
    std::size_t end; // the vertex after its last
};

} // namespace

PlyFileHandling::PlyFileHandling()
{
    _fileType = PlyType;
    _splittingFile = std::make_unique<SplittingFilePly>();
}

PlyFileHandling::PlyFileHandling(const QString &filePath, StlObject *stlObj) : PlyFileHandling()
{
    _filePath = filePath;
    _stlObj = stlObj;
}

PlyFileHandling::~PlyFileHandling()
{
    // Records are left here only when the vertices were never handed over, as after readBody;
    // handVerticesToObject empties the list, so nothing is deleted twice. Slots without a record
    // are null, which delete ignores.
    for (StlVertex *record : m_vertices)
        delete record;
}

bool PlyFileHandling::parseHeader(const unsigned char *data, std::int64_t size, const char *function)
{
    std::string error;
    if (!parsePlyHeader(reinterpret_cast<const char *>(data), std::size_t(size), _header, error)
        || !checkPlyLayout(_header, size - _header.headerEnd, error)) {
        PLY_LOG(function, "%s", error.c_str());
        return false;
    }
    _swapBytes = (_header.format == PlyHeader::BinaryBigEndian && _hostByteOrder == 1)
                 || (_header.format == PlyHeader::BinaryLittleEndian && _hostByteOrder == 0);
    return true;
}

std::int64_t PlyFileHandling::estimateMemory(VBaseStream *)
{
    MappedFile file;
    if (!file.open(_filePath, "PlyFileHandling::estimateMemory")
        || !parseHeader(file.data(), file.size(), "PlyFileHandling::estimateMemory"))
        return 0;
    std::int64_t faces = 0;
    for (const PlyElement &element : _header.elements)
        if (isNamed(element, "face"))
            faces = element.count;
    return BytesPerTriangle * faces;
}

int PlyFileHandling::load()
{
    return loadBody(BodyKind::Any, "PlyFileHandling::load");
}

int PlyFileHandling::loadAsciiFile()
{
    return loadBody(BodyKind::Text, "PlyFileHandling::loadAsciiFile");
}

int PlyFileHandling::loadBinaryFile()
{
    return loadBody(BodyKind::Binary, "PlyFileHandling::loadBinaryFile");
}

// A file refused by openBody returns before either progress call; once the first is made, the last
// follows whatever the result.
int PlyFileHandling::loadBody(BodyKind accepted, const char *function)
{
    MappedFile file;
    if (!openBody(file, accepted, function))
        return 0;
    callProgressSink(-2, ImportingTask, _stlObj->filePath());
    const bool read = readElements(file, function);
    // Done after a failed read as well: polygons may already have made records, and the object
    // takes them over here. finishLoad runs only if both steps succeeded, since its corners need
    // the complete vertex list.
    const bool handed = handVerticesToObject(function);
    const int result = read && handed && finishLoad(function) ? 1 : 0;
    callProgressSink(-1, 0);
    return result;
}

// Hands no vertices or facets over: they stay in this object's own lists, and its destructor frees
// the records made.
bool PlyFileHandling::readBody()
{
    static const char *const function = "PlyFileHandling::readBody";
    MappedFile file;
    return openBody(file, BodyKind::Any, function) && readElements(file, function);
}

bool PlyFileHandling::openBody(MappedFile &file, BodyKind accepted, const char *function)
{
    if (!_stlObj) {
        PLY_LOG(function, "ERROR: no mesh object to load into");
        return false;
    }
    if (!file.open(_filePath, function))
        return false;
    _fileSize = file.size();
    if (!parseHeader(file.data(), file.size(), function))
        return false;
    const bool binary = _header.isBinary();
    if ((accepted == BodyKind::Text && binary) || (accepted == BodyKind::Binary && !binary)) {
        PLY_LOG(function, "ERROR: the file's format is %s", binary ? "binary" : "ascii");
        return false;
    }
    return true;
}

bool PlyFileHandling::readElements(MappedFile &file, const char *function)
{
    std::uint64_t faces = 0;
    for (const PlyElement &element : _header.elements)
        if (isNamed(element, "face"))
            faces += element.count;
    // Taken before a corner is stored, since each corner carries this offset: in an object that
    // holds 100 vertices, vertex 0 of the file becomes 100.
    m_firstVertexIndex = _stlObj->vertexCount();
    m_bodySize = file.size() - _header.headerEnd;
    m_progress = PercentProgress(m_bodySize);
    const bool binary = _header.isBinary();
    // Binary bodies are read in blocks from the file (see PlyBody); text ones through the
    // mapping, whose words may stand anywhere.
    if (binary && !file.device().seek(_header.headerEnd)) {
        PLY_LOG(function, "ERROR: cannot read the body of %s", _filePath.toUtf8().constData());
        return false;
    }
    // The file has to stand at the body's start by now, because PlyBody notes its position as it
    // is built. PlyBody cannot be copied; the chosen one is constructed directly in body.
    PlyBody body = binary ? PlyBody(file.device(), std::size_t(m_bodySize), _swapBytes,
                                    fileReadSize(PlyBody::BlockBytes), fileReadSize(PlyBody::PieceBytes))
                          : PlyBody(file.data() + _header.headerEnd, file.data() + file.size(), _swapBytes);
    bool read = true;
    try {
        // The face counts were checked against the body's size, so they can be backed.
        Platform::reserveOnHugePages(m_corners, 3 * std::size_t(std::min<std::uint64_t>(faces, UINT32_MAX)));
    } catch (const std::bad_alloc &) {
        PLY_LOG(function, "-ERROR###");
        read = false;
    }
    // Header order is the order in the file: an element's bytes begin where the one before it
    // ended, so one that fails ends the walk.
    for (std::size_t i = 0; read && i < _header.elements.size(); ++i)
        read = readElement(body, _header.elements[i], binary);
    _position = static_cast<std::uint32_t>(std::min<std::int64_t>(_header.headerEnd + std::int64_t(body.offset()),
                                                                   UINT32_MAX));
    return read;
}

bool PlyFileHandling::readElement(PlyBody &body, const PlyElement &element, bool binary)
{
    if (isNamed(element, "vertex"))
        return binary ? readBinaryVertex(body, element) : readAsciiVertex(body, element);
    if (isNamed(element, "face"))
        return binary ? readBinaryFace(body, element) : readAsciiFace(body, element);
    // Strips are decoded in binary bodies; in text they are passed over like an element of unknown
    // name.
    if (isNamed(element, "tristrips") && binary)
        return readBinaryTristrips(body, element);
    return skipElement(body, element, binary);
}

bool PlyFileHandling::skipElement(PlyBody &body, const PlyElement &element, bool binary)
{
    // Items without properties hold no bytes: billions of them would only be counted.
    if (element.properties.empty())
        return true;
    const ValueReader values{body, binary};
    if (binary && !hasLists(element)) {
        if (body.skip(element.count, fixedItemSize(element)))
            return true;
    } else {
        std::uint32_t item = 0;
        for (; item < element.count; ++item) {
            const auto &properties = element.properties;
            if (!std::all_of(properties.begin(), properties.end(),
                             [&](const PlyProperty &property) { return values.skipProperty(property); }))
                break;
        }
        if (item == element.count)
            return true;
    }
    PLY_LOG("PlyFileHandling::skipElement", "ERROR: element %s: the data ends or breaks off in its items",
            element.name.c_str());
    return false;
}

bool PlyFileHandling::readAsciiVertex(PlyBody &body, const PlyElement &element)
{
    return readVertices(body, element, false, "PlyFileHandling::readAsciiVertex");
}

bool PlyFileHandling::readBinaryVertex(PlyBody &body, const PlyElement &element)
{
    return readVertices(body, element, true, "PlyFileHandling::readBinaryVertex");
}

bool PlyFileHandling::readVertices(PlyBody &body, const PlyElement &element, bool binary, const char *function)
{
    // Roles 0 to 2 are the coordinates, 3 to 5 the colour channels, and a negative one marks a
    // property to pass over.
    const std::vector<int> roles = vertexRolesByProperty(element);
    if (binary && hasFloatPositionsOnly(element, roles))
        return readFloatPositions(body, element, roles, function);
    const ValueReader values{body, binary};
    // Binary items of fixed size are taken whole, and only the values wanted are decoded.
    const bool fixedSize = binary && !hasLists(element);
    const std::vector<WantedValue> wanted = wantedValues(element, roles);
    const std::size_t itemSize = std::size_t(fixedItemSize(element));
    const auto readItem = [&](double *position, std::int64_t *colour) {
        if (fixedSize) {
            const unsigned char *item = body.takeBytes(itemSize);
            if (!item)
                return false;
            for (const WantedValue &value : wanted) {
                const double number = body.numberAt(item + value.offset, value.type);
                // A colour that integerOf refuses, such as a NaN, fails the item; a NaN coordinate
                // is stored as it is.
                if (value.role < 3)
                    position[value.role] = number;
                else if (!PlyBody::integerOf(number, value.type, colour[value.role - 3]))
                    return false;
            }
            return true;
        }
        bool read = true;
        for (std::size_t p = 0; read && p < roles.size(); ++p) {
            const PlyProperty &property = element.properties[p];
            const int role = roles[p];
            if (role < 0)
                read = values.skipProperty(property);
            else if (role < 3)
                read = values.number(property.type, position[role]);
            else
                read = values.integer(property.type, colour[role - 3]);
        }
        return read;
    };
    bool read = true;
    try {
        m_vertexData.reserve(m_vertexData.size() + element.count);
        // An earlier vertex element may have set the reference; its points then left the box
        // filled.
        bool haveReference = !m_box.isEmpty();
        for (std::uint32_t item = 0; read && item < element.count; ++item) {
            // What the file does not give keeps these defaults: a coordinate of 0 and white. Of a
            // colour that is read only the low byte is kept, so 256 becomes 0.
            double position[3] = {0, 0, 0};
            std::int64_t colour[3] = {255, 255, 255};
            read = readItem(position, colour);
            if (!read) {
                PLY_LOG(function, "ERROR: element vertex, item %u: the data ends or holds a word that is no number",
                        item);
                break;
            }
            // Coordinates are single precision, as every writer of the format keeps them.
            const VertexData vertex{{float(position[0]), float(position[1]), float(position[2])},
                                    {std::uint8_t(colour[0] & 0xff), std::uint8_t(colour[1] & 0xff),
                                     std::uint8_t(colour[2] & 0xff)}};
            m_vertexData.push_back(vertex);
            const Point3d p(vertex.position[0], vertex.position[1], vertex.position[2]);
            m_box.include(p);
            // The box stays empty until a finite vertex goes in, so the reference is the first
            // finite vertex and not simply the first.
            if (!haveReference && !m_box.isEmpty()) {
                m_reference = p;
                haveReference = true;
            }
            reportBodyProgress(body);
        }
    } catch (const std::bad_alloc &) {
        PLY_LOG(function, "-ERROR###");
        read = false;
    }
    // One empty record slot per vertex read, after a failure as well: the lists stay the same
    // length, and checkIndex takes its limit from this one.
    m_vertices.resize(m_vertexData.size(), nullptr);
    return read;
}

bool PlyFileHandling::readFloatPositions(PlyBody &body, const PlyElement &element, const std::vector<int> &roles,
                                         const char *function)
{
    const std::vector<WantedValue> wanted = wantedValues(element, roles);
    std::size_t offset[3] = {0, 0, 0};
    for (const WantedValue &value : wanted)
        offset[value.role] = value.offset;
    const std::size_t itemSize = std::size_t(fixedItemSize(element));
    // The items the body holds whole: a shorter body fails at the first one missing.
    const std::size_t count = std::min<std::size_t>(element.count, body.bytesLeft() / itemSize);
    const std::size_t base = m_vertexData.size();
    const bool swap = _swapBytes;
    std::vector<VertexBlock> pieces;
    try {
        // Room first, then length: the pointer taken below must stay good while the pieces write
        // through it, each to its own range of vertices without a lock.
        Platform::reserveOnHugePages(m_vertexData, base + count);
        m_vertexData.resize(base + count);
        VertexData *vertices = m_vertexData.data() + base;
        pieces = body.eachPieceGives<VertexBlock>(
            count, itemSize, [&](const unsigned char *items, std::size_t begin, std::size_t end) {
                // Locals only in the loop: the colour bytes it stores could alias anything else.
                const std::size_t x = offset[0], y = offset[1], z = offset[2], size = itemSize;
                const bool swapped = swap;
                FacetBox box;
                std::size_t firstFinite = end;
                for (std::size_t i = begin; i < end; ++i, items += size) {
                    const float position[3] = {floatAt(items + x, swapped), floatAt(items + y, swapped),
                                               floatAt(items + z, swapped)};
                    VertexData &vertex = vertices[i];
                    std::copy(position, position + 3, vertex.position);
                    std::fill(vertex.colour, vertex.colour + 3, std::uint8_t(255));
                    box.include(Point3d(position[0], position[1], position[2]));
                    if (firstFinite == end && !box.isEmpty())
                        firstFinite = i;
                }
                return VertexBlock{box, firstFinite, end};
            });
    } catch (const std::bad_alloc &) {
        PLY_LOG(function, "-ERROR###");
        return false;
    }
    // Joined in file order: the first finite vertex is the first piece's that has one.
    bool haveReference = !m_box.isEmpty();
    for (const VertexBlock &piece : pieces) {
        m_box.include(piece.box);
        if (!haveReference && !piece.box.isEmpty()) {
            // firstFinite counts from the start of this element, so base is added for the vertices
            // of earlier ones.
            const VertexData &first = m_vertexData[base + piece.firstFinite];
            m_reference = Point3d(first.position[0], first.position[1], first.position[2]);
            haveReference = true;
        }
    }
    // The results end before the first piece that could not be read, so the last one's end is the
    // number of vertices in hand. With 12-byte items and pieces of 131072 bytes a piece holds
    // 10922 vertices; if the third fails, done is 21844.
    const std::size_t done = pieces.empty() ? 0 : pieces.back().end;
    m_vertexData.resize(base + done);
    m_vertices.resize(m_vertexData.size(), nullptr);
    // eachPieceGives leaves the body where it was; without this step the next element would be
    // read from the vertices again.
    body.skip(done, int(itemSize));
    reportBodyProgress(body);
    if (done == element.count)
        return true;
    PLY_LOG(function, "ERROR: element vertex, item %u: the data ends or holds a word that is no number",
            static_cast<unsigned>(done));
    return false;
}

StlVertex *PlyFileHandling::vertexRecord(std::size_t i)
{
    // Made on demand for polygons, whose triangulation works on records. The memory comes from
    // StlVertex's own operator new, to match the delete that may free it later.
    if (!m_vertices[i])
        makeVertexRecord(i, StlVertex::operator new(sizeof(StlVertex)));
    return m_vertices[i];
}

// Called from several threads at once by handVerticesToObject: it reads shared data and writes
// only slot i, so the threads need distinct i.
void PlyFileHandling::makeVertexRecord(std::size_t i, void *memory)
{
    const VertexData &data = m_vertexData[i];
    auto *record = new (memory) StlVertex(data.position[0], data.position[1], data.position[2]);
    record->setColour(data.colour[0], data.colour[1], data.colour[2]);
    // The index counts within the object, as m_corners does; takeFace reads it back from here.
    record->setIndex(static_cast<int>(m_firstVertexIndex + i));
    m_vertices[i] = record;
}

// Gives the order in which records are laid out: vertices as the corners first meet them, then the
// unused ones by number, leaving out those with a record. With m_firstVertexIndex 0 and no records
// yet, corners 5, 2, 7, 2, 7, 1 over 8 vertices give 5, 2, 7, 1, 0, 3, 4, 6.
std::vector<std::uint32_t> PlyFileHandling::verticesInFirstUse() const
{
    // The first corner of every vertex; then each block of corners keeps, in order, those
    // that are a vertex's first.
    const std::size_t vertexCount = m_vertices.size();
    // Corner positions are kept in 32 bits with NoCorner set aside; a longer list is reported as
    // memory running out.
    if (m_corners.size() >= NoCorner)
        throw std::bad_alloc();
    const std::vector<std::uint32_t> firstCorner =
        firstCornerOfEachVertex(m_corners, m_firstVertexIndex, vertexCount, NoCorner);
    // True at one corner per vertex at most, which is what lets the blocks fill order without
    // meeting.
    const auto startsRecord = [&](std::size_t c) {
        const std::size_t v = m_corners[c] - m_firstVertexIndex;
        return firstCorner[v] == c && !m_vertices[v];
    };
    const Parallel::Blocks cornerBlocks = Parallel::blocksFor(m_corners.size());
    const std::vector<std::size_t> firstOutput =
        Parallel::firstOutputOfMatches(cornerBlocks, startsRecord);
    std::vector<std::uint32_t> order(firstOutput.back());
    Parallel::forEachBlock(cornerBlocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        // Matches counted in the blocks before this one; the count and this pass must use the same
        // blocks and test. If the first two blocks hold 3 and 2 matches, they write from 0 and 3
        // and the third from 5.
        std::size_t next = firstOutput[b];
        for (std::size_t c = begin; c < end; ++c)
            if (startsRecord(c))
                order[next++] = m_corners[c] - m_firstVertexIndex;
    });
    for (std::size_t v = 0; v < vertexCount; ++v)
        if (firstCorner[v] == NoCorner && !m_vertices[v])
            order.push_back(static_cast<std::uint32_t>(v));
    return order;
}

bool PlyFileHandling::handVerticesToObject(const char *function)
{
    bool made = true;
    try {
        const std::vector<std::uint32_t> order = verticesInFirstUse();
        std::vector<void *> memory(order.size());
        StlVertex::allocateRecords(memory.size(), memory.data());
        Parallel::forEach(order.size(), [&](std::size_t j) { makeVertexRecord(order[j], memory[j]); });
    } catch (const std::bad_alloc &) {
        PLY_LOG(function, "-ERROR###");
        made = false;
    }
    // The object owns every record made, all of them or not.
    if (!made)
        m_vertices.erase(std::remove(m_vertices.begin(), m_vertices.end(), nullptr), m_vertices.end());
    _stlObj->setVertices(m_vertices);
    // Swapped with empty lists to give the memory back, which clear would keep, before finishLoad
    // builds the facets. The records now belong to the object, and the destructor finds none.
    std::vector<StlVertex *>().swap(m_vertices);
    decltype(m_vertexData)().swap(m_vertexData);
    return made;
}

bool PlyFileHandling::readAsciiFace(PlyBody &body, const PlyElement &element)
{
    return readFaces(body, element, false, "PlyFileHandling::readAsciiFace");
}

bool PlyFileHandling::readBinaryFace(PlyBody &body, const PlyElement &element)
{
    return readFaces(body, element, true, "PlyFileHandling::readBinaryFace");
}

bool PlyFileHandling::checkIndex(std::int64_t index, const PlyElement &element, std::uint32_t item,
                                 const char *function) const
{
    // Negative is tested before the conversion to unsigned. The limit is the vertices read so far,
    // so faces that come before any vertex fail here.
    if (index >= 0 && std::uint64_t(index) < m_vertices.size())
        return true;
    PLY_LOG(function, "ERROR: element %s, item %u: vertex index %lld is not below the vertex count %zu",
            element.name.c_str(), item, static_cast<long long>(index), m_vertices.size());
    return false;
}

bool PlyFileHandling::readFaces(PlyBody &body, const PlyElement &element, bool binary, const char *function)
{
    if (binary && isPlainIndexList(element))
        return readPlainBinaryFaces(body, element, function);
    const ValueReader values{body, binary};
    std::vector<std::int64_t> corners;
    corners.reserve(MaxFaceCorners);
    return forEachIndexList(values, element, function, [&](const PlyProperty &property, std::uint32_t item) {
        std::int64_t count = 0;
        if (!values.integer(property.type, count) || count < 3 || count > MaxFaceCorners) {
            PLY_LOG(function, "ERROR: element %s, item %u: a face needs 3 to 512 corners", element.name.c_str(), item);
            return false;
        }
        corners.resize(std::size_t(count));
        for (std::int64_t &corner : corners) {
            if (!values.integer(property.listItemType, corner)) {
                PLY_LOG(function, "ERROR: element %s, item %u: the data ends or a corner is no number",
                        element.name.c_str(), item);
                return false;
            }
            if (!checkIndex(corner, element, item, function))
                return false;
        }
        // Only reached with all corners checked; takeFace uses them as indices without a test of
        // its own.
        takeFace(corners);
        reportBodyProgress(body);
        return true;
    });
}

std::uint32_t PlyFileHandling::readTrianglesOnCores(PlyBody &body, const PlyElement &element)
{
    const std::size_t count = std::min<std::size_t>(element.count, body.bytesLeft() / PlainTriangleBytes);
    const std::size_t vertexCount = m_vertices.size();
    // Indices are compared as unsigned words: a negative int then fails as the walk fails it.
    if (vertexCount > std::size_t(INT32_MAX))
        return 0;
    const bool swap = _swapBytes;
    const std::uint32_t first = m_firstVertexIndex;
    const std::size_t base = m_corners.size();
    // Sized for the case that all items are triangles; the surplus is cut off below. No
    // reallocation may follow while the pieces write through corners.
    m_corners.resize(base + 3 * count);
    std::uint32_t *corners = m_corners.data() + base;
    // Per piece, the item after the last of its leading triangles, and its end.
    struct Leading
    {
        std::size_t triangleEnd, end;
    };
    const std::vector<Leading> pieces = body.eachPieceGives<Leading>(
        count, PlainTriangleBytes, [&](const unsigned char *items, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i, items += PlainTriangleBytes) {
                // A face of another size shifts what follows off the 13-byte grid, so later pieces
                // may decode nonsense, even bytes that happen to look right. They are dropped when
                // the pieces are joined.
                if (items[0] != 3)
                    return Leading{i, end};
                for (std::size_t c = 0; c < 3; ++c) {
                    // Bytes 1, 5 and 9 of the item. An index of -1 reads as 4294967295 and fails
                    // the test below, as vertexCount is at most 2147483647.
                    const std::uint32_t index = wordAt(items + 1 + 4 * c, swap);
                    if (index >= vertexCount)
                        return Leading{i, end};
                    corners[3 * i + c] = first + index;
                }
            }
            return Leading{end, end};
        });
    // The triangles up to the first piece that stopped early.
    std::size_t done = 0;
    // Pieces of 131072 bytes hold 10082 triangles. If item 12000 is a quad, the first piece ends
    // full at 10082, the second stops at 12000 of 20164, and done is 12000 whatever the third
    // found.
    for (const Leading &piece : pieces) {
        done = piece.triangleEnd;
        if (piece.triangleEnd != piece.end)
            break;
    }
    m_corners.resize(base + 3 * done);
    // The body now stands at the first item that was not taken, where the caller's walk goes on.
    body.skip(done, int(PlainTriangleBytes));
    reportBodyProgress(body);
    return static_cast<std::uint32_t>(done);
}

bool PlyFileHandling::readPlainBinaryFaces(PlyBody &body, const PlyElement &element, const char *function)
{
    // Most files hold triangles only; the walk below takes the faces from the first that is
    // not a triangle of vertices that exist, and names the fault of a file that holds one.
    const std::int32_t itemType = element.properties[0].listItemType;
    std::vector<std::int64_t> corners;
    try {
        const std::uint32_t triangles = readTrianglesOnCores(body, element);
        corners.reserve(MaxFaceCorners);
        for (std::uint32_t item = triangles; item < element.count; ++item) {
            const unsigned char *count = body.takeBytes(1);
            // A missing count byte is reported like a count below 3. No upper test is made, as a
            // uchar count cannot pass 255.
            if (!count || *count < 3) {
                PLY_LOG(function, "ERROR: element %s, item %u: a face needs 3 to 512 corners", element.name.c_str(),
                        item);
                return false;
            }
            // The next read may move the bytes at hand.
            corners.resize(*count);
            const unsigned char *indices = body.takeBytes(4 * corners.size());
            if (!indices) {
                PLY_LOG(function, "ERROR: element %s, item %u: the data ends or a corner is no number",
                        element.name.c_str(), item);
                return false;
            }
            for (std::size_t c = 0; c < corners.size(); ++c) {
                // The result can be left aside: a 32-bit integer is finite and well inside
                // integerOf's limit.
                PlyBody::integerOf(body.numberAt(indices + 4 * c, itemType), itemType, corners[c]);
                if (!checkIndex(corners[c], element, item, function))
                    return false;
            }
            takeFace(corners);
            reportBodyProgress(body);
        }
    } catch (const std::bad_alloc &) {
        PLY_LOG(function, "-ERROR###");
        return false;
    }
    return true;
}

void PlyFileHandling::takeFace(const std::vector<std::int64_t> &corners)
{
    // Triangles stay plain indices; a polygon needs records for its corners, and comes back as
    // loose triangles whose corners are copied and which are then deleted.
    if (corners.size() == 3) {
        addTriangle(corners[0], corners[1], corners[2]);
        return;
    }
    m_polygon.clear();
    for (const std::int64_t corner : corners)
        m_polygon.push_back(vertexRecord(std::size_t(corner)));
    m_polygonTriangles.clear();
    // Triangles made before the work stopped are still taken; the face is counted for the warning
    // in finishLoad.
    if (!triangulatePolygon(m_polygon, m_polygonTriangles))
        ++m_unfinishedPolygons;
    for (StlTriangle *loose : m_polygonTriangles) {
        // index() already includes m_firstVertexIndex, unlike the numbers addTriangle takes, so
        // nothing is added.
        for (int i = 0; i < 3; ++i)
            m_corners.push_back(static_cast<std::uint32_t>(loose->vertex(i)->index()));
        delete loose;
    }
    m_polygonTriangles.clear();
}

bool PlyFileHandling::triangulatePolygon(const std::vector<StlVertex *> &corners,
                                         std::vector<StlTriangle *> &triangles)
{
    // The face is treated as the rim of a hole and filled by the same loop code, with a round
    // limit worked out from its corner count; the lambda collects the triangles for the caller to
    // delete.
    auto *loop = new HoleLoop(_stlObj);
    loop->buildFromEdges(corners);
    loop->computeCenterAndNormal();
    // Unfinished polygons are counted and logged once by the load.
    return runLoopQueue(
        loop, flatRoundLimit(corners.size()), [&triangles](HoleLoop &l) { return l.triangulate(triangles); },
        [](HoleLoop &) {}, nullptr, LoopOrder::LastFirst);
}

bool PlyFileHandling::readBinaryTristrips(PlyBody &body, const PlyElement &element)
{
    static const char *const function = "PlyFileHandling::readBinaryTristrips";
    const ValueReader values{body, true};
    return forEachIndexList(values, element, function, [&](const PlyProperty &property, std::uint32_t item) {
        std::int64_t count = 0;
        // Divided rather than multiplied, so a huge count cannot overflow; it also keeps the loop
        // below within the bytes that are left. A count of 0 passes and gives nothing.
        if (!values.integer(property.type, count) || count < 0
            || std::uint64_t(count) > body.bytesLeft() / std::size_t(typeSize(property.listItemType))) {
            PLY_LOG(function, "ERROR: element %s, item %u: the strip's count runs past the end of the data",
                    element.name.c_str(), item);
            return false;
        }
        // A window of the last three corners; a strip alternates its winding.
        std::int64_t window[3] = {0, 0, 0};
        int filled = 0;
        bool odd = true;
        for (std::int64_t k = 0; k < count; ++k) {
            std::int64_t index = 0;
            if (!values.integer(property.listItemType, index)) {
                PLY_LOG(function, "ERROR: element %s, item %u: a corner is no number", element.name.c_str(), item);
                return false;
            }
            // A restart mark: the next three corners begin a new strip with the first winding. A
            // uint of 4294967295 arrives as -1 too, by way of integerOf.
            if (index == -1) {
                filled = 0;
                odd = true;
                continue;
            }
            if (!checkIndex(index, element, item, function))
                return false;
            if (filled < 3) {
                window[filled++] = index;
                if (filled == 3)
                    addTriangle(window[0], window[1], window[2]);
                continue;
            }
            // Corners 0, 1, 2, 3, 4 give 0 1 2, then 2 1 3, then 2 3 4: the slot that is
            // overwritten alternates, which keeps the triangles facing one way.
            window[odd ? 0 : 1] = window[2];
            window[2] = index;
            odd = !odd;
            addTriangle(window[0], window[1], window[2]);
        }
        reportBodyProgress(body);
        return true;
    });
}

void PlyFileHandling::reportBodyProgress(const PlyBody &body)
{
    m_progress.report(static_cast<std::int64_t>(body.offset()));
}

void PlyFileHandling::addTriangle(std::int64_t i0, std::int64_t i1, std::int64_t i2)
{
    // Indices come in as the file's own, already checked, and are stored as the object's.
    for (const std::int64_t i : {i0, i1, i2})
        m_corners.push_back(m_firstVertexIndex + static_cast<std::uint32_t>(i));
}

bool PlyFileHandling::finishLoad(const char *function)
{
    if (m_unfinishedPolygons > 0)
        PLY_LOG(function, "WARNING: %u polygon faces could not be triangulated whole", m_unfinishedPolygons);
    try {
        const auto triangles = static_cast<std::uint32_t>(m_corners.size() / 3);
        // The vertices must be in the object by now, as the corners are indices into its list.
        _stlObj->startFacets(triangles);
        _stlObj->reserveFacetMemory(triangles);
        _stlObj->addIndexedTriangles(m_corners, m_reference);
        // Given back before the array is shrunk, so that the corner list does not add to what
        // shrinking may need.
        std::vector<std::uint32_t>().swap(m_corners);
        _stlObj->shrinkTriangleArray();
    } catch (const std::bad_alloc &) {
        PLY_LOG(function, "-ERROR###");
        return false;
    }
    // The box covers all finite vertices read, also those that no triangle uses.
    _stlObj->finishMeasures(&m_box);
    if (_stlObj->triangleCount() == 0) {
        PLY_LOG(function, "ERROR: the file holds no triangles");
        return false;
    }
    return true;
}

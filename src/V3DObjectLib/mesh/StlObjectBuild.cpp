#include "StlObject.h"

#include "FacetBox.h"
#include "HugePages.h"
#include "MemoryCheckHook.h"
#include "ParallelLoop.h"
#include "PercentProgress.h"
#include "StlTriangle.h"
#include "VBaseStream.h"
#include "VLOG.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr unsigned ImportingObjectTask = 11;

// Binary STL layout: an 80-byte header, a 32-bit facet count, then per facet 48 bytes
// of floats and a 2-byte attribute word.
constexpr int HeaderBytes = 80;
constexpr int BodyStartBytes = HeaderBytes + 4;
constexpr int FacetBytes = 48;
constexpr int RecordBytes = FacetBytes + 2;
// Counts above this are taken as this; the rest of the stream is not read.
constexpr std::uint32_t MaxFacets = 50000000;

const char *const ArrayAllocationFailure = "_triangleArray: Memory allocation failure!";

Point3d cornerPoint(const float *corner) { return {corner[0], corner[1], corner[2]}; }

// Corner equality of welding, so that a facet skipped here would also have welded.
bool sameCorner(const float *a, const float *b)
{
    VertexKey key;
    key.set(b, 0);
    return VertexKey::equalsFuzzy(a, key);
}

bool hasCoincidentCorners(const float *facet)
{
    const float *c1 = facet + 3, *c2 = facet + 6, *c3 = facet + 9;
    return sameCorner(c1, c2) || sameCorner(c1, c3) || sameCorner(c2, c3);
}

// The facet's corners equal, in order, the three corner records.
bool hasCorners(const float *facet, const VertexKey *records)
{
    return VertexKey::equalsFuzzy(facet + 3, records[0]) && VertexKey::equalsFuzzy(facet + 6, records[1])
           && VertexKey::equalsFuzzy(facet + 9, records[2]);
}

// The facet's corners equal, in order, the records of the triangle before position t.
bool repeatsTriangleBefore(std::uint32_t t, const float *facet, const std::vector<VertexKey> &corners)
{
    return t > 0 && 3 * std::size_t(t) <= corners.size() && hasCorners(facet, &corners[3 * std::size_t(t) - 3]);
}

// The facet's corners equal, in order, those of the other facet.
bool repeatsFacet(const float *facet, const float *other)
{
    VertexKey records[3];
    for (int c = 0; c < 3; ++c)
        records[c].set(other + 3 + 3 * c, 0);
    return hasCorners(facet, records);
}

// Facet blocks are taken as they lie in memory, and binary STL records are
// little-endian.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "facet blocks are read in the host's byte order");

// Judging or building a facet costs about as much as this many light items: the loops
// over a block of facets go on the cores from a few thousand facets on.
constexpr std::size_t FacetWeight = 16;

enum class FacetVerdict : std::uint8_t { NonFinite, Skipped, Buildable, LikeThePrevious };

// What addFacets would do with the facet on its own (finite tells whether its corners
// are), and whether it repeats the facet before it, should that one be built; previous
// is null when there is no facet before it with finite corners.
FacetVerdict judgeFacet(const float *facet, bool finite, const float *previous)
{
    if (!finite)
        return FacetVerdict::NonFinite;
    if (hasCoincidentCorners(facet))
        return FacetVerdict::Skipped;
    return previous && repeatsFacet(facet, previous) ? FacetVerdict::LikeThePrevious : FacetVerdict::Buildable;
}

// The box of finite facets' corners, kept in single precision while a block is judged:
// the corners are floats, so the box in doubles is the same, at a fraction of the cost.
struct CornerBox
{
    float min[3] = {INFINITY, INFINITY, INFINITY};
    float max[3] = {-INFINITY, -INFINITY, -INFINITY};
    bool empty = true;

    // The facet's corners must be finite.
    void include(const float *facet)
    {
        empty = false;
        for (const float *corner = facet + 3; corner < facet + 12; corner += 3)
            for (int axis = 0; axis < 3; ++axis) {
                min[axis] = std::min(min[axis], corner[axis]);
                max[axis] = std::max(max[axis], corner[axis]);
            }
    }
    FacetBox facetBox() const
    {
        FacetBox box;
        if (!empty) {
            box.min = {min[0], min[1], min[2]};
            box.max = {max[0], max[1], max[2]};
        }
        return box;
    }
};

// What a built facet adds to the sums: twice its area and six times its volume figure,
// both 0 for a facet without area.
struct FacetMeasure
{
    double doubleArea = 0;
    double sixVolume = 0;
};

// Makes triangle the one at position, built from the facet: index, corner records
// cornerNumber to cornerNumber + 2, unit normal; deleted when it has no area. Touches
// nothing else, so that triangles can be built side by side.
FacetMeasure buildFacetTriangle(StlTriangle &triangle, std::uint32_t position, const float *facet,
                                const Point3d &reference, std::vector<VertexKey> &corners, std::int32_t cornerNumber)
{
    triangle.setIndex(static_cast<int>(position));
    for (int i = 0; i < 3; ++i)
        corners[std::size_t(cornerNumber) + i].set(facet + 3 + 3 * i, cornerNumber + i);
    const Point3d c1 = cornerPoint(facet + 3);
    Point3d normal = (cornerPoint(facet + 6) - c1).cross(cornerPoint(facet + 9) - c1);
    // Only a facet whose cross product is exactly zero has no area: a sliver keeps its
    // own unit normal however small it is.
    const double length = normal.normalizeByLength();
    triangle.setNormal(normal);
    if (length == 0) {
        triangle.setDeleted(true);
        return {};
    }
    return {length, (c1 - reference).dot(normal) * length};
}

float readFloat32LE(const unsigned char *bytes)
{
    const std::uint32_t bits = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8
                               | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint32_t readUInt32LE(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
           | std::uint32_t(bytes[3]) << 24;
}

void decodeFacet(const unsigned char *bytes, float facet[12])
{
    for (int i = 0; i < 12; ++i)
        facet[i] = readFloat32LE(bytes + 4 * i);
}

// Only whole facets count: a read cut short by the end of the stream gives false.
bool readFacet(VBaseStream &stream, float facet[12])
{
    unsigned char bytes[FacetBytes];
    if (!stream.read(bytes, FacetBytes))
        return false;
    decodeFacet(bytes, facet);
    return true;
}

// Records read in one call: one call per record costs more than the welding itself.
constexpr std::uint32_t RecordsPerBlock = 8192;

// How many bytes of a block read arrived, told by the stream's movement; 0 when the
// position cannot tell.
std::int64_t bytesArrived(const VBaseStream &stream, std::int64_t before, std::int64_t wanted)
{
    const std::int64_t moved = stream.pos() - before;
    return before < 0 || moved < 0 || moved > wanted ? 0 : moved;
}

// Reads `records` records into block (its capacity already holds them) and returns how
// many facets arrived whole, with or without their attribute word; cutShort tells
// whether the stream gave less than asked.
std::uint32_t readRecordBlock(VBaseStream &stream, std::vector<unsigned char> &block, std::uint32_t records,
                              bool &cutShort)
{
    const std::int64_t wanted = std::int64_t(records) * RecordBytes;
    block.resize(std::size_t(wanted));
    const std::int64_t before = stream.pos();
    cutShort = !stream.read(block.data(), wanted);
    const std::int64_t arrived = cutShort ? bytesArrived(stream, before, wanted) : wanted;
    return static_cast<std::uint32_t>((arrived + RecordBytes - FacetBytes) / RecordBytes);
}

// Bytes from the current position to the end, or -1 when the stream does not know its
// size. Some streams move when asked for their size (a file rewinds), so the position
// is put back; false when that fails.
bool measureBytesLeft(VBaseStream &stream, std::int64_t &left)
{
    const std::int64_t position = stream.pos();
    const std::int64_t size = stream.size();
    const std::int64_t moved = stream.pos();
    if (moved != position && !stream.seek(position - moved))
        return false;
    left = (position < 0 || size <= 0) ? -1 : std::max<std::int64_t>(0, size - position);
    return true;
}

// The facets to read: the announced count, at most MaxFacets and, when the size is
// known, at most the whole facets that follow the header (the last one may lack its
// attribute word), so that a short stream cannot demand arrays its data cannot fill.
// cutShort tells whether the data holds fewer facets than announced.
std::uint32_t facetsToRead(std::uint32_t announced, std::int64_t bytesLeft, bool &cutShort)
{
    std::uint32_t count = std::min(announced, MaxFacets);
    cutShort = false;
    if (bytesLeft >= 0) {
        const std::int64_t body = bytesLeft - BodyStartBytes + (RecordBytes - FacetBytes);
        const std::int64_t fit = std::max<std::int64_t>(0, body / RecordBytes);
        if (fit < count) {
            count = static_cast<std::uint32_t>(fit);
            cutShort = true;
        }
    }
    return count;
}

// The records before the last one to read that the stream's size shows to be whole,
// attribute word included; none when the size is unknown.
std::uint32_t recordsForBlocks(std::uint32_t count, std::int64_t bytesLeft)
{
    if (bytesLeft < BodyStartBytes)
        return 0;
    const std::int64_t whole = std::min<std::int64_t>(count, (bytesLeft - BodyStartBytes) / RecordBytes);
    return whole > 0 ? static_cast<std::uint32_t>(whole - 1) : 0;
}

// n empty records, in memory that takes huge pages as the records are written.
void sizeCornerList(std::vector<VertexKey> &corners, std::size_t n)
{
    Platform::reserveOnHugePages(corners, n);
    Platform::prefaultPages(corners.data(), n * sizeof(VertexKey));
    corners.resize(n);
}

// The first corner of the first facet with finite corners; the origin when there is none.
Point3d referencePoint(const std::vector<float *> &facets)
{
    for (const float *facet : facets)
        if (hasFiniteCorners(facet))
            return cornerPoint(facet + 3);
    return {};
}

} // namespace

// --- the facet intake -------------------------------------------------------------

void StlObject::startFacets(std::uint32_t capacity)
{
    // calloc: large zeroed blocks come from the system page by page as they are used,
    // so an array sized for an announced count that the data never reaches costs little.
    auto *array = static_cast<StlTriangle **>(std::calloc(std::max<std::uint32_t>(capacity, 1), sizeof(StlTriangle *)));
    if (!array)
        throw std::bad_alloc();
    Platform::adviseHugePages(array, std::size_t(capacity) * sizeof(StlTriangle *));
    std::free(m_triangles);
    m_triangles = array;
    m_triangleCapacity = capacity;
    m_triangleCount = 0;
    m_liveTriangles = 0;
    m_area = 0;
    m_volume = 0;
}

void StlObject::reserveFacetMemory(std::uint32_t count)
{
    StlTriangle::reserveRecords(count);
    Platform::prefaultPages(m_triangles, std::size_t(std::min(count, m_triangleCapacity)) * sizeof(StlTriangle *));
}

int StlObject::addFacets(std::int32_t &cornerNumber, const Point3d &reference, const float *facet,
                         std::vector<VertexKey> &corners, bool grow)
{
    if (!hasFiniteCorners(facet) || hasCoincidentCorners(facet) || repeatsTriangleBefore(m_triangleCount, facet, corners))
        return 0;
    if (grow)
        corners.resize(corners.size() + 3);
    if (cornerNumber < 0 || corners.size() < std::size_t(cornerNumber) + 3)
        return 0;

    reserveTriangles(m_triangleCount + 1);
    auto *triangle = new StlTriangle();
    m_triangles[m_triangleCount] = triangle;
    const FacetMeasure measure = buildFacetTriangle(*triangle, m_triangleCount++, facet, reference, corners, cornerNumber);
    countFacet(measure.doubleArea, measure.sixVolume);
    cornerNumber += 3;
    return 0;
}

void StlObject::countFacet(double doubleArea, double sixVolume)
{
    if (doubleArea == 0)
        return;
    ++m_liveTriangles;
    m_area += doubleArea;
    m_volume += sixVolume;
}

std::uint32_t StlObject::addFacetBlock(std::int32_t &cornerNumber, const Point3d &reference,
                                       const unsigned char *records, std::size_t stride, std::uint32_t count,
                                       std::vector<VertexKey> &corners, FacetBox &box)
{
    const auto n = static_cast<std::int64_t>(count);
    const auto facetAt = [&](std::int64_t i, float facet[12]) {
        std::memcpy(facet, records + std::size_t(i) * stride, 12 * sizeof(float));
    };

    // Each facet judged on its own and against the facet before it, on the cores; the
    // blocks' boxes are joined in facet order.
    std::vector<FacetVerdict> verdicts(count);
    const std::vector<FacetBox> boxes = Parallel::eachBlockGives<FacetBox>(
        Parallel::blocksFor(count, FacetWeight), [&](std::size_t begin, std::size_t end) {
            CornerBox mine;
            float previous[12];
            bool previousFinite = false;
            if (begin > 0) {
                facetAt(std::int64_t(begin) - 1, previous);
                previousFinite = hasFiniteCorners(previous);
            }
            for (std::size_t i = begin; i < end; ++i) {
                float facet[12];
                facetAt(std::int64_t(i), facet);
                const bool finite = hasFiniteCorners(facet);
                verdicts[i] = judgeFacet(facet, finite, previousFinite ? previous : nullptr);
                if (finite)
                    mine.include(facet);
                std::memcpy(previous, facet, sizeof facet);
                previousFinite = finite;
            }
            return mine.facetBox();
        });
    for (const FacetBox &mine : boxes)
        box.include(mine);

    // Then in facet order, as addFacets takes them: a facet repeating the triangle built
    // before it is skipped. Only where that triangle is not the facet just before is it
    // compared here.
    std::vector<std::uint32_t> built;
    built.reserve(count);
    std::uint32_t nonFinite = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const FacetVerdict verdict = verdicts[std::size_t(i)];
        nonFinite += verdict == FacetVerdict::NonFinite ? 1 : 0;
        if (verdict != FacetVerdict::Buildable && verdict != FacetVerdict::LikeThePrevious)
            continue;
        bool repeats;
        if (!built.empty() && built.back() == i - 1) {
            repeats = verdict == FacetVerdict::LikeThePrevious;
        } else {
            float facet[12], previous[12];
            facetAt(i, facet);
            if (built.empty()) {
                repeats = repeatsTriangleBefore(m_triangleCount, facet, corners);
            } else {
                facetAt(built.back(), previous);
                repeats = repeatsFacet(facet, previous);
            }
        }
        if (!repeats)
            built.push_back(static_cast<std::uint32_t>(i));
    }

    // The triangles of the facets kept, made from records taken at once straight into
    // the triangle array; the sums are taken in facet order, as addFacets takes them. On
    // the cores each facet's share is kept until all are made; one thread sums as it goes,
    // sparing a list that, taken anew for every block, would come fresh from the system.
    const auto made = static_cast<std::uint32_t>(built.size());
    if (made == 0 || cornerNumber < 0)
        return nonFinite;
    if (corners.size() < std::size_t(cornerNumber) + 3 * std::size_t(made))
        corners.resize(std::size_t(cornerNumber) + 3 * std::size_t(made));
    reserveTriangles(m_triangleCount + made);
    const std::uint32_t first = m_triangleCount;
    StlTriangle::allocateRecords(made, reinterpret_cast<void **>(m_triangles + first));
    const auto buildTriangle = [&](std::size_t j) {
        float facet[12];
        facetAt(built[j], facet);
        auto *triangle = new (m_triangles[first + j]) StlTriangle();
        return buildFacetTriangle(*triangle, first + std::uint32_t(j), facet, reference, corners,
                                  cornerNumber + 3 * std::int32_t(j));
    };
    if (Parallel::runsOnCores(made, FacetWeight)) {
        std::vector<FacetMeasure> measures(made);
        Parallel::forEach(made, [&](std::size_t j) { measures[j] = buildTriangle(j); }, FacetWeight);
        for (const FacetMeasure &measure : measures)
            countFacet(measure.doubleArea, measure.sixVolume);
    } else {
        for (std::size_t j = 0; j < made; ++j) {
            const FacetMeasure measure = buildTriangle(j);
            countFacet(measure.doubleArea, measure.sixVolume);
        }
    }
    m_triangleCount += made;
    cornerNumber += 3 * std::int32_t(made);
    return nonFinite;
}

void StlObject::shrinkTriangleArray()
{
    if (std::uint64_t(m_triangleCount) * 2 >= m_triangleCapacity)
        return;
    if (m_triangleCount == 0) {
        std::free(m_triangles);
        m_triangles = nullptr;
    } else {
        auto *shrunk = static_cast<StlTriangle **>(std::realloc(m_triangles, m_triangleCount * sizeof(StlTriangle *)));
        if (!shrunk)
            throw std::bad_alloc();
        m_triangles = shrunk;
    }
    m_triangleCapacity = m_triangleCount;
}

void StlObject::finishFacets(std::vector<VertexKey> &corners, std::int32_t cornersWritten, const FacetBox *box)
{
    if (cornersWritten >= 0 && std::size_t(cornersWritten) < corners.size())
        corners.resize(std::size_t(cornersWritten));
    weldCorners(corners);
    std::vector<VertexKey>().swap(corners);
    finishMeasures(box);
}

void StlObject::finishMeasures(const FacetBox *box)
{
    if (box && !box->isEmpty()) {
        m_boundingBoxMin = box->min;
        m_boundingBoxMax = box->max;
    }
    m_volume /= 6;
    m_area *= 0.5;
    // An object that never had a box (no finite facet) keeps its inverted one, which
    // gives no centre and no octree cube.
    const Point3d &min = m_boundingBoxMin, &max = m_boundingBoxMax;
    if (min.x <= max.x && min.y <= max.y && min.z <= max.z) {
        m_centre = (m_boundingBoxMin + m_boundingBoxMax) / 2;
        m_octreeSize = (m_boundingBoxMax - m_boundingBoxMin).length();
        m_octreeOrigin = m_centre.plusScalar(-m_octreeSize / 2);
    }
}

// --- readers of facets ---------------------------------------------------------------

int StlObject::readBinaryStl(VBaseStream &stream)
{
    std::int64_t bytesLeft = -1;
    if (stream.atEnd() || !measureBytesLeft(stream, bytesLeft))
        return 0;
    unsigned char start[BodyStartBytes];
    if (!stream.read(start, BodyStartBytes))
        return 0;
    const std::uint32_t announced = readUInt32LE(start + HeaderBytes);
    if (announced == 0)
        return 0;
    bool cutShort = false;
    const std::uint32_t count = facetsToRead(announced, bytesLeft, cutShort);
    if (count == 0)
        return 2;

    // A stream of unknown or untrue size can announce more than the machine holds; asking
    // first spares it the pages.
    if (memoryCheckRefuses(MeshBytesPerTriangle * count)) {
        VLOG_AT(VLOG::Error) << ArrayAllocationFailure;
        return 0;
    }
    // The records the stream's size shows to be whole are read in blocks; the last one,
    // and all of a stream of unknown size, record by record.
    const std::uint32_t inBlocks = recordsForBlocks(count, bytesLeft);
    std::vector<unsigned char> block;
    std::vector<VertexKey> corners;
    try {
        block.reserve(std::size_t(std::min(inBlocks, RecordsPerBlock)) * RecordBytes);
        startFacets(count);
        reserveFacetMemory(count);
        sizeCornerList(corners, 3 * std::size_t(count));
    } catch (const std::bad_alloc &) {
        VLOG_AT(VLOG::Error) << ArrayAllocationFailure;
        return 0;
    }

    if (progressEnabled.load(std::memory_order_relaxed))
        callProgressSink(-2, ImportingObjectTask, nameW());
    int result = cutShort ? 2 : 1;
    FacetBox box;
    Point3d reference;
    bool haveReference = false;
    std::int32_t cornerNumber = 0;
    PercentProgress progress(count);
    auto takeFacet = [&](const float *facet) {
        if (!haveReference && hasFiniteCorners(facet)) {
            reference = cornerPoint(facet + 3);
            haveReference = true;
        }
        addFacets(cornerNumber, reference, facet, corners, false);
        box.include(facet);
    };

    std::uint32_t i = 0;
    bool blocksCutShort = false;
    while (i < inBlocks && !blocksCutShort) {
        const std::uint32_t facets = readRecordBlock(stream, block, std::min(RecordsPerBlock, inBlocks - i), blocksCutShort);
        progress.report(i);
        haveReference = haveReference || firstFiniteCorner(block.data(), RecordBytes, facets, reference);
        addFacetBlock(cornerNumber, reference, block.data(), RecordBytes, facets, corners, box);
        i += facets;
    }
    if (blocksCutShort)
        result = 2;
    for (; i < count && !blocksCutShort; ++i) {
        progress.report(i);
        float facet[12];
        if (!readFacet(stream, facet)) {
            result = 2;
            break;
        }
        takeFacet(facet);
        if (stream.atEnd()) {
            result = 2;
            break;
        }
        unsigned char attribute[RecordBytes - FacetBytes];
        stream.read(attribute, sizeof attribute);
    }

    try {
        shrinkTriangleArray();
    } catch (const std::bad_alloc &) {
        VLOG_AT(VLOG::Error) << ArrayAllocationFailure;
        return 0;
    }
    progress.report(count);
    finishFacets(corners, cornerNumber, &box);
    return result;
}

int StlObject::loadTriangles(const std::vector<float *> &facets, bool computeBox)
{
    if (facets.empty())
        return 0;
    const auto count = static_cast<std::uint32_t>(facets.size());
    startFacets(count);
    reserveFacetMemory(count);
    std::vector<VertexKey> corners;
    sizeCornerList(corners, 3 * std::size_t(count));
    const Point3d reference = referencePoint(facets);
    FacetBox box;
    std::int32_t cornerNumber = 0;
    for (const float *facet : facets) {
        addFacets(cornerNumber, reference, facet, corners, false);
        if (computeBox)
            box.include(facet);
    }
    finishFacets(corners, cornerNumber, computeBox ? &box : nullptr);
    return 1;
}

int estimateStlTriangleCount(const std::wstring &path)
{
    const QString name = QString::fromStdWString(path);
    // Only a regular file: opening a pipe or a device could block.
    if (!QFileInfo(name).isFile())
        return 0;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = file.size();
    const QByteArray first = file.read(100);
    if (size < 100 || first.size() < 100)
        return 0;
    const bool binary = std::any_of(first.begin(), first.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
    const qint64 estimate = size / (binary ? 50 : 200);
    return static_cast<int>(std::min<qint64>(estimate, INT_MAX));
}

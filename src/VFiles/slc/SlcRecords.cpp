#include "SlcRecords.h"

#include "BinaryStreamWriter.h"
#include "CpuFeatures.h"
#include "Matrix4d.h"
#include "RingMeasure.h"
#include "SlcHeader.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SlicePoint.h"
#include "VBaseStream.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The bytes the body test looks at, and of those the ones that may hold a high byte.
constexpr std::size_t BodyTestBytes = 100;
constexpr std::size_t HighByteTestBytes = 99;

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

SlcRecords::Body SlcRecords::bodyOf(VBaseStream &stream)
{
    std::string text;
    std::string error;
    if (!readHeaderText(stream, text, error) || !stream.seek(ReservedBytes))
        return Body::NoHeaderEnd;
    if (stream.atEnd())
        return Body::Binary;
    // Bytes the data lacks count as blanks: below 0x80, and no count byte.
    unsigned char bytes[BodyTestBytes];
    std::memset(bytes, ' ', sizeof bytes);
    stream.read(bytes, sizeof bytes);
    const unsigned char *const end = bytes + sizeof bytes;
    if (std::any_of(bytes, bytes + HighByteTestBytes, [](unsigned char c) { return c >= 0x80; }))
        return Body::Binary;
    // A text body starts with its count in digits, a binary one with the count byte, which
    // for most tables is a control byte: without that look a binary table of small numbers
    // (a part from z = 0, whole coordinates) passed for text and could not be read.
    const unsigned char *first = std::find_if(static_cast<const unsigned char *>(bytes), end, [](unsigned char c) { return !isBlank(c); });
    return first != end && *first < 0x20 ? Body::Binary : Body::Ascii;
}

bool SlcRecords::readHeaderText(VBaseStream &stream, std::string &text, std::string &error)
{
    text.clear();
    char byte = 0;
    while (text.size() < SlcHeader::MaxTextLength) {
        if (!stream.read(&byte, 1)) {
            error = "the data ends before the header's end byte 0x1A";
            return false;
        }
        text += byte;
        if (static_cast<unsigned char>(byte) == SlcHeader::EndByte)
            return true;
    }
    error = "the header does not end within " + std::to_string(SlcHeader::MaxTextLength) + " bytes";
    return false;
}

namespace {

// What a boundary's records tell before its ring is measured: the box of its points, with
// NaN coordinates passed over, and whether every coordinate is finite.
struct PointScan
{
    float minX = std::numeric_limits<float>::infinity();
    float minY = std::numeric_limits<float>::infinity();
    float maxX = -std::numeric_limits<float>::infinity();
    float maxY = -std::numeric_limits<float>::infinity();
    bool allFinite = true;

    void widenBox(float x, float y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    bool touchesZero() const { return minX == 0 || minY == 0 || maxX == 0 || maxY == 0; }
};

// n records from `records` on, 8 bytes apart, made into points and listed in order.
void scanOneByOne(char *records, std::size_t n, SlicePoint **listed, PointScan &scan)
{
    for (std::size_t k = 0; k < n; ++k, records += sizeof(SlicePoint)) {
        float xy[2];
        std::memcpy(xy, records, sizeof xy);
        const float x = xy[0];
        const float y = xy[1];
        scan.allFinite = scan.allFinite && std::isfinite(x) && std::isfinite(y);
        scan.widenBox(x, y);
        listed[k] = new (records) SlicePoint(x, y);
    }
}

#if defined(__x86_64__)
// Four points at a time, x and y side by side in the lanes. The records already hold the
// points' bytes as the file gave them, so they are listed without being written again. The
// minimum keeps the box's value where a coordinate is NaN, as std::min does; lanes holding
// +0 and -0 may join in either order, so a box that ends on a zero is taken again one by one
// (boxOneByOne).
__attribute__((target("avx2"))) void scanFourByFour(char *records, std::size_t n, SlicePoint **listed,
                                                    PointScan &scan)
{
    __m256 low = _mm256_setr_ps(scan.minX, scan.minY, scan.minX, scan.minY, scan.minX, scan.minY, scan.minX,
                                scan.minY);
    __m256 high = _mm256_setr_ps(scan.maxX, scan.maxY, scan.maxX, scan.maxY, scan.maxX, scan.maxY, scan.maxX,
                                 scan.maxY);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    __m256 finite = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    const auto first = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(records));
    __m256i address = _mm256_setr_epi64x(first, first + 8, first + 16, first + 24);
    const __m256i step = _mm256_set1_epi64x(4 * sizeof(SlicePoint));
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4, records += 4 * sizeof(SlicePoint)) {
        const __m256 points = _mm256_loadu_ps(reinterpret_cast<const float *>(records));
        low = _mm256_min_ps(points, low);
        high = _mm256_max_ps(points, high);
        finite = _mm256_and_ps(finite, _mm256_cmp_ps(_mm256_and_ps(points, magnitude), infinity, _CMP_LT_OQ));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(listed + k), address);
        address = _mm256_add_epi64(address, step);
    }
    alignas(32) float lows[8];
    alignas(32) float highs[8];
    _mm256_store_ps(lows, low);
    _mm256_store_ps(highs, high);
    for (int lane = 0; lane < 8; lane += 2) {
        scan.minX = std::min(scan.minX, lows[lane]);
        scan.minY = std::min(scan.minY, lows[lane + 1]);
        scan.maxX = std::max(scan.maxX, highs[lane]);
        scan.maxY = std::max(scan.maxY, highs[lane + 1]);
    }
    scan.allFinite = scan.allFinite && _mm256_movemask_ps(finite) == 0xFF;
    scanOneByOne(records, n - k, listed + k, scan);
}
#endif

bool scansFourByFour()
{
#if defined(__x86_64__)
    return CpuFeatures::hasAvx2();
#else
    return false;
#endif
}

void scanPoints(char *records, std::size_t n, SlicePoint **listed, PointScan &scan)
{
#if defined(__x86_64__)
    if (scansFourByFour()) {
        scanFourByFour(records, n, listed, scan);
        return;
    }
#endif
    scanOneByOne(records, n, listed, scan);
}

// The box one point after another, as the plain scan takes it.
void boxOneByOne(const SlicePoint *const *points, std::size_t n, PointScan &scan)
{
    scan = PointScan();
    for (std::size_t k = 0; k < n; ++k)
        scan.widenBox(points[k]->x, points[k]->y);
}

} // namespace

void SlcRecords::makeContour(const std::vector<RecordPool::Run> &runs, std::size_t firstBlock, std::uint32_t count,
                             SliceContour &contour, Measures &measures)
{
    // Sized at once and filled through a plain pointer, with the box, the flag and the sums
    // kept in locals: the records are floats, so writes through the list or the references
    // would have to be read back after every record.
    contour.points.resize(count);
    SlicePoint **listed = contour.points.data();
    const RecordPool &pool = SlicePoint::recordPool();
    // The pool's blocks of a run lie one after another, as the file's vertices do.
    Q_ASSERT(pool.blockSize() == sizeof(SlicePoint));
    // The measures start with the edge that closes the ring.
    SlicePoint last;
    if (count > 0)
        pool.forEachPiece(runs, firstBlock + count - 1, 1,
                          [&](char *record, std::size_t) { std::memcpy(&last.x, record, 2 * sizeof(float)); });
    RingMeasure ring(last);
    PointScan scan;
    pool.forEachPiece(runs, firstBlock, count, [&](char *records, std::size_t n) {
        scanPoints(records, n, listed, scan);
        ring.addRun(*listed, n);
        listed += n;
    });
    if (scansFourByFour() && scan.touchesZero()) {
        const bool allFinite = scan.allFinite;
        boxOneByOne(contour.points.data(), count, scan);
        scan.allFinite = allFinite;
    }
    measures.finite = scan.allFinite;
    measures.box = count == 0 ? Box() : Box{scan.minX, scan.minY, scan.maxX, scan.maxY};
    contour.extentX = measures.box.maxX - measures.box.minX;
    contour.extentY = measures.box.maxY - measures.box.minY;
    if (!scan.allFinite)
        return;
    contour.counterClockwise = ring.counterClockwise(contour.counterClockwise);
    measures.signedArea = ring.signedArea();
    measures.length = ring.length();
}

void SlcRecords::writeLayer(BinaryStreamWriter &out, const SliceLayer &layer, const Matrix4d *transform)
{
    out.writeFloat(transform ? static_cast<float>(layer.z * transform->m[10] + transform->m[14]) : layer.z);
    std::uint32_t contours = 0;
    for (const SliceContour *c : layer.contours)
        contours += c ? 1 : 0;
    out.writeUint32(contours);
    for (const SliceContour *c : layer.contours) {
        if (!c)
            continue;
        out.writeUint32(static_cast<std::uint32_t>(c->points.size()));
        out.writeUint32(0);
        for (const SlicePoint *p : c->points) {
            const std::pair<float, float> xy = transform ? transform->map2D(p->x, p->y) : std::make_pair(p->x, p->y);
            const float pair[2] = {xy.first, xy.second};
            out.write(pair, sizeof pair);
        }
    }
}

void SlcRecords::writeSampleTable(BinaryStreamWriter &out, float minZ, float thickness)
{
    out.writeByte(1);
    const float entry[4] = {minZ, thickness, 0.004f, 0};
    out.write(entry, sizeof entry);
}

std::int64_t SlcRecords::loadBytesFor(std::int64_t fileSize)
{
    return static_cast<std::int64_t>(static_cast<double>(LoadBytesPerFileByte) * static_cast<double>(fileSize));
}

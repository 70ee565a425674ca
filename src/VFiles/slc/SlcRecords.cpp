#include "SlcRecords.h"

#include "BinaryStreamWriter.h"
#include "FileHandling.h"
#include "Matrix4d.h"
#include "RingMeasure.h"
#include "SlcHeader.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SlicePoint.h"
#include "VBaseStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

SlcRecords::Body SlcRecords::bodyOf(VBaseStream &stream)
{
    std::string text;
    std::string error;
    if (!readHeaderText(stream, text, error) || !stream.seek(ReservedBytes))
        return Body::NoHeaderEnd;
    return FileHandling::isAscii(stream) ? Body::Ascii : Body::Binary;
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

void SlcRecords::makeContour(const std::vector<RecordPool::Run> &runs, std::size_t firstBlock, std::uint32_t count,
                             SliceContour &contour, Measures &measures)
{
    // Sized at once and filled through a plain pointer, with the box, the flag and the sums
    // kept in locals: the records are floats, so writes through the list or the references
    // would have to be read back after every record.
    contour.points.resize(count);
    SlicePoint **listed = contour.points.data();
    const RecordPool &pool = SlicePoint::recordPool();
    const std::size_t blockSize = pool.blockSize();
    // The measures start with the edge that closes the ring.
    SlicePoint last;
    if (count > 0)
        pool.forEachPiece(runs, firstBlock + count - 1, 1,
                          [&](char *record, std::size_t) { std::memcpy(&last.x, record, 2 * sizeof(float)); });
    RingMeasure ring(last);
    bool allFinite = true;
    constexpr float inf = std::numeric_limits<float>::infinity();
    float minX = inf, minY = inf, maxX = -inf, maxY = -inf;
    pool.forEachPiece(runs, firstBlock, count, [&](char *records, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k, records += blockSize) {
            float xy[2];
            std::memcpy(xy, records, sizeof xy);
            const float x = xy[0];
            const float y = xy[1];
            allFinite = allFinite && std::isfinite(x) && std::isfinite(y);
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
            SlicePoint *point = new (records) SlicePoint(x, y);
            *listed++ = point;
            ring.add(*point);
        }
    });
    measures.finite = allFinite;
    measures.box = count == 0 ? Box() : Box{minX, minY, maxX, maxY};
    contour.extentX = measures.box.maxX - measures.box.minX;
    contour.extentY = measures.box.maxY - measures.box.minY;
    if (!allFinite)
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

#include "SlcRecords.h"

#include "BinaryStreamReader.h"
#include "BinaryStreamWriter.h"
#include "FileHandling.h"
#include "Matrix4d.h"
#include "SlcHeader.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SlicePoint.h"
#include "VBaseStream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr std::uint64_t VertexBytes = 8;
constexpr std::size_t VerticesPerRead = 8192;
// A boundary's list never reserves more than this ahead of its vertices, in case a stream
// misstates its size.
constexpr std::size_t ReserveLimit = std::size_t(1) << 22;

} // namespace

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

bool SlcRecords::readContour(BinaryStreamReader &in, SliceContour &contour, Box &box, bool &finite,
                             std::string &error)
{
    std::uint32_t counts[2] = {}; // vertices, gaps
    if (!in.read(counts, sizeof counts)) {
        error = "the data ends within the counts of a boundary";
        return false;
    }
    const std::uint32_t n = counts[0];
    if (!in.canHold(n, VertexBytes)) {
        error = "a boundary of " + std::to_string(n) + " vertices does not fit in the bytes left";
        return false;
    }
    contour.points.reserve(std::min<std::size_t>(n, ReserveLimit));
    finite = true;
    constexpr float inf = std::numeric_limits<float>::infinity();
    box = {inf, inf, -inf, -inf};
    // Kept by each thread: buffers made for every boundary cost more than its vertices.
    thread_local std::vector<float> coordinates(2 * VerticesPerRead);
    thread_local std::vector<void *> records(VerticesPerRead);
    for (std::uint32_t done = 0; done < n;) {
        const auto k = static_cast<std::uint32_t>(std::min<std::size_t>(n - done, VerticesPerRead));
        if (!in.read(coordinates.data(), k * VertexBytes)) {
            error = "the data ends within a boundary of " + std::to_string(n) + " vertices";
            return false;
        }
        // Room first, so that no record taken from the pool is left without its place.
        contour.points.reserve(contour.points.size() + k);
        SlicePoint::allocateRecords(k, records.data());
        for (std::uint32_t i = 0; i < k; ++i) {
            const float x = coordinates[2 * i];
            const float y = coordinates[2 * i + 1];
            finite = finite && std::isfinite(x) && std::isfinite(y);
            box = {std::min(box.minX, x), std::min(box.minY, y), std::max(box.maxX, x), std::max(box.maxY, y)};
            contour.points.push_back(new (records[i]) SlicePoint(x, y));
        }
        done += k;
    }
    if (n == 0)
        box = {};
    contour.extentX = box.maxX - box.minX;
    contour.extentY = box.maxY - box.minY;
    return true;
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

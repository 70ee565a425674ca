/*
 * Writes a mesh shape as the bytes of a PLY file, in text or in either binary byte order. The
 * header is text in all three cases and announces the counts and types that the body must follow:
 * the corners first, then the faces. Text returns early, while both binary forms share one path.
 */
#include "PlyFixtureWriter.h"

#include <algorithm>
#include <cstring>

namespace {

// The type T fixes how many bytes are written, so callers cast to the type the header declares. As
// a big-endian 32-bit integer, 1 becomes 0, 0, 0, 1.
template <typename T>
void appendValue(QByteArray &bytes, T value, bool bigEndian)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof value); // the machines the tests run on are little-endian
    if (bigEndian)
        std::reverse(raw, raw + sizeof raw);
    bytes.append(raw, sizeof raw);
}

const char *formatWord(PlyFixtureFormat format)
{
    switch (format) {
    case PlyFixtureFormat::Ascii: return "ascii";
    case PlyFixtureFormat::LittleEndian: return "binary_little_endian";
    default: return "binary_big_endian";
    }
}

} // namespace

QByteArray plyFile(const MeshShape &shape, PlyFixtureFormat format)
{
    QByteArray bytes = QByteArray("ply\nformat ") + formatWord(format) + " 1.0\nelement vertex "
                       + QByteArray::number(qulonglong(shape.positions.size()))
                       + "\nproperty float x\nproperty float y\nproperty float z\nelement face "
                       + QByteArray::number(qulonglong(shape.faces.size()))
                       + "\nproperty list uchar int vertex_indices\nend_header\n";
    const bool big = format == PlyFixtureFormat::BigEndian;
    if (format == PlyFixtureFormat::Ascii) {
        // QByteArray::number keeps six significant digits by default, so text coordinates can be
        // coarser than binary ones.
        for (const Point3d &p : shape.positions)
            bytes += QByteArray::number(float(p.x)) + ' ' + QByteArray::number(float(p.y)) + ' '
                     + QByteArray::number(float(p.z)) + '\n';
        for (const auto &face : shape.faces)
            bytes += "3 " + QByteArray::number(face[0]) + ' ' + QByteArray::number(face[1]) + ' '
                     + QByteArray::number(face[2]) + '\n';
        return bytes;
    }
    // A corner takes three 4-byte floats, a face one count byte and three 4-byte indices: 96 + 156
    // bytes for a plain cube.
    bytes.reserve(bytes.size() + int(12 * shape.positions.size() + 13 * shape.faces.size()));
    for (const Point3d &p : shape.positions)
        for (const double value : {p.x, p.y, p.z})
            appendValue(bytes, float(value), big);
    for (const auto &face : shape.faces) {
        bytes += char(3);
        for (const int index : face)
            appendValue(bytes, std::int32_t(index), big);
    }
    return bytes;
}

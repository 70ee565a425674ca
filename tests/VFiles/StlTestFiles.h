#pragma once

#include "BaseLibLog.h"
#include "StlTextReader.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Small STL fixtures the tests write for themselves.
namespace StlTestFiles {

// The cube [0, size]^3 as 12 facets, counter-clockwise seen from outside; the stored
// normals are left zero, as some writers do.
inline std::vector<StlFacetRecord> cubeFacets(float size = 1.0f)
{
    static const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                     {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    std::vector<StlFacetRecord> facets;
    for (const auto &face : faces) {
        StlFacetRecord facet{};
        for (int c = 0; c < 3; ++c) {
            const int v = face[c];
            facet[3 + 3 * c] = size * float(v & 1);
            facet[4 + 3 * c] = size * float((v >> 1) & 1);
            facet[5 + 3 * c] = size * float((v >> 2) & 1);
        }
        facets.push_back(facet);
    }
    return facets;
}

// A binary STL: the header text (padded with zeros to 80 bytes), the count (the number of
// facets unless given) and the records.
inline QByteArray binaryStl(const std::vector<StlFacetRecord> &facets, const char *header = "",
                            std::int64_t declared = -1)
{
    QByteArray bytes(80, '\0');
    std::memcpy(bytes.data(), header, std::min<std::size_t>(80, std::strlen(header)));
    const std::uint32_t count = declared < 0 ? std::uint32_t(facets.size()) : std::uint32_t(declared);
    for (int i = 0; i < 4; ++i)
        bytes.append(char((count >> (8 * i)) & 0xff));
    for (const StlFacetRecord &facet : facets) {
        bytes.append(reinterpret_cast<const char *>(facet.data()), 48);
        bytes.append(2, '\0');
    }
    return bytes;
}

// A text STL in the usual layout, numbers as %g writes them.
inline QByteArray textStl(const std::vector<StlFacetRecord> &facets, const char *name = "fixture")
{
    QByteArray text = QByteArray("solid ") + name + "\n";
    const auto triple = [](const float *v) {
        return QByteArray::number(v[0]) + ' ' + QByteArray::number(v[1]) + ' ' + QByteArray::number(v[2]);
    };
    for (const StlFacetRecord &facet : facets) {
        text += "  facet normal " + triple(&facet[0]) + "\n    outer loop\n";
        for (int c = 1; c <= 3; ++c)
            text += "      vertex " + triple(&facet[3 * c]) + "\n";
        text += "    endloop\n  endfacet\n";
    }
    return text + "endsolid " + name + "\n";
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The base library's log as the file layer wrote it since the last startLog().
inline void startLog()
{
    BaseLibLog::instance().close(); // the next line starts the file afresh
    QFile::remove(baseLibLogPath(QStringLiteral("Tessavo"), QStringLiteral("Velmora")));
}

inline QByteArray logText()
{
    return readFile(baseLibLogPath(QStringLiteral("Tessavo"), QStringLiteral("Velmora")));
}

} // namespace StlTestFiles

/*
 * Reads loose facets into shared vertices, simplifies them and writes loose facets again. The
 * welding comes first because the simplifier finds neighbouring triangles through common indices.
 * Its result is a shorter index list into the same vertices, so the output takes its corners from
 * the positions as read. Exit code 2 means wrong arguments, 1 a failed read or write.
 */
#include "StlFixtureWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <meshoptimizer.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <unordered_map>
#include <vector>

// velmora-meshopt-reduce INPUT.stl OUTPUT.stl: the peer of the driver's --reduce=50 with
// meshoptimizer. The binary STL is welded on exact corner positions (as an import welds a
// file whose facets share corners bit for bit), meshopt_simplify is timed around the call
// alone to half the indices, and the result is written as binary STL for the quality
// measures.

namespace {

struct IndexedMesh
{
    std::vector<float> positions;
    std::vector<unsigned> indices;
};

struct CornerHash
{
    std::size_t operator()(const std::array<float, 3> &p) const
    {
        std::uint32_t bits[3];
        std::memcpy(bits, p.data(), sizeof bits);
        return (std::size_t(bits[0]) * 73856093u) ^ (std::size_t(bits[1]) * 19349663u) ^ (std::size_t(bits[2]) * 83492791u);
    }
};

bool readBinaryStl(const QString &path, IndexedMesh &mesh)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 84)
        return false;
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.constData() + 80, 4);
    // Must come before the reserves and the loop, which rely on the count. 12 facets need 684
    // bytes; the sum is in 64 bits because a large count times 50 overflows 32. Bytes past the
    // last facet are ignored.
    if (std::uint64_t(bytes.size()) < 84 + 50 * std::uint64_t(count))
        return false;
    std::unordered_map<std::array<float, 3>, unsigned, CornerHash> welded;
    welded.reserve(count);
    mesh.indices.reserve(3 * std::size_t(count));
    for (std::uint32_t f = 0; f < count; ++f) {
        const char *record = bytes.constData() + 84 + 50 * std::size_t(f);
        for (int corner = 0; corner < 3; ++corner) {
            std::array<float, 3> p;
            std::memcpy(p.data(), record + 12 + 12 * corner, 12);
            // The size before the insertion is the next free index, and a corner already present
            // keeps its old one. Positions grow only with new corners, so both stay in step:
            // facets ABC and ACD give 0 1 2 0 2 3 and four positions.
            const auto found = welded.emplace(p, unsigned(welded.size()));
            if (found.second)
                mesh.positions.insert(mesh.positions.end(), p.begin(), p.end());
            mesh.indices.push_back(found.first->second);
        }
    }
    return true;
}

// Corners start at the fourth float of a record; the three normal floats before them stay zero.
std::vector<StlFacetRecord> facetsOf(const IndexedMesh &mesh, const std::vector<unsigned> &indices)
{
    std::vector<StlFacetRecord> facets(indices.size() / 3);
    for (std::size_t f = 0; f < facets.size(); ++f)
        for (int corner = 0; corner < 3; ++corner)
            std::memcpy(facets[f].data() + 3 + 3 * corner, &mesh.positions[3 * std::size_t(indices[3 * f + corner])], 12);
    return facets;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::cerr << "usage: velmora-meshopt-reduce INPUT.stl OUTPUT.stl\n";
        return 2;
    }
    IndexedMesh mesh;
    if (!readBinaryStl(arguments[1], mesh)) {
        std::cerr << "velmora-meshopt-reduce: cannot read " << arguments[1].toLocal8Bit().constData() << '\n';
        return 1;
    }
    std::vector<unsigned> reduced(mesh.indices.size());
    // Dividing first keeps the target a whole number of triangles: 5 triangles are 15 indices, and
    // 15 / 6 * 3 gives 6, or 2 triangles.
    const std::size_t target = mesh.indices.size() / 6 * 3;
    const auto start = std::chrono::steady_clock::now();
    // The output buffer needs room for the full input index count, whatever the target. The wide
    // error limit of 1.0 leaves the target to decide where to stop, yet more indices may remain,
    // so the returned count sets the size.
    const std::size_t kept = meshopt_simplify(reduced.data(), mesh.indices.data(), mesh.indices.size(),
                                              mesh.positions.data(), mesh.positions.size() / 3, 3 * sizeof(float),
                                              target, 1.0f, 0, nullptr);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    reduced.resize(kept);
    QFile out(arguments[2]);
    const QByteArray bytes = binaryStl(facetsOf(mesh, reduced));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        std::cerr << "velmora-meshopt-reduce: cannot write " << arguments[2].toLocal8Bit().constData() << '\n';
        return 1;
    }
    std::cout << "reduce_ms=" << ms << " triangles=" << kept / 3 << '\n';
    return 0;
}

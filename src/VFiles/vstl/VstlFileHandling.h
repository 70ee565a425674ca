#pragma once

#include "FileHandling.h"
#include "HugePages.h"
#include "MemoryCheckHook.h"
#include "StlShell.h"

#include <cstdint>
#include <vector>

class BinaryStreamReader;
class BinaryStreamWriter;
class PickedRecords;
class StlVertex;

// The program's own binary mesh format: the mesh with its topology already built, so that
// a load needs no welding. All numbers little-endian, floats 32-bit:
//   256 header bytes (zeros), the triangle count (read only by the estimate), the box (six
//   floats: minimum x, y, z, maximum x, y, z);
//   V, then V vertices of three floats;
//   S, then S shells: reversed, bad-edge and orientation bytes, area and volume (floats),
//   M and M main triangles, N and N second triangles (three vertex indices each);
//   E, then E edges of two vertex indices.
// Projects keep their meshes in this format and hand them over as zip entries, so both
// directions work on any stream and read only forward. Loads and saves answer 1 or 0.
class VstlFileHandling : public FileHandling
{
public:
    VstlFileHandling();
    VstlFileHandling(const QString &filePath, StlObject *stlObj);

    int load() override;
    // 330 bytes per triangle of the stored count, which is taken as no more than the bytes
    // after the count could hold (12 a triangle); read from the stream when one is given
    // (its position moves), else from _filePath. 0 when it cannot be read.
    std::int64_t estimateMemory(VBaseStream *stream = nullptr) override;
    // There is no text form: both answer 0.
    int loadAsciiFile() override;
    int saveAsciiFile() override;
    int loadFromStream(VBaseStream *stream) override;
    int loadBinaryFile() override;
    int saveToStream(VBaseStream *stream) override;
    int saveBinaryFile() override;

    // The object's vertices, its shells' valid triangles and its valid edges; 0 when no
    // object is bound or a write fell short.
    int writeMesh(VBaseStream &stream);
    // Fills an object that holds no mesh yet, then relinks it (StlObject::refreshAfterLoad).
    // A count that the bytes left cannot hold, a vertex index outside the vertex list or
    // repeated within a triangle or edge, a vertex or box value that is not finite, and an
    // edge web the triangles disagree with fail the load, with one "ERROR" line in the file
    // log. What a failed read leaves in the object is the caller's to discard.
    int readMesh(VBaseStream &stream);

    static constexpr int HeaderSize = 256;
    static constexpr int EstimateBytes = HeaderSize + 4; // the header and the triangle count
    static constexpr std::int64_t BytesPerTriangle = MeshBytesPerTriangle;

private:
    // The corners of every shell list's valid triangles, a list each, in shell order.
    void pickValidTriangles(PickedRecords &corners) const;
    void writeVertices(BinaryStreamWriter &out) const;
    void writeShells(BinaryStreamWriter &out, const PickedRecords &corners) const;
    // Picks the valid edges in the room of `ends`, which it restarts.
    void writeEdges(BinaryStreamWriter &out, PickedRecords &ends) const;

    int readVertices(BinaryStreamReader &in);
    int readShells(BinaryStreamReader &in);
    // One list's corners, checked, appended to m_corners.
    int readTriangleList(BinaryStreamReader &in, StlShell &shell, std::uint32_t shellNumber, bool secondList);
    // Every list's triangles from m_corners, on the cores, in place of what the lists held;
    // then the object's triangle array and the vertices' triangle lists, in file order.
    // Throws std::bad_alloc.
    void makeTriangles();
    int readEdges(BinaryStreamReader &in);
    // The edges and triangles name each other: no edge repeats another's vertex pair and
    // every live triangle has its three edges.
    int checkEdgeWeb();

    // The vertices read, by their number in the file.
    std::vector<StlVertex *> m_vertices;
    // Where a triangle list read starts in m_corners, in triangles.
    struct ListRead
    {
        StlShell *shell;
        bool secondList;
        std::size_t first;
        std::uint32_t count;
    };
    // The corners of every triangle list read, as vertex numbers in file order, and the
    // lists they fill.
    std::vector<std::uint32_t> m_corners;
    std::vector<ListRead> m_lists;
    static StlShell::TriangleList &listOf(const ListRead &read);
};

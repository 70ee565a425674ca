#pragma once

#include "FacetBox.h"
#include "FileHandling.h"
#include "HugePages.h"
#include "PercentProgress.h"
#include "PlyHeader.h"
#include "Point3d.h"
#include "SplitPartFile.h"

#include <cstdint>
#include <string>
#include <vector>

class MappedFile;
class PlyBody;
class QIODevice;
class SplitVertexNumbers;
class SplittingFilePly;
class StlTriangle;
class StlVertex;

// Reads PLY files (text, binary little- and big-endian) into one mesh object and writes
// it as text or binary PLY in the host's byte order. Vertices and faces go straight into
// the object's arrays; edges and shells are left to the caller.
//
// Files: PlyFileHandling.cpp (load, estimate, readers), PlyFileHandlingWriter.cpp (the
// writer), PlyFileHandlingSplit.cpp (the glance at a file too large to load and its split
// into part files, with SplittingFilePly); the header and body walks are PlyHeader and
// PlyBody, and what their users share is in PlyReading.
class PlyFileHandling : public FileHandling
{
public:
    PlyFileHandling();
    PlyFileHandling(const QString &filePath, StlObject *stlObj);
    // Frees the vertex records a body read made and no load handed to the object.
    ~PlyFileHandling() override;

    int load() override;
    // The first step of a load on its own: the header, then the element data into the
    // reader's arrays, before the mesh's records are made (polygons aside, whose corners
    // are triangulated as they come). False, logged, when the file cannot be read so.
    bool readBody();
    // 330 bytes per face of the last face element; 0 when the header cannot be read.
    std::int64_t estimateMemory(VBaseStream *stream = nullptr) override;
    int loadAsciiFile() override;
    int loadBinaryFile() override;
    // Every vertex, and every triangle StlObject::isValidTriangle accepts, through
    // _transform when one is set.
    int saveAsciiFile() override;
    int saveBinaryFile() override;

    // --- glance and split (PlyFileHandlingSplit.cpp) ----------------------------------

    // Reads the vertices (x, y, z as the loader finds them), their box and its longest axis,
    // the face count and where the face data starts into the SplittingFilePly: 1 done, 4
    // memory short, 0 failure (logged), also for a file without faces.
    int glanceLoading() override;
    int glanceLoadingAscii();
    int glanceLoadingBinary();
    // After a glance, with partCount and outputFolder set: writes each triangle, with the
    // vertices it uses, to the part its centroid falls in; text sources give text parts,
    // binary ones binary parts in the host's byte order. 1 done; 2 a part file cannot be
    // written; 3 memory short; 0 failure (logged): no parts, no output folder, nothing to
    // cut, an unreadable source, a face that is no triangle or names a vertex the glance
    // did not see.
    int doSplittingFile() override;
    // Creates part files <folder>/<name>_<i>.ply, each with a header declaring 0 vertices
    // and 0 faces, padded so that the real counts can be written in place; false, logged,
    // when one cannot be created.
    bool openSplitPartFiles(SplitParts &parts, bool binary);
    int splitAsciiFile();
    int splitBinaryFile();

    static constexpr std::int64_t BytesPerTriangle = 330;
    // Larger faces are refused: it keeps polygon triangulation bounded.
    static constexpr std::int64_t MaxFaceCorners = 512;

    PlyHeader _header;
    std::uint32_t _position = 0; // body bytes read, for progress
    bool _swapBytes = false;

private:
    // The header of the file's bytes into _header, checked against the body's size;
    // false, logged under function, when it cannot be read so.
    bool parseHeader(const unsigned char *data, std::int64_t size, const char *function);
    // Which bodies a load accepts.
    enum class BodyKind { Any, Text, Binary };
    int loadBody(BodyKind accepted, const char *function);
    // The file mapped and its header read, of a kind the load accepts; false, logged.
    bool openBody(MappedFile &file, BodyKind accepted, const char *function);
    // Every element of the mapped body, in header order, into the reader's arrays.
    bool readElements(MappedFile &file, const char *function);
    bool readElement(PlyBody &body, const PlyElement &element, bool binary);
    bool readVertices(PlyBody &body, const PlyElement &element, bool binary, const char *function);
    // Binary vertices of three float coordinates and no colour, read on the cores in pieces
    // of the body.
    bool readFloatPositions(PlyBody &body, const PlyElement &element, const std::vector<int> &roles,
                            const char *function);
    bool readFaces(PlyBody &body, const PlyElement &element, bool binary, const char *function);
    // Binary faces of a uchar count and int or uint indices only.
    bool readPlainBinaryFaces(PlyBody &body, const PlyElement &element, const char *function);
    // The leading plain binary faces that are triangles naming vertices that exist, read on
    // the cores in pieces of the body: their count, the body standing after them.
    std::uint32_t readTrianglesOnCores(PlyBody &body, const PlyElement &element);

    bool readAsciiVertex(PlyBody &body, const PlyElement &element);
    bool readBinaryVertex(PlyBody &body, const PlyElement &element);
    bool readAsciiFace(PlyBody &body, const PlyElement &element);
    bool readBinaryFace(PlyBody &body, const PlyElement &element);
    bool readBinaryTristrips(PlyBody &body, const PlyElement &element);
    bool skipElement(PlyBody &body, const PlyElement &element, bool binary);
    // One checked index list of a face: 3 corners make a triangle, more a polygon
    // triangulated in the plane of its corners. Throws std::bad_alloc.
    void takeFace(const std::vector<std::int64_t> &corners);
    // Ear-clipped triangles of the polygon, loose (the caller owns them); false when the
    // clipping stopped before the polygon was used up.
    bool triangulatePolygon(const std::vector<StlVertex *> &corners, std::vector<StlTriangle *> &triangles);
    bool checkIndex(std::int64_t index, const PlyElement &element, std::uint32_t item, const char *function) const;
    // The triangle (i0, i1, i2) of checked file vertex numbers, made when the load
    // finishes. Throws std::bad_alloc.
    void addTriangle(std::int64_t i0, std::int64_t i1, std::int64_t i2);
    void reportBodyProgress(const PlyBody &body);
    bool finishLoad(const char *function);

    void prepareHeader(bool binary, std::uint32_t vertexCount, std::uint32_t faceCount, PlyHeader &header) const;
    static void writeHeader(const PlyHeader &header, std::string &out);
    bool writeVertices(QIODevice &file, std::string &out, bool binary);
    bool writeFaces(QIODevice &file, std::string &out, bool binary);
    int saveFile(bool binary);

    SplittingFilePly &splitting() const;
    int glanceBody(bool binary, const char *function);
    // The vertices from where body stands (at, in memory), their box and its axis.
    bool glanceVertices(PlyBody &body, const unsigned char *at, const PlyElement &element, bool binary,
                        const char *function);
    bool glanceVerticesInOrder(PlyBody &body, const PlyElement &element, bool binary, const char *function);
    // A text element without lists read in pieces on the cores, body then moved past it;
    // false, with body where it stood and nothing logged, where the element does not read
    // whole (the read in order then says why).
    bool glanceTextVerticesOnCores(PlyBody &body, const unsigned char *at, const PlyElement &element);
    int splitBody(bool binary, const char *function);
    // The parts' face lists emptied, room reserved in them and in numbers.
    void prepareSplitParts(const PlyElement &face, SplitVertexNumbers &numbers);
    bool splitFaces(MappedFile &file, PlyBody &body, const PlyElement &face, bool binary,
                    SplitVertexNumbers &numbers, const char *function);
    // A text face element of triangles read in pieces on the cores from at, and numbered in
    // order; false, with nothing logged, where a piece does not read whole (the read in
    // order then says why); the parts' lists and numbers must then start again.
    bool splitTextFacesOnCores(MappedFile &file, const unsigned char *at, const PlyElement &face,
                               SplitVertexNumbers &numbers);
    // Each part's vertices and faces, then its header with the real counts in place, then
    // the parts closed: false, logged, when a write fell short.
    bool closeSplitPartFiles(SplitParts &parts, bool binary, const SplitVertexNumbers &numbers,
                             const char *function);

    // A vertex as the file gives it; its record is made when a polygon needs it or, for
    // the others, at the end in the order the faces first name them, so that the vertices
    // of neighbouring triangles lie close together in memory.
    struct VertexData
    {
        float position[3];
        std::uint8_t colour[3];
    };
    // The record of the file's vertex i, made on first call. Throws std::bad_alloc.
    StlVertex *vertexRecord(std::size_t i);
    // The record of the file's vertex i, made in memory from the vertex pool.
    void makeVertexRecord(std::size_t i, void *memory);
    // The file vertices that have no record yet, in the order the faces first name them,
    // then those no face names, in file order.
    std::vector<std::uint32_t> verticesInFirstUse() const;
    // Every vertex record made and handed to the object, which owns them even when making
    // them failed (false, logged under function).
    bool handVerticesToObject(const char *function);

    Platform::UnwrittenList<VertexData> m_vertexData; // the vertex element's, in file order
    std::vector<StlVertex *> m_vertices;  // their records, null until made
    Point3d m_reference;                 // the first finite vertex: volumes are taken about it
    FacetBox m_box;                      // of the finite vertices
    std::vector<StlVertex *> m_polygon;           // the corners of the face being triangulated
    std::vector<StlTriangle *> m_polygonTriangles; // its loose triangles
    std::uint32_t m_unfinishedPolygons = 0;
    std::vector<std::uint32_t> m_corners; // three object vertex numbers per triangle, in file order
    std::uint32_t m_firstVertexIndex = 0; // the object's number of the file's first vertex
    std::int64_t m_bodySize = 0;
    PercentProgress m_progress{0};
};

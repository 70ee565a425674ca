#pragma once

#include "Matrix4d.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

class SegmentContourList;
class StlObject;
class StlTriangle;
class StlVertex;

// The triangles of a mesh with their corners moved through a matrix, in records of their
// own: slicing a virtual copy reads these and never writes the source it shares with
// other copies, its drawing and its tasks. The records keep the mesh's array order, its
// deleted flags and its vertex sharing; they have no edges, shells or vertex lists.
class MappedTriangles
{
public:
    // Every triangle of the mesh, on the cores.
    MappedTriangles(const StlObject &mesh, const Matrix4d &matrix);
    // Only the live triangles whose moved corners come within margin of the height h:
    // those a cut at h can meet.
    MappedTriangles(const StlObject &mesh, const Matrix4d &matrix, double h, double margin);
    ~MappedTriangles();
    MappedTriangles(const MappedTriangles &) = delete;
    MappedTriangles &operator=(const MappedTriangles &) = delete;

    StlTriangle *const *array() const { return m_array.data(); }
    std::size_t count() const { return m_array.size(); }
    // The lowest and highest moved corner of the live triangles whose corners are all
    // finite; false without one.
    bool heightRange(double &low, double &high) const;
    // The segments of the chains name the mesh's own triangles again, in place of these
    // records, which go with this object.
    void nameSourceTriangles(SegmentContourList &chains) const;

private:
    void mapVertices(const StlObject &mesh, const Matrix4d &matrix);
    // The moved record of a vertex of the mesh.
    StlVertex &moved(const StlVertex *v) const;
    void makeRecords(const std::vector<const StlTriangle *> &sources);

    std::unique_ptr<StlVertex[]> m_vertices;
    // Positions in the vertex list, for a mesh whose vertices do not all carry their own;
    // empty when they do.
    std::unordered_map<const StlVertex *, std::size_t> m_vertexNumbers;
    std::unique_ptr<StlTriangle[]> m_triangles;
    std::vector<StlTriangle *> m_array;
    // The mesh's triangle each record stands for.
    std::vector<const StlTriangle *> m_sources;
};

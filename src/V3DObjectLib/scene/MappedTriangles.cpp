/*
 * Bakes a matrix into private copies of a mesh's vertices and triangles, so that a cut can work on
 * them. Both constructors move the vertices first, because the triangle records take pointers into
 * that array. Record i, array entry i and source i belong together, which lets the segments of a
 * cut be pointed back at the mesh afterwards.
 */
#include "MappedTriangles.h"

#include "HeightBuckets.h"
#include "ParallelLoop.h"
#include "SegmentChain.h"
#include "SegmentContourList.h"
#include "SliceSegment.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <functional>

// Every vertex is moved once, into a record of its own at its place in the mesh's list,
// and the triangle records name those: triangles that share a corner share the moved
// corner bit for bit, as they do in a mesh baked through the same matrix.

namespace {

// A single vertex whose index differs from its list position sends the whole mesh through the map
// in moved().
bool verticesKnowTheirPlaces(const std::deque<StlVertex *> &vertices)
{
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (vertices[i]->index() != static_cast<int>(i))
            return false;
    return true;
}

} // namespace

MappedTriangles::MappedTriangles(const StlObject &mesh, const Matrix4d &matrix)
{
    mapVertices(mesh, matrix);
    makeRecords(std::vector<const StlTriangle *>(mesh.triangleArray(), mesh.triangleArray() + mesh.triangleCount()));
}

MappedTriangles::MappedTriangles(const StlObject &mesh, const Matrix4d &matrix, double h, double margin)
{
    mapVertices(mesh, matrix);
    std::vector<const StlTriangle *> sources;
    for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i) {
        const StlTriangle &t = *mesh.triangleArray()[i];
        if (t.isDeleted())
            continue;
        const double z0 = moved(t.vertex(0)).z, z1 = moved(t.vertex(1)).z, z2 = moved(t.vertex(2)).z;
        // With h = 10 and margin = 0.5, a triangle spanning 10.4 to 12 is kept and one spanning
        // 10.6 to 12 is dropped.
        if (std::min({z0, z1, z2}) <= h + margin && std::max({z0, z1, z2}) >= h - margin)
            sources.push_back(&t);
    }
    makeRecords(sources);
}

MappedTriangles::~MappedTriangles() = default;

void MappedTriangles::mapVertices(const StlObject &mesh, const Matrix4d &matrix)
{
    const std::deque<StlVertex *> &vertices = mesh.vertices();
    m_vertices.reset(new StlVertex[vertices.size()]);
    // Filled on one thread before any lookup; the parallel loop in makeRecords then only reads the
    // map.
    if (!verticesKnowTheirPlaces(vertices))
        for (std::size_t i = 0; i < vertices.size(); ++i)
            m_vertexNumbers.emplace(vertices[i], i);
    // Each pass writes only its own slot i, so the loop needs no lock.
    Parallel::forEach(vertices.size(), [&](std::size_t i) {
        const Point3d p = matrix.map(vertices[i]->position());
        StlVertex &v = m_vertices[i];
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
    });
}

StlVertex &MappedTriangles::moved(const StlVertex *v) const
{
    // The vertex must be in the mesh's list: at() throws for a stranger, while the index path does
    // not check.
    return m_vertices[m_vertexNumbers.empty() ? std::size_t(v->index()) : m_vertexNumbers.at(v)];
}

void MappedTriangles::makeRecords(const std::vector<const StlTriangle *> &sources)
{
    m_sources = sources;
    m_triangles.reset(new StlTriangle[sources.size()]);
    m_array.resize(sources.size());
    Parallel::forEach(sources.size(), [&](std::size_t i) {
        const StlTriangle &source = *sources[i];
        StlTriangle &record = m_triangles[i];
        for (int c = 0; c < 3; ++c)
            record.setVertex(c, &moved(source.vertex(c)));
        record.setFlags(source.flags());
        // This is the source's number, not i: after the height filter, record 0 may carry index 7.
        record.setIndex(source.index());
        m_array[i] = &record;
    });
}

bool MappedTriangles::heightRange(double &low, double &high) const
{
    bool found = false;
    for (const StlTriangle *t : m_array) {
        double l, h;
        if (!sliceableHeights(*t, l, h))
            continue;
        // The first usable triangle overwrites whatever the caller passed in; without one, low and
        // high stay untouched.
        low = found ? std::min(low, l) : l;
        high = found ? std::max(high, h) : h;
        found = true;
    }
    return found;
}

void MappedTriangles::nameSourceTriangles(SegmentContourList &chains) const
{
    const StlTriangle *first = m_triangles.get();
    const StlTriangle *end = first + m_array.size();
    for (std::size_t c = 0; c < chains.size(); ++c) {
        const SegmentChain &chain = *chains.chain(c);
        for (std::size_t s = 0; s < chain.size(); ++s) {
            SliceSegment &segment = *chain.segment(s);
            // std::less orders pointers into different arrays, where the built-in < gives no
            // guaranteed answer.
            const std::less<const StlTriangle *> before;
            // A segment already renamed points outside the records and is left alone, so a
            // repeated call changes nothing.
            if (!before(segment.triangle, first) && before(segment.triangle, end))
                segment.triangle = m_sources[std::size_t(segment.triangle - first)];
        }
    }
}

#include "StlObject.h"

#include "MeshOctree.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <cmath>

namespace {

// Below this cube side the box is a point: no octree can be built over it.
constexpr double MinimumOctreeSize = 1e-6;
// Up to this many triangles the cube is cut into 15 leaves a side; above it the leaf
// grows with the square root of the count, so that leaves hold about as many triangles.
constexpr std::uint32_t SmallMeshTriangles = 10000;

double octreeCellSize(double octreeSize, std::uint32_t triangles)
{
    if (triangles <= SmallMeshTriangles)
        return octreeSize / 15;
    const int cellsPerSide = static_cast<int>(static_cast<float>(std::sqrt(double(triangles / 60))));
    return octreeSize / cellsPerSide;
}

} // namespace

// The calculation tasks that own the octree; a new request for one of them stops a build.
bool StlObject::isOctreeTaskRestarting() const
{
    return isCalcTaskRestarting(0) || isCalcTaskRestarting(4) || isCalcTaskRestarting(6);
}

// octreeSize := the box diagonal; a box too small for an octree is taken once more from
// the shells. False when it stays too small.
bool StlObject::takeOctreeSizeFromBox()
{
    m_octreeSize = (m_boundingBoxMax - m_boundingBoxMin).length();
    if (m_octreeSize < MinimumOctreeSize) {
        updateBoundingBox(false);
        m_octreeSize = (m_boundingBoxMax - m_boundingBoxMin).length();
    }
    return m_octreeSize >= MinimumOctreeSize;
}

// The octree cube centred on the box, and an empty tree when there is none.
void StlObject::prepareOctree()
{
    m_centre = (m_boundingBoxMin + m_boundingBoxMax) * 0.5;
    m_octreeOrigin = m_centre.plusScalar(-m_octreeSize / 2);
    if (!m_octree) {
        m_octree = new MeshOctree();
        m_octreeCellSize = octreeCellSize(m_octreeSize, m_triangleCount);
    }
}

int StlObject::buildOctree(bool deleteFirst)
{
    m_octreeBusy = true;
    if (deleteFirst)
        deleteOctree();
    if (!takeOctreeSizeFromBox()) {
        m_octreeBusy = false;
        return 0;
    }
    prepareOctree();
    m_vertexCount = static_cast<std::uint32_t>(m_vertices.size());
    for (StlVertex *v : m_vertices) {
        if (isOctreeTaskRestarting()) {
            deleteOctree();
            break;
        }
        m_octree->insert(m_octreeCellSize, m_octreeOrigin, m_octreeSize, v);
    }
    m_octreeBusy = false;
    return 0;
}

int StlObject::buildTriangleOctree()
{
    if (!takeOctreeSizeFromBox())
        return 0;
    m_octreeBusy = true;
    prepareOctree();
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        if (isOctreeTaskRestarting()) {
            deleteOctree();
            break;
        }
        StlTriangle *t = m_triangles[i];
        if (!t->isDeleted())
            m_octree->insertTriangle(m_octreeCellSize, m_octreeOrigin, m_octreeSize, t);
    }
    m_octreeBusy = false;
    return 0;
}

int StlObject::rebuildOctree()
{
    deleteOctree();
    buildOctree(false);
    buildTriangleOctree();
    return 0;
}

StlVertex *StlObject::findOrAddVertex(const Point3d &point)
{
    StlVertex *v = nullptr;
    bool created = false;
    if (m_octree)
        v = m_octree->findOrAddVertex(m_octreeCellSize, m_octreeOrigin, m_octreeSize, point, created);
    if (!v) {
        // Outside the octree's cube, or no octree: a vertex that no search will find.
        v = new StlVertex(point);
        created = true;
    }
    if (created)
        appendVertex(v);
    return v;
}

int StlObject::insertVertices(const std::vector<StlVertex *> &vertices)
{
    if (!m_octree)
        return 0;
    for (StlVertex *v : vertices) {
        v->setIndex(static_cast<int>(m_vertices.size()));
        m_vertices.push_back(v);
        m_octree->insert(m_octreeCellSize, m_octreeOrigin, m_octreeSize, v);
    }
    m_vertexCount = static_cast<std::uint32_t>(m_vertices.size());
    return 0;
}

void StlObject::appendVertex(StlVertex *v)
{
    v->setIndex(static_cast<int>(m_vertices.size()));
    m_vertices.push_back(v);
    ++m_vertexCount;
}

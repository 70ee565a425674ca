#include "StlObject.h"

#include "ParallelLoop.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <vector>

// After a reduction the mesh holds soft-deleted triangles, Retired edges and vertices
// without triangles. Rebuilding from the live triangles drops all of them; a reduction
// that deleted little only drops the vertices.

void StlObject::rebuildFromLiveTriangles()
{
    constexpr std::size_t FacetFloats = 12;
    // Each block of the triangle list writes its live facets where they go in list order.
    const Parallel::Blocks blocks = Parallel::blocksFor(m_triangleCount, FacetFloats);
    const std::vector<std::size_t> first =
        Parallel::firstOutputOfMatches(blocks, [this](std::size_t i) { return !m_triangles[i]->isDeleted(); });
    std::vector<float> records(FacetFloats * first.back());
    Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
        float *out = records.data() + FacetFloats * first[b];
        for (std::size_t i = begin; i < end; ++i) {
            const StlTriangle *t = m_triangles[i];
            if (t->isDeleted())
                continue;
            Point3d n;
            t->getNormal(n);
            for (double c : {n.x, n.y, n.z})
                *out++ = static_cast<float>(c);
            for (int k = 0; k < 3; ++k) {
                const StlVertex *v = t->vertex(k);
                for (double c : {v->x, v->y, v->z})
                    *out++ = static_cast<float>(c);
            }
        }
    });
    // The border-edge and hole lists and the near pairs point into the old records.
    clearMesh();
    m_nearBadEdgeRecords.clear();
    m_area = 0;
    m_volume = 0;

    std::vector<float *> facets;
    facets.reserve(records.size() / FacetFloats);
    for (std::size_t at = 0; at < records.size(); at += FacetFloats)
        facets.push_back(records.data() + at);
    loadTriangles(facets, true);
}

void StlObject::dropOrphanVertices()
{
    // Hole loops and near pairs may name the vertices about to go.
    releaseHoleLoops();
    m_nearBadEdgeRecords.clear();
    bool any = false;
    for (StlVertex *v : m_vertices)
        if (!v->hasLiveTriangle()) {
            v->setIndex(-1);
            any = true;
        }
    if (!any)
        return;
    forgetDroppedVertices();
    std::size_t kept = 0;
    for (StlVertex *v : m_vertices) {
        if (v->index() < 0) {
            delete v;
            continue;
        }
        v->setIndex(static_cast<int>(kept));
        m_vertices[kept++] = v;
    }
    m_vertices.resize(kept);
    m_vertexCount = static_cast<std::uint32_t>(kept);
}

// Soft-deleted triangles and Retired edges keep naming the vertices of the fans they
// left; copies read them, so they are told the vertices (index -1) are gone.
void StlObject::forgetDroppedVertices()
{
    const auto dropped = [](const StlVertex *v) { return v && v->index() < 0; };
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        StlTriangle *t = m_triangles[i];
        if (t->isDeleted())
            for (int k = 0; k < 3; ++k)
                if (dropped(t->vertex(k)))
                    t->setVertex(k, nullptr);
    }
    for (std::uint32_t i = 0; i < m_edgeCount; ++i) {
        StlEdge *e = m_edges[i];
        if (e->isRetired())
            for (int k = 0; k < 2; ++k)
                if (dropped(e->vertex(k)))
                    e->setVertex(k, nullptr);
    }
}

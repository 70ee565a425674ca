/*
 * Fills a triangle snapshot's slots with edge and corner snapshots that saved neighbours in the
 * recording share.
 */
#include "StlTriangle.h"

#include "MeshCopyStore.h"

void StlTriangle::saveEdgesTo(MeshCopyStore &store, TriangleSnapshot &snapshot) const
{
    // A missing edge leaves its slot null.
    for (int slot = 0; slot < 3; ++slot)
        snapshot.edges[slot] = store.recordEdge(m_edges[slot]);
}

void StlTriangle::saveVerticesTo(MeshCopyStore &store, TriangleSnapshot &snapshot) const
{
    for (int slot = 0; slot < 3; ++slot)
        snapshot.vertices[slot] = store.recordVertex(m_vertices[slot]);
}

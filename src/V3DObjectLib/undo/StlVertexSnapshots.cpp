#include "StlVertex.h"

#include "MeshCopyStore.h"
#include "StlTriangle.h"

std::uint32_t StlVertex::saveTrianglesTo(MeshCopyStore &store) const
{
    std::uint32_t saved = 0;
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        StlTriangle *t = triangleAt(i);
        // State 1: saved already in this recording; any other: busy with the running pass.
        if (t->isDeleted() || t->passState() != 0)
            continue;
        t->setPassState(1);
        TriangleSnapshot &snapshot = store.recordTriangle(t);
        t->saveEdgesTo(store, snapshot);
        t->saveVerticesTo(store, snapshot);
        ++saved;
    }
    return saved;
}

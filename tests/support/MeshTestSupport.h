#pragma once

#include "MeshShapes.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <map>
#include <utility>
#include <vector>

// An object whose protected state the tests may read and set.
class TestObject : public StlObject
{
public:
    using StlObject::m_borderEdges;
    using StlObject::m_boundingBoxMin;
    using StlObject::m_meshShared;
    using StlObject::m_nearBadEdges;
    using StlObject::m_octreeCellSize;
    using StlObject::m_shells;
};

// Gives every triangle of the object its three edges, one record per vertex pair,
// and adds the edges to the object in order of creation.
inline void connectEdges(StlObject &object)
{
    std::map<std::pair<StlVertex *, StlVertex *>, StlEdge *> edges;
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        StlTriangle *t = object.triangleAt(i);
        for (int slot = 0; slot < 3; ++slot) {
            StlVertex *a = t->vertex(slot);
            StlVertex *b = t->vertex((slot + 1) % 3);
            const auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
            StlEdge *&e = edges[key];
            if (!e) {
                e = new StlEdge(a, b);
                object.addEdge(e);
            }
            e->addTriangle(t);
            t->setEdge(slot, e);
        }
    }
}

// The closed cube [0, size]^3 as 12 outward-facing triangles outside any shell, with its
// 8 vertices (vertex x + 2y + 4z) and 18 edges (MeshShapes::cube).
inline void buildCube(StlObject &object, double size = 1.0)
{
    MeshShapes::addShape(object, MeshShapes::cube(size));
    connectEdges(object);
}

// Sum of the areas of the triangles that are not deleted.
inline double liveTriangleArea(const StlObject &object)
{
    double area = 0;
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i)
        if (!object.triangleAt(i)->isDeleted())
            area += object.triangleAt(i)->area();
    return area;
}

// The corners of the live triangles in array order: two meshes alike down to the order in
// which their triangles were made.
inline std::vector<Point3d> liveCorners(const StlObject &object)
{
    std::vector<Point3d> corners;
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        const StlTriangle *t = object.triangleAt(i);
        if (!t->isDeleted())
            for (int k = 0; k < 3; ++k)
                corners.push_back(t->vertex(k)->position());
    }
    return corners;
}

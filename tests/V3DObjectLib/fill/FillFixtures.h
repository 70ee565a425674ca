#pragma once

#include "HoleLoop.h"
#include "MeshTestSupport.h"
#include "StlShell.h"
#include "StlVertex.h"

#include <vector>

// An object whose hole list the fill tests set up, with vertices added one by one.
class FillObject : public TestObject
{
public:
    using StlObject::m_holes;

    StlVertex *newVertex(const Point3d &p)
    {
        auto *v = new StlVertex(p);
        addVertex(v);
        return v;
    }
    std::vector<StlVertex *> verticesAt(const std::vector<Point3d> &points)
    {
        std::vector<StlVertex *> out;
        for (const Point3d &p : points)
            out.push_back(newVertex(p));
        return out;
    }
};

// A loop over the vertices in order, measured (normal from its winding, planar when
// flat) and with every corner judged against that normal.
inline HoleLoop *planarLoop(StlObject *owner, const std::vector<StlVertex *> &vertices)
{
    auto *loop = new HoleLoop(owner);
    loop->buildFromPoints(vertices);
    loop->computeCenterAndNormal();
    loop->updateNodes();
    return loop;
}

// The shape with its edges and shells, as the importer leaves a mesh.
inline void buildMesh(StlObject &object, const MeshShape &shape)
{
    MeshShapes::addShape(object, shape);
    connectEdges(object);
    object.buildShells(false);
}

// Traces every hole of the object's shells and hands the loops to the hole list, as the
// hole diagnosis does.
inline void listTracedHoles(FillObject &object)
{
    object.traceShellHoles();
    for (StlShell *s : object.shells()) {
        object.m_holes.insert(object.m_holes.end(), s->holeLoops().begin(), s->holeLoops().end());
        s->clearHoleWork();
    }
}

// Border edges of the edge array.
inline int borderEdgeCount(const StlObject &object)
{
    int count = 0;
    for (std::uint32_t i = 0; i < object.edgeCount(); ++i)
        if (object.edgeArray()[i]->kind() == EdgeKind::Border)
            ++count;
    return count;
}

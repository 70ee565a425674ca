#pragma once

#include "HoleLoop.h"
#include "HoleLoopConsistency.h"
#include "HoleNode.h"
#include "StlVertex.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Vertices outside any mesh for the loop tests: without triangles their vertex normal is
// zero, so only the loop normal or the cosine tests judge their corners.
class FreeVertices
{
public:
    StlVertex *add(double x, double y, double z = 0)
    {
        m_vertices.push_back(std::make_unique<StlVertex>(x, y, z));
        return m_vertices.back().get();
    }
    // One vertex per point, in order.
    std::vector<StlVertex *> add(const std::vector<Point3d> &points)
    {
        std::vector<StlVertex *> out;
        for (const Point3d &p : points)
            out.push_back(add(p.x, p.y, p.z));
        return out;
    }

private:
    std::vector<std::unique_ptr<StlVertex>> m_vertices;
};

// The vertices of the ring from node 0 following next.
inline std::vector<StlVertex *> ringOf(const HoleLoop &loop)
{
    std::vector<StlVertex *> out;
    loop.collectPoints(out);
    return out;
}

// Live hole nodes in the process: a test compares before and after to find leaks and
// double frees of the pool.
inline std::size_t liveNodes() { return HoleNode::recordPool().liveBlocks(); }

// The positions of the ring as "x,y" with the stream's default formatting, for readable
// comparisons of planar loops.
inline std::vector<std::string> ringXY(const HoleLoop &loop)
{
    std::vector<std::string> out;
    for (StlVertex *v : ringOf(loop)) {
        std::ostringstream s;
        s << v->x << "," << v->y;
        out.push_back(s.str());
    }
    return out;
}

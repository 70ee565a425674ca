#pragma once

#include "MeshConsistency.h"
#include "MeshOperationTable.h"
#include "MeshOperationsFixtures.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Meshes and measures shared by the smoothing tests.

// One pass of table entry `index`, without the runner's rescale and clean-up.
inline void runEntry(StlObject &o, int index, bool markedOnly = false)
{
    meshOperationTable()[static_cast<std::size_t>(index)](o, markedOnly);
}

// The unit sphere of 8 rings and 14 segments (100 vertices, 196 triangles) with its north
// pole, vertex SpikeVertex, pushed out to radius SpikeRadius, and a lone triangle far away
// (vertices LoneVertex to LoneVertex + 2) in a shell of its own. The spike
// comes first, so that the vertex entries move it before its neighbours.
constexpr int SpikeVertex = 0;
constexpr double SpikeRadius = 1.3;
constexpr std::uint32_t LoneVertex = 100;

inline void buildSpikySphere(TestObject &o)
{
    MeshShape shape = MeshShapes::sphere({}, 1, 8, 14);
    shape.positions[SpikeVertex] = shape.positions[SpikeVertex] * SpikeRadius;
    MeshShapes::addShape(o, shape, addShell(o));
    MeshShapes::addShape(o, MeshShape{{{5, 5, 5}, {6, 5, 5}, {5, 6.5, 5.5}}, {{0, 1, 2}}}, addShell(o));
    connectEdges(o);
    o.updateBoundingBox(false);
}

inline std::vector<Point3d> positionsOf(const StlObject &o)
{
    std::vector<Point3d> out;
    for (std::uint32_t i = 0; i < o.vertexCount(); ++i)
        out.push_back(o.vertexAt(i)->position());
    return out;
}

inline bool allFinite(const StlObject &o)
{
    for (const Point3d &p : positionsOf(o))
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

// The largest distance a vertex moved from before.
inline double largestMove(const StlObject &o, const std::vector<Point3d> &before)
{
    double largest = 0;
    for (std::uint32_t i = 0; i < o.vertexCount(); ++i)
        largest = std::max(largest, std::sqrt(o.vertexAt(i)->position().squaredDistance(before[i])));
    return largest;
}

// The number of valid triangles whose stored normal is not the one their corners give.
inline int staleNormals(const StlObject &o)
{
    int stale = 0;
    for (std::uint32_t i = 0; i < o.triangleCount(); ++i) {
        const StlTriangle *t = o.triangleAt(i);
        if (!o.isValidTriangle(t))
            continue;
        const Point3d p0 = t->vertex(0)->position();
        Point3d fresh = (t->vertex(1)->position() - p0).cross(t->vertex(2)->position() - p0);
        fresh.makeUnit();
        if (!t->normal()->isWithin(fresh, 1e-12))
            ++stale;
    }
    return stale;
}

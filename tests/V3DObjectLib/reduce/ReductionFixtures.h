#pragma once

#include "../mesh/ShellEditFixtures.h"

#include "MeshConsistency.h"
#include "MeshShapes.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Meshes for the triangle reduction, loaded as an import loads them (welded facets, edges,
// shells), and the checks every reduction must pass.

inline std::vector<Corners> cornersOf(const MeshShape &shape)
{
    std::vector<Corners> out;
    for (const auto &f : shape.faces)
        out.push_back({shape.positions[f[0]], shape.positions[f[1]], shape.positions[f[2]]});
    return out;
}

inline void loadShape(StlObject &object, const MeshShape &shape) { buildFromCorners(object, cornersOf(shape)); }

// The open grid of MeshShapes::grid(n) with the inner corners at x > flatUpTo lifted in a
// checkerboard: the left part is flat, every vertex of the right part stands out.
inline MeshShape halfBumpyGrid(int n, double flatUpTo)
{
    MeshShape shape = MeshShapes::grid(n);
    for (Point3d &p : shape.positions)
        if (p.x > flatUpTo && p.x < n && p.y > 0 && p.y < n)
            p.z = 0.1 + 0.1 * double((int(p.x) + int(p.y)) % 2);
    return shape;
}

// The grid of MeshShapes::grid(n) folded up at right angles along y = fold: the corners
// beyond the fold line stand in the wall y = fold, so the line is a crease.
inline MeshShape foldedGrid(int n, int fold)
{
    MeshShape shape = MeshShapes::grid(n);
    for (Point3d &p : shape.positions)
        if (p.y > fold) {
            p.z = p.y - fold;
            p.y = fold;
        }
    return shape;
}

inline int edgesOfKind(const StlObject &object, EdgeKind kind)
{
    int n = 0;
    for (std::uint32_t i = 0; i < object.edgeCount(); ++i)
        n += object.edgeArray()[i]->kind() == kind ? 1 : 0;
    return n;
}

// Every edge between two live triangles is run through in opposite directions by them,
// so the surface still faces one way; the first offending edge's ends otherwise.
inline std::string windingFault(const StlObject &object)
{
    std::map<std::pair<const StlVertex *, const StlVertex *>, int> directed;
    for (std::uint32_t i = 0; i < object.triangleCount(); ++i) {
        const StlTriangle *t = object.triangleAt(i);
        if (t->isDeleted())
            continue;
        for (int k = 0; k < 3; ++k)
            ++directed[{t->vertex(k), t->vertex((k + 1) % 3)}];
    }
    for (const auto &entry : directed)
        if (entry.second > 1)
            return "edge " + std::to_string(entry.first.first->index()) + "-" +
                   std::to_string(entry.first.second->index()) + " run twice one way";
    return "";
}

// What every reduction leaves, once the caller has rebuilt the shells as the scene
// object does: a consistent mesh whose vertex list holds exactly the used vertices.
inline void expectTidyAfterReduction(StlObject &object)
{
    object.buildShells(false);
    EXPECT_EQ(checkMeshConsistency(object), "");
    EXPECT_EQ(object.vertexCount(), object.vertices().size());
    for (std::size_t i = 0; i < object.vertices().size(); ++i) {
        const StlVertex *v = object.vertices()[i];
        EXPECT_EQ(v->index(), int(i));
        EXPECT_TRUE(v->hasLiveTriangle()) << "vertex " << i;
    }
}

// The vertex at p that still has a live triangle (a removed one may wait in the list).
inline StlVertex *vertexAt(const StlObject &object, const Point3d &p)
{
    for (StlVertex *v : object.vertices())
        if (v->hasLiveTriangle() && v->position().isSame(p))
            return v;
    return nullptr;
}

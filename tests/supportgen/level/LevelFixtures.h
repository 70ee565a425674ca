#pragma once

#include "LevelSupport.h"
#include "LevelSupportMesh.h"
#include "MeshConsistency.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// What a group of a level table's records make as a mesh of their own.
struct LevelSolidReport
{
    int borderEdges = 0;
    double volume = 0;
    std::size_t shells = 0;
    std::string consistency;
};

// Triangles [first, first + count) of the list copied into a fresh mesh (a vertex record
// stays one vertex, nothing is merged by position), with its edges and shells.
inline LevelSolidReport levelSolidOf(const std::vector<StlTriangle *> &triangles, std::size_t first, std::size_t count)
{
    StlObject mesh;
    std::map<const StlVertex *, StlVertex *> copies;
    std::vector<StlVertex *> vertices;
    std::vector<StlTriangle *> copied;
    for (std::size_t i = first; i < first + count; ++i) {
        const StlTriangle *t = triangles[i];
        if (t->isDeleted())
            continue;
        StlVertex *corners[3];
        for (int k = 0; k < 3; ++k) {
            StlVertex *&copy = copies[t->vertex(k)];
            if (!copy) {
                copy = new StlVertex(t->vertex(k)->position());
                vertices.push_back(copy);
            }
            corners[k] = copy;
        }
        copied.push_back(new StlTriangle(nullptr, corners[0], corners[1], corners[2]));
    }
    mesh.setVertices(vertices);
    mesh.setTriangleArray(copied);
    mesh.buildEdges(false);
    mesh.buildShells(false);
    mesh.computeAreaAndVolume();
    LevelSolidReport report;
    report.borderEdges = mesh.collectBorderEdges();
    report.volume = mesh.volume();
    report.shells = mesh.shells().size();
    report.consistency = checkMeshConsistency(mesh);
    return report;
}

inline LevelSolidReport levelSolidOf(const std::vector<StlTriangle *> &triangles)
{
    return levelSolidOf(triangles, 0, triangles.size());
}

// The table's records, cells and table's own, borrowed.
inline std::vector<StlTriangle *> borrowedTriangles(SupportGen::LevelSupport &table)
{
    std::vector<StlTriangle *> out;
    table.collectTriangles(out, false);
    return out;
}

inline std::vector<StlVertex *> borrowedVertices(SupportGen::LevelSupport &table)
{
    std::vector<StlVertex *> out;
    table.collectVertices(out, false);
    return out;
}

// The smallest and largest corner of a group of vertices.
inline void boundsOf(const std::vector<StlVertex *> &vertices, std::size_t first, std::size_t count, Point3d &min,
                     Point3d &max)
{
    min = Point3d(1e300, 1e300, 1e300);
    max = Point3d(-1e300, -1e300, -1e300);
    for (std::size_t i = first; i < first + count; ++i) {
        const StlVertex *v = vertices[i];
        min = Point3d(std::min(min.x, v->x), std::min(min.y, v->y), std::min(min.z, v->z));
        max = Point3d(std::max(max.x, v->x), std::max(max.y, v->y), std::max(max.z, v->z));
    }
}

// The table (at the default origin and height) built into the scene's mesh: one closed mesh
// of all it generated over its rectangle, generated turned when narrower along X; the
// columns' feet (radius 0.8 about the corner points 0.25 inside the edges) stand out by
// 0.55. The table is as it was afterwards and holds nothing.
inline void expectTableMeshCoversTheRectangle(SupportGen::LevelSupport &table, bool turned)
{
    const double sizeX = table.sizeX, sizeY = table.sizeY;
    StlObject mesh;
    const SupportGen::LevelSupportMeshResult result = SupportGen::buildLevelSupportMesh(table, mesh);
    EXPECT_EQ(result.refusal, "");
    EXPECT_EQ(result.turned, turned);
    EXPECT_EQ(result.generatedTriangles, mesh.triangleCount());
    EXPECT_EQ(result.generatedVertices, mesh.vertexCount());
    EXPECT_EQ(checkMeshConsistency(mesh), "");
    EXPECT_EQ(mesh.collectBorderEdges(), 0);
    EXPECT_GT(mesh.volume(), 0);
    const double feet = 0.8 - 0.25;
    EXPECT_NEAR(mesh.boundingBoxMin()->x, 1.2 - feet, 1e-6);
    EXPECT_NEAR(mesh.boundingBoxMin()->y, 1.2 - feet, 1e-6);
    EXPECT_NEAR(mesh.boundingBoxMax()->x, 1.2 + sizeX + feet, 1e-6);
    EXPECT_NEAR(mesh.boundingBoxMax()->y, 1.2 + sizeY + feet, 1e-6);
    EXPECT_NEAR(mesh.boundingBoxMin()->z, 0, 1e-9);
    EXPECT_NEAR(mesh.boundingBoxMax()->z, 45, 1e-9);
    EXPECT_EQ(table.sizeX, sizeX);
    EXPECT_EQ(table.originY, 1.2);
    EXPECT_TRUE(borrowedTriangles(table).empty());
}

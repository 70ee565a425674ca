#pragma once

#include "ArchCylStructure.h"
#include "LevelFixtures.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// An arched table of the given footprint at (1.2, 1.2), otherwise the defaults, laid out
// (no geometry).
inline void layOutArch(SupportGen::ArchCylStructure &table, double sizeX, double sizeY)
{
    table.sizeX = sizeX;
    table.sizeY = sizeY;
    table.layoutGrid();
}

// The mean of vertices [first, first + count).
inline Point3d centreOf(const std::vector<StlVertex *> &vertices, std::size_t first, std::size_t count)
{
    Point3d sum;
    for (std::size_t i = first; i < first + count; ++i)
        sum += vertices[i]->position();
    return sum / double(count);
}

// The grid point of a laid-out table nearest to (x, y), as "line,row"; "off" unless within
// 1e-9 of it.
inline std::string gridPointOf(const SupportGen::ArchCylStructure &table, double x, double y)
{
    const long line = std::lround((x - table.lineX(0)) / table.spaceX);
    const long row = std::lround((y - table.rowY(0)) / table.spaceY);
    if (std::fabs(table.lineX(double(line)) - x) > 1e-9 || std::fabs(table.rowY(double(row)) - y) > 1e-9)
        return "off";
    return std::to_string(line) + "," + std::to_string(row);
}

// Checks that the pieces of `vertexCount` vertices and `triangleCount` triangles from the
// starts of the lists on are the first one translated in plan: the same triangles over the
// copied vertices, each vertex moved by the piece's offset, none in z. Returns the pieces'
// offsets from the first.
inline std::vector<Point3d> expectTranslatedCopies(const std::vector<StlVertex *> &vertices,
                                                   const std::vector<StlTriangle *> &triangles, std::size_t vertexFirst,
                                                   std::size_t triangleFirst, std::size_t pieces,
                                                   std::size_t vertexCount, std::size_t triangleCount)
{
    std::vector<Point3d> offsets;
    const auto placeOf = [&](const StlVertex *v, std::size_t piece) -> long {
        for (std::size_t k = 0; k < vertexCount; ++k)
            if (vertices[vertexFirst + piece * vertexCount + k] == v)
                return long(k);
        return -1;
    };
    for (std::size_t p = 0; p < pieces; ++p) {
        const std::size_t v0 = vertexFirst + p * vertexCount, t0 = triangleFirst + p * triangleCount;
        const Point3d offset = vertices[v0]->position() - vertices[vertexFirst]->position();
        offsets.push_back(offset);
        for (std::size_t k = 0; k < vertexCount; ++k) {
            const Point3d moved = vertices[v0 + k]->position() - vertices[vertexFirst + k]->position();
            EXPECT_NEAR(moved.x, offset.x, 1e-9) << "piece " << p << " vertex " << k;
            EXPECT_NEAR(moved.y, offset.y, 1e-9) << "piece " << p << " vertex " << k;
            EXPECT_EQ(moved.z, 0) << "piece " << p << " vertex " << k;
        }
        for (std::size_t q = 0; q < triangleCount; ++q)
            for (int corner = 0; corner < 3; ++corner)
                EXPECT_EQ(placeOf(triangles[t0 + q]->vertex(corner), p),
                          placeOf(triangles[triangleFirst + q]->vertex(corner), 0))
                    << "piece " << p << " triangle " << q;
    }
    return offsets;
}

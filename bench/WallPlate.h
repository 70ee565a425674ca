#pragma once

// The wall benchmarks' support surface: the underside of a 100 x 3 mm plate 100 mm up,
// meshed as a 60 x 60 grid of squares, with its outline, and the two base lines the walls
// stand on under it.
#include "MeshShapes.h"
#include "ShelledMesh.h"
#include "SupportSurface.h"
#include "SurfaceWallGround.h"

#include <cmath>
#include <vector>

class WallPlateSurface : public SupportSurface
{
public:
    using SupportSurface::m_baseHeight;
};

struct WallPlate
{
    static constexpr int Squares = 60;
    static constexpr double Height = 100;

    static MeshShape underside()
    {
        MeshShape shape = MeshShapes::reversed(MeshShapes::grid(Squares));
        for (Point3d &p : shape.positions)
            p = {p.x * 100.0 / Squares, p.y * 3.0 / Squares - 1.5, Height};
        return shape;
    }

    WallPlate()
    {
        surface.setIndex(0);
        surface.setSelectionAngle(30, true);
        std::vector<StlTriangle *> triangles;
        for (std::uint32_t i = 0; i < mesh.triangleCount(); ++i)
            triangles.push_back(mesh.triangleAt(i));
        surface.addTriangles(triangles);
        surface.tagTriangles();
        surface.setBoundaryEdges(mesh.outlineOf(surface.surfaceId()));
        surface.prepareOutline();
    }

    // One plate per benchmark program: its surface queries are what the walls measure
    // against.
    static WallPlate &instance()
    {
        static WallPlate plate;
        return plate;
    }

    static std::vector<Point2D> straightLine() { return {{0, 0}, {100, 0}}; }

    // Segments 2 mm along x and 1 mm across, alternately: 100 mm of path.
    static std::vector<Point2D> zigzagLine()
    {
        std::vector<Point2D> line{{0, -0.5}};
        const double segment = std::hypot(2.0, 1.0);
        for (int i = 1; i * segment <= 100 + 1e-9; ++i)
            line.push_back({2.0 * i, i % 2 ? 0.5 : -0.5});
        return line;
    }

    ShelledMesh mesh{underside()};
    WallPlateSurface surface;
    SurfaceWallGround<WallPlateSurface> ground{surface};
};

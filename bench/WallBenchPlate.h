#pragma once

// What the wall benchmarks share: the underside of a 100 x 3 mm plate 100 mm up (a 60 x 60
// grid of squares) as support surface 0, and the bytes a wall's sheet holds per triangle.

#include "BaseLinePoint.h"
#include "ShelledMesh.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportLine.h"
#include "SupportSurface.h"
#include "SurfaceWallGround.h"

#include <vector>

namespace WallBench {

constexpr int PlateSquares = 60;
constexpr double PlateHeight = 100;

class PlateSurface : public SupportSurface
{
public:
    using SupportSurface::m_baseHeight;
};

inline MeshShape plateUnderside()
{
    MeshShape shape = MeshShapes::reversed(MeshShapes::grid(PlateSquares));
    for (Point3d &p : shape.positions)
        p = {p.x * 100.0 / PlateSquares, p.y * 3.0 / PlateSquares - 1.5, PlateHeight};
    return shape;
}

// The plate's underside as support surface 0, with its outline.
struct Plate
{
    Plate()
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

    ShelledMesh mesh{plateUnderside()};
    PlateSurface surface;
    SurfaceWallGround<PlateSurface> ground{surface};
};

inline Plate &plate()
{
    static Plate p;
    return p;
}

// What the sheet of one wall holds per triangle: triangle and vertex records, the columns'
// vertex arrays and the wall's triangle list.
inline double bytesPerSheetTriangle(SupportGen::SupportLine &wall)
{
    using SupportGen::SlaTriangle;
    double bytes = double(wall.triangles()->capacity() * sizeof(SlaTriangle *));
    std::size_t vertices = 0;
    for (std::size_t line = 0; line < wall.baseLines().size(); ++line)
        for (const SupportGen::SupportLine::Node *node = wall.baseLines()[line]; node; node = node->next()) {
            vertices += node->item()->count();
            bytes += double(node->item()->capacity() * sizeof(SlaVertex *));
        }
    bytes += double(wall.triangles()->size() * SlaTriangle::recordPool().blockSize());
    bytes += double(vertices * SlaVertex::recordPool().blockSize());
    return bytes / double(wall.triangles()->size());
}

} // namespace WallBench

#pragma once

#include "BaseLinePoint.h"
#include "ShelledMesh.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportLine.h"
#include "SupportSurface.h"
#include "SurfaceWallGround.h"

#include <vector>

// What the wall benchmarks stand their walls under: the underside of a 100 x 3 mm plate 100 mm
// up (a 60 x 60 grid of squares) as support surface 0, with its outline; optionally over a
// box standing on the platform, so that part of a wall stands on the object.

class WallPlateSurface : public SupportSurface
{
public:
    using SupportSurface::m_baseHeight;
};

struct WallPlate
{
    static constexpr int Squares = 60;
    static constexpr double Height = 100;

    // The box's corners; none for the plate alone. The box is open at its bottom, so that only
    // the plate's underside faces down.
    explicit WallPlate(const Point3d &boxMin = {}, const Point3d &boxMax = {})
        : mesh(shape(boxMin, boxMax))
    {
        surface.setIndex(0);
        surface.setSelectionAngle(30, true);
        std::vector<StlTriangle *> triangles;
        for (std::uint32_t i = 0; i < plateTriangles; ++i)
            triangles.push_back(mesh.triangleAt(i));
        surface.addTriangles(triangles);
        surface.tagTriangles();
        surface.setBoundaryEdges(mesh.outlineOf(surface.surfaceId()));
        surface.prepareOutline();
    }

    static MeshShape shape(const Point3d &boxMin, const Point3d &boxMax)
    {
        MeshShape plate = MeshShapes::reversed(MeshShapes::grid(Squares));
        for (Point3d &p : plate.positions)
            p = {p.x * 100.0 / Squares, p.y * 3.0 / Squares - 1.5, Height};
        if (boxMax.z > boxMin.z) {
            MeshShape box = MeshShapes::box(boxMin, boxMax);
            std::vector<std::array<int, 3>> sides;
            for (const std::array<int, 3> &f : box.faces)
                if (box.positions[f[0]].z > boxMin.z || box.positions[f[1]].z > boxMin.z
                    || box.positions[f[2]].z > boxMin.z)
                    sides.push_back(f);
            box.faces = sides;
            MeshShapes::append(plate, box);
        }
        return plate;
    }

    std::uint32_t plateTriangles = 2 * Squares * Squares;
    ShelledMesh mesh;
    WallPlateSurface surface;
    SurfaceWallGround<WallPlateSurface> ground{surface};
};

// What the sheet of one wall holds per triangle: triangle and vertex records, the columns'
// vertex arrays and the wall's triangle list.
inline double bytesPerSheetTriangle(SupportGen::SupportLine &wall)
{
    double bytes = double(wall.triangles()->capacity() * sizeof(SupportGen::SlaTriangle *));
    std::size_t vertices = 0;
    for (const SupportGen::SupportLine::Node *node = wall.baseLines().front(); node; node = node->next()) {
        vertices += node->item()->count();
        bytes += double(node->item()->capacity() * sizeof(SlaVertex *));
    }
    bytes += double(wall.triangles()->size() * SupportGen::SlaTriangle::recordPool().blockSize());
    bytes += double(vertices * SlaVertex::recordPool().blockSize());
    return bytes / double(wall.triangles()->size());
}

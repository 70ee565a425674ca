#include "MeshBenchStages.h"

#include "SlaSupport.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "SupportSurface.h"
#include "SurfaceOutline.h"

#include <cmath>

// --detect-surfaces[=ANGLE]: the support surfaces of the mesh found afresh, at ANGLE
// degrees (0 to 90) when given, else at the default selection angle, and prepared as
// generation prepares them; only detection and preparation are timed. Then the number
// of surfaces, their cached area, the area they cover seen from above, and their
// triangles, outline edges (closing edges included) and closing edges.

namespace {

using Angle = std::optional<double>;

std::optional<Angle> parseSelectionAngle(const MeshBenchValueText &text)
{
    if (!text)
        return Angle();
    const std::optional<double> angle = parseNumberIn(0, 90)(text);
    if (!angle || *angle <= 0)
        return std::nullopt;
    return Angle(*angle);
}

// A fresh set and a mesh without surface numbers or edge states.
void clearSurfaces(StlObject &mesh)
{
    mesh.resetSupportParameters();
    mesh.clearSurfaceNumbers();
    mesh.resetEdgeStates();
}

MeshBenchFields detect(StlObject &mesh, const Angle &angle)
{
    SlaSupport &set = *mesh.supportSet();
    if (angle)
        set.setSelectionAngle(-1, *angle);
    mesh.detectSupportSurfaces();
    set.prepareSurfaces();
    return {};
}

double projectedArea(const SupportSurface &surface)
{
    double area = 0;
    for (const StlTriangle *t : surface.triangles())
        if (t->normal())
            area += t->area() * std::fabs(t->normal()->z);
    return area;
}

MeshBenchFields describeSurfaces(StlObject &mesh)
{
    const SlaSupport &set = *mesh.supportSet();
    double surfaceArea = 0;
    double projected = 0;
    std::int64_t triangles = 0;
    std::int64_t outlineEdges = 0;
    std::int64_t closingEdges = 0;
    for (int i = 0; i < set.surfaceCount(); ++i) {
        const SupportSurface &surface = *set.surfaceAt(i);
        surfaceArea += set.surfaceValue1(i);
        projected += projectedArea(surface);
        triangles += set.surfaceItemCount(i);
        if (const SupportGen::SurfaceOutline *outline = surface.outline()) {
            outlineEdges += std::int64_t(outline->edges().size());
            closingEdges += std::int64_t(outline->closingEdges().size());
        }
    }
    return {{"surfaces", set.surfaceCount()},     {"surface_area", surfaceArea},
            {"projected_area", projected},        {"surface_triangles", triangles},
            {"outline_edges", outlineEdges},      {"closing_edges", closingEdges}};
}

} // namespace

MeshBenchStage detectSurfacesStage()
{
    MeshBenchStage stage = meshBenchStage<Angle>(
        "detect-surfaces",
        "--detect-surfaces[=ANGLE]  finds the support surfaces afresh, at ANGLE degrees (0-90] or the default 30",
        parseSelectionAngle, detect);
    stage.prepare = clearSurfaces;
    stage.describe = describeSurfaces;
    return stage;
}

#include "MeshOperationTable.h"

#include "SmoothingProgress.h"
#include "StlObject.h"
#include "TriangleSmoothing.h"
#include "VertexSmoothing.h"

#include <exception>

std::atomic<int> smoothingPassCount{0};
std::atomic<int> smoothingCurrentPass{0};

namespace {

// An axis along which the part is this thin, before or after, is flat: it is not
// rescaled, so the rescale never divides by nothing nor blows a flat part up.
constexpr double FlatExtent = 1e-6;
// Triangles below this area are collapsed after smoothing.
constexpr double TinyTriangleArea = 1e-8;

void doNothing(StlObject &, bool) {}

Point3d extentsOf(const StlObject &object)
{
    return {object.extent(0), object.extent(1), object.extent(2)};
}

double rescaleFactor(double before, double after)
{
    return before > FlatExtent && after > FlatExtent ? before / after : 1;
}

// The normals of the valid triangles, fresh from their corners.
// Steps 2 to 4 of a run: the extents of before back, then the clean-up.
void restoreAndClean(StlObject &object, const Point3d &before)
{
    object.updateBoundingBox(false);
    const Point3d after = extentsOf(object);
    object.rescale({rescaleFactor(before.x, after.x), rescaleFactor(before.y, after.y),
                    rescaleFactor(before.z, after.z)},
                   false);
    object.collapseSmallTriangles(TinyTriangleArea);
    object.recomputeNormals();
}

} // namespace

const std::array<MeshOperation, MeshOperationCount> &meshOperationTable()
{
    static const std::array<MeshOperation, MeshOperationCount> table{
        smoothVerticesUniform,         smoothVerticesCotangent, smoothTrianglesMeanNormal, smoothTrianglesMedianNormal,
        smoothTrianglesWeightedMedian, doNothing,               doNothing};
    return table;
}

bool runMeshOperation(StlObject &object, int index, int passes, bool markedOnly)
{
    if (index < 0 || index >= MeshOperationCount || passes < 0)
        return false;
    // The box as the mesh stands now, not as it was last stored.
    object.updateBoundingBox(false);
    const Point3d before = extentsOf(object);
    const MeshOperation operation = meshOperationTable()[static_cast<std::size_t>(index)];
    smoothingPassCount = passes;
    try {
        for (int pass = 0; pass < passes; ++pass) {
            smoothingCurrentPass = pass;
            operation(object, markedOnly);
        }
    } catch (const std::exception &) {
        object.updateBoundingBox(false);
        object.recomputeNormals();
        return false;
    }
    restoreAndClean(object, before);
    return true;
}

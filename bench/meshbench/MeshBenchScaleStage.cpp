#include "MeshBenchStages.h"

#include "StlObject.h"

// --scale=F or --scale=FX,FY,FZ: the mesh scaled about the origin, with the area and volume
// that the scale leaves.
MeshBenchStage scaleStage()
{
    return meshBenchStage<std::vector<double>>(
        "scale", "--scale=F[,FY,FZ]  scales the mesh about the origin",
        parseNumberListIn({1, 3}, 1e-9, 1e9), [](StlObject &mesh, const std::vector<double> &f) -> MeshBenchFields {
            const Point3d factors = f.size() == 1 ? Point3d(f[0], f[0], f[0]) : Point3d(f[0], f[1], f[2]);
            mesh.scale(factors);
            return {{"area", mesh.area()}, {"volume", mesh.volume()}};
        });
}

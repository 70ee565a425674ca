#include "MeshBenchStages.h"

#include "BandDeletion.h"

// --delete-band=W: every live triangle whose centroid lies within W mm of the horizontal
// plane through the box centre is marked and deleted.
MeshBenchStage deleteBandStage()
{
    return meshBenchStage<double>(
        "delete-band", "--delete-band=W  deletes the triangles within W mm of the middle plane",
        parseNumberIn(std::numeric_limits<double>::min(), std::numeric_limits<double>::max()),
        [](StlObject &mesh, const double &width) -> MeshBenchFields {
            BandDeletion record;
            const BandDeletionCounts counts = deleteBand(mesh, width, record);
            return {{"deleted", counts.deleted}, {"shells", counts.shells}, {"triangles", counts.triangles}};
        });
}

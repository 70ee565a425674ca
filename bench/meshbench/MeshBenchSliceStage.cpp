#include "MeshBenchStages.h"

#include "MeshSlices.h"
#include "SliceStack.h"
#include "StlObject.h"

// --slice=LAYER_MM: the mesh cut into layers as the slice operation cuts it; the layers then
// form the mesh's slice stack, as a slice object's do. A layer height that is not a positive
// finite number is refused with the command line; one that would give too many layers for
// the file's mesh fails that file's stage with the reason.
MeshBenchStage sliceStage()
{
    return meshBenchStage<double>(
        "slice", "--slice=LAYER_MM  slices the mesh into layers LAYER_MM thick",
        parseNumberIn(std::numeric_limits<double>::min(), std::numeric_limits<double>::max()),
        [](StlObject &mesh, const double &layer) -> MeshBenchFields {
            MeshSlices slices = sliceMesh(mesh, layer);
            const MeshSliceStats stats = slices.stats;
            mesh.setSliceStack(stackOfSlices(slices, layer).release());
            return {{"layers", stats.layers},
                    {"contours", stats.contours},
                    {"open", stats.open},
                    {"slice_area", stats.sliceArea},
                    {"slice_moment", stats.sliceMoment}};
        });
}

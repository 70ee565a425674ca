#include "MeshBenchStages.h"

#include "PlanarCutter.h"
#include "SectionMeasures.h"
#include "StlObject.h"

// --section=Z: the outlines of the mesh's section with the plane z = Z, traced as the planar
// cut traces them (segments from the octree walk, crossings split, contours traced, those
// inside another dropped). The octree the walk needs is built before the timer. loops counts
// the contours traced, contours those kept; length and area are the kept ones' (area in
// the plane, an open contour closed by its last edge).
MeshBenchStage sectionStage()
{
    MeshBenchStage stage = meshBenchStage<double>(
        "section", "--section=Z  traces the outlines of the section with the plane z = Z",
        parseNumberIn(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()),
        [](StlObject &mesh, const double &z) -> MeshBenchFields {
            PlanarCutter cutter;
            cutter.setPlane({0, 0, z}, {0, 0, 1});
            cutter.source = &mesh;
            const std::size_t loops = cutter.collectSectionContours();
            const SectionMeasures measures = measureSection(cutter);
            return {{"loops", loops},
                    {"contours", cutter.contours().size()},
                    {"open", measures.open},
                    {"length", measures.length},
                    {"area", measures.area}};
        });
    stage.prepare = [](StlObject &mesh) {
        if (!mesh.hasOctree())
            mesh.rebuildOctree();
    };
    return stage;
}

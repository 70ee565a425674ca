#include "MeshBenchStages.h"

#include "ObjectEx.h"
#include "SliceContour.h"
#include "SliceLayer.h"
#include "SliceStack.h"

#include <limits>

// --convert-slc=T: the loaded object converted into slice layers T mm thick as the scene
// object converts itself (convert2Slc); --save=PATH.slc and --slices-to-mesh then work on
// its stack. A thickness that is not a positive finite number is refused with the command
// line; one the object refuses (too many layers, no height) gives result=refused.

namespace {

// The layers the object holds, closed and open contours apart, and their points.
MeshBenchFields stackFields(const StlObject &object)
{
    std::int64_t layers = 0, closed = 0, open = 0, points = 0;
    if (const SliceStack *stack = object.sliceStack())
        for (const SliceLayer *layer : stack->layers) {
            if (!layer)
                continue;
            ++layers;
            for (const SliceContour *contour : layer->contours) {
                if (!contour)
                    continue;
                ++(contour->closed ? closed : open);
                points += std::int64_t(contour->points.size());
            }
        }
    return {{"layers", layers}, {"contours", closed}, {"open", open}, {"points", points}};
}

} // namespace

MeshBenchStage convertSlcStage()
{
    return meshBenchStage<double>(
        "convert-slc", "--convert-slc=T  converts the object into slice layers T mm thick, for --save=PATH.slc",
        parseNumberIn(std::numeric_limits<double>::min(), std::numeric_limits<double>::max()),
        [](StlObject &mesh, const double &thickness) -> MeshBenchFields {
            const bool converted = sceneObjectOf(mesh).convert2Slc(thickness);
            MeshBenchFields fields{{"result", std::string(converted ? "converted" : "refused")}};
            const MeshBenchFields figures = stackFields(mesh);
            fields.insert(fields.end(), figures.begin(), figures.end());
            return fields;
        });
}

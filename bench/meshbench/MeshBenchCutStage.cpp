#include "MeshBenchStages.h"

#include "ObjectEx.h"
#include "PlanarCutter.h"

#include <deque>
#include <limits>
#include <memory>
#include <vector>

// --cut=PX,PY,PZ,NX,NY,NZ[,HEIGHT,THICKNESS[,CLEARANCE,OFFSET]]: the planar cut of the mesh
// along the plane through P with normal N (mm). The mesh keeps the side N points away from
// and the part on the other side becomes the stage's part (--save-part). One cutter serves
// the whole run, cleared before each file as the cut command clears it per object; the
// octree the section needs is built before the timer, and both meshes are counted after it.

namespace {

struct CutStageState
{
    PlanarCutter cutter;
    StlObject *part = nullptr; // the frame owns it
};

void setUp(PlanarCutter &cutter, const std::vector<double> &v)
{
    cutter.setPlane({v[0], v[1], v[2]}, {v[3], v[4], v[5]});
    cutter.height = v.size() > 6 ? v[6] : 0;
    cutter.thickness = v.size() > 7 ? v[7] : 0;
    cutter.clearance = v.size() > 8 ? v[8] : 0;
    cutter.offset = v.size() > 9 ? v[9] : 0;
}

// Triangles, border edges, shells and volume of the mesh, counted afresh; zeros without one.
MeshBenchFields meshCounts(const std::string &prefix, StlObject *mesh)
{
    std::uint32_t triangles = 0;
    int borderEdges = 0;
    std::size_t shells = 0;
    double volume = 0;
    if (mesh) {
        mesh->computeAreaAndVolume();
        triangles = mesh->liveTriangleCount();
        borderEdges = mesh->collectBorderEdges();
        shells = mesh->shells().size();
        volume = mesh->volume();
    }
    return {{prefix + "_triangles", triangles},
            {prefix + "_border_edges", borderEdges},
            {prefix + "_shells", shells},
            {prefix + "_volume", volume}};
}

} // namespace

MeshBenchStage cutStage()
{
    auto state = std::make_shared<CutStageState>();
    const double big = std::numeric_limits<double>::max();
    MeshBenchStage stage = meshBenchPartStage<std::vector<double>>(
        "cut",
        "--cut=PX,PY,PZ,NX,NY,NZ[,HEIGHT,THICKNESS[,CLEARANCE,OFFSET]]  cuts the mesh along the plane through P "
        "with normal N (mm), a tongue of HEIGHT inset by THICKNESS, a second surface CLEARANCE lower with its "
        "tongue OFFSET smaller; the part on N's side is the stage's part",
        parseNumberListIn({6, 8, 10}, -big, big),
        [state](StlObject &mesh, std::unique_ptr<ObjectEx> &part, const std::vector<double> &v) -> MeshBenchFields {
            setUp(state->cutter, v);
            state->cutter.clear();
            auto made = std::make_unique<ObjectEx>();
            std::deque<StlTriangle *> removed, added;
            const bool cut = mesh.runPlanarCut(state->cutter, made.get(), removed, added);
            state->part = cut ? made.get() : nullptr;
            if (cut)
                part = std::move(made);
            return {{"result", std::string(cut ? "cut" : "missed")}};
        });
    stage.prepare = [](StlObject &mesh) {
        if (!mesh.hasOctree())
            mesh.rebuildOctree();
    };
    stage.describe = [state](StlObject &mesh) -> MeshBenchFields {
        MeshBenchFields fields = meshCounts("source", &mesh);
        const MeshBenchFields part = meshCounts("new", state->part);
        fields.insert(fields.end(), part.begin(), part.end());
        return fields;
    };
    return stage;
}

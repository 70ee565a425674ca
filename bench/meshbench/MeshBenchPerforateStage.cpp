/*
 * Builds the stage that turns nine or ten numbers into a cutter and drills it through the mesh.
 * The perforator's rebuild decides whether drilling is tried at all, and only a drill result of 0
 * leads on to the plug and the shell and crease work. The preparation supplies the octree and
 * border edges before the timer starts. Run and description share one set of plug figures, cleared
 * at each run, so the plug fields describe the latest drilling only.
 */
#include "MeshBenchStages.h"

#include "Perforator.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

// --perforate=PX,PY,PZ,DX,DY,DZ,LENGTH,BASE_R,TOP_R[,OFFSET]: the hole tool on the mesh. The
// cutter is rebuilt as the dialog rebuilds it, the hole drilled unless the cutter crosses a
// bad edge, and the object table's follow-up run (shells rebuilt, bad-edge list refilled,
// creases at 20 degrees). With OFFSET the removed part is built as the object table builds
// it, shrunk by the offset, and measured as the plug.

namespace {

constexpr double CreaseAngle = 20;
constexpr double ShrinkThreshold = 1e-6;

struct PlugFigures
{
    // Stays false until a plug is measured, which tells a plug of zero volume from no plug.
    bool measured = false;
    std::uint32_t triangles = 0;
    double volume = 0;
};

double elapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void setUp(Perforator &perforator, StlObject &mesh, const std::vector<double> &v)
{
    perforator.setObject(&mesh);
    perforator.setPosition({v[0], v[1], v[2]});
    perforator.setDirection({v[3], v[4], v[5]});
    perforator.setLength(v[6]);
    perforator.setBaseRadius(v[7]);
    perforator.setTopRadius(v[8]);
    // The number of values decides: a tenth value of 0 still keeps the part, at full size, while
    // nine values keep none.
    perforator.setKeepRemovedPart(v.size() > 9);
    perforator.setPartOffset(v.size() > 9 ? v[9] : 0);
}

// The removed part as its own object, shrunk toward the axis when the offset asks it.
PlugFigures measurePlug(Perforator &perforator)
{
    std::vector<float *> facets;
    perforator.removedPartFacets(facets);
    StlObject plug;
    plug.loadTriangles(facets, true);
    // The facet arrays are this function's to free, once loadTriangles has read them.
    for (float *facet : facets)
        delete[] facet;
    plug.buildEdges(false);
    plug.buildShells(false);
    // An offset of 1e-6 or less, negative ones included, leaves the plug unshrunk. The wider end
    // is passed: radii 3 and 5 give 5.
    if (perforator.partOffset() > ShrinkThreshold)
        plug.shrinkTowardAxis(perforator.partOffset(), std::max(perforator.baseRadius(), perforator.topRadius()),
                              perforator.position(), perforator.unitAxis());
    plug.computeAreaAndVolume();
    return {true, plug.liveTriangleCount(), plug.volume()};
}

// Counts the triangles from index first on that are not deleted: with first 1000, a count of 1012
// and 2 of the last 12 deleted, it gives 10.
std::uint32_t liveTrianglesFrom(const StlObject &mesh, std::uint32_t first)
{
    std::uint32_t live = 0;
    for (std::uint32_t i = first; i < mesh.triangleCount(); ++i)
        live += mesh.triangleAt(i)->isDeleted() ? 0 : 1;
    return live;
}

const char *resultName(int drilled)
{
    return drilled == 0 ? "drilled" : drilled == 2 ? "missed" : "refused";
}

} // namespace

MeshBenchStage perforateStage()
{
    // Shared because both lambdas outlive this call, and copies of the stage must still reach the
    // same figures.
    auto plug = std::make_shared<PlugFigures>();
    const double big = std::numeric_limits<double>::max();
    MeshBenchStage stage = meshBenchStage<std::vector<double>>(
        "perforate",
        "--perforate=PX,PY,PZ,DX,DY,DZ,LENGTH,BASE_R,TOP_R[,OFFSET]  drills a hole at P along D (mm); OFFSET keeps "
        "the removed part shrunk by it",
        parseNumberListIn({9, 10}, -big, big),
        [plug](StlObject &mesh, const std::vector<double> &v) -> MeshBenchFields {
            *plug = PlugFigures();
            Perforator perforator;
            setUp(perforator, mesh, v);
            const bool refused = perforator.rebuild();
            // A true from rebuild means refusal. Invalid parameters take precedence in the result
            // text, and either way the mesh is left undrilled.
            if (!perforator.hasValidParameters() || refused)
                return {{"drill_ms", 0.0},
                        {"result", std::string(perforator.hasValidParameters() ? "refused" : "invalid")},
                        {"removed", 0},
                        {"added", 0}};
            const std::uint32_t before = mesh.triangleCount();
            std::vector<StlTriangle *> removed;
            std::vector<StlShell *> merged, absorbed;
            const auto drillStart = std::chrono::steady_clock::now();
            // Timed alone as drill_ms; the stage's own time also takes in the cutter, the plug and
            // the follow-up.
            const int drilled = mesh.drillHole(perforator, removed, merged, absorbed);
            const double drillMs = elapsedMs(drillStart);
            if (drilled == 0) {
                if (perforator.keepRemovedPart())
                    *plug = measurePlug(perforator);
                else
                    perforator.clearPatches();
                // These pointers come from drillHole, so they are used before buildShells makes
                // the shells anew.
                for (StlShell *shell : absorbed)
                    mesh.releaseShellLists(shell, false);
                mesh.buildShells(false);
                mesh.collectSharpEdges(CreaseAngle);
            }
            return {{"drill_ms", drillMs},
                    {"result", std::string(resultName(drilled))},
                    {"removed", drilled == 0 ? removed.size() : 0},
                    {"added", liveTrianglesFrom(mesh, before)}};
        });
    stage.prepare = [](StlObject &mesh) {
        if (!mesh.hasOctree())
            mesh.rebuildOctree();
        if (!mesh.isBadEdgesChecked())
            mesh.collectBorderEdges();
    };
    stage.describe = [plug](StlObject &mesh) -> MeshBenchFields {
        mesh.computeAreaAndVolume();
        MeshBenchFields fields{{"border_edges", mesh.badEdgeCount()},
                               {"shells", mesh.shells().size()},
                               {"volume", mesh.volume()}};
        if (plug->measured) {
            fields.push_back({"plug_triangles", plug->triangles});
            fields.push_back({"plug_volume", plug->volume});
        }
        return fields;
    };
    return stage;
}

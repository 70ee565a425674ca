#include "MeshBenchStages.h"

#include "ObjectCalcThread.h"
#include "ObjectEx.h"

#include <stdexcept>

// --repair-wizard: the repair wizard on the object's repair slot, timed until the slot is
// idle. The wizard chooses its passes by the diagnostics' counts: when a check is still to
// be done, the after-import task runs first, untimed. Then what the wizard did and the
// counts it left.

namespace {

ObjectEx &sceneObject(StlObject &mesh)
{
    auto *object = dynamic_cast<ObjectEx *>(&mesh);
    if (!object)
        throw std::runtime_error("the mesh is no scene object");
    return *object;
}

} // namespace

MeshBenchStage repairWizardStage()
{
    MeshBenchStage stage = meshBenchStage<std::monostate>(
        "repair-wizard", "--repair-wizard  runs the repair wizard on its thread", parseNoValue,
        [](StlObject &mesh, const std::monostate &) -> MeshBenchFields {
            ObjectEx &object = sceneObject(mesh);
            object.startCalcThread(ObjectCalcThread::RepairTask, false);
            object.waitForCalcThreads();
            return {{"modified", object.isModified() ? 1 : 0},
                    {"fixed", object.isFixed() ? 1 : 0},
                    {"failed", object.repairFailed() ? 1 : 0}};
        });
    stage.prepare = [](StlObject &mesh) {
        ObjectEx &object = sceneObject(mesh);
        if (!object.isShellsChecked() || !object.isHolesChecked() || !object.isBadEdgesChecked()
            || !object.isIntersectionsChecked()) {
            object.startCalcThread(ObjectCalcThread::ImportChecksTask, false);
            object.waitForCalcThreads();
        }
        // What the wizard changes, not what the load or the checks did.
        object.setModified(false);
    };
    // A pass that removed triangles leaves the hole list to be traced again; the count then
    // comes from a fresh trace, untimed.
    stage.describe = [](StlObject &mesh) -> MeshBenchFields {
        ObjectEx &object = sceneObject(mesh);
        if (!object.isHolesChecked())
            object.checkBadContours();
        return {{"border_edges", object.badEdgeCount()},
                {"holes", object.holeCount()},
                {"inverted", object.invertedTriangleCount()},
                {"noise_shells", object.noiseShellCount()},
                {"intersections", object.intersectionCount()}};
    };
    return stage;
}

#include "MeshBenchStages.h"

#include "ObjectCalcThread.h"
#include "ObjectEx.h"

#include <stdexcept>

// --import-checks: the after-import task as an import starts it, on the object's first
// calculation slot, timed until the slot is idle; then the counts --diagnose gives.
MeshBenchStage importChecksStage()
{
    return meshBenchStage<std::monostate>(
        "import-checks", "--import-checks  runs the after-import task on its thread and counts the problems",
        parseNoValue, [](StlObject &mesh, const std::monostate &) {
            auto *object = dynamic_cast<ObjectEx *>(&mesh);
            if (!object)
                throw std::runtime_error("the mesh is no scene object");
            object->startCalcThread(ObjectCalcThread::ImportChecksTask, false);
            object->waitForCalcThreads();
            return diagnosticsCounts(*object);
        });
}

#include "MeshBenchStages.h"

#include "ArchCylStructure.h"
#include "MeshBenchLevelTable.h"

#include <memory>

// --level-arch[=HEIGHT[,HOLE,RIM]]: an arched level table under the mesh's footprint
// (MeshBenchLevelTable.h); its cells= are the even grid lines along X and Y.

MeshBenchStage levelArchStage()
{
    return levelTableStage("level-arch",
                           "--level-arch[=HEIGHT[,HOLE,RIM]]  builds an arched level table under the mesh's "
                           "footprint, HEIGHT mm high (45), holes HOLE mm across (1, 0 for a solid top) with RIM mm "
                           "ribs (0.5); the table is the stage's part",
                           [] { return std::make_unique<SupportGen::ArchCylStructure>(); });
}

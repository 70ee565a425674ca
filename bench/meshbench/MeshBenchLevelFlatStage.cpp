/*
 * Defines the --level-flat stage by handing levelTableStage a factory for plain LevelSupport
 * tables; parsing, building and measuring happen there, and the factory is called again for the
 * preview of a built table.
 */
#include "MeshBenchStages.h"

#include "LevelSupport.h"
#include "MeshBenchLevelTable.h"

#include <memory>

// --level-flat[=HEIGHT[,HOLE,RIM]]: a flat level table under the mesh's footprint
// (MeshBenchLevelTable.h).

MeshBenchStage levelFlatStage()
{
    return levelTableStage("level-flat",
                           "--level-flat[=HEIGHT[,HOLE,RIM]]  builds a flat level table under the mesh's footprint, "
                           "HEIGHT mm high (45), holes HOLE mm across (1, 0 for a solid top) with RIM mm ribs (0.5); "
                           "the table is the stage's part",
                           [] { return std::make_unique<SupportGen::LevelSupport>(); });
}

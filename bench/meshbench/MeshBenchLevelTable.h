#pragma once

#include "MeshBenchStage.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace SupportGen {
class LevelSupport;
}

// What --level-flat[=HEIGHT[,HOLE,RIM]] and the other level-table stages ask for: the
// table's height (above 0), hole size and rim width (0 or more), in mm.
struct LevelStageValues
{
    double height = 45;
    double hole = 1;
    double rim = 0.5;
};
// The defaults without a value; one or three finite numbers in range, else no answer.
std::optional<LevelStageValues> parseLevelStage(const MeshBenchValueText &text);

// A stage that builds a level table of the given kind under the mesh's footprint (the
// origin its box's minimum x and y, the size its x and y extents) as the scene's
// level-support object gets it; the table is the stage's part. Only the mesh build is
// timed. It adds result=built|refused refusal=, and for a built table lines= cells=
// holes_x= turned= generated_triangles= generated_vertices= table_triangles=
// table_vertices= table_edges= table_shells= table_border_edges= table_volume=, then,
// untimed, welded_border_edges= (the table's triangles welded as a file of them would be)
// and preview_ms= (the dialog's preview generation alone).
MeshBenchStage levelTableStage(std::string name, std::string usage,
                               std::function<std::unique_ptr<SupportGen::LevelSupport>()> makeTable);

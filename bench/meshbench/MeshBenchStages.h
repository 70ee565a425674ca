#pragma once

#include "MeshBenchStage.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <optional>

// The rows of the driver's stage table, one file each, listed by meshBenchStages().
MeshBenchStage sliceStage();
MeshBenchStage deleteBandStage();
MeshBenchStage arrangeStage();
MeshBenchStage splitStage();

// What --split=N:DIR asks for: N from 1 to 65535 parts, into an existing folder.
struct SplitStageSettings
{
    std::uint16_t parts = 0;
    QString folder;
};
// No answer for any other text.
std::optional<SplitStageSettings> parseSplitStage(const MeshBenchValueText &text);

#pragma once

#include "MeshBenchStage.h"

#include <limits>

// The rows of the driver's stage table, one file each, listed by meshBenchStages().
MeshBenchStage sliceStage();
MeshBenchStage deleteBandStage();
MeshBenchStage arrangeStage();
MeshBenchStage diagnoseStage();

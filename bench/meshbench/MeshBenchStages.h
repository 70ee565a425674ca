#pragma once

#include "MeshBenchStage.h"

#include <limits>

// The rows of the driver's stage table, one file each, listed by meshBenchStages().
MeshBenchStage sliceStage();
MeshBenchStage slicesToMeshStage();
MeshBenchStage deleteBandStage();
MeshBenchStage arrangeStage();

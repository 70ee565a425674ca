#pragma once

#include "MeshBenchStage.h"
#include "Point3d.h"

#include <limits>

// The rows of the driver's stage table, one file each, listed by meshBenchStages().
MeshBenchStage sliceStage();
MeshBenchStage slicesToMeshStage();
MeshBenchStage deleteBandStage();
MeshBenchStage arrangeStage();
MeshBenchStage rotateStage();
MeshBenchStage scaleStage();
MeshBenchStage mirrorStage();
MeshBenchStage copyStage();

// The centre of the mesh's box, about which the rows turn and reflect it.
Point3d meshBoxCentre(const StlObject &mesh);

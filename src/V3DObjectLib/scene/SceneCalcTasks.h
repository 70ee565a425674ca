#pragma once

// The calculation tasks that a scene object's own edits start (startCalcThread), by the
// slot that runs them.
namespace SceneCalcTask {

// The checks after an import, and after a shrink wrap made a new mesh.
constexpr int AfterImport = 0;
// The contour checks after a copy, whose edges the copy built.
constexpr int AfterCopy = 3;
// The box and octree found again after a transform.
constexpr int AfterTransform = 4;
// The octree rebuilt after an edit or a conversion.
constexpr int OctreeRebuild = 6;

} // namespace SceneCalcTask

#pragma once

// Settings the calculation tasks, the repair and the diagnostics of a scene object share.

// A tolerance that asks the mesh core's pass for its default.
constexpr double UseDefaultTolerance = -1;

// The progress display's task texts that the repair and the diagnostics of a scene object
// show, by their number in the display's table; each takes the object's name.
constexpr unsigned DetectingOverlapsTask = 26;
constexpr unsigned DetectingShellsTask = 28;
constexpr unsigned DetectingBadContoursTask = 30;
constexpr unsigned DetectingNearBadEdgesTask = 31;
constexpr unsigned RemovingInnerPartsTask = 42;
constexpr unsigned SeparatingShellsTask = 45;

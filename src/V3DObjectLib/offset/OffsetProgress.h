#pragma once

// Task texts of the progress display for the offset-grid operations.
constexpr unsigned HollowingProgressTask = 46;
constexpr unsigned ShrinkWrapProgressTask = 48;

#pragma once

// Edge flags of the shell union, beside the border walks' flag 1.
namespace UnionEdgeFlags {

// The edge bordered a triangle removed for lying on another shell: holes along such
// edges are traced and filled.
constexpr int OverlapRemoved = 2;

} // namespace UnionEdgeFlags

#pragma once

#include <cstdint>
#include <functional>

// The process-wide memory check of the mesh library: whether a byte count may still be
// allocated. It is empty until start-up installs one (the application's isMemoryEnough);
// long operations ask it before they allocate for a whole mesh. Readers of a file go ahead
// when none is installed; operations that must not start blind (shrink wrap, the mesh
// built from slices) count a missing check as a refusal.
using MemoryCheck = std::function<bool(std::uint64_t bytes)>;

// What a loaded mesh needs, about, per triangle: records, arrays and the weld's corners.
constexpr std::uint64_t MeshBytesPerTriangle = 330;

// Installs the check; an empty one removes it. Safe to call while other threads ask.
void setMemoryCheckHook(MemoryCheck check);
// The installed check, empty when there is none.
MemoryCheck memoryCheckHook();
// An installed check refuses bytes; false when there is no check.
bool memoryCheckRefuses(std::uint64_t bytes);
// An installed check grants bytes; false when there is no check, for operations that must
// not start blind.
bool memoryCheckGrants(std::uint64_t bytes);

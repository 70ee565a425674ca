#pragma once

#include <cstdint>

namespace Platform {

// Milliseconds of the monotonic clock, cut to 32 bits: it wraps after about 49 days, so
// only differences and low bits mean anything. Wall-clock changes do not move it.
std::uint32_t tickCount();

} // namespace Platform

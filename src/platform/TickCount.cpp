/*
 * Cuts steady-clock milliseconds to their low 32 bits: a count of 4294967301 returns 5.
 */
#include "TickCount.h"

#include <chrono>

namespace Platform {

std::uint32_t tickCount()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

} // namespace Platform

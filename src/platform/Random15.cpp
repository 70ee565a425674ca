#include "Random15.h"

#include <atomic>
#include <cstdint>

namespace Platform {

namespace {

// The linear congruential step that the C standard gives as its example generator:
// 15-bit results on every platform, unlike the library's own rand.
constexpr std::uint32_t Multiplier = 1103515245;
constexpr std::uint32_t Increment = 12345;
constexpr std::uint32_t FixedStart = 1;

std::atomic<std::uint32_t> state{FixedStart};

} // namespace

int random15()
{
    std::uint32_t current = state.load(std::memory_order_relaxed);
    std::uint32_t next = 0;
    do
        next = current * Multiplier + Increment;
    while (!state.compare_exchange_weak(current, next, std::memory_order_relaxed));
    return static_cast<int>((next / 65536) % (Random15Max + 1));
}

void restartRandom15() { state.store(FixedStart, std::memory_order_relaxed); }

} // namespace Platform

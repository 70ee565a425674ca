/*
 * Counts raw steady-clock ticks and turns them into seconds only on reading, so a stopped timer
 * repeats its last count.
 */
#include "PrecisionTimer.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t now() { return Clock::now().time_since_epoch().count(); }

constexpr double kTicksPerSecond = double(Clock::period::den) / double(Clock::period::num);

} // namespace

void PrecisionTimer::start()
{
    running = true;
    restart();
}

// Leaves running as it is; a stopped timer then reads 0.
void PrecisionTimer::restart()
{
    startCount = now();
    elapsedCounts = 0;
}

double PrecisionTimer::elapsedSeconds()
{
    if (running)
        elapsedCounts = now() - startCount;
    return double(elapsedCounts) / kTicksPerSecond;
}

#pragma once

#include <cstdint>

// A high-resolution stopwatch over the monotonic system clock. A monotonic
// clock never leaps nor differs between processors, so readings need neither
// processor pinning nor a cross-check against a coarser clock.
class PrecisionTimer
{
public:
    // Stops the timer; the last reading is kept.
    void reset() { running = false; }
    void start();
    // Starts over from now.
    void restart();
    // Seconds from the start to now while running, else up to the last reading.
    double elapsedSeconds();

private:
    std::int64_t startCount = 0;    // clock ticks at the start
    std::int64_t elapsedCounts = 0; // clock ticks from the start to the last reading
    bool running = false;
};

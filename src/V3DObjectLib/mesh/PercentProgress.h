#pragma once

#include "Progress.h"

#include <cstdint>
#include <limits>

// Reports element `current` of `total` through reportProgress, but only when the
// percentage changes: a pass over millions of elements then costs one comparison per
// element, and the display sees the same values it would see from a report per element.
class PercentProgress
{
public:
    // With no elements (total 0 or less) nothing is ever reported.
    explicit PercentProgress(std::int64_t total)
        : m_total(total), m_next(total > 0 ? 0 : std::numeric_limits<std::int64_t>::max())
    {
    }

    void report(std::int64_t current)
    {
        if (current >= m_next)
            reportPercent(current);
    }

private:
    void reportPercent(std::int64_t current)
    {
        const std::int64_t percent = current * 100 / m_total;
        reportProgress(static_cast<int>(percent), 100);
        // The first element of the next percentage.
        m_next = ((percent + 1) * m_total + 99) / 100;
    }

    std::int64_t m_total;
    std::int64_t m_next;
};

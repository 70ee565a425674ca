#pragma once

#include "Progress.h"

#include <cstdint>
#include <limits>
#include <string>

// Reports element `current` of `total` through reportProgress, but only when the
// percentage changes: a pass over millions of elements then costs one comparison per
// element, and the display sees the same values it would see from a report per element.
//
// A pass that owns only part of the display's range reports current × span ÷ total
// instead, with its own task and first text (span 100, task 0 and no text give the
// plain percentage).
class PercentProgress
{
public:
    // With no elements (total 0 or less) nothing is ever reported.
    explicit PercentProgress(std::int64_t total, int span = 100, unsigned task = 0,
                             const std::wstring &text = std::wstring())
        : m_total(total),
          m_span(span > 0 ? span : 100),
          m_task(task),
          m_text(text),
          m_next(total > 0 ? 0 : std::numeric_limits<std::int64_t>::max())
    {
    }

    void report(std::int64_t current)
    {
        if (current >= m_next)
            reportValue(current);
    }

    // The first element whose report shows a new value; elements before it report nothing.
    std::int64_t nextReported() const { return m_next; }

private:
    void reportValue(std::int64_t current)
    {
        const std::int64_t value = current * m_span / m_total;
        if (m_span == 100 && m_task == 0 && m_text.empty())
            reportProgress(static_cast<int>(value), 100);
        else
            callProgressSink(static_cast<int>(value), m_task, m_text);
        // The first element of the next value.
        m_next = ((value + 1) * m_total + m_span - 1) / m_span;
    }

    std::int64_t m_total;
    std::int64_t m_span;
    unsigned m_task;
    std::wstring m_text;
    std::int64_t m_next;
};

#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

// The share counter of a bridge end: one integer that the end's node and its copies hold
// together, freed with its last holder. One pointer wide where a shared_ptr takes two:
// every hole node carries a handle, and reduction makes millions of nodes, while only
// bridge ends ever get a counter. The holder count is atomic like a shared_ptr's; the
// integer itself is not.
class HoleShare
{
public:
    HoleShare() = default;
    HoleShare(std::nullptr_t) {}
    HoleShare(const HoleShare &other) : m_counter(other.m_counter)
    {
        if (m_counter)
            m_counter->holders.fetch_add(1, std::memory_order_relaxed);
    }
    HoleShare(HoleShare &&other) noexcept : m_counter(std::exchange(other.m_counter, nullptr)) {}
    HoleShare &operator=(HoleShare other) noexcept
    {
        std::swap(m_counter, other.m_counter);
        return *this;
    }
    ~HoleShare()
    {
        if (m_counter && m_counter->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_counter;
    }

    // A new counter at 0 with this handle its only holder.
    static HoleShare startAtZero()
    {
        HoleShare share;
        share.m_counter = new Counter;
        return share;
    }

    explicit operator bool() const { return m_counter != nullptr; }
    // The counter's integer; the handle must hold one.
    int &operator*() const { return m_counter->value; }

    friend bool operator==(const HoleShare &a, const HoleShare &b) { return a.m_counter == b.m_counter; }
    friend bool operator!=(const HoleShare &a, const HoleShare &b) { return !(a == b); }

private:
    struct Counter
    {
        int value = 0;
        std::atomic<int> holders{1};
    };

    Counter *m_counter = nullptr;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The numbers one part of a split gives the source's vertices: the first vertex a part meets
// gets 0, the next new one 1, and so on. An open-addressing table of 32-bit pairs, kept at most
// half full, so that a look-up is a probe or two and an entry takes 8 to 16 bytes.
class PartVertexNumbers
{
public:
    std::uint32_t size() const { return m_count; }

    // The part's number of the source vertex, and whether it was new (numbered now).
    // Throws std::bad_alloc.
    std::uint32_t numberOf(std::uint32_t source, bool &isNew)
    {
        if (2 * (std::size_t(m_count) + 1) > m_slots.size())
            grow();
        Slot &slot = find(source);
        isNew = slot.source == Empty;
        if (isNew) {
            slot.source = source;
            slot.number = m_count++;
        }
        return slot.number;
    }

private:
    // No source vertex has this number: a file holds fewer vertices.
    static constexpr std::uint32_t Empty = UINT32_MAX;
    static constexpr std::size_t FirstSlots = 64;

    struct Slot
    {
        std::uint32_t source = Empty;
        std::uint32_t number = 0;
    };

    Slot &find(std::uint32_t source)
    {
        const std::size_t mask = m_slots.size() - 1;
        // Fibonacci hashing spreads runs of neighbouring vertex numbers over the table.
        std::size_t i = std::size_t((std::uint64_t(source) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (m_slots[i].source != Empty && m_slots[i].source != source)
            i = (i + 1) & mask;
        return m_slots[i];
    }

    void grow() { rehash(m_slots.empty() ? FirstSlots : 2 * m_slots.size()); }

    // slotCount a power of two, above twice the numbers held.
    void rehash(std::size_t slotCount)
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(slotCount, Slot{});
        for (const Slot &slot : old)
            if (slot.source != Empty)
                find(slot.source) = slot;
    }

    std::vector<Slot> m_slots;
    std::uint32_t m_count = 0;
};

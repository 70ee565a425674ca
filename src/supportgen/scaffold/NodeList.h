#pragma once

#include "PlainBlocks.h"

#include <cstdint>
#include <limits>
#include <new>

namespace SupportGen {

// The growing pointer arrays of a lattice node (its joints, its vertex pool, its panel
// lists): a block from the primitives' allocation helper that starts with FirstCapacity
// entries and grows by GrowthStep. Nodes hold many of these and most stay short, so a
// list is one pointer and two 32-bit counts; 32 bits, because a long column of a narrow
// lattice holds more joints and panel triangles than 16 bits count. The list owns its
// block, not the items: the node that owns them calls deleteItems.
template <typename Item, std::uint32_t FirstCapacity, std::uint32_t GrowthStep>
class NodeList
{
public:
    NodeList() = default;
    ~NodeList() { memFree(m_items); }
    NodeList(const NodeList &) = delete;
    NodeList &operator=(const NodeList &) = delete;

    // Throws std::bad_alloc when memory is short or the count would pass 32 bits; the
    // list is then unchanged.
    void append(Item *item)
    {
        if (m_count == m_capacity)
            grow();
        m_items[m_count++] = item;
    }

    std::uint32_t size() const { return m_count; }
    std::uint32_t capacity() const { return m_capacity; }
    bool empty() const { return m_count == 0; }
    Item *operator[](std::uint32_t i) const { return m_items[i]; }
    Item *const *begin() const { return m_items; }
    Item *const *end() const { return m_items + m_count; }

    // Deletes every item, then frees the block.
    void deleteItems()
    {
        for (Item *item : *this)
            delete item;
        memFree(m_items);
        m_items = nullptr;
        m_count = m_capacity = 0;
    }

private:
    void grow()
    {
        const std::uint64_t next = m_capacity == 0 ? FirstCapacity : std::uint64_t(m_capacity) + GrowthStep;
        if (next > std::numeric_limits<std::uint32_t>::max())
            throw std::bad_alloc();
        resizeArray(m_items, std::size_t(next));
        m_capacity = std::uint32_t(next);
    }

    Item **m_items = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
};

} // namespace SupportGen

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Heap blocks of the pointer lists that outgrow their record. The bytes in use are
// counted so that the memory of a mesh can be measured.
namespace PointerListHeap {

void *allocate(std::size_t bytes);                                      // throws std::bad_alloc
void *resize(void *block, std::size_t oldBytes, std::size_t newBytes);  // throws std::bad_alloc
void release(void *block, std::size_t bytes);
std::size_t bytesInUse();

} // namespace PointerListHeap

// A short list of pointers stored inside its record: up to N entries inline, a longer
// list in a heap block that carries its own 32-bit count and capacity. Most lists of
// a mesh stay inline (an edge has two triangles, a vertex about six), so a record
// needs no allocation of its own for them.
//
// The list's state byte lives in the owning record, next to the record's other small
// fields, so that the list adds no padding: the low nibble holds the inline count,
// the high nibble the inline capacity, or OnHeap when the entries live in the block.
// Every operation therefore takes the state byte as its first argument.
template <typename T, unsigned N>
class PointerList
{
    static_assert(N >= 1 && N < 15, "the inline count and capacity must fit a nibble");

public:
    PointerList() : m_inline{} {}

    std::uint32_t count(std::uint8_t state) const
    {
        return onHeap(state) ? m_block->count : (state & 0x0Fu);
    }

    std::uint32_t capacity(std::uint8_t state) const
    {
        return onHeap(state) ? m_block->capacity : (state >> 4);
    }

    // Null while the list has no storage (capacity 0).
    T *const *data(std::uint8_t state) const
    {
        if (onHeap(state))
            return m_block->entries();
        return capacity(state) ? m_inline : nullptr;
    }
    T **data(std::uint8_t state)
    {
        if (onHeap(state))
            return m_block->entries();
        return capacity(state) ? m_inline : nullptr;
    }

    // Entry i; i must be below the capacity.
    T *at(std::uint8_t state, std::uint32_t i) const { return data(state)[i]; }
    void set(std::uint8_t state, std::uint32_t i, T *item) { data(state)[i] = item; }

    // n must not exceed the capacity.
    void setCount(std::uint8_t &state, std::uint32_t n)
    {
        if (onHeap(state))
            m_block->count = n;
        else
            state = static_cast<std::uint8_t>((state & 0xF0u) | n);
    }

    int indexOf(std::uint8_t state, const T *item) const
    {
        const std::uint32_t n = count(state);
        T *const *entries = data(state);
        for (std::uint32_t i = 0; i < n; ++i)
            if (entries[i] == item)
                return static_cast<int>(i);
        return -1;
    }

    // Grows the storage to newCapacity slots (never shrinks); new slots are null.
    void reserve(std::uint8_t &state, std::uint32_t newCapacity)
    {
        const std::uint32_t oldCapacity = capacity(state);
        if (newCapacity <= oldCapacity)
            return;
        if (newCapacity <= N) {
            state = static_cast<std::uint8_t>((newCapacity << 4) | (state & 0x0Fu));
            return;
        }
        if (onHeap(state)) {
            m_block = static_cast<Block *>(PointerListHeap::resize(m_block, Block::bytesFor(oldCapacity),
                                                                   Block::bytesFor(newCapacity)));
        } else {
            auto *block = static_cast<Block *>(PointerListHeap::allocate(Block::bytesFor(newCapacity)));
            block->count = state & 0x0Fu;
            // Every slot within the capacity stays initialised, used or not.
            std::copy(m_inline, m_inline + oldCapacity, block->entries());
            m_block = block;
            state = OnHeap;
        }
        std::fill(m_block->entries() + oldCapacity, m_block->entries() + newCapacity, nullptr);
        m_block->capacity = newCapacity;
    }

    // Appends item; a list without storage gets firstCapacity slots, a full one grows by
    // step slots, or by an eighth of its size once that is larger, so that very long
    // lists (a fan of many thousand triangles) do not cost quadratic copying.
    void append(std::uint8_t &state, T *item, std::uint32_t firstCapacity, std::uint32_t step)
    {
        const std::uint32_t n = count(state);
        const std::uint32_t c = capacity(state);
        if (n == c)
            reserve(state, c == 0 ? firstCapacity : c + std::max(step, c / 8));
        data(state)[n] = item;
        setCount(state, n + 1);
    }

    // Removes entry i; later entries move up and the freed last slot becomes null.
    void removeAt(std::uint8_t &state, std::uint32_t i)
    {
        const std::uint32_t n = count(state);
        T **entries = data(state);
        std::copy(entries + i + 1, entries + n, entries + i);
        entries[n - 1] = nullptr;
        setCount(state, n - 1);
    }

    // Keeps the first n entries and clears the slots of the others.
    void truncate(std::uint8_t &state, std::uint32_t n)
    {
        const std::uint32_t old = count(state);
        if (n >= old)
            return;
        T **entries = onHeap(state) ? m_block->entries() : m_inline;
        std::fill(entries + n, entries + old, nullptr);
        setCount(state, n);
    }

    // Frees the storage; the list is then empty with capacity 0.
    void release(std::uint8_t &state)
    {
        if (onHeap(state))
            PointerListHeap::release(m_block, Block::bytesFor(m_block->capacity));
        std::fill(m_inline, m_inline + N, nullptr);
        state = 0;
    }

    // Replaces this list (whose storage is released first) by a copy of other with the
    // same capacity.
    void copyFrom(std::uint8_t &state, const PointerList &other, std::uint8_t otherState)
    {
        release(state);
        const std::uint32_t c = other.capacity(otherState);
        reserve(state, c);
        if (c)
            std::copy(other.data(otherState), other.data(otherState) + c, data(state));
        setCount(state, other.count(otherState));
    }

private:
    static constexpr std::uint8_t OnHeap = 0xF0;

    struct Block
    {
        std::uint32_t count;
        std::uint32_t capacity;

        T **entries() { return reinterpret_cast<T **>(this + 1); }
        static std::size_t bytesFor(std::uint32_t capacity) { return sizeof(Block) + capacity * sizeof(T *); }
    };
    static_assert(sizeof(Block) % alignof(T *) == 0, "entries must follow the header aligned");

    static bool onHeap(std::uint8_t state) { return (state & 0xF0u) == OnHeap; }

    union {
        T *m_inline[N];
        Block *m_block;
    };
};

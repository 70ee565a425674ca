#pragma once

#include "HugePages.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Records of one kind made one by one and all freed together, as a cut's section points
// and segments are: taken side by side from blocks that double in size (256 records at
// first, at most 16,384), so that a section of a million segments costs a few dozen heap
// blocks instead of a million, and a small one stays small. Each block is backed as it is
// taken: the records fill it front to back anyway, and a page at a time that costs a slow
// fault per page where memory is virtualised.
template <typename T>
class RecordArena
{
public:
    RecordArena() = default;
    RecordArena(const RecordArena &) = delete;
    RecordArena &operator=(const RecordArena &) = delete;
    ~RecordArena() { clear(); }

    // A new record made from args. Throws std::bad_alloc.
    template <typename... Args>
    T *make(Args &&...args)
    {
        if (m_blocks.empty() || m_used == m_blocks.back().size)
            addBlock();
        T *record = new (m_blocks.back().slots.get() + m_used) T(std::forward<Args>(args)...);
        ++m_used;
        return record;
    }

    // Destroys every record and frees the blocks.
    void clear()
    {
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            const std::size_t made = b + 1 == m_blocks.size() ? m_used : m_blocks[b].size;
            T *records = reinterpret_cast<T *>(m_blocks[b].slots.get());
            for (std::size_t i = 0; i < made; ++i)
                records[i].~T();
        }
        m_blocks.clear();
        m_used = 0;
    }

private:
    using Slot = std::aligned_storage_t<sizeof(T), alignof(T)>;
    struct Block {
        std::unique_ptr<Slot[]> slots;
        std::size_t size;
    };
    static constexpr std::size_t FirstBlock = 256;
    static constexpr std::size_t LargestBlock = 16384;

    void addBlock()
    {
        const std::size_t size = m_blocks.empty() ? FirstBlock : std::min(2 * m_blocks.back().size, LargestBlock);
        m_blocks.push_back({std::unique_ptr<Slot[]>(new Slot[size]), size});
        Platform::prefaultPages(m_blocks.back().slots.get(), size * sizeof(Slot));
        m_used = 0;
    }

    std::vector<Block> m_blocks;
    std::size_t m_used = 0; // records made in the last block
};

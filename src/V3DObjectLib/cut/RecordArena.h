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
// blocks instead of a million, and a small one stays small. The records fill each block
// front to back, so the block is backed a few pages ahead of them: page by page that costs
// a slow fault per page where memory is virtualised, and the whole block at once would
// hold pages a small section never uses.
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
        if (m_used == m_backed)
            backAhead();
        T *record = new (m_blocks.back().storage.get() + m_used) T(std::forward<Args>(args)...);
        ++m_used;
        return record;
    }

    // Destroys every record and frees the blocks.
    void clear()
    {
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            const std::size_t made = b + 1 == m_blocks.size() ? m_used : m_blocks[b].size;
            T *records = reinterpret_cast<T *>(m_blocks[b].storage.get());
            for (std::size_t i = 0; i < made; ++i)
                records[i].~T();
        }
        m_blocks.clear();
        m_used = 0;
        m_backed = 0;
    }

private:
    using Slot = std::aligned_storage_t<sizeof(T), alignof(T)>;
    struct Block {
        std::unique_ptr<Slot[]> storage;
        std::size_t size;
    };
    static constexpr std::size_t FirstBlock = 256;
    static constexpr std::size_t LargestBlock = 16384;
    static constexpr std::size_t BackedAhead = 32768; // bytes

    void addBlock()
    {
        const std::size_t size = m_blocks.empty() ? FirstBlock : std::min(2 * m_blocks.back().size, LargestBlock);
        m_blocks.push_back({std::unique_ptr<Slot[]>(new Slot[size]), size});
        m_used = 0;
        m_backed = 0;
    }

    void backAhead()
    {
        const Block &block = m_blocks.back();
        const std::size_t records = std::min(block.size - m_used, std::max<std::size_t>(1, BackedAhead / sizeof(Slot)));
        Platform::prefaultPages(block.storage.get() + m_used, records * sizeof(Slot));
        m_backed = m_used + records;
    }

    std::vector<Block> m_blocks;
    std::size_t m_used = 0;   // records made in the last block
    std::size_t m_backed = 0; // records of the last block backed so far
};

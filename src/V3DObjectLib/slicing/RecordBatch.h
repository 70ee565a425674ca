#pragma once

#include "HugePages.h"
#include "RecordPool.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// Pool blocks for records that a long pass makes one at a time without knowing how many
// it will make. Taking them from the pool one by one backs each new chunk when its first
// record is written, on the calling thread; taking them in growing batches lets the pool
// back the chunks of a batch on the cores at once. The batches double from a few pages'
// worth up to several chunks, so a small pass takes little and a large one leaves at most
// one batch unused, which goes back to the pool at the end.
//
// Records are made with placement new in take() and deleted as usual.
template <typename Record>
class RecordBatch
{
public:
    RecordBatch() = default;
    ~RecordBatch()
    {
        for (std::size_t i = m_next; i < m_blocks.size(); ++i)
            Record::operator delete(m_blocks[i], sizeof(Record));
    }
    RecordBatch(const RecordBatch &) = delete;
    RecordBatch &operator=(const RecordBatch &) = delete;

    // A block for one record. Throws std::bad_alloc.
    void *take()
    {
        if (m_next == m_blocks.size())
            refill();
        return m_blocks[m_next++];
    }

private:
    static constexpr std::size_t FirstBatch = 4096 / sizeof(Record) * 4;
    static constexpr std::size_t LargestBatch = 8 * RecordPool::ChunkBytes / sizeof(Record);

    void refill()
    {
        const std::size_t count = m_blocks.empty() ? FirstBatch : std::min(2 * m_blocks.size(), LargestBatch);
        // The pool writes every entry.
        m_blocks.resize(count);
        m_next = count;
        Record::allocateRecords(count, m_blocks.data());
        m_next = 0;
    }

    Platform::UnwrittenList<void *> m_blocks;
    std::size_t m_next = 0;
};

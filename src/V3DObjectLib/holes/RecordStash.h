#pragma once

#include <cstddef>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define STASH_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define STASH_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define STASH_POISON(p, n) ((void)(p), (void)(n))
#define STASH_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// The freed blocks of one pooled record class, kept on one thread for its next records.
// Vertex removals side by side on the cores each make and free a hole loop and its nodes
// several times over, and every trip to the record's process-wide pool takes the pool's
// lock, which the cores then queue for. While a stash lives, the records of its class made
// and freed on its thread go through it; it gives its blocks back to the pool at once when
// it ends. Stashes nest; the innermost one serves.
//
// Record names its pool class `Pooled` and routes its operator new and delete and its
// allocateRecords and releaseRecords through take, give, takeMany and giveMany.
template <typename Record>
class RecordStash
{
public:
    RecordStash() : m_previous(t_current) { t_current = this; }
    ~RecordStash()
    {
        t_current = m_previous;
        for (void *block : m_blocks)
            STASH_UNPOISON(block, sizeof(Record));
        Record::Pooled::releaseRecords(m_blocks.size(), m_blocks.data());
    }
    RecordStash(const RecordStash &) = delete;
    RecordStash &operator=(const RecordStash &) = delete;

    static void *take(std::size_t size)
    {
        RecordStash *stash = t_current;
        if (!stash || size != sizeof(Record) || stash->m_blocks.empty())
            return Record::Pooled::operator new(size);
        void *block = stash->m_blocks.back();
        stash->m_blocks.pop_back();
        STASH_UNPOISON(block, sizeof(Record));
        return block;
    }

    static void give(void *block, std::size_t size)
    {
        RecordStash *stash = t_current;
        if (!block)
            return;
        if (!stash || size != sizeof(Record)) {
            Record::Pooled::operator delete(block, size);
            return;
        }
        stash->keep(block);
    }

    // Throws std::bad_alloc, having taken none.
    static void takeMany(std::size_t n, void **blocks)
    {
        RecordStash *stash = t_current;
        if (!stash || stash->m_blocks.size() < n) {
            Record::Pooled::allocateRecords(n, blocks);
            return;
        }
        for (std::size_t i = 0; i < n; ++i) {
            blocks[i] = stash->m_blocks.back();
            stash->m_blocks.pop_back();
            STASH_UNPOISON(blocks[i], sizeof(Record));
        }
    }

    static void giveMany(std::size_t n, void *const *blocks)
    {
        RecordStash *stash = t_current;
        if (!stash) {
            Record::Pooled::releaseRecords(n, blocks);
            return;
        }
        for (std::size_t i = 0; i < n; ++i)
            if (blocks[i])
                stash->keep(blocks[i]);
    }

private:
    // A block the stash cannot hold (no room to grow its list) goes back to the pool.
    void keep(void *block)
    {
        try {
            m_blocks.push_back(block);
        } catch (...) {
            Record::Pooled::releaseRecords(1, &block);
            return;
        }
        STASH_POISON(block, sizeof(Record));
    }

    static inline thread_local RecordStash *t_current = nullptr;
    RecordStash *m_previous;
    std::vector<void *> m_blocks;
};

#undef STASH_POISON
#undef STASH_UNPOISON

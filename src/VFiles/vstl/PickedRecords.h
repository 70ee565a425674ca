#pragma once

#include "BinaryStreamWriter.h"
#include "HugePages.h"
#include "ParallelLoop.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The records a file keeps of the items of several lists, picked and made on the cores in
// one pass over the items. Each block of a list puts its records from its own first item's
// place on, so no block waits for the ones before it to be counted and no second pass
// moves them: the lists are written run by run, each block's records as they lie.
class PickedRecords
{
public:
    // Forgets the lists picked so far and makes room for new ones of `items` items in all,
    // numbersPerRecord numbers to a record; room that suffices is used again, since fresh
    // memory of megabytes costs more in page faults than its filling.
    void restart(std::size_t items, std::size_t numbersPerRecord)
    {
        m_numbersPerRecord = numbersPerRecord;
        if (items * numbersPerRecord > m_numbers.size()) {
            // The old room goes back before the larger one is taken.
            Platform::UnwrittenList<std::uint32_t>().swap(m_numbers);
            m_numbers = Platform::unwrittenListOnHugePages<std::uint32_t>(items * numbersPerRecord);
        }
        m_items = 0;
        m_runs.clear();
        m_listRuns.clear();
        m_counts.clear();
        m_total = 0;
    }

    // The next list: the items of [0, n) that keep(i) accepts, in item order, each as the
    // numbers put(i, out) writes. Both are called on the cores; weight is an item's cost in
    // light items. Answers how many were kept.
    template <typename Keep, typename Put>
    std::uint32_t addList(std::size_t n, std::size_t weight, Keep keep, Put put)
    {
        // Several blocks a thread, so that a core slowed by other programs holds up little.
        const Parallel::Blocks blocks = Parallel::blocksFor(n, weight, BlocksPerThread);
        const std::size_t firstRun = m_runs.size();
        m_runs.resize(firstRun + blocks.count());
        Parallel::forEachBlock(blocks, [&](std::size_t b, std::size_t begin, std::size_t end) {
            const std::size_t first = (m_items + begin) * m_numbersPerRecord;
            std::uint32_t *out = m_numbers.data() + first;
            for (std::size_t i = begin; i < end; ++i)
                if (keep(i)) {
                    put(i, out);
                    out += m_numbersPerRecord;
                }
            m_runs[firstRun + b] = {first, static_cast<std::size_t>(out - (m_numbers.data() + first))};
        });
        m_items += n;
        m_listRuns.push_back(m_runs.size());
        std::size_t numbers = 0;
        for (std::size_t r = firstRun; r < m_runs.size(); ++r)
            numbers += m_runs[r].numbers;
        const auto kept = static_cast<std::uint32_t>(numbers / m_numbersPerRecord);
        m_counts.push_back(kept);
        m_total += kept;
        return kept;
    }

    // How many records list k holds, and all lists together.
    std::uint32_t count(std::size_t k) const { return m_counts[k]; }
    std::uint32_t total() const { return m_total; }

    // List k's records, in item order.
    void write(BinaryStreamWriter &out, std::size_t k) const
    {
        for (std::size_t r = k == 0 ? 0 : m_listRuns[k - 1]; r < m_listRuns[k]; ++r)
            if (m_runs[r].numbers > 0)
                out.write(m_numbers.data() + m_runs[r].first, m_runs[r].numbers * sizeof(std::uint32_t));
    }

private:
    static constexpr int BlocksPerThread = 4;

    struct Run
    {
        std::size_t first; // in m_numbers
        std::size_t numbers;
    };

    std::size_t m_numbersPerRecord = 1;
    Platform::UnwrittenList<std::uint32_t> m_numbers;
    std::size_t m_items = 0; // of the lists added so far
    std::vector<Run> m_runs;
    std::vector<std::size_t> m_listRuns; // per list, the end of its runs
    std::vector<std::uint32_t> m_counts;
    std::uint32_t m_total = 0;
};

#include "ParallelLoop.h"
#include "PointerMultiplicity.h"

#include "SmallParallelBlocks.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace SupportGen;

namespace {

// n records, each listed `times` times, in a shuffled order; `extra` more listings of
// record 0 at the end.
std::vector<const void *> listing(const std::vector<double> &records, int times, int extra)
{
    std::vector<const void *> list;
    for (int t = 0; t < times; ++t)
        for (const double &r : records)
            list.push_back(&r);
    std::shuffle(list.begin(), list.end(), std::mt19937(5));
    for (int e = 0; e < extra; ++e)
        list.push_back(&records[0]);
    return list;
}

} // namespace

// Short lists are sorted where they are, long ones dealt into buckets on the cores; both
// must tell every case alike, a single odd record at the very end included.
TEST(PointerMultiplicityTest, RepeatsAndPairsAreToldAtEveryLength)
{
    const struct {
        const char *name;
        int times;
        int extra;
        bool noneRepeated;
        bool allPaired;
    } cases[] = {{"each once", 1, 0, true, false},
                 {"each once, one twice", 1, 1, false, false},
                 {"each twice", 2, 0, false, true},
                 {"each twice, one three times", 2, 1, false, false},
                 {"each twice, one four times", 2, 2, false, true}};
    // Loops of 256 light items or more run on the cores: 7 records are sorted in place,
    // 3,000 dealt into buckets on several blocks.
    const SmallParallelBlocks smallBlocks;
    for (std::size_t n : {std::size_t(7), std::size_t(3000)})
        for (bool serial : {true, false})
            for (const auto &c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(n) + (serial ? " on one thread" : " on the cores"));
                const std::vector<double> records(n);
                Parallel::forceSerial(serial);
                std::vector<const void *> list = listing(records, c.times, c.extra);
                const std::size_t size = list.size();
                EXPECT_EQ(noPointerRepeated(list), c.noneRepeated);
                EXPECT_EQ(list.size(), size);
                list = listing(records, c.times, c.extra);
                EXPECT_EQ(everyPointerPaired(list), c.allPaired);
                Parallel::forceSerial(false);
            }
}

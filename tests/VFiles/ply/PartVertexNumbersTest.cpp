#include "PartVertexNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

TEST(PartVertexNumbers, NumbersVerticesInTheOrderAPartMeetsThem)
{
    struct Case
    {
        const char *name;
        std::uint32_t sourceVertices;
    };
    // 30,000 look-ups: some 15,000 vertices in the first case, grown from 64 slots to 32,768.
    const Case cases[] = {
        {"many growths", 20000},
        {"a few vertices met often", 500},
        {"high vertex numbers", 4000000000u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The obvious numbering: a map from source vertex to the count when it was first met.
        std::unordered_map<std::uint32_t, std::uint32_t> expected;
        PartVertexNumbers numbers;
        std::mt19937 random(7);
        std::uniform_int_distribution<std::uint32_t> vertex(0, c.sourceVertices - 1);
        int wrong = 0;
        for (int i = 0; i < 30000; ++i) {
            const std::uint32_t source = vertex(random);
            const auto [at, isNewThere] = expected.emplace(source, std::uint32_t(expected.size()));
            bool isNew = false;
            wrong += numbers.numberOf(source, isNew) != at->second || isNew != isNewThere;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(numbers.size(), expected.size());
    }
}

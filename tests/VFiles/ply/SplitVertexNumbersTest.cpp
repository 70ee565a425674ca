#include "SplitVertexNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

TEST(SplitVertexNumbers, EachPartNumbersTheVerticesInTheOrderItMeetsThem)
{
    struct Case
    {
        const char *name;
        std::uint32_t sourceVertices;
        std::size_t parts;
        std::uint32_t window; // corners of a face lie this close together in the source
    };
    // 6,000 faces: each vertex is met some nine times, in the last case sixty, by parts
    // of its own and others.
    const Case cases[] = {
        {"one part", 500, 1, 500},
        {"two parts, neighbouring corners", 2000, 2, 40},
        {"three parts, corners anywhere", 2000, 3, 2000},
        {"more parts than a byte counts", 300, 300, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The obvious numbering: per part, a map from source vertex to the count when the
        // part first met it, and the source vertices in that order.
        std::vector<std::unordered_map<std::uint32_t, std::uint32_t>> expected(c.parts);
        std::vector<std::vector<std::uint32_t>> expectedVertices(c.parts);
        SplitVertexNumbers numbers(c.sourceVertices, c.parts);
        numbers.reserve(0, 10);
        std::mt19937 random(5);
        std::uniform_int_distribution<std::uint32_t> start(0, c.sourceVertices - c.window);
        std::uniform_int_distribution<std::uint32_t> offset(0, c.window - 1);
        std::uniform_int_distribution<std::size_t> partOf(0, c.parts - 1);
        int wrong = 0;
        for (int face = 0; face < 6000; ++face) {
            const std::size_t part = partOf(random);
            const std::uint32_t first = start(random);
            for (int corner = 0; corner < 3; ++corner) {
                const std::uint32_t source = first + offset(random);
                const auto [at, isNewThere] = expected[part].emplace(source, std::uint32_t(expected[part].size()));
                if (isNewThere)
                    expectedVertices[part].push_back(source);
                bool isNew = false;
                wrong += numbers.numberOf(part, source, isNew) != at->second || isNew != isNewThere;
            }
        }
        EXPECT_EQ(wrong, 0);
        for (std::size_t part = 0; part < c.parts; ++part)
            EXPECT_EQ(numbers.verticesOf(part), expectedVertices[part]) << "part " << part;
    }
}

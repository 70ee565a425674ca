/*
 * Checks that a key stores a corner's coordinates and number unchanged, and that both fuzzy
 * comparisons, which take their arguments in opposite order, give the same verdict near the
 * tolerance.
 */
#include "VertexKey.h"

#include <gtest/gtest.h>

namespace {

TEST(VertexKeyTest, SetCopiesTheCornerAndItsNumber)
{
    // Three different values, so that swapped axes would fail.
    const float p[3] = {1.5f, -2.0f, 3.25f};
    VertexKey key;
    key.set(p, 3 * 7 + 2);
    EXPECT_EQ(key.x, 1.5f);
    EXPECT_EQ(key.y, -2.0f);
    EXPECT_EQ(key.z, 3.25f);
    EXPECT_EQ(key.index, 23);
}

TEST(VertexKeyTest, FuzzyEqualityBoundsEachAxisAndTheSumOfSquares)
{
    struct Case
    {
        const char *name;
        float dx, dy, dz;
        bool equal;
    };
    const Case cases[] = {
        {"the same point", 0, 0, 0, true},
        {"0.9e-6 on one axis", 0.9e-6f, 0, 0, true},
        {"0.9e-6 on each axis", 0.9e-6f, 0.9e-6f, 0.9e-6f, false}, // 2.43e-12 > 1e-12
        {"2e-6 on one axis", 0, 2e-6f, 0, false},
        {"0.7e-6 on two axes", 0.7e-6f, 0, -0.7e-6f, true}, // 0.98e-12
    };
    // With the base at the origin the differences are exactly the case's offsets; near 1, float
    // steps of about 1.2e-7 would blur them.
    const float base[3] = {0, 0, 0};
    VertexKey key;
    key.set(base, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const float p[3] = {c.dx, c.dy, c.dz};
        EXPECT_EQ(VertexKey::equalsFuzzy(p, key), c.equal);
        EXPECT_EQ(VertexKey::equalsFuzzy2(key, p), c.equal);
    }
}

} // namespace

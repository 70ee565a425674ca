#include "SkePoint.h"
#include "SkePointLink.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Sides are only registered here, never read through: any distinct address will do.
SupportGen::TriEdge2D *fakeSide(std::uint32_t i)
{
    return reinterpret_cast<SupportGen::TriEdge2D *>(std::uintptr_t(i + 1) * 16);
}

} // namespace

// The side list starts with room for two and doubles, and its count passes what 15 bits
// would hold (a triangulation fan can register that many sides at one point).
TEST(SkePointTest, SideListGrowsPastFifteenBits)
{
    SupportGen::SkePoint point({1.5, -2});
    EXPECT_EQ(point.sideCount(), 0u);
    EXPECT_EQ(point.side(0), nullptr);
    std::vector<std::uint32_t> capacities;
    constexpr std::uint32_t Sides = 40000;
    for (std::uint32_t i = 0; i < Sides; ++i) {
        point.addSide(fakeSide(i));
        if (capacities.empty() || capacities.back() != point.sideCapacity())
            capacities.push_back(point.sideCapacity());
    }
    EXPECT_EQ(point.sideCount(), Sides);
    EXPECT_EQ(capacities.front(), 2u);
    for (std::size_t k = 1; k < capacities.size(); ++k)
        EXPECT_EQ(capacities[k], 2 * capacities[k - 1]);
    for (std::uint32_t i : {0u, 1u, 2u, 32767u, 32768u, Sides - 1})
        EXPECT_EQ(point.side(i), fakeSide(i)) << "side " << i;
    EXPECT_EQ(point.side(Sides), nullptr);
    EXPECT_EQ(point.position().x, 1.5);
    EXPECT_EQ(point.position().y, -2);
}

// A link starts unlinked, with no turn, index 0 and corner 0; the turn bit and the
// 31-bit running index share one word without touching each other.
TEST(SkePointTest, LinkWordKeepsTurnAndIndexApart)
{
    SupportGen::SkePoint point({0, 0});
    auto *link = new SupportGen::SkePointLink(&point);
    EXPECT_EQ(link->point(), &point);
    EXPECT_EQ(link->next(), nullptr);
    EXPECT_EQ(link->previous(), nullptr);
    EXPECT_FALSE(link->isLeftTurn());
    EXPECT_EQ(link->runningIndex(), 0u);
    EXPECT_EQ(link->corner(), 0);

    link->setRunningIndex((1u << 31) - 1);
    link->setLeftTurn(true);
    EXPECT_EQ(link->runningIndex(), (1u << 31) - 1);
    EXPECT_TRUE(link->isLeftTurn());
    link->setRunningIndex(5);
    EXPECT_TRUE(link->isLeftTurn());
    link->setLeftTurn(false);
    EXPECT_EQ(link->runningIndex(), 5u);
    link->setCorner(-1);
    EXPECT_EQ(link->corner(), -1);

    // Deleting a ring of links leaves the points alone (ASan would see a double free).
    auto *second = new SupportGen::SkePointLink(&point);
    link->setNext(second);
    second->setNext(link);
    second->setPrevious(link);
    link->setPrevious(second);
    EXPECT_EQ(link->nextLink(), second);
    EXPECT_EQ(second->previousLink(), link);
    BaseType::deleteRing<SupportGen::SkePoint>(link);
    EXPECT_EQ(point.position().x, 0);
}

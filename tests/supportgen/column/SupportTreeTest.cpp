#include "SupportTree.h"

#include "SupportFacet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SupportTreeTest, CopyKeepsThePointsAndHasNoGeometry)
{
    SupportTree tree;
    tree.addContactPoint({0, 0, 10});
    tree.addContactPoint({4, 0, 10});
    tree.mergePoint() = {2, 0, 8};
    tree.basePoint() = {2, 0, 0};

    const SupportTree copy(tree);
    ASSERT_EQ(copy.contacts().size(), 2u);
    EXPECT_EQ(copy.contacts()[1].x, 4.0);
    EXPECT_EQ(copy.mergePoint().z, 8.0);
    EXPECT_EQ(copy.basePoint().x, 2.0);
    EXPECT_TRUE(copy.groups().empty());

    std::vector<SupportFacet *> facets;
    copy.exportTriangles(facets);
    EXPECT_TRUE(facets.empty());
}

} // namespace

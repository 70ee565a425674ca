/*
 * Tests a mesh shell without a mesh around it: what its copy constructor keeps or resets, and how
 * its questions about size and marking follow from the triangle count and the marked count.
 */
#include "StlShell.h"
#include "StlTriangle.h"

#include <gtest/gtest.h>

namespace {

TEST(StlShellTest, CopyTakesTheSummaryButNoListsOrOwner)
{
    StlShell source(nullptr);
    StlTriangle t;
    source.setMainMisoriented(true);
    source.setOpen(true);
    source.setVisible(false);
    source.setIndex(4);
    source.setMarkedCount(2);
    source.setArea(-6);
    source.setVolume(3);
    source.setBoxMax(Point3d(1, 2, 3));
    source.setTriangleCount(12);
    source.triangles().push_back(&t);
    source.setListId(2, 77);

    const StlShell copy(source);
    EXPECT_TRUE(copy.mainMisoriented());
    EXPECT_TRUE(copy.isOpen());
    EXPECT_FALSE(copy.isVisible());
    EXPECT_TRUE(copy.isDirty());
    EXPECT_EQ(copy.index(), 4u);
    EXPECT_EQ(copy.markedCount(), 2);
    EXPECT_EQ(copy.area(), 6); // the absolute value
    EXPECT_EQ(copy.volume(), 3);
    EXPECT_EQ(copy.boxMax().y, 2);
    EXPECT_EQ(copy.object(), nullptr);
    // The count of 12 is not taken over: it starts at 0 like the copy's empty triangle list.
    EXPECT_EQ(copy.triangleCount(), 0u);
    EXPECT_TRUE(copy.triangles().empty());
    EXPECT_EQ(copy.listId(2), 0u);
}

TEST(StlShellTest, MarkTestsCompareTheCounts)
{
    StlShell shell;
    EXPECT_TRUE(shell.isEmpty());
    EXPECT_TRUE(shell.isNoise());
    // 99 and 100 lie on either side of the limit below which a shell is small.
    shell.setTriangleCount(99);
    EXPECT_TRUE(shell.isSmall());
    shell.setTriangleCount(100);
    EXPECT_FALSE(shell.isSmall());
    EXPECT_FALSE(shell.hasMarked());
    shell.setMarkedCount(100);
    EXPECT_TRUE(shell.allMarked());
    shell.addToMarkedCount(-1);
    EXPECT_FALSE(shell.allMarked());
    EXPECT_TRUE(shell.hasMarked());
    // Taking 500 from 100 must stop at 0, where a plain unsigned subtraction would wrap round to a
    // huge count.
    shell.decreaseTriangleCount(500);
    EXPECT_EQ(shell.triangleCount(), 0u);
}

} // namespace

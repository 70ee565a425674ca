/*
 * Checks the file type table by reading chosen rows through its accessors, then walks the whole
 * table to confirm that each filter text ends in the pattern for its row's extension.
 */
#include "FileTypeTable.h"

#include <gtest/gtest.h>

TEST(FileTypeTable, RowsGiveExtensionPatternAndFilter)
{
    ASSERT_EQ(fileTypeCount(), 17);
    EXPECT_EQ(fileTypeFilter(FileTypeRow::Vpl), QString("Tessavo Printer Library Files (*.vpl)"));
    EXPECT_EQ(extensionPattern(FileTypeRow::Vpl), QString("*.vpl"));
    // Rows 11 and 12 share an extension, so only the filter text tells them apart.
    EXPECT_EQ(fileExtensionAt(11), QString(".png"));
    EXPECT_EQ(fileExtensionAt(12), QString(".png"));
    EXPECT_EQ(fileTypeFilter(11), QString("Object Preview Files (*.png)"));
    EXPECT_EQ(fileTypeFilter(12), QString("PNG Files (*.png)"));
    EXPECT_EQ(fileExtensionAt(FileTypeRow::Vmp), QString(".vmp"));
    EXPECT_EQ(fileExtensionAt(FileTypeRow::Vmpx), QString(".vmpx"));
    EXPECT_EQ(fileExtensionAt(FileTypeRow::Rar), QString(".rar"));
    // The nearest rows outside 0 to 16 give empty strings.
    for (int row : {-1, 17}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(fileExtensionAt(row).isEmpty());
        EXPECT_TRUE(extensionPattern(row).isEmpty());
        EXPECT_TRUE(fileTypeFilter(row).isEmpty());
    }
    for (int row = 0; row < fileTypeCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(fileExtensionAt(row).startsWith('.'));
        EXPECT_TRUE(fileTypeFilter(row).endsWith(" (*" + fileExtensionAt(row) + ")"));
    }
}

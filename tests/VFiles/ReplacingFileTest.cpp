#include "ReplacingFile.h"

#include "FixtureFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The new bytes reach the target only on commit; until then, and when the writer gives up,
// the old file stays and no temporary is left. A new file keeps the target's permissions.
TEST(ReplacingFile, TheTargetChangesOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("part.slc"));
    ASSERT_TRUE(writeFile(target, "old"));
    const QFile::Permissions kept = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, kept));
    {
        ReplacingFile abandoned(target);
        ASSERT_TRUE(abandoned.open());
        EXPECT_TRUE(abandoned.temporaryPath().startsWith(dir.path() + QStringLiteral("/.part.slc.")));
        EXPECT_TRUE(abandoned.stream().write("new", 3));
        EXPECT_EQ(entriesOf(dir.path()).size(), 2);
    }
    EXPECT_EQ(readFile(target), QByteArray("old"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("part.slc")});

    ReplacingFile file(target);
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(file.stream().write("new", 3));
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(readFile(target), QByteArray("new"));
    const QFile::Permissions ownerGroupOther(0x7077);
    EXPECT_EQ(QFile::permissions(target) & ownerGroupOther, kept & ownerGroupOther);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("part.slc")});
    // A second commit has nothing to put in place.
    EXPECT_FALSE(file.commit());
}

// Targets that cannot be replaced by a file are refused before anything is made.
TEST(ReplacingFile, RefusesWhatAFileCannotReplace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("plain")), "x"));
    for (const QString &target : {QString(), dir.filePath(QStringLiteral("folder")), QStringLiteral("/dev/null"),
                                  dir.filePath(QStringLiteral("missing/part.slc")),
                                  dir.filePath(QStringLiteral("plain/part.slc"))}) {
        SCOPED_TRACE(target.toStdString());
        ReplacingFile file(target);
        EXPECT_FALSE(file.open());
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("folder"), QStringLiteral("plain")}));
    }
}

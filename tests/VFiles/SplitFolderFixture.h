#pragma once

#include "FixtureFiles.h"
#include "PrivateHomeFixture.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A splitting test: a private home, a temporary folder for the source and its folder
// `out` for the parts.
class SplitFolderFixture : public PrivateHomeFixture
{
protected:
    void SetUp() override
    {
        PrivateHomeFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        out = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
    }

    // The bytes written as the source file `name` in the temporary folder.
    QString fileWith(const QByteArray &bytes, const QString &name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    QTemporaryDir dir;
    QString out;
};

#pragma once

#include "VZipFile.h"

#include <QByteArray>
#include <QString>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Bytes put into zip archives as a project holds its meshes, and read back through VZipFile,
// which cannot seek backwards. The archives live as long as this object.
class ZipEntries
{
public:
    // The bytes as the one entry `name` of a new archive in folder, opened for reading.
    std::unique_ptr<VZipFile> entryWith(const QByteArray &bytes, const QString &folder,
                                        const QString &name = QStringLiteral("object.vstl"))
    {
        const QString archivePath = folder + QStringLiteral("/p%1.zip").arg(m_archives.size());
        {
            QuaZip zip(archivePath);
            EXPECT_TRUE(zip.open(QuaZip::mdCreate));
            QuaZipFile entry(&zip);
            EXPECT_TRUE(entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
            EXPECT_EQ(entry.write(bytes), bytes.size());
            entry.close();
            zip.close();
        }
        m_archives.push_back(std::make_unique<QuaZip>(archivePath));
        EXPECT_TRUE(m_archives.back()->open(QuaZip::mdUnzip));
        EXPECT_TRUE(m_archives.back()->setCurrentFile(name));
        auto entry = std::make_unique<VZipFile>(m_archives.back().get());
        EXPECT_TRUE(entry->open());
        return entry;
    }

private:
    std::vector<std::unique_ptr<QuaZip>> m_archives;
};

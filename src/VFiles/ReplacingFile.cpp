/*
 * Writes a save to a temporary file and swaps it in by a rename. The order is open, writes through
 * the stream, then commit; m_temporary names the file that discard must still remove, and is empty
 * when there is none.
 */
#include "ReplacingFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Names tried before giving up: a clash of two random names is already rare.
constexpr int TemporaryNameTries = 16;

QString temporaryNameBeside(const QFileInfo &target)
{
    const quint32 suffix = QRandomGenerator::global()->generate();
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
           + QString::number(suffix, 16) + QStringLiteral(".tmp");
}

} // namespace

ReplacingFile::ReplacingFile(const QString &target) : m_target(target) {}

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::open()
{
    const QFileInfo target(m_target);
    if (m_target.isEmpty() || (target.exists() && !target.isFile()))
        return false;
    for (int i = 0; i < TemporaryNameTries && !m_file.isOpen(); ++i) {
        const QString name = temporaryNameBeside(target);
        // CreateNewBinary checks and creates in one step, so an existing file is never taken over.
        if (m_file.open(name, VStdFile::CreateNewBinary))
            m_temporary = name;
        else if (!QFileInfo::exists(name))
            break; // not a clash: the folder refuses the file
    }
    if (!m_file.isOpen())
        return false;
    if (target.exists())
        QFile::setPermissions(m_temporary, QFile::permissions(m_target));
    return true;
}

bool ReplacingFile::commit()
{
    if (!m_file.isOpen())
        return false;
    // Closing flushes the last buffered bytes, so a write error shows before the target is
    // replaced.
    const bool stored = m_file.close();
    if (!stored
        || std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0) {
        discard();
        return false;
    }
    // With no name left, the destructor's discard keeps the committed file.
    m_temporary.clear();
    return true;
}

void ReplacingFile::discard()
{
    m_file.close();
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
}

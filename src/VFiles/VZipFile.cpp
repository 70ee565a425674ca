/*
 * Reads one entry of a zip archive as a forward-only byte stream over a QuaZipFile. Reads and
 * writes loop until the whole count is done, so a caller gets everything or false. A read that
 * fails is remembered until the next open, and atEnd then reports the end.
 */
#include "VZipFile.h"

#include <quazip/quazipfile.h>

#include <algorithm>

VZipFile::VZipFile(QuaZip *archive, QObject *parent) : m_file(new QuaZipFile(archive, parent))
{
}

VZipFile::~VZipFile()
{
    // A parent given at construction may have freed the entry's file object already.
    if (m_file) {
        m_file->close();
        delete m_file.data();
    }
}

bool VZipFile::open()
{
    m_readFailed = false;
    return m_file && m_file->open(QIODevice::ReadOnly);
}

void VZipFile::close()
{
    if (m_file)
        m_file->close();
}

bool VZipFile::write(const void *data, std::int64_t byteCount)
{
    if (!m_file || byteCount < 0)
        return false;
    const char *bytes = static_cast<const char *>(data);
    std::int64_t done = 0;
    while (done < byteCount) {
        const qint64 written = m_file->write(bytes + done, byteCount - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool VZipFile::read(void *buffer, std::int64_t byteCount)
{
    if (!m_file || byteCount < 0)
        return false;
    char *bytes = static_cast<char *>(buffer);
    std::int64_t done = 0;
    while (done < byteCount) {
        const qint64 got = m_file->read(bytes + done, byteCount - done);
        // Zero counts as failure too: the entry ended before byteCount bytes came. The flag makes
        // atEnd true, so a loop that runs until the end stops at a damaged entry.
        if (got <= 0) {
            m_readFailed = true;
            return false;
        }
        done += got;
    }
    return true;
}

std::int64_t VZipFile::size()
{
    return m_file ? m_file->size() : 0;
}

bool VZipFile::seek(std::int64_t offset)
{
    if (!m_file || !m_file->isOpen() || offset < 0)
        return false;
    char dropped[16 * 1024];
    while (offset > 0) {
        // The offset counts from the current position; 40000 is passed in steps of 16384, 16384
        // and 7232.
        const std::int64_t step = std::min<std::int64_t>(offset, sizeof dropped);
        if (!read(dropped, step))
            return false;
        offset -= step;
    }
    return true;
}

std::int64_t VZipFile::pos() const
{
    return m_file ? m_file->pos() : -1;
}

bool VZipFile::atEnd() const
{
    return !m_file || !m_file->isOpen() || m_readFailed || m_file->atEnd();
}

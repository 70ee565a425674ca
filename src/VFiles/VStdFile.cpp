/*
 * Wraps a C stdio stream around a descriptor that is opened and checked first. Opening goes
 * through openRegularFile, and the FILE made from its descriptor then serves the sequential calls,
 * which share one position and buffer. readAt goes past both and reads the descriptor by offset.
 * With no file open, reads, writes and seeks fail, while close succeeds.
 */
#include "VStdFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Opens without blocking on a pipe or device, then keeps the descriptor only for a regular file.
int openRegularFile(const QString &path, VStdFile::OpenMode mode)
{
    // A path with a NUL would name a different, shorter path.
    if (path.isEmpty() || path.contains(QChar(0)))
        return -1;
    const QByteArray name = QFile::encodeName(path);
    const int flags = mode == VStdFile::ReadBinary        ? O_RDONLY
                      : mode == VStdFile::WriteBinary     ? O_WRONLY | O_CREAT | O_TRUNC
                      : mode == VStdFile::CreateNewBinary ? O_WRONLY | O_CREAT | O_EXCL
                                                          : O_WRONLY | O_CREAT | O_APPEND;
    // Without O_NONBLOCK, opening a pipe for reading would wait for a writer. The umask narrows
    // 0666.
    const int fd = ::open(name.constData(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return -1;
    struct stat info {};
    const int fdFlags = ::fcntl(fd, F_GETFL);
    // The open descriptor is checked, not the path, so the file tested is the file used.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fdFlags < 0
        || ::fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

VStdFile::VStdFile(const QString &path, OpenMode mode)
{
    open(path, mode);
}

VStdFile::~VStdFile()
{
    close();
}

bool VStdFile::open(const QString &path, OpenMode mode)
{
    close();
    const int fd = openRegularFile(path, mode);
    if (fd < 0)
        return false;
    // fdopen does not truncate for "wb"; O_TRUNC has already emptied the file where that is
    // wanted.
    m_file = ::fdopen(fd, mode == ReadBinary ? "rb" : mode == AppendBinary ? "ab" : "wb");
    if (!m_file)
        ::close(fd);
    return m_file != nullptr;
}

bool VStdFile::isOpen() const
{
    return m_file != nullptr;
}

bool VStdFile::close()
{
    if (!m_file)
        return true;
    // Read before fclose, which destroys the stream and need not report an earlier failed write.
    const bool stored = !std::ferror(m_file);
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return stored && closed;
}

bool VStdFile::write(const void *data, std::int64_t byteCount)
{
    if (!m_file || byteCount < 0)
        return false;
    const auto count = static_cast<std::size_t>(byteCount);
    // Success may only mean buffered; a full disk can still show up in close.
    return std::fwrite(data, 1, count, m_file) == count;
}

bool VStdFile::read(void *buffer, std::int64_t byteCount)
{
    if (!m_file || byteCount < 0)
        return false;
    const auto count = static_cast<std::size_t>(byteCount);
    return std::fread(buffer, 1, count, m_file) == count;
}

std::int64_t VStdFile::size()
{
    if (!m_file || ::fseeko(m_file, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ::ftello(m_file);
    std::rewind(m_file);
    return end < 0 ? 0 : end;
}

bool VStdFile::seek(std::int64_t offset)
{
    // Relative, so after size, which rewinds, the offset counts from the start of the file.
    return m_file && ::fseeko(m_file, static_cast<off_t>(offset), SEEK_CUR) == 0;
}

std::int64_t VStdFile::pos() const
{
    return m_file ? ::ftello(m_file) : -1;
}

bool VStdFile::atEnd() const
{
    // The end is noticed only when a read runs past it, not on taking the last byte.
    return !m_file || std::feof(m_file) || std::ferror(m_file);
}

// One call for as many pieces as the system takes at once; a short read goes on where it
// stopped.
bool VStdFile::readAt(std::int64_t position, const Piece *pieces, std::size_t count)
{
    if (!m_file || position < 0)
        return false;
    const int fd = ::fileno(m_file);
    std::vector<iovec> vectors;
    vectors.reserve(std::min<std::size_t>(count, IOV_MAX));
    std::size_t next = 0;
    std::size_t done = 0; // bytes of pieces[next] already read
    for (;;) {
        // Skips filled and empty pieces; with only empty ones left, preadv would return 0 and look
        // like the end of the file.
        while (next < count && pieces[next].bytes == done) {
            ++next;
            done = 0;
        }
        if (next == count)
            return true;
        vectors.clear();
        for (std::size_t i = next; i < count && vectors.size() < IOV_MAX; ++i) {
            const std::size_t skip = i == next ? done : 0;
            vectors.push_back({static_cast<char *>(pieces[i].to) + skip, pieces[i].bytes - skip});
        }
        const ssize_t got = ::preadv(fd, vectors.data(), int(vectors.size()), static_cast<off_t>(position));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        position += got;
        // Spreads the bytes over the pieces: with pieces of 100 and 50 bytes and 120 read, next
        // becomes 1 and done 20, and the following call asks for the last 30.
        for (std::size_t left = static_cast<std::size_t>(got); left > 0;) {
            while (pieces[next].bytes == done) {
                ++next;
                done = 0;
            }
            const std::size_t step = std::min(left, pieces[next].bytes - done);
            left -= step;
            done += step;
        }
    }
}

#pragma once

#include <QByteArray>

// Little-endian values appended to bytes, for hand-made records of binary files.
class LittleEndianBytes
{
public:
    template <typename T>
    LittleEndianBytes &operator<<(T value)
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
        return *this;
    }
    LittleEndianBytes &operator<<(const QByteArray &raw)
    {
        m_bytes.append(raw);
        return *this;
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

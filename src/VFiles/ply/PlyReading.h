#pragma once

#include "PlyBody.h"
#include "PlyHeader.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

// What the PLY load, glance and split share in reading a file's body.

// The file's bytes, mapped into memory for as long as it lives.
class MappedFile
{
public:
    // False, logged under function, when the file cannot be opened or is empty.
    bool open(const QString &path, const char *function);
    const unsigned char *data() const { return m_data; }
    // The open file, for reading it in blocks rather than through the mapping.
    QFile &device() { return m_file; }
    std::int64_t size() const { return m_size; }
    // Gives back the memory of the pages wholly before `before`, which a front-to-back pass
    // has read: a pass over a large file then keeps only a few megabytes of it resident.
    void releaseBefore(const unsigned char *before);

private:
    QFile m_file;
    const unsigned char *m_data = nullptr;
    const unsigned char *m_released = nullptr; // the pages before it were given back
    std::int64_t m_size = 0;
};

bool isNamed(const PlyElement &element, const char *name);

// Values read the same way from a text or a binary body.
struct ValueReader
{
    PlyBody &body;
    bool binary;

    bool number(std::int32_t type, double &value) const
    {
        return binary ? body.readNumber(type, value) : body.readWordNumber(value);
    }
    bool integer(std::int32_t type, std::int64_t &value) const
    {
        return binary ? body.readInteger(type, value) : body.readWordInteger(value);
    }
    bool skip(std::uint64_t count, std::int32_t type) const
    {
        if (binary)
            return body.skip(count, typeSize(type));
        std::string_view word;
        for (std::uint64_t i = 0; i < count; ++i)
            if (!body.nextWord(word))
                return false;
        return true;
    }
    // A list that is not read: its count, then its items.
    bool skipList(const PlyProperty &property) const
    {
        std::int64_t count = 0;
        return integer(property.type, count) && count >= 0 && skip(std::uint64_t(count), property.listItemType);
    }
    bool skipProperty(const PlyProperty &property) const
    {
        return property.isList ? skipList(property) : skip(1, property.type);
    }
};

// Per property of the vertex element: 0 to 2 the coordinates, 3 to 5 the colours, -1 others.
std::vector<int> vertexRolesByProperty(const PlyElement &element);
bool hasLists(const PlyElement &element);
// Bytes of one binary item of an element without lists.
int fixedItemSize(const PlyElement &element);

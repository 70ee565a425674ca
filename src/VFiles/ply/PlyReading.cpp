/*
 * Maps a file into memory and describes a PLY element to the code that walks its items: which role
 * each property has, whether items vary in length, and how many bytes a fixed one takes. Ask
 * hasLists before using fixedItemSize, since the sum of type sizes is an item's length only when
 * no property is a list. A front-to-back pass calls releaseBefore as it advances, after open has
 * set the mapping.
 */
#include "PlyReading.h"

#include "FileLog.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

#define PLY_LOG(function, ...) writeFileLog(__TIMESTAMP__, __FILE__, __LINE__, function, __VA_ARGS__)

bool MappedFile::open(const QString &path, const char *function)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        PLY_LOG(function, "ERROR: cannot open %s", path.toUtf8().constData());
        return false;
    }
    m_size = m_file.size();
    // An empty file is not mapped at all, so it ends in the same error as a failed mapping.
    m_data = m_size > 0 ? m_file.map(0, m_size) : nullptr;
    m_released = m_data;
    if (!m_data) {
        PLY_LOG(function, "ERROR: %s is empty or cannot be read", path.toUtf8().constData());
        return false;
    }
    return true;
}

void MappedFile::releaseBefore(const unsigned char *before)
{
    static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Rounded down to a page start, so the page that holds before stays. With 4096-byte pages,
    // address 20000 gives 16384.
    const auto end = reinterpret_cast<std::uintptr_t>(before) / pageSize * pageSize;
    const auto start = reinterpret_cast<std::uintptr_t>(m_released);
    if (!m_data || end <= start)
        return;
    // The mapping is of a file opened for reading: pages given back are read again on demand.
    ::madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
    m_released = reinterpret_cast<const unsigned char *>(end);
}

bool isNamed(const PlyElement &element, const char *name)
{
    return QString::fromStdString(element.name).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

std::vector<int> vertexRolesByProperty(const PlyElement &element)
{
    const PlyVertexRoles roles = findVertexRoles(element);
    std::vector<int> byProperty(element.properties.size(), -1);
    for (int k = 0; k < 3; ++k) {
        if (roles.colour[k] >= 0 && !element.properties[std::size_t(roles.colour[k])].isList)
            byProperty[std::size_t(roles.colour[k])] = 3 + k;
        // Positions are used as indices without a test for -1, so all three must have been found.
        byProperty[std::size_t(roles.position[k])] = k;
    }
    return byProperty;
}

bool hasLists(const PlyElement &element)
{
    return std::any_of(element.properties.begin(), element.properties.end(),
                       [](const PlyProperty &property) { return property.isList != 0; });
}

int fixedItemSize(const PlyElement &element)
{
    int size = 0;
    for (const PlyProperty &property : element.properties)
        size += typeSize(property.type);
    return size;
}

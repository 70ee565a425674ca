#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

class HoleNode;

// The node list of a hole loop: the vector operations the loops use, with room for a
// vertex fan's ring inside the list itself. Reduction keeps a six-node loop per removed
// vertex alive, half a million at a time; a heap block per loop would cost an allocation,
// a free and one more cache miss on every pass over the loops. Longer rings move to the
// heap and grow by doubling. Entries past the size are unspecified.
//
// The list points into itself while its nodes are inline, so it is neither copied nor
// moved; the loops never do either.
class HoleNodeList
{
public:
    // A vertex of a regular mesh joins six triangles.
    static constexpr std::uint32_t InlineCapacity = 6;

    using value_type = HoleNode *;
    using iterator = HoleNode **;
    using const_iterator = HoleNode *const *;

    HoleNodeList() = default;
    ~HoleNodeList() { releaseHeap(); }
    HoleNodeList(const HoleNodeList &) = delete;
    HoleNodeList &operator=(const HoleNodeList &) = delete;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    HoleNode **data() { return m_data; }
    HoleNode *const *data() const { return m_data; }
    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }

    HoleNode *&operator[](std::size_t i) { return m_data[i]; }
    HoleNode *operator[](std::size_t i) const { return m_data[i]; }
    HoleNode *front() const { return m_data[0]; }
    HoleNode *back() const { return m_data[m_size - 1]; }

    void push_back(HoleNode *node)
    {
        if (m_size == m_capacity)
            grow(std::size_t(m_capacity) * 2);
        m_data[m_size++] = node;
    }
    void pop_back() { --m_size; }
    // Keeps the storage for the next ring.
    void clear() { m_size = 0; }
    // Room for n entries; the size stays.
    void reserve(std::size_t n)
    {
        if (n > m_capacity)
            grow(n);
    }
    // n entries; those beyond the old size are left for the caller to write.
    void resizeForOverwrite(std::size_t n)
    {
        reserve(n);
        m_size = static_cast<std::uint32_t>(n);
    }

private:
    void grow(std::size_t capacity)
    {
        auto *entries = new HoleNode *[capacity];
        std::copy(m_data, m_data + m_size, entries);
        releaseHeap();
        m_data = entries;
        m_capacity = static_cast<std::uint32_t>(capacity);
    }
    void releaseHeap()
    {
        if (m_data != m_inline)
            delete[] m_data;
    }

    HoleNode **m_data = m_inline;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = InlineCapacity;
    HoleNode *m_inline[InlineCapacity];
};

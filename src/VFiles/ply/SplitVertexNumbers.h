#pragma once

#include "HugePages.h"
#include "PartVertexNumbers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The numbers the parts of a split give the source's vertices: each part numbers the
// vertices its faces use from 0, in the order it first meets them, and keeps the source
// vertex of each of its numbers in that order.
//
// A vertex mostly belongs to one part, so the number it gets from the first part that meets
// it sits in a table over the source's vertices; only a vertex on a boundary between parts
// takes its further numbers from a hash table of the part that meets it later. Neighbouring
// faces name neighbouring vertices, so the table's look-ups stay in cache, and it takes 6
// bytes per source vertex where a hash table per part took 8 to 16 per entry.
class SplitVertexNumbers
{
public:
    // Throws std::bad_alloc.
    SplitVertexNumbers(std::size_t sourceVertices, std::size_t parts)
        : m_later(parts), m_laterNumber(parts), m_vertices(parts)
    {
        reserveBacked(m_firstNumber, sourceVertices);
        m_firstNumber.resize(sourceVertices, Unmet);
        reserveBacked(m_firstPart, sourceVertices);
        m_firstPart.resize(sourceVertices, 0);
    }

    // Room for count vertices in the part's list without growing. Throws std::bad_alloc.
    void reserve(std::size_t part, std::size_t count) { reserveBacked(m_vertices[part], count); }

    // Room for count elements in the list, on huge pages backed with memory now, several
    // pieces at once: a list of megabytes filled soon spends less on page faults that way.
    // Throws std::bad_alloc.
    template <typename T>
    static void reserveBacked(std::vector<T> &list, std::size_t count)
    {
        Platform::reserveOnHugePages(list, count);
        Platform::prefaultPages(list.data(), list.capacity() * sizeof(T));
    }

    // The part's number of the source vertex (below sourceVertices), and whether it was new
    // (numbered now). Throws std::bad_alloc.
    std::uint32_t numberOf(std::size_t part, std::uint32_t source, bool &isNew)
    {
        std::uint32_t &first = m_firstNumber[source];
        if (first == Unmet) {
            first = number(part, source);
            m_firstPart[source] = static_cast<std::uint16_t>(part);
            isNew = true;
            return first;
        }
        if (m_firstPart[source] == part) {
            isNew = false;
            return first;
        }
        const std::uint32_t later = m_later[part].numberOf(source, isNew);
        if (isNew)
            m_laterNumber[part].push_back(number(part, source));
        return m_laterNumber[part][later];
    }

    // The part's source vertices by their numbers.
    const std::vector<std::uint32_t> &verticesOf(std::size_t part) const { return m_vertices[part]; }

private:
    // No vertex has this number: a part numbers fewer vertices.
    static constexpr std::uint32_t Unmet = UINT32_MAX;

    std::uint32_t number(std::size_t part, std::uint32_t source)
    {
        m_vertices[part].push_back(source);
        return static_cast<std::uint32_t>(m_vertices[part].size() - 1);
    }

    std::vector<std::uint32_t> m_firstNumber; // per source vertex: its number in m_firstPart
    std::vector<std::uint16_t> m_firstPart;   // per source vertex, where m_firstNumber is set
    std::vector<PartVertexNumbers> m_later;   // per part: the vertices another part met first
    std::vector<std::vector<std::uint32_t>> m_laterNumber; // per part, by m_later's numbers
    std::vector<std::vector<std::uint32_t>> m_vertices;    // per part, by its numbers
};

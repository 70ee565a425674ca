#pragma once

#include <cstdint>

// One closed interval [start, end] of a scan line that lies inside a region: y values on
// a column, x values on a row. The raster grid's boundary trace marks each end visited
// when it passes it, so that every end is emitted once.
class ScanInterval
{
public:
    // Unvisited.
    ScanInterval(double start, double end) : m_start(start), m_end(end) {}

    double start() const { return m_start; }
    double end() const { return m_end; }
    void setStart(double start) { m_start = start; }
    void setEnd(double end) { m_end = end; }

    bool isStartVisited() const { return m_flags & StartVisitedBit; }
    bool isEndVisited() const { return m_flags & EndVisitedBit; }
    bool isFullyVisited() const { return (m_flags & VisitedBits) == VisitedBits; }
    void setStartVisited(bool on) { setBit(StartVisitedBit, on); }
    void setEndVisited(bool on) { setBit(EndVisitedBit, on); }
    void clearVisited() { m_flags &= ~VisitedBits; }

private:
    static constexpr std::uint32_t StartVisitedBit = 1u << 1;
    static constexpr std::uint32_t EndVisitedBit = 1u << 2;
    static constexpr std::uint32_t VisitedBits = StartVisitedBit | EndVisitedBit;

    void setBit(std::uint32_t bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }

    double m_start;
    double m_end;
    std::uint32_t m_flags = 0;
};

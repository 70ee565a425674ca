#pragma once

#include "Point2D.h"

#include <cstdint>
#include <memory>

struct Point3d;
class SlaVertex;

namespace SupportGen {

// One point of a wall's base line: the column of vertices that share its XY, the top and
// bottom of the wall body there and the markers that the line tracing and the wall
// mesher leave on it. The point owns its vertices.
//
// Counts are 32-bit: a 16-bit count grown in steps of 3 would wrap at 65,535 to 2 slots
// and the next append would write past the block.
class BaseLinePoint
{
public:
    // Count and capacity 0, no offset position, topZ 0, bottomZ -1 (so a column counts as
    // reaching the platform until the wall's height pass has run), markers cleared.
    explicit BaseLinePoint(const Point2D &xy);
    ~BaseLinePoint();
    BaseLinePoint(const BaseLinePoint &) = delete;
    BaseLinePoint &operator=(const BaseLinePoint &) = delete;

    Point2D *position() { return &m_position; }
    const Point2D *position() const { return &m_position; }
    // The wall's side direction here; null until set.
    Point2D *offsetPosition() const { return m_offsetPosition.get(); }
    void setOffsetPosition(const Point2D &xy);

    double topZ() const { return m_topZ; }
    void setTopZ(double z) { m_topZ = z; }
    double bottomZ() const { return m_bottomZ; }
    void setBottomZ(double z) { m_bottomZ = z; }

    // Appends v and takes it over; returns the new count. The array starts with 3 slots
    // and grows by 3. A vertex whose offAxis flag is set keeps it only when it lies 1e-5
    // or more off the column's XY on some axis (a NaN counts as off); a cleared flag
    // stays cleared. Throws std::bad_alloc when the array cannot grow; v is then not
    // taken over.
    std::uint32_t addVertex(SlaVertex *v);
    std::uint32_t count() const { return m_count; }
    std::uint32_t capacity() const { return m_capacity; }
    SlaVertex *vertex(std::uint32_t i) const { return m_vertices[i]; }

    // The first vertex, in insertion order, at the point (StlVertex::isAt); null if none.
    SlaVertex *findVertex(const Point3d &point) const;
    // Some vertex lies below z = 1e-6.
    bool touchesPlatform() const;

    // Markers (bit: meaning for the wall): 0 lattice end, 1 link end, 2 link start,
    // 3 cell boundary, 4/5 top covered on the later/earlier column of a panel, 6/7 bottom
    // covered likewise, 8 foot change.
    bool flag0() const { return bit(0); }
    bool flag1() const { return bit(1); }
    bool flag2() const { return bit(2); }
    bool flag3() const { return bit(3); }
    bool flag4() const { return bit(4); }
    bool flag5() const { return bit(5); }
    bool flag6() const { return bit(6); }
    bool flag7() const { return bit(7); }
    bool flag8() const { return bit(8); }
    void setFlag0(bool on) { setBit(0, on); }
    void setFlag1(bool on) { setBit(1, on); }
    void setFlag2(bool on) { setBit(2, on); }
    void setFlag3(bool on) { setBit(3, on); }
    void setFlag4(bool on) { setBit(4, on); }
    void setFlag5(bool on) { setBit(5, on); }
    void setFlag6(bool on) { setBit(6, on); }
    void setFlag7(bool on) { setBit(7, on); }
    void setFlag8(bool on) { setBit(8, on); }

private:
    bool bit(int i) const { return (m_flags >> i) & 1u; }
    void setBit(int i, bool on)
    {
        m_flags = static_cast<std::uint16_t>(on ? m_flags | (1u << i) : m_flags & ~(1u << i));
    }

    Point2D m_position;
    std::unique_ptr<Point2D> m_offsetPosition;
    SlaVertex **m_vertices = nullptr; // plain array (PlainBlocks.h)
    double m_topZ = 0;
    double m_bottomZ = -1;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    std::uint16_t m_flags = 0;
};

} // namespace SupportGen

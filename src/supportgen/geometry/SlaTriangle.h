#pragma once

#include "Point3d.h"
#include "RecordPool.h"
#include "SlaVertex.h"

#include <cstdint>

namespace SupportGen {

// One output triangle of a support over three shared vertices it does not own, with its
// unit normal (computed once, from the right-hand rule over the corner order, and not
// updated when a vertex moves) and a word of flags. The list that holds it owns it and
// deletes it through the virtual destructor. Records come from a pool: a platform's
// supports are millions of triangles, made again whenever their parameters change. The
// pool keeps up to 64 empty chunks (128 MiB, a platform of Cylinders), so that a new
// round reuses the pages the last one freed instead of having the system clear fresh
// ones; it never keeps more than a round took.
class SlaTriangle : public PooledRecord<SlaTriangle, 64>
{
public:
    // Flags cleared; a degenerate triangle gets the normal (0, 0, 0).
    SlaTriangle(SlaVertex *v0, SlaVertex *v1, SlaVertex *v2);
    virtual ~SlaTriangle() = default;
    SlaTriangle(const SlaTriangle &) = delete;
    SlaTriangle &operator=(const SlaTriangle &) = delete;

    SlaVertex *vertex(int i) const { return m_vertices[i]; }
    Point3d *vertexPosition(int i) const { return m_vertices[i]->position(); }
    const Point3d &normal() const { return m_normal; }
    // The normal's x, y, z in a row, for writers that copy raw coordinates.
    const double *normalData() const { return &m_normal.x; }

    // Outline edges of the support: 0 is v0-v1, 1 is v1-v2, 2 is v2-v0.
    bool flag0() const { return bit(Edge01); }
    bool flag1() const { return bit(Edge12); }
    bool flag2() const { return bit(Edge20); }
    void setFlag0(bool on) { setBit(Edge01, on); }
    void setFlag1(bool on) { setBit(Edge12, on); }
    void setFlag2(bool on) { setBit(Edge20, on); }
    // Marked by the user: its support part is selected for deletion.
    bool isMarked() const { return bit(Marked); }
    void setMarked(bool on) { setBit(Marked, on); }
    void toggleMarked() { m_flags ^= std::uint16_t(1u << Marked); }
    // Deleted by the user: kept in its list, skipped by drawing, picking and export.
    // Nothing clears it.
    bool isDeleted() const { return bit(Deleted); }
    void setDeleted() { setBit(Deleted, true); }
    // The 3D view draws the outline edges as lines.
    bool flag5() const { return bit(DrawOutline); }
    void setFlag5(bool on) { setBit(DrawOutline, on); }

private:
    enum Bit { Edge01 = 0, Edge12 = 1, Edge20 = 2, Marked = 3, Deleted = 4, DrawOutline = 5 };

    bool bit(int i) const { return (m_flags >> i) & 1u; }
    void setBit(int i, bool on)
    {
        m_flags = static_cast<std::uint16_t>(on ? m_flags | (1u << i) : m_flags & ~(1u << i));
    }

    Point3d m_normal;
    SlaVertex *m_vertices[3];
    std::uint16_t m_flags = 0;
};

} // namespace SupportGen

#pragma once

#include "Point3d.h"
#include "RecordPool.h"

namespace SupportGen {
class BaseLinePoint;
}

// One support vertex, shared by the triangles that meet at it. Owned by the base line
// point that holds it (walls) or by the vertex list of the support or base plate that
// made it; it never owns its column.
//
// A platform's supports hold millions of vertices, so records come from a pool and the
// position lives inside the record: one block per vertex instead of two. As the
// triangles' pool, it keeps the empty chunks of a round for the next, up to 32 (64 MiB).
class SlaVertex : public PooledRecord<SlaVertex, 32>
{
public:
    // offAxis starts true; no column.
    explicit SlaVertex(const Point3d &point) : m_position(point) {}
    SlaVertex(const SlaVertex &) = delete;
    SlaVertex &operator=(const SlaVertex &) = delete;

    Point3d *position() { return &m_position; }
    const Point3d *position() const { return &m_position; }

    // offAxis: the vertex does not lie on the XY of the column that holds it.
    bool flag() const { return m_offAxis; }
    void setFlag(bool offAxis) { m_offAxis = offAxis; }

    SupportGen::BaseLinePoint *column() const { return m_column; }
    void setColumn(SupportGen::BaseLinePoint *column) { m_column = column; }

private:
    Point3d m_position;
    SupportGen::BaseLinePoint *m_column = nullptr;
    bool m_offAxis = true;
};

#pragma once

#include "GeometryTests2d.h"
#include "Point2D.h"
#include "Point3d.h"
#include "PointHelpers.h"

#include <cstdint>
#include <new>

namespace BaseType {

// A square quadtree over 2D segments that narrows which stored segments may touch a
// query segment; it never decides an intersection itself. A node does not store its
// cell: the owner keeps the root cell (lower-left corner and side) and the split
// threshold and passes them to every call, and each call derives its children's cells.
// Child 2i + j covers the low (i = 0) or high (i = 1) half in x and likewise j in y.
// Cells are closed, so a segment on a line between cells is stored on both sides.
//
// Only leaves hold segments. A leaf subdivides when an insert takes it past the
// threshold, except at level 10, which keeps growing: counts are 32-bit so that no
// reference is lost there. The tree never owns its segments.
//
// T is a segment kind for which `touchesSquare(const T &, const Point2D &corner,
// double side)` is found by argument lookup.
template <typename T>
class Aabb2D
{
public:
    static constexpr int DepthLimit = 10;

    Aabb2D() = default;
    Aabb2D(const Aabb2D &) = delete;
    Aabb2D &operator=(const Aabb2D &) = delete;

    // Frees the array and the children, so deleting the root frees the whole tree.
    virtual ~Aabb2D()
    {
        memFree(m_segments);
        for (Aabb2D *child : m_children)
            delete child;
    }

    // Stores the segment in every leaf whose cell it touches, below this node with the
    // cell (originX, originY, side). depth is the level of the node visited: the caller
    // sets it to 0 before each top-level call. Returns the number of leaves that
    // appended the segment (leaves made by a subdivision this call triggers not
    // counted). Throws std::bad_alloc.
    virtual std::uint32_t insert(std::uint32_t threshold, double originX, double originY, double side, T *segment,
                                 std::int32_t &depth)
    {
        ++depth;
        if (m_leaf) {
            append(segment);
            if (m_count > threshold && depth < DepthLimit)
                subdivide(originX, originY, side);
            return 1;
        }
        const double h = side / 2;
        std::uint32_t stored = 0;
        for (int c = 0; c < 4; ++c) {
            const Point2D corner = childCorner(originX, originY, h, c);
            if (!touchesSquare(*segment, corner, h))
                continue;
            stored += child(c).insert(threshold, corner.x, corner.y, h, segment, depth);
            --depth;
        }
        return stored;
    }

    // Turns a leaf into an inner node: each segment goes to every child whose cell it
    // touches (a segment touching none leaves the tree). The children do not subdivide
    // here, however full. Throws std::bad_alloc.
    virtual void subdivide(double originX, double originY, double side)
    {
        const double h = side / 2;
        for (std::uint32_t s = 0; s < m_count; ++s)
            for (int c = 0; c < 4; ++c)
                if (touchesSquare(*m_segments[s], childCorner(originX, originY, h, c), h))
                    child(c).append(m_segments[s]);
        memFree(m_segments);
        m_segments = nullptr;
        m_count = 0;
        m_capacity = 0;
        m_leaf = false;
    }

    // Appends to results (a memAlloc block the caller frees when count > 0) the
    // segments of every leaf whose cell the segment p-q (x and y) touches, once per
    // such leaf, in child order. The root's own cell is not tested. Returns 0.
    int query(double originX, double originY, double side, const Point3d &p, const Point3d &q, T **&results,
              std::uint32_t &count) const
    {
        return query(originX, originY, side, Point2D(p.x, p.y), Point2D(q.x, q.y), results, count);
    }
    int query(double originX, double originY, double side, const Point2D &p, const Point2D &q, T **&results,
              std::uint32_t &count) const
    {
        if (m_leaf) {
            appendTo(results, count);
            return 0;
        }
        const double h = side / 2;
        for (int c = 0; c < 4; ++c) {
            const Point2D corner = childCorner(originX, originY, h, c);
            if (m_children[c] && segmentTouchesSquare(p, q, corner, h))
                m_children[c]->query(corner.x, corner.y, h, p, q, results, count);
        }
        return 0;
    }

    // As query, for the infinite line through point along direction
    // (lineTouchesSquare2D).
    void queryAlongLine(double originX, double originY, double side, const Point2D &point, const Point2D &direction,
                        T **&results, std::uint32_t &count) const
    {
        if (m_leaf) {
            appendTo(results, count);
            return;
        }
        const double h = side / 2;
        for (int c = 0; c < 4; ++c) {
            const Point2D corner = childCorner(originX, originY, h, c);
            if (m_children[c] && lineTouchesSquare2D(point, direction, corner, h))
                m_children[c]->queryAlongLine(corner.x, corner.y, h, point, direction, results, count);
        }
    }

    // Adds a segment to this leaf's array: 5 slots at first, then 4 more at a time.
    // Returns 1. Throws std::bad_alloc.
    int append(T *segment)
    {
        if (!m_segments) {
            m_segments = allocate(nullptr, 5);
            m_capacity = 5;
        } else if (m_count >= m_capacity) {
            m_segments = allocate(m_segments, std::size_t(m_capacity) + 4);
            m_capacity += 4;
        }
        m_segments[m_count++] = segment;
        return 1;
    }

    bool isLeaf() const { return m_leaf; }
    std::uint32_t count() const { return m_count; }
    std::uint32_t capacity() const { return m_capacity; }
    const Aabb2D *childAt(int c) const { return m_children[c]; }
    T *segmentAt(std::uint32_t i) const { return m_segments[i]; }

private:
    static Point2D childCorner(double x, double y, double h, int c)
    {
        return {x + (c >> 1) * h, y + (c & 1) * h};
    }

    static T **allocate(T **block, std::size_t slotCount)
    {
        void *grown = block ? memRealloc(block, slotCount * sizeof(T *)) : memAlloc(slotCount * sizeof(T *));
        if (!grown)
            throw std::bad_alloc();
        return static_cast<T **>(grown);
    }

    Aabb2D &child(int c)
    {
        if (!m_children[c])
            m_children[c] = new Aabb2D;
        return *m_children[c];
    }

    void appendTo(T **&results, std::uint32_t &count) const
    {
        if (m_count == 0)
            return;
        results = allocate(count ? results : nullptr, std::size_t(count) + m_count);
        for (std::uint32_t s = 0; s < m_count; ++s)
            results[count++] = m_segments[s];
    }

    bool m_leaf = true;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    Aabb2D *m_children[4] = {nullptr, nullptr, nullptr, nullptr};
    T **m_segments = nullptr; // memAlloc block
};

} // namespace BaseType

#pragma once

#include "Point3d.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <set>
#include <vector>

class HoleLoop;
class StlEdge;
class StlObject;
class StlTriangle;

// One connected component of a mesh. Its triangles sit in two lists by orientation
// class: the main list holds those wound like the first triangle of the flood fill,
// the inverted list the others; mainMisoriented says which of the two faces the wrong
// way. The shell lists triangles and edges of its object without owning them; it
// owns its sub-shells (pieces split off for cuts and unions).
//
// Member functions are grouped by topic: StlShell.cpp holds the record, its tests and
// accessors; statistics, flood fill, shell operations, pieces and drawing arrays go
// in files of their own.
class StlShell
{
public:
    // --- lifetime ---------------------------------------------------------

    StlShell();
    explicit StlShell(StlObject *owner);
    // Copies the orientation flags, index, marked count, area, volume and box, and sets
    // dirty; no owner, no lists, no ids (the copier adds the triangles).
    StlShell(const StlShell &other);
    StlShell &operator=(const StlShell &) = delete;
    // Deletes the sub-shells; never touches triangles, edges or hole loops, and forgets
    // the drawing arrays without freeing them (they point into a shared buffer).
    ~StlShell();

    // --- tests --------------------------------------------------------------

    bool isEmpty() const { return m_triangleCount == 0; }
    bool isSmall() const { return m_triangleCount < 100; }
    bool allMarked() const { return static_cast<std::int64_t>(m_markedCount) == m_triangleCount; }
    bool hasMarked() const { return m_markedCount != 0; }
    // Too few or too small triangles, against the owner's area, volume and live count.
    bool isNoise() const;
    // Number of wrongly oriented triangles: the size of the misoriented list.
    std::size_t invertedCount() const
    {
        return m_mainMisoriented ? m_triangles.size() : m_invertedTriangles.size();
    }

    // --- accessors ----------------------------------------------------------

    StlObject *object() const { return m_owner; }
    void setObject(StlObject *owner) { m_owner = owner; }

    bool isRemoved() const { return m_removed != 0; }
    void setRemoved(bool on) { m_removed = on ? 1 : 0; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    bool isOpen() const { return m_open; }
    void setOpen(bool on) { m_open = on; }
    bool isReversed() const { return m_reversed; }
    bool mainMisoriented() const { return m_mainMisoriented; }
    void setMainMisoriented(bool on) { m_mainMisoriented = on; }
    bool isDirty() const { return m_dirty; }

    std::uint32_t index() const { return m_index; }
    void setIndex(std::uint32_t index) { m_index = index; }

    int markedCount() const { return m_markedCount; }
    void setMarkedCount(int n) { m_markedCount = n; }
    // n may be negative.
    void addToMarkedCount(int n) { m_markedCount += n; }

    std::uint32_t triangleCount() const { return m_triangleCount; }
    void setTriangleCount(std::uint32_t n) { m_triangleCount = n; }
    void decreaseTriangleCount(std::uint32_t n) { m_triangleCount -= n <= m_triangleCount ? n : m_triangleCount; }

    // Absolute value.
    double area() const { return std::fabs(m_area); }
    void setArea(double a) { m_area = a; }
    // Signed volume figure: three times the enclosed volume of a closed shell.
    double volume() const { return m_volume; }
    void setVolume(double v) { m_volume = v; }

    const Point3d &boxMin() const { return m_boxMin; }
    const Point3d &boxMax() const { return m_boxMax; }
    void setBoxMin(const Point3d &p) { m_boxMin = p; }
    void setBoxMax(const Point3d &p) { m_boxMax = p; }

    std::deque<StlTriangle *> &triangles() { return m_triangles; }
    const std::deque<StlTriangle *> &triangles() const { return m_triangles; }
    std::deque<StlTriangle *> &invertedTriangles() { return m_invertedTriangles; }
    const std::deque<StlTriangle *> &invertedTriangles() const { return m_invertedTriangles; }

    // Display-list or buffer ids of the drawing code, slot 0-5; the shell only stores them.
    std::uint32_t listId(int i) const { return m_listIds[i]; }
    void setListId(int i, std::uint32_t id) { m_listIds[i] = id; }

    int edgeLineCount() const { return m_edgeLineCount; }
    int creaseLineCount() const { return m_creaseLineCount; }
    int borderLineCount() const { return m_borderLineCount; }

    // The overlap list, or null when it is empty.
    std::vector<StlTriangle *> *overlapTriangles() { return m_overlapTriangles.empty() ? nullptr : &m_overlapTriangles; }

private:
    std::uint8_t m_removed = 0;
    StlShell *m_mergedInto = nullptr;
    bool m_mainMisoriented = false;
    bool m_visible = true;
    bool m_open = false;
    bool m_reversed = false;
    bool m_dirty = true;
    std::uint32_t m_index = 0;
    std::int32_t m_markedCount = 0;
    bool m_mergedAligned = false;
    std::uint32_t m_listIds[6] = {};
    float *m_vertexArray = nullptr;
    float *m_normalArray = nullptr;
    std::uint32_t *m_unmarkedIndexArray = nullptr;
    std::uint32_t *m_markedIndexArray = nullptr;
    std::uint32_t *m_edgeLineArray = nullptr;
    std::uint32_t *m_creaseLineArray = nullptr;
    std::uint32_t *m_borderLineArray = nullptr;
    std::uint32_t m_triangleCount = 0;
    std::int32_t m_edgeLineCount = 0;
    std::int32_t m_creaseLineCount = 0;
    std::int32_t m_borderLineCount = 0;
    StlObject *m_owner = nullptr;
    double m_area = 0;
    double m_volume = 0;
    Point3d m_boxMin;
    Point3d m_boxMax;
    std::deque<StlTriangle *> m_triangles;
    std::deque<StlTriangle *> m_invertedTriangles;
    std::set<StlShell *> m_intersectingShells;
    std::vector<StlShell *> m_subShells; // owned
    std::vector<StlTriangle *> m_overlapTriangles;
    std::vector<HoleLoop *> m_holeLoops;
    std::deque<StlEdge *> m_loopEdges;
};

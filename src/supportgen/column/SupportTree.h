#pragma once

#include "Point3d.h"

#include <vector>

class SlaVertex;
class StlObject;
struct SupportFacet;

namespace SupportGen {
class SlaTriangle;
}

// The tree column: a support built by hand under down-facing parts of an object. Each
// contact point gets a branch, a closed tube from a tooth inside the object through a
// knee to the common merge point; one column carries the merge point down to its base
// point on the platform or on the object below.
//
// The triangles come in groups: one per contact (its branch) in contact order, then
// the column's group last. The tree owns its groups, their triangles and its vertices;
// it only points at its object.
class SupportTree
{
public:
    using TriangleGroup = std::vector<SupportGen::SlaTriangle *>;

    SupportTree() = default;
    // The object, the parameters and every point of the source; no geometry.
    SupportTree(const SupportTree &source);
    ~SupportTree();
    SupportTree &operator=(const SupportTree &) = delete;

    // The object whose surfaces the tree stands on; null answers every height query
    // with "nothing there".
    void setObject(const StlObject *object) { m_object = object; }
    void addContactPoint(const Point3d &contact) { m_contacts.push_back(contact); }
    const std::vector<Point3d> &contacts() const { return m_contacts; }

    // Writable: the view drags them.
    Point3d &mergePoint() { return m_mergePoint; }
    const Point3d &mergePoint() const { return m_mergePoint; }
    // The foot of the column; its x and y are the merge point's once placed.
    Point3d &basePoint() { return m_basePoint; }
    const Point3d &basePoint() const { return m_basePoint; }

    // Branch groups in contact order, then the column group; empty before a build.
    const std::vector<TriangleGroup> &groups() const { return m_groups; }

    // Deletes every triangle, group and vertex.
    void clearGeometry();
    // One facet block per triangle of every group, in group order, appended to `out`,
    // whose owner frees them. Throws std::bad_alloc when memory is short; the blocks
    // appended until then stay in `out`.
    void exportTriangles(std::vector<SupportFacet *> &out) const;

private:
    const StlObject *m_object = nullptr;
    Point3d m_mergePoint;
    Point3d m_basePoint;
    std::vector<Point3d> m_contacts;
    std::vector<TriangleGroup> m_groups;
    std::vector<SlaVertex *> m_vertices;
};

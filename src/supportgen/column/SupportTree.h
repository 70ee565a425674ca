#pragma once

#include "ColumnRing.h"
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
// point on the platform or on the object below. Every tube has 30 sides.
//
// The triangles come in groups: one per contact (its branch) in contact order, then the
// column's group last. The tree owns its groups, their triangles and its vertices; it
// only points at its object. None of its triangles carries a flag.
//
// Lengths are millimetres. A radius or depth that is negative or not finite is refused
// by its setter with a log line and -1, and the field keeps its value; finite values out
// of range are replaced by validateParameters.
//
// Member functions by file: SupportTree.cpp holds the parameters, the points and their
// placement, the transforms, picking and marking; SupportTreeBuild.cpp the branches, the
// column and the export.
class SupportTree
{
public:
    using TriangleGroup = std::vector<SupportGen::SlaTriangle *>;

    // --- life cycle, parameters and points (SupportTree.cpp) -------------------------

    SupportTree() = default;
    // The object, the parameters and every point of the source; no geometry.
    SupportTree(const SupportTree &source);
    ~SupportTree();
    SupportTree &operator=(const SupportTree &) = delete;

    // The object whose surfaces the tree stands on; null answers every height query
    // with "nothing there" and sets no limit on the radii.
    void setObject(const StlObject *object) { m_object = object; }
    const StlObject *object() const { return m_object; }

    // How far the teeth reach into the object beyond each contact, and the column into
    // the object below. A raised base point moves with it, so that it stays that deep.
    int setInsideObject(double value);
    double insideObject() const { return m_insideObject; }
    // Tooth radius at its tip, radius at the knee, branch radius at the merge point,
    // column radius at its top and at its foot.
    int setTeethTipRadius(double value);
    double teethTipRadius() const { return m_teethTipRadius; }
    int setTeethBaseRadius(double value);
    double teethBaseRadius() const { return m_teethBaseRadius; }
    int setBranchBaseRadius(double value);
    double branchBaseRadius() const { return m_branchBaseRadius; }
    int setColumnTipRadius(double value);
    double columnTipRadius() const { return m_columnTipRadius; }
    int setColumnBaseRadius(double value);
    double columnBaseRadius() const { return m_columnBaseRadius; }

    void addContactPoint(const Point3d &contact) { m_contacts.push_back(contact); }
    const std::vector<Point3d> &contacts() const { return m_contacts; }
    // One per contact once the merge point is placed, in contact order.
    const std::vector<Point3d> &knees() const { return m_knees; }
    // Writable: the view drags them.
    Point3d &mergePoint() { return m_mergePoint; }
    const Point3d &mergePoint() const { return m_mergePoint; }
    // The foot of the column; its x and y are the merge point's once placed.
    Point3d &basePoint() { return m_basePoint; }
    const Point3d &basePoint() const { return m_basePoint; }
    // Empties `points` and fills it with the contacts, the knees, the merge point and the
    // base point, in that order.
    void collectControlPoints(std::vector<Point3d> &points) const;
    // Appends pointers to the same points of the tree itself, in the same order.
    void collectControlPointRefs(std::vector<Point3d *> &points);

    // Replaces radii out of range (limit: the object's x extent / 5) and a depth beyond
    // twice the tip radius.
    void validateParameters();
    // validateParameters, then the merge point, the base point and the knees from the
    // contacts: every branch rises at least 40 degrees, the merge point stays 1 above the
    // platform. Nothing more without contacts.
    void placeMergePoint();
    // The base height from the object under the merge point; x and y stay.
    void updateBaseHeight();
    // Lifts each contact that lies below the object's underside onto it (knees stay).
    void snapContactsToObject();

    // Moves every point by (dx, dy).
    void translate(double dx, double dy);
    // Rotates every point by `angle` radians about the axis through the origin (any
    // length; a zero axis is the z axis).
    void transformPoints(const Point3d &axis, double angle);
    // Reflects every point in the plane through planePoint with the normal.
    void mirror(const Point3d &planePoint, const Point3d &normal);

    // --- picking and marking (SupportTree.cpp) ---------------------------------------

    // The point lies within `tolerance` of the column or of a tooth or branch; false
    // without geometry.
    bool hitTest(const Point3d &point, double tolerance) const;
    // The column toggles the whole tree, a branch its own group (unmarking the column);
    // true when something was hit.
    bool markAtPoint(const Point3d &point);
    void markAll();
    void unmarkAll();
    // Every branch; the column too when all branches had the first branch's mark.
    void toggleMarks();
    // A marked column deletes the whole tree with its contacts and answers true; else
    // each marked branch goes with its contact and knee, and the answer is false.
    // Vertices stay until clearGeometry.
    bool deleteMarked();

    // --- geometry (SupportTreeBuild.cpp) ---------------------------------------------

    // Branch groups in contact order, then the column group; empty before a build. The
    // group of a branch of zero length (a contact on the merge point) is empty.
    const std::vector<TriangleGroup> &groups() const { return m_groups; }

    // buildBranch for every contact, then buildColumn. Appends: call clearGeometry first.
    void build();
    // Deletes every triangle, group and vertex.
    void clearGeometry();
    // One group for the branch from the contact through the knee to the merge point.
    void buildBranch(const Point3d &contact, const Point3d &knee, const Point3d &merge);
    // The same for a contact, knee and merge point in line.
    void buildStraightBranch(const Point3d &contact, const Point3d &knee, const Point3d &merge);
    // The column group, from the merge point down to the base point.
    void buildColumn(const Point3d &merge, const Point3d &base);

    // One facet block per triangle of every group, in group order, appended to `out`,
    // whose owner frees them. Throws std::bad_alloc when memory is short; the blocks
    // appended until then stay in `out`.
    void exportTriangles(std::vector<SupportFacet *> &out) const;

private:
    // The object's heights: -1 when there is no object or nothing there.
    double upFacingHeightBelow(const Point3d &p, double limit) const;
    double downFacingHeightAbove(const Point3d &p) const;
    double baseHeightBelow(const Point3d &p, double limit) const;
    void placeKnees();
    bool toothOrBranchHit(std::size_t contact, const Point3d &point, double tolerance) const;
    bool columnHit(const Point3d &point, double tolerance) const;
    void deleteGroup(std::size_t group);
    // New vertices at the 30 ring positions, into `ring`.
    void addRing(const Point3d (&positions)[SupportGen::RingPoints], SlaVertex **ring);
    // A new group: the tube through the three rings, closed at the tip and the merge end.
    void addTubeTriangles(SlaVertex *const *merge, SlaVertex *const *knee, SlaVertex *const *tip);

    const StlObject *m_object = nullptr;
    double m_insideObject = 0.1;
    double m_teethTipRadius = 0.25;
    double m_teethBaseRadius = 0.4;
    double m_branchBaseRadius = 0.4;
    double m_columnTipRadius = 0.5;
    double m_columnBaseRadius = 0.6;
    Point3d m_mergePoint;
    Point3d m_basePoint;
    std::vector<Point3d> m_contacts;
    std::vector<Point3d> m_knees;
    std::vector<TriangleGroup> m_groups;
    std::vector<SlaVertex *> m_vertices;
};

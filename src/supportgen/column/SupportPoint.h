#pragma once

#include "Point2D.h"
#include "Point3d.h"
#include "Support.h"

#include <vector>

class SlaVertex;

namespace SupportGen {

class ColumnGround;
class SheetThickener;

// The column support (kind 1): one vertical column under one contact point of a support
// surface, standing on the platform or on the object below. Two shapes:
// - Star (point type 0): flat vertical branches radiating from the axis, each tapering to
//   a tooth at the contact point (and at the object below), optionally tied by a ring
//   through their outer edges. The branches are zero-thickness triangles; the export
//   thickens them.
// - Cylinder (point type 1): a closed 30-sided frustum with a conical tooth at its top.
//
// A Star's triangle list is in an order that picking, collecting and exporting rely on:
// the branch triangles first, branch by branch, then the ring's two triangles per ring
// side, the last 2 x branchCount entries. Edge flags 0 to 2 mark the outline edges of a
// branch, flag 5 the first triangle of each branch and ring side.
//
// Lengths are millimetres. Setters return 0; a branch count above 360, or a radius,
// height, tip depth, width or thickness that is negative or not finite, is refused with a
// log line and -1, and the field keeps its value. The column never rebuilds by itself:
// its surface calls clearGeometry and build after a change.
//
// Member functions by file: SupportPoint.cpp holds the parameters, picking, marking and
// collection; SupportPointBuild.cpp the Star, its ring and the Cylinder;
// SupportPointExport.cpp the export.
class SupportPoint : public Support
{
public:
    // --- life cycle and parameters (SupportPoint.cpp) ------------------------------------

    SupportPoint() = default;
    ~SupportPoint() override;

    int kind() const override { return 1; }
    bool isEdited() const override { return m_edited; }
    void setEdited(bool edited) override { m_edited = edited; }

    // Thickness of a Star's branches and ring in the export.
    int setThickness(const double &value) override;
    double thickness() const override { return m_thickness; }
    // How far a Star's teeth reach into the object at either end, and the Cylinder's foot
    // into the object below.
    int setTeethTipInside(const double &value) override;
    double teethTipInside() const override { return m_teethTipInside; }
    // Distance of a Star branch's tip from the axis.
    int setTeethTipWidth(const double &value) override;
    double teethTipWidth() const override { return m_teethTipWidth; }
    // Distance of a Star branch's outer edge from the axis; the ring's radius.
    int setTeethBaseWidth(const double &value) override;
    double teethBaseWidth() const override { return m_teethBaseWidth; }
    // Height of a Star branch's tooth.
    int setTeethHeight(const double &value) override;
    double teethHeight() const override { return m_teethHeight; }

    // 0 Star, 1 Cylinder; any non-zero value stores 1.
    int setPointType(int type);
    int pointType() const { return m_pointType; }
    int setCreateBoundary(bool create);
    bool createBoundary() const { return m_createBoundary; }
    int setBranchCount(int count);
    int branchCount() const { return m_branchCount; }
    // Stored and reported only.
    int setMaxBranchLength(const double &value);
    double maxBranchLength() const { return m_maxBranchLength; }
    // The Cylinder's radius at the tip of its tooth, at the foot of its tooth, at its foot.
    int setTeethRadius(const double &value);
    double teethRadius() const { return m_teethRadius; }
    int setTopRadius(const double &value);
    double topRadius() const { return m_topRadius; }
    int setBottomRadius(const double &value);
    double bottomRadius() const { return m_bottomRadius; }
    // How far the Cylinder's tip reaches above the contact point into the object.
    int setInsideObject(const double &value);
    double insideObject() const { return m_insideObject; }
    // Height of the Cylinder's tooth.
    int setColumnTeethHeight(const double &value);
    double columnTeethHeight() const { return m_columnTeethHeight; }
    // The surface the column stands under (not owned); null: nothing below, base height 0.
    void setSurface(const ColumnGround *surface) { m_surface = surface; }
    // The contact point: the axis's x and y and the height of the supported surface.
    void setPosition(const Point3d &position) { m_position = position; }
    const Point3d &position() const { return m_position; }
    // Set by the build: the Star's ring ends the triangle list.
    bool boundaryBuilt() const { return m_boundaryBuilt; }

    // --- picking, marking and collection (SupportPoint.cpp) ------------------------------

    // A hit within 0.1 of the column's outline.
    bool containsPoint(const Point3d &picked) override;
    // Toggles the marks of the part hit (the ring or the branches of a ringed Star, else
    // the whole column); 1 when something was hit.
    int markAtPoint(const Point3d &picked) override;
    int toggleMarks() override;
    int markAll() override;
    int unmarkAll() override;
    // Every marked live triangle is unmarked and flagged deleted; the column is then
    // edited. Returns the edited flag.
    int deleteMarked() override;
    bool hasVisibleTriangles() const override;
    // Some vertex below z 0.001.
    bool touchesPlatform() const override;
    std::vector<SlaTriangle *> *triangles() override { return &m_triangles; }
    // The parts still drawn, whole: the branches and the ring of a ringed Star apart.
    int collectVisibleTriangles(std::vector<SlaTriangle *> &out) override;

    // --- building (SupportPointBuild.cpp) --------------------------------------------------

    int clearGeometry() override;
    // Star: buildStar, then buildBoundary; Cylinder: buildCylinder. Appends: call
    // clearGeometry first.
    int build() override;
    void buildStar();
    void buildBoundary();
    void buildCylinder();

    // --- export (SupportPointExport.cpp) -------------------------------------------------

    // Star: exportStar; Cylinder: exportCylinder. Facet blocks for the container's owner.
    int exportGeometry(std::vector<SupportFacet *> &out) override;
    // The branches that are not deleted, thickened, then the ring as exportBoundary
    // writes it.
    void exportStar(std::vector<SupportFacet *> &out) const;
    // The built ring as a closed tube of the thickness, unless its triangles are deleted.
    void exportBoundary(std::vector<SupportFacet *> &out) const;
    // Every triangle, unless the column is deleted.
    void exportCylinder(std::vector<SupportFacet *> &out) const;

private:
    // Adds the branches that are not deleted; returns the length of the longest offset.
    double addBranches(SheetThickener &sheet) const;
    void addBoundary(SheetThickener &sheet) const;
    // The ring is built and its triangles are not deleted.
    bool exportsRing() const;
    // How far each ring corner moves along its radius in the export.
    double ringCornerOffsetLength() const;
    // The length of the shortest offset a ring corner takes in the export (of a built ring).
    double shortestRingOffset() const;
    // The ring's heights under the contact point; false when it is too short to build or
    // not asked for.
    bool ringSpan(double &lower, double &upper) const;
    // List room for a Star of this many triangles (and vertices) per branch, and its ring
    // when one is asked for.
    void reserveStar(std::size_t perBranch);
    double objectHeightBelow(double startHeight) const;
    // The branch and ring triangles of a Star as they lie in the list.
    std::size_t branchTriangleCount() const;
    SlaVertex *addVertex(const Point3d &p);
    SlaTriangle *addTriangle(SlaVertex *a, SlaVertex *b, SlaVertex *c);
    // The point at the radius along the direction from the axis, at the height.
    Point3d starPoint(const Point2D &direction, double radius, double height) const;
    bool pickTest(const Point3d &picked) const;
    void toggleRange(std::size_t begin, std::size_t end);

    const ColumnGround *m_surface = nullptr;
    Point3d m_position;
    int m_pointType = 0;
    int m_branchCount = 3;
    bool m_edited = false;
    bool m_createBoundary = false;
    bool m_boundaryBuilt = false;
    double m_thickness = 0.5;
    double m_teethRadius = 0.2;
    double m_topRadius = 0.25;
    double m_bottomRadius = 0.25;
    double m_insideObject = 0.1;
    double m_columnTeethHeight = 0.7;
    double m_teethTipInside = 0.1;
    double m_teethHeight = 2.0;
    double m_teethTipWidth = 0.15;
    double m_teethBaseWidth = 0.8;
    double m_maxBranchLength = 0.0;
    std::vector<SlaTriangle *> m_triangles;
    std::vector<SlaVertex *> m_vertices;
};

} // namespace SupportGen

#pragma once

#include "Point3d.h"
#include "Support.h"

#include <vector>

class SlaVertex;
class StlEdge;
class SupportSurface;

namespace SupportGen {

class SheetThickener;
struct OutlineNode;

// The shoring support (kind 4): a row of gussets along the wall chains of a support
// surface's outline, holding up an overhang that juts out from a wall of the object. A
// gusset is a flat toothed plate in the vertical plane across the outline, wedged into
// the corner between the overhang's underside and the wall below it: its top row of
// teeth bites into the overhang, its wall row into the wall, and its free edge runs at
// the gusset angle from the far end of the top row down to the end of the wall row. The
// plates are zero-thickness triangles with edge flags; the export gives them their
// thickness.
//
// Each built gusset is one group of triangles in the mesher's order (top teeth, wall
// teeth, the notch triangle, the top fan, the wall fan), kept with the point and outline
// direction it stands at. Picking tests against those, so a pick marks the gusset under
// it or nothing. A group whose first triangle is deleted is gone for drawing and export.
//
// Lengths are millimetres, the angle degrees. Every numeric parameter starts at the
// support record's Shoring value; setters store what they are given and return 0 (the
// angle clamped to 10 ... 80). build judges the values: an interval, teeth interval or
// teeth base width that is not positive and finite, a max length not above the teeth
// base width, any other value that is not finite, or rows that would hold more teeth than
// a plate can, build no gusset and write a log line.
//
// Member functions by file: SupportGusset.cpp holds the parameters, picking, marking and
// collection; SupportGussetBuild.cpp the placement along the chains and the checks;
// SupportGussetMesher.cpp buildGusset; SupportGussetExport.cpp the export.
class SupportGusset : public Support
{
public:
    using TriangleGroup = std::vector<SlaTriangle *>;

    // One built gusset: where it stands on the outline, the outline's unit direction
    // there (the plate's normal), and its triangles.
    struct Gusset
    {
        Point3d point;
        Point3d direction;
        TriangleGroup triangles;

        // Not deleted by the user: its first triangle is live.
        bool isLive() const;
    };

    // Where build asks for a gusset: the point at its arc length on a chain, the unit
    // direction of the chain segment that holds it, and the outline edge of that
    // segment's first node.
    struct Place
    {
        Point3d point;
        Point3d direction;
        const StlEdge *edge;
    };

    // The base and tip points of one row of teeth, as the mesher places them
    // (SupportGussetMesher.cpp).
    struct ToothRow;

    // --- life cycle and parameters (SupportGusset.cpp) ------------------------------------

    SupportGusset();
    ~SupportGusset() override;

    int kind() const override { return 4; }
    bool isEdited() const override { return m_edited; }
    void setEdited(bool edited) override { m_edited = edited; }

    // The plate's thickness in the export.
    int setThickness(const double &value) override;
    double thickness() const override { return m_thickness; }
    int setTeethTipInside(const double &value) override;
    double teethTipInside() const override { return m_teethTipInside; }
    int setTeethTipWidth(const double &value) override;
    double teethTipWidth() const override { return m_teethTipWidth; }
    int setTeethBaseWidth(const double &value) override;
    double teethBaseWidth() const override { return m_teethBaseWidth; }
    int setTeethHeight(const double &value) override;
    double teethHeight() const override { return m_teethHeight; }
    int setTeethInterval(const double &value) override;
    double teethInterval() const override { return m_teethInterval; }
    // Kept free at both ends of each chain.
    int setXYOffset(const double &value);
    double xyOffset() const { return m_xyOffset; }
    // The longest top leg of a gusset.
    int setMaxLength(const double &value);
    double maxLength() const { return m_maxLength; }
    // The shortest section a gusset is built on.
    int setMinLength(const double &value);
    double minLength() const { return m_minLength; }
    // Left free at the inner corner.
    int setNotch(const double &value);
    double notch() const { return m_notch; }
    // The spacing of the gussets along the outline.
    int setInterval(const double &value);
    double interval() const { return m_interval; }
    // The slope of the free edge; below 10 stores 10, above 80 stores 80.
    int setAngle(const double &value);
    double angle() const { return m_angle; }

    // The surface the support stands under (not owned).
    void setSurface(const SupportSurface *surface) { m_surface = surface; }
    const SupportSurface *surface() const { return m_surface; }
    // The outline's wall chains (not owned); null: build makes nothing.
    void setOutline(const std::vector<OutlineNode *> *chains) { m_chains = chains; }

    const std::vector<Gusset> &gussets() const { return m_gussets; }
    const std::vector<SlaVertex *> &vertices() const { return m_vertices; }

    // --- picking, marking and collection (SupportGusset.cpp) --------------------------------

    // A built gusset lies within interval / 10 of the point's plane across the outline
    // and within maxLength of it in plan.
    bool containsPoint(const Point3d &picked) override;
    // Toggles the marks of the first gusset containing the point; 1 when one did.
    int markAtPoint(const Point3d &picked) override;
    int toggleMarks() override;
    int markAll() override;
    int unmarkAll() override;
    // Every gusset whose first triangle is marked and live is unmarked and deleted whole;
    // the edited flag stays. Returns 0.
    int deleteMarked() override;
    bool hasVisibleTriangles() const override;
    // Some vertex below z 0.001.
    bool touchesPlatform() const override;
    // The triangles of every gusset that is not deleted.
    int collectVisibleTriangles(std::vector<SlaTriangle *> &out) override;

    // --- building (SupportGussetBuild.cpp, SupportGussetMesher.cpp) --------------------------

    int clearGeometry() override;
    // Gussets along every chain in order, when the parameters allow. Appends: call
    // clearGeometry first.
    int build() override;
    // The places of a chain's gussets: n + 1 of them from max(xyOffset, 0.001) on, n the
    // room left by the two offsets over the interval, rounded; the last 0.00001 short of
    // the far offset. None when the room is below 0.000001 or rounds to no interval.
    std::vector<Place> placesAlong(const OutlineNode *chain) const;
    // Appends one gusset at the point on the edge, across the direction, or nothing where
    // the sections through it leave no room.
    void buildGusset(const Point3d &point, const Point3d &direction, const StlEdge *edge);

    // --- export (SupportGussetExport.cpp) --------------------------------------------------

    // Every gusset that is not deleted, each plate thickened along its own horizontal
    // normal (the outline's direction at it), so that its corners stay shared.
    int exportGeometry(std::vector<SupportFacet *> &out) override;

private:
    // Logs and answers false when the values cannot give a gusset.
    bool parametersBuildable() const;
    // How far down the wall the wall row runs per unit of the top row: tan(angle).
    double wallSlope() const;
    // The gusset whose rows the mesher placed, appended with its vertices and triangles.
    void addGusset(const Place &place, const ToothRow &top, const ToothRow &wall);
    void addGussetTriangles(SheetThickener &sheet, const Gusset &gusset) const;
    Gusset *gussetAt(const Point3d &picked);

    const SupportSurface *m_surface = nullptr;
    const std::vector<OutlineNode *> *m_chains = nullptr;
    bool m_edited = false;
    double m_thickness;
    double m_xyOffset;
    double m_teethTipInside;
    double m_teethHeight;
    double m_teethTipWidth;
    double m_teethBaseWidth;
    double m_teethInterval;
    double m_maxLength;
    double m_minLength;
    double m_notch;
    double m_interval;
    double m_angle;
    std::vector<Gusset> m_gussets;
    std::vector<SlaVertex *> m_vertices;
    // The two sections of the gusset being built, kept for the next one.
    std::vector<Point3d> m_surfaceSection;
    std::vector<Point3d> m_wallSection;
};

} // namespace SupportGen

#pragma once

#include <vector>

struct Point3d;
struct SupportFacet;

namespace SupportGen {

class SlaTriangle;

// The interface of the four support kinds that a support surface creates under an
// overhang. kind ids: 1 Column, 2 Wall, 3 Scaffold, 4 Shoring; these are not the
// surface's support-type numbers (1 Scaffold, 2 Wall, 3 Column, 4 Shoring, 5 Tree
// Column), and the two are never mixed. Callers hold supports through this interface and
// tell them apart only through kind.
//
// The base holds nothing: every setter accepts its value, ignores it and returns 0; every
// getter answers 0.0, false, 0 or null. Lengths are millimetres, angles degrees. The order
// of the operations is the order of the interface; the kinds rely on it.
class Support
{
public:
    Support() = default;
    virtual ~Support();
    Support(const Support &) = delete;
    Support &operator=(const Support &) = delete;

    virtual int kind() const;
    // Placed or changed by hand; a surface's update rebuilds only extra supports that
    // are not.
    virtual bool isEdited() const;
    virtual void setEdited(bool edited);

    // Volume thickness of the exported solid.
    virtual int setThickness(const double &value);
    virtual double thickness() const;
    // Teeth: how far the tips reach into the object, tip and base width, height, spacing.
    virtual int setTeethTipInside(const double &value);
    virtual double teethTipInside() const;
    virtual int setTeethTipWidth(const double &value);
    virtual double teethTipWidth() const;
    virtual int setTeethBaseWidth(const double &value);
    virtual double teethBaseWidth() const;
    virtual int setTeethHeight(const double &value);
    virtual double teethHeight() const;
    virtual int setTeethInterval(const double &value);
    virtual double teethInterval() const;

    // The diamond lattice: cell width and height, slope of its sides, link and beam width.
    virtual int setBaseDiamondWidth(const double &value);
    virtual int setDiamondHeight(const double &value);
    virtual int setSlopeAngle(const double &value);
    virtual int setLinkWidth(const double &value);
    virtual int setBeamWidth(const double &value);
    virtual double baseDiamondWidth() const;
    virtual double diamondHeight() const;
    virtual double slopeAngle() const;
    virtual double linkWidth() const;
    virtual double beamWidth() const;

    // Picking and marking at a picked point.
    virtual bool containsPoint(const Point3d &picked);
    virtual int markAtPoint(const Point3d &picked);
    virtual int toggleMarks();
    virtual int markAll();
    virtual int unmarkAll();
    // Flags every marked live triangle deleted and clears its mark; nonzero when the
    // support has been edited by it.
    virtual int deleteMarked();
    virtual bool hasVisibleTriangles() const;
    virtual bool touchesPlatform() const;

    virtual int clearGeometry();
    virtual int build();
    virtual int setBuildFlag();

    // The kind's own triangle list; null where a kind keeps none (use
    // collectVisibleTriangles).
    virtual std::vector<SlaTriangle *> *triangles();
    // Appends every triangle that is not deleted.
    virtual int collectVisibleTriangles(std::vector<SlaTriangle *> &out);
    // Appends the support's volume geometry as facet blocks that the container's owner frees.
    virtual int exportGeometry(std::vector<SupportFacet *> &out);
};

} // namespace SupportGen

#pragma once

#include "Point3d.h"
#include "ScaffoldLattice.h"
#include "ScaffoldPanel.h"

#include <initializer_list>

namespace SupportGen {

class AuxiliaryNode;
class BoundaryNode;
class ContactSurfaceNode;
class DiamondNode;
class PlatformNode;
class ScaffoldGround;
class StandingNode;
class SupportBlock;

// The teeth values a panel needs, taken from the block once per build.
struct TeethShape
{
    double tipInside; // ti, how deep the tips reach into the surface or the object
    double height;    // th
    double tipWidth;  // tw
    double halfWidth; // thw, half a tooth's base
};

// Makes the panels of one scaffold from its lattice: for each lattice edge, the start at
// the foot (bottom beam, short start, or a foot on the object), the strip up the edge's
// strut chain, and the piece that closes it at the top (against the object, a top beam,
// a short last step, or teeth at both ends toward a boundary node); edges without a chain
// and panels between the object and the surface are low plates with teeth at both ends.
//
// The column teeth (three half-teeth on top of each column, one in each panel meeting it)
// are made with the piece that closes each panel's strip, standing on its top beam with
// their base on the beam's edge, so that the panel and its teeth are one sheet.
//
// Member functions by file: PanelBuilder.cpp the strip walk, its starts and plain ends,
// the walk of a panel on the object and the pillars; PanelBuilderTeeth.cpp the toothed
// ends, the panel without chain, the short panel, the foot on the object and the column
// teeth.
class PanelBuilder
{
public:
    PanelBuilder(SupportBlock &block, const ScaffoldGround &ground, const ScaffoldLattice &lattice,
                 const TeethShape &teeth, double pillarRadius);

    // The panel of a platform node toward its neighbour in direction d, into the node's
    // current panel list.
    void platformPanel(PlatformNode &p, int d, DiamondNode &far);
    // The panel of an auxiliary node toward its boundary neighbour in direction k, into the
    // current panel list of the holder.
    void auxiliaryPanel(AuxiliaryNode &a, int k, BoundaryNode &b, PlatformNode &holder);
    // A pillar at the node's axis from the platform (or half a tooth above the object) to
    // a beam above the top, when it is taller than two beams.
    void placePillar(StandingNode &node, double top, double bottom);

private:
    using Column = ScaffoldPanel::Column;
    using RunningEdge = ScaffoldPanel::RunningEdge;

    // How a chain's joints are climbed and left on each column of a panel.
    struct ChainSides
    {
        int index[2];
        bool boundary[2];
    };

    // From the joint `first` on `column` up the chain to its end; `arrived` when the
    // start already reached the first joint.
    void walk(ScaffoldPanel &panel, RunningEdge edge, Column column, DiamondNode *first, bool arrived,
              const ChainSides &sides, bool toothed);
    void contactEnd(ScaffoldPanel &panel, const RunningEdge &edge, Column column, const ContactSurfaceNode &contact);
    // `arrived`: the running edge already stands at the joint.
    void partnerlessTop(ScaffoldPanel &panel, RunningEdge edge, Column column, const Point3d &joint, bool arrived);
    void shortTopStep(ScaffoldPanel &panel, const RunningEdge &edge, Column column, const Point3d &partner,
                      const DiamondNode *across);
    RunningEdge platformStart(ScaffoldPanel &panel, const DiamondNode &firstJoint, bool &arrived);
    RunningEdge auxiliaryStart(ScaffoldPanel &panel, const BoundaryNode &firstJoint, bool &arrived);

    // PanelBuilderTeeth.cpp
    // Closes a panel toward a boundary node with teeth at both axes: from the running edge on
    // `column` to the last joint on the other column.
    void toothedEnd(ScaffoldPanel &panel, const RunningEdge &edge, Column column, const Point3d &lastJoint);
    // The surface level at a column's axis of the panel; the near column's top where the
    // surface is not above it.
    double surfaceLevelAt(const ScaffoldPanel &panel, Column column) const;
    // The tip width of the teeth at both ends of a panel: at most a quarter of its length.
    double tipWidthBetweenAxes(const ScaffoldPanel &panel) const;
    void panelWithoutChain(ScaffoldPanel &panel, const DiamondNode &near);
    void shortPanel(ScaffoldPanel &panel, const DiamondNode &near, const DiamondNode &far);
    // Between the object and the surface there is no room for a strip: at either column
    // less than two base heights.
    bool isShortOnObject(const DiamondNode &near, const DiamondNode &far) const;
    // The panel on the object: a foot with teeth into the object where the chain first
    // rises above the foot level, then the strip walk on from there. False, making nothing,
    // when the chain ends or meets the object first (the caller makes a short panel).
    bool raisedPanel(ScaffoldPanel &panel, const DiamondNode &near, const DiamondNode &far, Column column,
                     DiamondNode *first, const ChainSides &sides, bool toothed);
    // The foot polygon from the tooth tips on the object up to the running edge on the
    // column; `tooth` the bases' distance inside their axes.
    void foot(ScaffoldPanel &panel, const RunningEdge &edge, Column column, double nearBottom, double farBottom,
              double tooth);
    double surfaceAt(const Point3d &p) const;

    // A column's axis as its teeth see it: the tip ti into the surface, the foot on the top
    // beam, the level a base point takes where the surface is not above it (none: no
    // tooth), and whether a base below the beam's top drops the tooth.
    struct ToothAxis
    {
        Point3d tip;
        Point3d foot;
        double fallback = 0;
        bool hasFallback = true;
        bool needsBeam = false;
    };
    ToothAxis columnToothAxis(const Point3d &at, double top) const;
    bool carriesTeeth(const DiamondNode &node) const;
    // min(thw, rowPitch / 3).
    double columnBaseHalfWidth() const;
    // A half-tooth's base and tip points from its foot along the direction; false when
    // the tooth is dropped.
    bool toothPoints(const ToothAxis &axis, const Point3d &foot, const Point3d &direction, double baseHalfWidth,
                     Point3d &base, Point3d &tipPoint) const;

    // The half-teeth a panel's top carries at each column.
    struct ColumnTooth
    {
        bool present = false;
        ToothAxis axis;
        double baseHalfWidth = 0;
    };
    // The teeth of a panel from a platform node to an auxiliary node, and from an
    // auxiliary node to a boundary node.
    void platformTeeth(const PlatformNode &p, const DiamondNode &a);
    void auxiliaryTeeth(const AuxiliaryNode &a, const BoundaryNode &b);
    // Closes the strip under the top beam from the running edge's column axis top `from`
    // over the points `along` to the other column's axis top `to` and down to `below`, with
    // the column teeth standing on the beam.
    void closeUnderTeeth(ScaffoldPanel &panel, const RunningEdge &edge, Column column, const Point3d &from,
                         std::initializer_list<Point3d> along, const Point3d &to, const Point3d &below);

    SupportBlock &m_block;
    const ScaffoldGround &m_ground;
    const ScaffoldLattice &m_lattice;
    TeethShape m_teeth;
    double m_pillarRadius;
    // The top height of the panel's near column, where the surface is not above a point.
    double m_nearTop = 0;
    // The column teeth of the panel being made, near and far.
    ColumnTooth m_teethAt[2];
};

} // namespace SupportGen

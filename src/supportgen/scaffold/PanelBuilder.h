#pragma once

#include "Point3d.h"
#include "ScaffoldLattice.h"
#include "ScaffoldPanel.h"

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
// Member functions by file: PanelBuilder.cpp the strip walk, its starts and plain ends and
// the pillars; PanelBuilderTeeth.cpp the toothed ends, the panel without chain, the
// panels on the object and the column teeth.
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

    // The half-teeth on top of a platform column, one per panel that has a chain.
    void platformTeeth(PlatformNode &p);
    // The half-teeth on top of an auxiliary column, into the panels of the platform nodes
    // around it, and the boundary half-teeth of its boundary neighbours.
    void auxiliaryTeeth(AuxiliaryNode &a, PlatformNode *const holders[3]);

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
    void panelWithoutChain(ScaffoldPanel &panel, const DiamondNode &near);
    void shortPanel(ScaffoldPanel &panel, const DiamondNode &near, const DiamondNode &far);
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
    // The half-tooth from the axis along the direction into the holder's current panel,
    // wound as the panel when the axis is the panel's far column (mirrored). False when it
    // was dropped.
    bool halfTooth(PlatformNode &holder, const ToothAxis &axis, const Point3d &direction, double baseHalfWidth,
                   bool mirrored);

    SupportBlock &m_block;
    const ScaffoldGround &m_ground;
    const ScaffoldLattice &m_lattice;
    TeethShape m_teeth;
    double m_pillarRadius;
    // The top height of the panel's near column, where the surface is not above a point.
    double m_nearTop = 0;
};

} // namespace SupportGen

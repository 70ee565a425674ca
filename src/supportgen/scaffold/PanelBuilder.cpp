// The strip walk of a scaffold panel. The walk starts at the foot, reaches the chain's
// first joint on the far column and then alternates: arrive at a joint (the strut's band),
// climb to its partner (the strip up the column), and leave for the next joint on the
// other column, until the chain ends. On a column of the platform or auxiliary grid the
// joints are climbed through their partners and left through their link under that
// column's index; on a boundary column through their upper node and its owner.

#include "PanelBuilder.h"

#include "AuxiliaryNode.h"
#include "BoundaryNode.h"
#include "ContactSurfaceNode.h"
#include "PlatformNode.h"
#include "ScaffoldGround.h"
#include "SpaceDiamondNode.h"
#include "SupportBlock.h"

#include <algorithm>
#include <cmath>

namespace SupportGen {

namespace {

// A last step this much shorter than the diamond height is a short top step.
constexpr double StepTolerance = 1e-6;

using Column = ScaffoldPanel::Column;

Column otherColumn(Column column) { return column == ScaffoldPanel::Near ? ScaffoldPanel::Far : ScaffoldPanel::Near; }

// A panel's two feet stand alike: one on the object lifts the other to it.
void levelFeet(DiamondNode &near, DiamondNode &far)
{
    if (near.bottomHeight() > 0 && far.bottomHeight() < 0)
        far.setBottomHeight(near.bottomHeight());
    else if (near.bottomHeight() < 0 && far.bottomHeight() > 0)
        near.setBottomHeight(far.bottomHeight());
}

bool isKind(const DiamondNode *node, int kind) { return node && node->kind() == kind; }

// The upper end of a joint's vertical step: its partner, or on a boundary column its upper
// node; null at the chain's top (a joint is never its own partner).
DiamondNode *stepTopOf(DiamondNode *joint, bool onBoundary)
{
    DiamondNode *top = nullptr;
    if (onBoundary && isKind(joint, DiamondNode::BoundaryKind))
        top = static_cast<BoundaryNode *>(joint)->upper();
    else if (!onBoundary && isKind(joint, DiamondNode::SpaceDiamondKind))
        top = static_cast<SpaceDiamondNode *>(joint)->partner();
    return top == joint ? nullptr : top;
}

// Where the chain goes on after a step: the step top's link under its column's index, or
// on a boundary column its owner.
DiamondNode *afterStep(DiamondNode *stepTop, bool onBoundary, int index)
{
    return onBoundary ? static_cast<BoundaryNode *>(stepTop)->owner()
                      : static_cast<SpaceDiamondNode *>(stepTop)->link(index);
}

} // namespace

PanelBuilder::PanelBuilder(SupportBlock &block, const ScaffoldGround &ground, const ScaffoldLattice &lattice,
                           const TeethShape &teeth, double pillarRadius)
    : m_block(block), m_ground(ground), m_lattice(lattice), m_teeth(teeth), m_pillarRadius(pillarRadius)
{
}

double PanelBuilder::surfaceAt(const Point3d &p) const { return m_ground.surfaceHeightAt(p); }

void PanelBuilder::placePillar(StandingNode &node, double top, double bottom)
{
    const double z0 = bottom < 0 ? 0 : bottom + m_teeth.height / 2;
    const double z1 = top + m_lattice.beam;
    if (z1 - z0 > 2 * m_lattice.beam)
        node.buildPillar(node.position(), m_pillarRadius, z0, z1);
}

void PanelBuilder::platformPanel(PlatformNode &p, int d, DiamondNode &far)
{
    levelFeet(p, far);
    m_nearTop = p.topHeight();
    ScaffoldPanel panel(m_block, p, m_lattice, p.position(), far.position());
    DiamondNode *first = p.firstChainNode(d);
    const bool toBoundary = far.kind() == DiamondNode::BoundaryKind;
    const ChainSides sides{{d, (d + 1) % 3}, {false, toBoundary}};
    platformTeeth(p, far);
    if (p.bottomHeight() > 0 && far.bottomHeight() > 0) {
        if (isShortOnObject(p, far) || !raisedPanel(panel, p, far, ScaffoldPanel::Far, first, sides, toBoundary))
            shortPanel(panel, p, far);
        return;
    }
    if (!first) {
        panelWithoutChain(panel, p);
        return;
    }
    bool arrived = false;
    const RunningEdge edge = platformStart(panel, *first, arrived);
    walk(panel, edge, ScaffoldPanel::Far, first, arrived, sides, toBoundary);
}

ScaffoldPanel::RunningEdge PanelBuilder::platformStart(ScaffoldPanel &panel, const DiamondNode &firstJoint,
                                                       bool &arrived)
{
    const double b = m_lattice.beam, g = m_lattice.beamReach;
    const Point3d p0 = panel.axis(ScaffoldPanel::Near, 0), pb = panel.axis(ScaffoldPanel::Near, b);
    const Point3d f0 = panel.axis(ScaffoldPanel::Far, 0);
    // Where the first strut's lower edge would meet the beam beyond the far column, the
    // strut starts from the beam's top at the near axis.
    if (g > m_lattice.edge || panel.planLength() < g) {
        const Point3d &q = firstJoint.position();
        const Point3d r = panel.inner(ScaffoldPanel::Far, q.z + m_lattice.miterRise);
        // From the foot, which sees the whole piece also when the first joint lies below
        // the beam's top.
        panel.fan({{p0, true, true}, {f0}, {q, false}, {r}, {pb}});
        arrived = true;
        return {r, q};
    }
    const Point3d q = panel.alongFromNear(g, b), fb = panel.axis(ScaffoldPanel::Far, b);
    panel.fan({{p0, true, true}, {f0}, {fb}, {q, false}, {pb}});
    arrived = false;
    return {pb, q};
}

void PanelBuilder::auxiliaryPanel(AuxiliaryNode &a, int k, BoundaryNode &b, PlatformNode &holder)
{
    levelFeet(a, b);
    m_nearTop = a.topHeight();
    ScaffoldPanel panel(m_block, holder, m_lattice, a.position(), b.position());
    const BoundaryNode *first = b.upper();
    const ChainSides sides{{k, k}, {false, true}};
    auxiliaryTeeth(a, b);
    if (a.bottomHeight() > 0 && b.bottomHeight() > 0) {
        // The walk on the object starts on the auxiliary column, where the first strut
        // from the boundary column arrives.
        const bool low = a.topHeight() + m_lattice.baseHeight < m_lattice.rise;
        if (low || isShortOnObject(a, b) || !first
            || !raisedPanel(panel, a, b, ScaffoldPanel::Near, first->owner(), sides, false))
            shortPanel(panel, a, b);
        return;
    }
    if (!first) {
        panelWithoutChain(panel, a);
        return;
    }
    bool arrived = false;
    const RunningEdge edge = auxiliaryStart(panel, *first, arrived);
    walk(panel, edge, ScaffoldPanel::Near, first->owner(), arrived, sides, false);
}

ScaffoldPanel::RunningEdge PanelBuilder::auxiliaryStart(ScaffoldPanel &panel, const BoundaryNode &firstJoint,
                                                        bool &arrived)
{
    const double b = m_lattice.beam, mh = m_lattice.bandHalfHeight;
    const Point3d a0 = panel.axis(ScaffoldPanel::Near, 0), ab = panel.axis(ScaffoldPanel::Near, b);
    const Point3d b0 = panel.axis(ScaffoldPanel::Far, 0);
    const Point3d &j = firstJoint.position();
    arrived = false;
    // The first strut's band reaches the near axis within the bottom beam: the beam runs up
    // to the strip there. Judged at the joint the strut arrives at, not at a row pitch's
    // rise, which lies above it.
    const double firstArrival = firstJoint.owner() ? firstJoint.owner()->position().z : m_lattice.rise;
    if (firstArrival - mh < b) {
        const Point3d jb = panel.axis(ScaffoldPanel::Far, b), f = panel.inner(ScaffoldPanel::Near, b);
        panel.fan({{a0, true, true}, {b0}, {jb}, {f, false}, {ab}});
        arrived = true;
        return {ab, f};
    }
    const Point3d h = panel.inner(ScaffoldPanel::Far, j.z - m_lattice.miterRise);
    if (h.z >= b) {
        const Point3d hb{h.x, h.y, b};
        panel.fan({{b0}, {j, false}, {h}, {hb}, {ab}, {a0, true, true}});
        return {h, j};
    }
    // The strut's band crosses the beam's top: its edges there, mx either side of the
    // strut's axis.
    const Point3d owner = firstJoint.owner() ? firstJoint.owner()->position() : panel.axis(ScaffoldPanel::Near, j.z);
    const double u = owner.z > j.z ? (b - j.z) / (owner.z - j.z) : 0;
    const Point3d c = j + (owner - j) * u;
    // The band's near edge stays inside the near column's inner line.
    Point3d cn = c - panel.direction() * m_lattice.bandHalfLength;
    if ((cn - a0).dot(panel.direction()) < m_lattice.halfLink)
        cn = panel.inner(ScaffoldPanel::Near, b);
    const Point3d cf = c + panel.direction() * m_lattice.bandHalfLength;
    if (std::fabs(cf.x - cn.x) > std::fabs(j.x - cn.x) - 0.001 && std::fabs(cf.y - cn.y) > std::fabs(j.y - cn.y) - 0.001) {
        const Point3d ja = j + Point3d{0, 0, mh};
        panel.fan({{a0, true, true}, {b0}, {ja, false}, {cn}, {ab}});
        return {cn, ja};
    }
    const Point3d jb = panel.axis(ScaffoldPanel::Far, b);
    panel.fan({{a0, true, true}, {b0}, {jb}, {cf, false}, {cn}, {ab}});
    return {cn, cf};
}

void PanelBuilder::walk(ScaffoldPanel &panel, RunningEdge edge, Column column, DiamondNode *first, bool arrived,
                        const ChainSides &sides, bool toothed)
{
    DiamondNode *joint = first;
    double floor = -1e300;
    while (joint) {
        if (joint->kind() == DiamondNode::ContactSurfaceKind) {
            const auto &contact = *static_cast<const ContactSurfaceNode *>(joint);
            if (toothed)
                toothedEnd(panel, edge, otherColumn(column),
                           contact.targetTop() ? contact.targetTop()->position() : contact.position());
            else
                contactEnd(panel, edge, otherColumn(column), contact);
            return;
        }
        const Point3d x = joint->position();
        // A chain that does not climb ends here.
        if (!(x.z >= floor))
            return;
        const bool onBoundary = sides.boundary[column];
        DiamondNode *partner = stepTopOf(joint, onBoundary);
        if (!partner) {
            if (toothed && arrived)
                toothedEnd(panel, edge, column, panel.axis(otherColumn(column), surfaceLevelAt(panel, otherColumn(column)) - m_lattice.baseHeight));
            else if (toothed)
                toothedEnd(panel, edge, otherColumn(column), x);
            else
                partnerlessTop(panel, edge, column, x, arrived);
            return;
        }
        if (!arrived)
            edge = panel.arrive(edge, column, x);
        arrived = false;
        const Point3d y = partner->position();
        DiamondNode *next = afterStep(partner, onBoundary, sides.index[column]);
        if (y.z - x.z < m_lattice.diamondHeight - StepTolerance) {
            if (toothed) {
                edge = panel.step(edge, column, panel.axis(column, y.z), panel.inner(column, y.z));
                toothedEnd(panel, edge, column, next ? next->position() : panel.axis(otherColumn(column), y.z));
            } else {
                shortTopStep(panel, edge, column, y, next);
            }
            return;
        }
        edge = panel.climb(edge, column, y);
        floor = y.z;
        column = otherColumn(column);
        joint = next;
    }
}

bool PanelBuilder::isShortOnObject(const DiamondNode &near, const DiamondNode &far) const
{
    const double h0 = m_lattice.baseHeight;
    return 2 * h0 > near.topHeight() + h0 - near.bottomHeight() || 2 * h0 > far.topHeight() + h0 - far.bottomHeight();
}

bool PanelBuilder::raisedPanel(ScaffoldPanel &panel, const DiamondNode &near, const DiamondNode &far, Column column,
                               DiamondNode *first, const ChainSides &sides, bool toothed)
{
    // Both feet stand at the higher object where the two differ by more than a strut's rise.
    const double h0 = m_lattice.baseHeight;
    double bottoms[2] = {near.bottomHeight(), far.bottomHeight()};
    if (std::fabs(bottoms[0] - bottoms[1]) > m_lattice.rise)
        bottoms[0] = bottoms[1] = std::max(bottoms[0], bottoms[1]);
    const double footLevel[2] = {bottoms[0] + h0, bottoms[1] + h0};
    double floor = -1e300;
    for (DiamondNode *joint = first; joint && joint->kind() != DiamondNode::ContactSurfaceKind;) {
        const Point3d x = joint->position();
        if (!(x.z >= floor))
            return false;
        const Point3d axisX = panel.axis(column, x.z);
        if (x.z > footLevel[column]) {
            const RunningEdge edge = column == ScaffoldPanel::Far
                                         ? RunningEdge{panel.inner(column, x.z), axisX}
                                         : RunningEdge{axisX, panel.inner(column, x.z)};
            foot(panel, edge, column, near.bottomHeight(), far.bottomHeight(), m_teeth.halfWidth);
            walk(panel, edge, column, joint, true, sides, toothed);
            return true;
        }
        const bool onBoundary = sides.boundary[column];
        DiamondNode *top = stepTopOf(joint, onBoundary);
        if (!top)
            return false;
        const Point3d y = top->position();
        DiamondNode *next = afterStep(top, onBoundary, sides.index[column]);
        if (y.z > footLevel[column]) {
            // The foot level falls inside the step: the foot is built against it.
            const Point3d axisY = panel.axis(column, y.z + m_lattice.bandHalfHeight);
            const Point3d innerY = panel.inner(column, y.z - m_lattice.miterRise);
            const RunningEdge edge =
                column == ScaffoldPanel::Far ? RunningEdge{innerY, axisY} : RunningEdge{axisY, innerY};
            const double half = panel.planLength() / 2;
            foot(panel, edge, column, near.bottomHeight(), far.bottomHeight(),
                 half - 0.001 < m_teeth.halfWidth ? half : m_teeth.halfWidth);
            walk(panel, edge, column == ScaffoldPanel::Near ? ScaffoldPanel::Far : ScaffoldPanel::Near, next, false,
                 sides, toothed);
            return true;
        }
        floor = y.z;
        column = column == ScaffoldPanel::Near ? ScaffoldPanel::Far : ScaffoldPanel::Near;
        joint = next;
    }
    return false;
}

void PanelBuilder::contactEnd(ScaffoldPanel &panel, const RunningEdge &edge, Column column,
                              const ContactSurfaceNode &contact)
{
    const Point3d lift{0, 0, m_lattice.beam};
    const Column target = otherColumn(column);
    const Point3d tt = contact.targetTop() ? contact.targetTop()->position() : panel.axis(target, contact.position().z);
    const Point3d ts = contact.sourceTop() ? contact.sourceTop()->position() : panel.axis(column, contact.position().z);
    closeUnderTeeth(panel, edge, column, ts + lift, {contact.position() + lift}, tt + lift, tt);
}

void PanelBuilder::partnerlessTop(ScaffoldPanel &panel, RunningEdge edge, Column column, const Point3d &joint,
                                  bool arrived)
{
    // The strip's band reaches the joint's height mx before the axis; a top beam of height
    // b spans from there to the other column's top.
    const Column other = otherColumn(column);
    const Point3d xa = panel.axis(column, joint.z - m_lattice.bandHalfHeight);
    const Point3d xd = panel.axis(column, joint.z) + panel.inward(column) * m_lattice.bandHalfLength;
    if (!arrived)
        edge = panel.step(edge, column, xa, xd);
    double top = surfaceAt(panel.axis(other, 0));
    if (top < -m_lattice.baseHeight)
        top = joint.z;
    const Point3d nt = panel.axis(other, top), lift{0, 0, m_lattice.beam};
    closeUnderTeeth(panel, edge, column, panel.axis(column, joint.z + m_lattice.beam), {}, nt + lift, nt);
}

void PanelBuilder::shortTopStep(ScaffoldPanel &panel, const RunningEdge &edge, Column column, const Point3d &partner,
                                const DiamondNode *across)
{
    // A step shorter than the miter's rise would fold the strip back: its inner side
    // ends no lower than the running edge.
    const Point3d axisTop = panel.axis(column, partner.z + m_lattice.beam);
    const Point3d &innerSide = column == ScaffoldPanel::Far ? edge.o : edge.a;
    const Point3d innerTop = panel.inner(column, std::max(partner.z, innerSide.z));
    if (!across) {
        panel.closeTop(edge, column, {{axisTop}, {innerTop}});
        return;
    }
    const RunningEdge top = panel.step(edge, column, axisTop, innerTop);
    const Point3d z = across->position(), lift{0, 0, m_lattice.beam};
    closeUnderTeeth(panel, top, column, axisTop, {}, z + lift, z);
}

} // namespace SupportGen

// The teeth of the scaffold: on top of every column a three-bladed tooth, one half-tooth
// in each panel meeting the column, reaching teethTipInside into the supported surface;
// at the top of every panel toward a boundary node a tooth at both ends; and the low
// plates with teeth at both ends where an edge has no chain or where the panel stands
// between the object and the surface.

#include "PanelBuilder.h"

#include "AuxiliaryNode.h"
#include "BoundaryNode.h"
#include "LatticeCells.h"
#include "PlatformNode.h"
#include "ScaffoldGround.h"
#include "SupportBlock.h"

#include <algorithm>
#include <cmath>

namespace SupportGen {

namespace {

// Two axes closer than two teeth half-widths less this share one tooth base.
constexpr double SharedBaseTolerance = 0.001;

using Column = ScaffoldPanel::Column;

Column otherColumn(Column column) { return column == ScaffoldPanel::Near ? ScaffoldPanel::Far : ScaffoldPanel::Near; }

// Heights are left out on purpose: the two column tops compared in closeUnderTeeth may differ in
// z, while tooth widths are measured in plan.
double planDistance(const Point3d &a, const Point3d &b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

// With the cap the two tips together cover at most half the edge. For a plan length of 2 and a tip
// width of 0.8, each tip is 0.5 wide and a gap of 1 stays between them.
double PanelBuilder::tipWidthBetweenAxes(const ScaffoldPanel &panel) const
{
    // The two tips of a short edge would cross each other.
    return std::min(m_teeth.tipWidth, panel.planLength() / 4);
}

double PanelBuilder::surfaceLevelAt(const ScaffoldPanel &panel, Column column) const
{
    const double t = surfaceAt(panel.axis(column, 0));
    // A level below minus one base height counts as no surface above the axis. Levels from there
    // up to 0 are kept as they are. The fallback is a member, so m_nearTop must already belong to
    // this panel when this is called.
    return t < -m_lattice.baseHeight ? m_nearTop : t;
}

// Each tip stands on its own column's axis, a base height plus tipInside above the surface level
// there, so the two ends may differ in height. The bases hang one tooth height below the tips, and
// the rest of the sheet runs down to the last joint and the running edge.
void PanelBuilder::toothedEnd(ScaffoldPanel &panel, const RunningEdge &edge, Column column, const Point3d &lastJoint)
{
    const Column other = otherColumn(column);
    const double tipLift = m_lattice.baseHeight + m_teeth.tipInside;
    const Point3d tip = panel.axis(column, surfaceLevelAt(panel, column) + tipLift);
    const Point3d otherTip = panel.axis(other, surfaceLevelAt(panel, other) + tipLift);
    const double tipWidth = tipWidthBetweenAxes(panel);
    const Point3d innerTip = tip + panel.inward(column) * tipWidth;
    const Point3d otherInnerTip = otherTip + panel.inward(other) * tipWidth;
    const Point3d lower{0, 0, m_teeth.height};
    // Two bases would pass each other here: with a half-width of 1 and a length of 1.5 they would
    // lie at 1 and at 0.5 from the same axis. One base midway replaces them, a tooth height below
    // the mean of the two tip heights.
    if (panel.planLength() < 2 * m_teeth.halfWidth - SharedBaseTolerance) {
        const Point3d base = (innerTip + otherInnerTip) * 0.5 - lower;
        // The face indices reach 7 for six listed corners because the running edge's two points
        // take the first and the last index. The listed corners therefore count from 1, which
        // makes the shared base 3 and the last joint 6. Adding or removing a corner shifts these
        // numbers.
        panel.closeTop(edge, column, {{tip}, {innerTip}, {base}, {otherInnerTip}, {otherTip}, {lastJoint}},
                       {{0, 1, 2, 3}, {3, 6, 7, 0}, {6, 3, 4, 5}});
        return;
    }
    const Point3d base = tip + panel.inward(column) * m_teeth.halfWidth - lower;
    const Point3d otherBase = otherTip + panel.inward(other) * m_teeth.halfWidth - lower;
    panel.closeTop(edge, column, {{tip}, {innerTip}, {base}, {otherBase}, {otherInnerTip}, {otherTip}, {lastJoint}},
                   {{0, 1, 2, 3}, {3, 7, 8, 0}, {7, 3, 4, 5, 6}});
}

// With no strip to continue, the whole plate is one polygon: its lower edge lies at height 0
// between the axes, its sides follow the axes, and its top dips from each tip to the tooth bases.
void PanelBuilder::panelWithoutChain(ScaffoldPanel &panel, const DiamondNode &near)
{
    const double h0 = m_lattice.baseHeight, b = m_lattice.beam, th = m_teeth.height, tw = tipWidthBetweenAxes(panel);
    const Point3d n0 = panel.axis(ScaffoldPanel::Near, 0), f0 = panel.axis(ScaffoldPanel::Far, 0);
    // The tips stand at the surface itself.
    double nearLevel = surfaceAt(n0) + h0;
    // Below 0 after adding the base height is the same test as a surface level below minus the
    // base height. The near side then falls back to its column's top, and the far side to the near
    // level, so the near level has to be settled first.
    if (nearLevel < 0)
        nearLevel = near.topHeight() + h0;
    double farLevel = surfaceAt(f0) + h0;
    if (farLevel < 0)
        farLevel = nearLevel;
    // A base point takes its height from the surface above itself, not from the tips. A level of 5
    // with a beam of 0.6 gives 5.6. A negative level is averaged with the tooth height instead:
    // -0.2 with a tooth height of 1 gives (-0.2 + 0.6 + 1) / 2 = 0.7.
    auto baseAt = [&](const Point3d &x) {
        double level = surfaceAt(x);
        if (level < -h0)
            level = near.topHeight();
        return level < 0 ? (level + b + th) / 2 : level + b;
    };
    const Point3d d = panel.direction();
    const Point3d cn = panel.axis(ScaffoldPanel::Near, nearLevel), fn = cn + d * tw;
    const Point3d cf = panel.axis(ScaffoldPanel::Far, farLevel), ff = cf - d * tw;
    const double thw = m_teeth.halfWidth;
    if (panel.planLength() < 2 * thw) {
        Point3d m = (n0 + f0) * 0.5;
        m.z = baseAt(m);
        // There is no running edge in this ring, so indices count from 0. Both faces share the cut
        // from the far foot (1) to the middle base (4).
        panel.polygon({{n0, true, true}, {f0}, {cf}, {ff}, {m}, {fn}, {cn}}, {{1, 2, 3, 4}, {0, 1, 4, 5, 6}});
        return;
    }
    Point3d bn = n0 + d * thw, bf = f0 - d * thw;
    bn.z = baseAt(bn);
    bf.z = baseAt(bf);
    panel.polygon({{n0, true, true}, {f0}, {cf}, {ff}, {bf}, {bn}, {fn}, {cn}}, {{1, 2, 3, 4, 5}, {0, 1, 5, 6, 7}});
}

// The plate has teeth below into the object and above into the surface, and needs no strip or
// running edge. The upper and lower base heights come from the mean levels of both columns, so
// each row of bases is level even when the columns differ.
void PanelBuilder::shortPanel(ScaffoldPanel &panel, const DiamondNode &near, const DiamondNode &far)
{
    const double h0 = m_lattice.baseHeight, ti = m_teeth.tipInside, th = m_teeth.height, tw = m_teeth.tipWidth;
    const double thw = m_teeth.halfWidth;
    const double nearTop = near.topHeight() + h0, farTop = far.topHeight() + h0;
    const double nearBottom = near.bottomHeight(), farBottom = far.bottomHeight();
    // The bases: a tooth's height from each level when the plate is tall enough, else
    // thirds of the gap, the lower base a third of the way from the object to the upper.
    const double y = (nearTop + farTop) / 2, z = (nearBottom + farBottom) / 2;
    // With the lower mean at 0 and the upper at 9, the upper base lies at 6 and the lower at 2.
    // The order holds for any positive gap, however small.
    double topBase = y - (y - z) / 3, bottomBase = z + (y - z) * 2 / 9;
    // Tall enough means that both teeth and a beam fit. With means 0 and 9, tooth height 2,
    // tipInside 0.2 and beam 1, 5 < 9 holds and the bases move to 7.2 and 1.8, leaving more than a
    // beam between them.
    if (2 * th + m_lattice.beam < y - z) {
        topBase = y - (th - ti);
        bottomBase = z + (th - ti);
    }
    const Point3d d = panel.direction();
    const Point3d nearLow = panel.axis(ScaffoldPanel::Near, nearBottom - ti), nearHigh = panel.axis(ScaffoldPanel::Near, nearTop + ti);
    const Point3d farLow = panel.axis(ScaffoldPanel::Far, farBottom - ti), farHigh = panel.axis(ScaffoldPanel::Far, farTop + ti);
    const Point3d nearLowInner = nearLow + d * tw, nearHighInner = nearHigh + d * tw;
    const Point3d farLowInner = farLow - d * tw, farHighInner = farHigh - d * tw;
    // The flags belong to the edge that leaves the corner. The far low tip is therefore listed
    // without them, since the edge after it climbs the far axis and is no part of the foot.
    auto onFoot = [](const Point3d &p) { return ScaffoldPanel::Corner{p, true, true}; };
    if (panel.planLength() < 2 * thw) {
        const Point3d middle = panel.alongFromNear(panel.planLength() / 2, 0);
        const Point3d low{middle.x, middle.y, bottomBase}, high{middle.x, middle.y, topBase};
        panel.polygon({onFoot(nearLow), onFoot(nearLowInner), onFoot(low), onFoot(farLowInner), {farLow}, {farHigh},
                       {farHighInner}, {high}, {nearHighInner}, {nearHigh}},
                      {{0, 1, 2, 7, 8, 9}, {2, 3, 4, 5, 6, 7}});
        return;
    }
    const Point3d nearBase = panel.alongFromNear(thw, 0), farBase = panel.alongFromNear(panel.planLength() - thw, 0);
    const Point3d nearLowBase{nearBase.x, nearBase.y, bottomBase}, nearHighBase{nearBase.x, nearBase.y, topBase};
    const Point3d farLowBase{farBase.x, farBase.y, bottomBase}, farHighBase{farBase.x, farBase.y, topBase};
    // The near tooth pair, the middle plate and the far tooth pair are the three faces, cut along
    // the vertical lines between each lower base and the upper base above it.
    panel.polygon({onFoot(nearLow), onFoot(nearLowInner), onFoot(nearLowBase), onFoot(farLowBase),
                   onFoot(farLowInner), {farLow}, {farHigh}, {farHighInner}, {farHighBase}, {nearHighBase},
                   {nearHighInner}, {nearHigh}},
                  {{0, 1, 2, 9, 10, 11}, {2, 3, 8, 9}, {3, 4, 5, 6, 7, 8}});
}

// Builds what lies below the running edge, so the strip can go on from that edge. Tips go
// tipInside below each column's bottom level, and the side without the running edge is closed by
// the beam's lower end.
void PanelBuilder::foot(ScaffoldPanel &panel, const RunningEdge &edge, Column column, double nearBottom,
                        double farBottom, double tooth)
{
    const double ti = m_teeth.tipInside, th = m_teeth.height, tw = tipWidthBetweenAxes(panel);
    const Point3d d = panel.direction();
    const Point3d nearTip = panel.axis(ScaffoldPanel::Near, nearBottom - ti), nearInnerTip = nearTip + d * tw;
    const Point3d farTip = panel.axis(ScaffoldPanel::Far, farBottom - ti), farInnerTip = farTip - d * tw;
    // The foot beam rises from the tip on the column across from the running edge to
    // the running edge's inner point; its upper edge stays a beam above each tooth base,
    // or the base drops halfway to its tip.
    const bool onFar = column == ScaffoldPanel::Far;
    const Column across = onFar ? ScaffoldPanel::Near : ScaffoldPanel::Far;
    const Point3d beamFoot = panel.axis(across, (onFar ? nearTip : farTip).z + m_lattice.baseHeight);
    const Point3d &innerRunning = onFar ? edge.o : edge.a, &axisRunning = onFar ? edge.a : edge.o;
    // The factor u is the base's position along the beam in plan, and lineZ the height of the
    // beam's upper edge there. With the tip at 2, a tooth height of 1, lineZ 3.4 and a beam of
    // 0.6, the base at 3 is too close and drops to (3.4 + 2) / 2 = 2.7.
    auto baseAt = [&](const Point3d &tip, const Point3d &inward) {
        Point3d base = tip + inward * tooth;
        base.z = tip.z + th;
        const Point3d along = base - beamFoot, line = innerRunning - beamFoot;
        // When the beam's two ends coincide in plan the projection would divide by zero, so the
        // height of the beam's foot is used.
        const double u = std::fabs(line.x) + std::fabs(line.y) > 1e-12
                             ? (along.x * line.x + along.y * line.y) / (line.x * line.x + line.y * line.y)
                             : 0;
        const double lineZ = beamFoot.z + line.z * u;
        if (lineZ - base.z < m_lattice.beam)
            base.z = (lineZ + tip.z) / 2;
        return base;
    };
    const Point3d nearBase = baseAt(nearTip, d), farBase = baseAt(farTip, d * -1.0);
    using Corner = ScaffoldPanel::Corner;
    auto onObject = [](const Point3d &p) { return Corner{p, true, true}; };
    if (onFar) {
        // The edge from the axis point to the inner point is the running edge. It is not an
        // outline because the strip continues there.
        panel.polygon({onObject(nearTip), onObject(nearInnerTip), onObject(nearBase), onObject(farBase),
                       onObject(farInnerTip), {farTip}, {axisRunning, false}, {innerRunning}, {beamFoot}},
                      {{1, 2, 8, 0}, {2, 3, 7, 8}, {3, 4, 5, 6, 7}});
        return;
    }
    // The ring still runs from near to far along the foot, which keeps the winding. Only the
    // running edge changes sides, so the corner before it, now the inner point, carries the false
    // outline.
    panel.polygon({onObject(nearTip), onObject(nearInnerTip), onObject(nearBase), onObject(farBase),
                   onObject(farInnerTip), {farTip}, {beamFoot}, {innerRunning, false}, {axisRunning}},
                  {{4, 5, 6, 3}, {3, 6, 7, 2}, {2, 7, 8, 0, 1}});
}

// The base and tip are each measured from the surface above their own point, so a half-tooth
// follows a sloping surface. On false neither output is written, and the caller must not read
// them.
bool PanelBuilder::toothPoints(const ToothAxis &axis, const Point3d &foot, const Point3d &direction,
                               double baseHalfWidth, Point3d &base, Point3d &tipPoint) const
{
    const double h0 = m_lattice.baseHeight, b = m_lattice.beam;
    const Point3d q = foot + direction * baseHalfWidth;
    const double tq = surfaceAt(q);
    double qz = tq + b;
    // Three cases: no surface takes the fallback or drops the tooth; a level from minus the base
    // height up to 0 gives half its sum with the base height, so -0.4 with a base height of 1
    // gives 0.3; a level of 0 or more gets a beam added.
    if (tq < -h0) {
        if (!axis.hasFallback)
            return false;
        qz = axis.fallback;
    } else if (tq < 0) {
        qz = (tq + h0) / 2;
    }
    if (axis.needsBeam && qz < b)
        return false;
    // The cap is two thirds of the one in columnBaseHalfWidth: for a row pitch of 9 the base
    // reaches at most 3 and the tip at most 2.
    const Point3d r = foot + direction * std::min(m_teeth.tipWidth, 2 * m_lattice.rowPitch / 9);
    const double tr = surfaceAt(r);
    if (tr < -h0 && !axis.hasFallback)
        return false;
    base = {q.x, q.y, qz};
    tipPoint = {r.x, r.y, tr < -h0 ? axis.tip.z : tr + h0 + m_teeth.tipInside};
    return true;
}

PanelBuilder::ToothAxis PanelBuilder::columnToothAxis(const Point3d &at, double top) const
{
    ToothAxis axis;
    axis.tip = {at.x, at.y, top + m_lattice.baseHeight + m_teeth.tipInside};
    // A column top below 0 would put the foot too low for the beam rule, so it goes halfway up to
    // the tip: top -0.5, base height 1 and tipInside 0.2 give a tip at 0.7 and a foot at 0.35.
    axis.foot = {at.x, at.y, top < 0 ? axis.tip.z / 2 : top + m_lattice.beam};
    axis.fallback = axis.foot.z;
    return axis;
}

bool PanelBuilder::carriesTeeth(const DiamondNode &node) const
{
    const double top = node.topHeight(), bottom = node.bottomHeight();
    // A top lower than one beam leaves no room for a tooth's beam. A bottom above 0 must also not
    // lie above the top, while a bottom of 0 or less passes without that comparison.
    return top >= m_lattice.beam && (bottom <= 0 || bottom <= top);
}

double PanelBuilder::columnBaseHalfWidth() const { return std::min(m_teeth.halfWidth, m_lattice.rowPitch / 3); }

// Fills both entries of m_teethAt, which closeUnderTeeth reads later, so this has to run before
// the same panel is closed.
void PanelBuilder::platformTeeth(const PlatformNode &p, const DiamondNode &a)
{
    m_teethAt[ScaffoldPanel::Near] = {carriesTeeth(p), columnToothAxis(p.position(), p.topHeight()), columnBaseHalfWidth()};
    ColumnTooth &far = m_teethAt[ScaffoldPanel::Far];
    far = {carriesTeeth(a), columnToothAxis(a.position(), a.topHeight()), columnBaseHalfWidth()};
    far.axis.fallback = a.topHeight();
    // The fallback cannot trip this test on a column that carries teeth, because its top is at
    // least a beam high. It drops teeth only where the surface lies just below 0.
    far.axis.needsBeam = true;
}

void PanelBuilder::auxiliaryTeeth(const AuxiliaryNode &a, const BoundaryNode &b)
{
    ColumnTooth &near = m_teethAt[ScaffoldPanel::Near];
    near = {carriesTeeth(a), columnToothAxis(a.position(), a.topHeight()), columnBaseHalfWidth()};
    near.axis.fallback = a.topHeight();
    near.axis.needsBeam = true;
    // The entry still holds the previous panel's far tooth, and the return below would otherwise
    // leave it in use.
    m_teethAt[ScaffoldPanel::Far].present = false;
    // A boundary this near takes the tooth's base whole, or half of it and a half-tooth of
    // its own.
    bool boundaryTooth = true;
    const double db = planDistance(a.position(), b.position());
    if (db < 2 * m_teeth.halfWidth) {
        const double tipHalfWidth = std::min(m_teeth.tipWidth, 2 * m_lattice.rowPitch / 9);
        // With a half-width of 1, a tip half-width of 0.2 and a distance of 1.5, half the distance
        // is 0.75, above the limit of 0.4, so both teeth get 0.75 and their bases meet midway.
        boundaryTooth = db / 2 >= std::max(m_teeth.halfWidth / 10, 2 * tipHalfWidth);
        near.baseHalfWidth = boundaryTooth ? db / 2 : db;
    }
    const double tb = surfaceAt(b.position());
    if (!near.present || !boundaryTooth || tb < -m_lattice.baseHeight)
        return;
    ColumnTooth &far = m_teethAt[ScaffoldPanel::Far];
    far = {true, columnToothAxis(b.position(), tb), near.baseHalfWidth};
    // Where no surface lies above its base or tip point, the boundary tooth is dropped rather than
    // set at a substitute height.
    far.axis.hasFallback = false;
}

void PanelBuilder::closeUnderTeeth(ScaffoldPanel &panel, const RunningEdge &edge, Column column,
                                   const Point3d &from, std::initializer_list<Point3d> along, const Point3d &to,
                                   const Point3d &below)
{
    const Column other = otherColumn(column);
    // A half-tooth stands on the top beam with its base point a corner of the beam's edge,
    // so that the two share that edge; a corner of the edge under a tooth's base gives way
    // to it. Teeth that would overlap leave the far one out.
    const double span = planDistance(from, to);
    Point3d base[2], tip[2];
    bool tooth[2] = {false, false};
    // Index 0 is the running edge's column, which may be the far one. Teeth are looked up by
    // column, but reach, base and tip by this order.
    const Column columns[2] = {column, other};
    const Point3d *feet[2] = {&from, &to};
    double reach[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const ColumnTooth &t = m_teethAt[columns[k]];
        // The running edge's side has priority. For a span of 1.8 and two half-widths of 1 the
        // first tooth fits and the second is left out, as 2 exceeds 1.8. For a span of 1.5 and two
        // of 0.75 both fit.
        const bool room = t.baseHalfWidth < span - SharedBaseTolerance
                          && (k == 0 || reach[0] + t.baseHalfWidth <= span + SharedBaseTolerance);
        tooth[k] = t.present && room
                   && toothPoints(t.axis, *feet[k], panel.inward(columns[k]), t.baseHalfWidth, base[k], tip[k]);
        // A dropped tooth reaches nowhere, so the beam corners near its column stay in the ring.
        reach[k] = tooth[k] ? t.baseHalfWidth : 0;
    }
    const bool shared = tooth[0] && tooth[1] && std::fabs(reach[0] + reach[1] - span) < SharedBaseTolerance;
    std::vector<ScaffoldPanel::Corner> ring;
    // The edge leaving this corner is covered by the tooth when there is one, so it is an outline
    // only without it.
    ring.push_back({from, !tooth[0]});
    if (tooth[0])
        ring.push_back({base[0]});
    for (const Point3d &p : along)
        if (planDistance(from, p) > reach[0] + SharedBaseTolerance && planDistance(to, p) > reach[1] + SharedBaseTolerance)
            ring.push_back({p});
    // With a shared base no second base corner is added. Points on the line between the axes then
    // all fall within one reach or the other, so the last corner is the first tooth's base, and
    // its edge to the far top is the one under the second tooth.
    if (tooth[1] && !shared)
        ring.push_back({base[1], false});
    else if (tooth[1])
        ring.back().outline = false;
    ring.push_back({to});
    ring.push_back({below});
    panel.closeTop(edge, column, ring);
    for (int k = 0; k < 2; ++k) {
        if (!tooth[k])
            continue;
        // The two teeth may have computed different heights for a shared base. Both use the first
        // one, the corner that is in the ring, so that the sheet stays joined.
        const Point3d &foot = *feet[k], &q = shared ? base[0] : base[k];
        const Point3d &axisTip = m_teethAt[columns[k]].axis.tip;
        // Wound as the panel: on the far column the tooth points back toward the near one.
        if (columns[k] == ScaffoldPanel::Near) {
            // The flagged edges are the tooth's free sides: base to tip, across the tip, and down
            // the axis. The edge on the beam and the diagonal between the two triangles are inside
            // the sheet and stay unflagged.
            panel.makeTriangle(foot, q, tip[k], ScaffoldPanel::Edge12);
            panel.makeTriangle(foot, tip[k], axisTip, ScaffoldPanel::Edge12 | ScaffoldPanel::Edge20);
        } else {
            panel.makeTriangle(foot, tip[k], q, ScaffoldPanel::Edge12);
            panel.makeTriangle(foot, axisTip, tip[k], ScaffoldPanel::Edge01 | ScaffoldPanel::Edge12);
        }
    }
}

} // namespace SupportGen

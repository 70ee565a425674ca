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

double planDistance(const Point3d &a, const Point3d &b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

double PanelBuilder::surfaceLevelAt(const ScaffoldPanel &panel, Column column) const
{
    const double t = surfaceAt(panel.axis(column, 0));
    return t < -m_lattice.baseHeight ? m_nearTop : t;
}

void PanelBuilder::toothedEnd(ScaffoldPanel &panel, const RunningEdge &edge, Column column, const Point3d &lastJoint)
{
    const Column other = otherColumn(column);
    const double tipLift = m_lattice.baseHeight + m_teeth.tipInside;
    const Point3d tip = panel.axis(column, surfaceLevelAt(panel, column) + tipLift);
    const Point3d otherTip = panel.axis(other, surfaceLevelAt(panel, other) + tipLift);
    const Point3d innerTip = tip + panel.inward(column) * m_teeth.tipWidth;
    const Point3d otherInnerTip = otherTip + panel.inward(other) * m_teeth.tipWidth;
    const Point3d lower{0, 0, m_teeth.height};
    if (panel.planLength() < 2 * m_teeth.halfWidth - SharedBaseTolerance) {
        const Point3d base = (innerTip + otherInnerTip) * 0.5 - lower;
        panel.closeTop(edge, column, {tip, innerTip, base, otherInnerTip, otherTip, lastJoint},
                       {{0, 1, 2, 3}, {3, 6, 7, 0}, {6, 3, 4, 5}});
        return;
    }
    const Point3d base = tip + panel.inward(column) * m_teeth.halfWidth - lower;
    const Point3d otherBase = otherTip + panel.inward(other) * m_teeth.halfWidth - lower;
    panel.closeTop(edge, column, {tip, innerTip, base, otherBase, otherInnerTip, otherTip, lastJoint},
                   {{0, 1, 2, 3}, {3, 7, 8, 0}, {7, 3, 4, 5, 6}});
}

void PanelBuilder::panelWithoutChain(ScaffoldPanel &panel, const DiamondNode &near)
{
    const double h0 = m_lattice.baseHeight, b = m_lattice.beam, th = m_teeth.height, tw = m_teeth.tipWidth;
    const Point3d n0 = panel.axis(ScaffoldPanel::Near, 0), f0 = panel.axis(ScaffoldPanel::Far, 0);
    // The tips stand at the surface itself.
    double nearLevel = surfaceAt(n0) + h0;
    if (nearLevel < 0)
        nearLevel = near.topHeight() + h0;
    double farLevel = surfaceAt(f0) + h0;
    if (farLevel < 0)
        farLevel = nearLevel;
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
        panel.polygon({{n0, true, true}, {f0}, {cf}, {ff}, {m}, {fn}, {cn}}, {{1, 2, 3, 4}, {0, 1, 4, 5, 6}});
        return;
    }
    Point3d bn = n0 + d * thw, bf = f0 - d * thw;
    bn.z = baseAt(bn);
    bf.z = baseAt(bf);
    panel.polygon({{n0, true, true}, {f0}, {cf}, {ff}, {bf}, {bn}, {fn}, {cn}}, {{1, 2, 3, 4, 5}, {0, 1, 5, 6, 7}});
}

void PanelBuilder::shortPanel(ScaffoldPanel &panel, const DiamondNode &near, const DiamondNode &far)
{
    const double h0 = m_lattice.baseHeight, ti = m_teeth.tipInside, th = m_teeth.height, tw = m_teeth.tipWidth;
    const double thw = m_teeth.halfWidth;
    const double nearTop = near.topHeight() + h0, farTop = far.topHeight() + h0;
    const double nearBottom = near.bottomHeight(), farBottom = far.bottomHeight();
    // The bases: a tooth's height from each level when the plate is tall enough, else
    // thirds of the gap, the lower base a third of the way from the object to the upper.
    const double y = (nearTop + farTop) / 2, z = (nearBottom + farBottom) / 2;
    double topBase = y - (y - z) / 3, bottomBase = z + (y - z) * 2 / 9;
    if (2 * th + m_lattice.beam < y - z) {
        topBase = y - (th - ti);
        bottomBase = z + (th - ti);
    }
    const Point3d d = panel.direction();
    const Point3d nearLow = panel.axis(ScaffoldPanel::Near, nearBottom - ti), nearHigh = panel.axis(ScaffoldPanel::Near, nearTop + ti);
    const Point3d farLow = panel.axis(ScaffoldPanel::Far, farBottom - ti), farHigh = panel.axis(ScaffoldPanel::Far, farTop + ti);
    const Point3d nearLowInner = nearLow + d * tw, nearHighInner = nearHigh + d * tw;
    const Point3d farLowInner = farLow - d * tw, farHighInner = farHigh - d * tw;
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
    panel.polygon({onFoot(nearLow), onFoot(nearLowInner), onFoot(nearLowBase), onFoot(farLowBase),
                   onFoot(farLowInner), {farLow}, {farHigh}, {farHighInner}, {farHighBase}, {nearHighBase},
                   {nearHighInner}, {nearHigh}},
                  {{0, 1, 2, 9, 10, 11}, {2, 3, 8, 9}, {3, 4, 5, 6, 7, 8}});
}

bool PanelBuilder::halfTooth(PlatformNode &holder, const ToothAxis &axis, const Point3d &direction,
                             double baseHalfWidth, bool mirrored)
{
    const double h0 = m_lattice.baseHeight, b = m_lattice.beam;
    const Point3d q0 = axis.foot + direction * baseHalfWidth;
    const double tq = surfaceAt(q0);
    double qz = tq + b;
    if (tq < -h0) {
        if (!axis.hasFallback)
            return false;
        qz = axis.fallback;
    } else if (tq < 0) {
        qz = (tq + h0) / 2;
    }
    if (axis.needsBeam && qz < b)
        return false;
    const Point3d r0 = axis.foot + direction * std::min(m_teeth.tipWidth, 2 * m_lattice.rowPitch / 9);
    const double tr = surfaceAt(r0);
    if (tr < -h0 && !axis.hasFallback)
        return false;
    const double rz = tr < -h0 ? axis.tip.z : tr + h0 + m_teeth.tipInside;
    const Point3d q{q0.x, q0.y, qz}, r{r0.x, r0.y, rz};
    ScaffoldPanel panel(m_block, holder, m_lattice, axis.foot, axis.foot + direction);
    if (mirrored) {
        panel.emit(axis.foot, r, q, ScaffoldPanel::Edge12);
        panel.emit(axis.foot, axis.tip, r, ScaffoldPanel::Edge01 | ScaffoldPanel::Edge12);
    } else {
        panel.emit(axis.foot, q, r, ScaffoldPanel::Edge12);
        panel.emit(axis.foot, r, axis.tip, ScaffoldPanel::Edge12 | ScaffoldPanel::Edge20);
    }
    return true;
}

PanelBuilder::ToothAxis PanelBuilder::columnToothAxis(const Point3d &at, double top) const
{
    ToothAxis axis;
    axis.tip = {at.x, at.y, top + m_lattice.baseHeight + m_teeth.tipInside};
    axis.foot = {at.x, at.y, top < 0 ? axis.tip.z / 2 : top + m_lattice.beam};
    return axis;
}

bool PanelBuilder::carriesTeeth(const DiamondNode &node) const
{
    const double top = node.topHeight(), bottom = node.bottomHeight();
    return top >= m_lattice.beam && (bottom <= 0 || bottom <= top);
}

void PanelBuilder::platformTeeth(PlatformNode &p)
{
    if (!carriesTeeth(p))
        return;
    ToothAxis axis = columnToothAxis(p.position(), p.topHeight());
    axis.fallback = axis.foot.z;
    const double baseHalfWidth = std::min(m_teeth.halfWidth, m_lattice.rowPitch / 3);
    for (int d = 0; d < 3; ++d) {
        const DiamondNode *link = p.link(d);
        if (!link || link->kind() == DiamondNode::BoundaryKind || !p.firstChainNode(d))
            continue;
        p.setCurrentPanel(d);
        halfTooth(p, axis, platformLinkDirection(d), baseHalfWidth, false);
    }
}

void PanelBuilder::auxiliaryTeeth(AuxiliaryNode &a, PlatformNode *const holders[3])
{
    if (!carriesTeeth(a))
        return;
    ToothAxis axis = columnToothAxis(a.position(), a.topHeight());
    axis.fallback = a.topHeight();
    axis.needsBeam = true;
    const double tipHalfWidth = std::min(m_teeth.tipWidth, 2 * m_lattice.rowPitch / 9);
    for (int k = 0; k < 3; ++k) {
        DiamondNode *link = a.link(k);
        if (!link || !holders[k])
            continue;
        holders[k]->setCurrentPanel((k + 2) % 3);
        const Point3d direction = auxiliaryLinkDirection(k);
        double baseHalfWidth = std::min(m_teeth.halfWidth, m_lattice.rowPitch / 3);
        const bool toBoundary = link->kind() == DiamondNode::BoundaryKind;
        bool boundaryTooth = toBoundary;
        if (toBoundary) {
            // A boundary this near takes the tooth's base whole, or half of it and its own
            // half-tooth.
            const double db = planDistance(a.position(), link->position());
            if (db < 2 * m_teeth.halfWidth) {
                const double least = std::max(m_teeth.halfWidth / 10, 2 * tipHalfWidth);
                boundaryTooth = db / 2 >= least;
                baseHalfWidth = boundaryTooth ? db / 2 : db;
            }
        }
        halfTooth(*holders[k], axis, direction, baseHalfWidth, !toBoundary);
        if (!boundaryTooth)
            continue;
        const double tb = surfaceAt(link->position());
        if (tb < -m_lattice.baseHeight)
            continue;
        ToothAxis boundaryAxis = columnToothAxis(link->position(), tb);
        boundaryAxis.hasFallback = false;
        halfTooth(*holders[k], boundaryAxis, direction * -1.0, baseHalfWidth, true);
    }
}

} // namespace SupportGen

#include "SupportLine.h"

#include "BaseLineNodes.h"
#include "BaseLinePoint.h"
#include "WallPanel.h"
#include "WallPanelRows.h"

#include <algorithm>
#include <cmath>

// The link passes walk the points of a base line with a slanted link of the diamond
// lattice: its centre rises (or falls) by T per unit of XY length, its edges lie hv above and
// below the centre. Each panel (two consecutive points A before B) is meshed by the panels
// of the platform or of the object, chosen by where the link lies against the bottom beam
// and the top beam at both columns. The choice among the panels on the object is one table
// by the ends where the bottom beam cuts the link (Low) and where the link reaches the top
// beam (Top).

namespace SupportGen {

namespace {

using Node = SupportLine::Node;

// A top at or below this under the platform (less the base height) has no wall under it.
constexpr double NoWall = 1e-5;

double distance(const Node *from, const Node *to)
{
    const Point2D &a = *from->item()->position(), &b = *to->item()->position();
    return std::hypot(b.x - a.x, b.y - a.y);
}

enum Low { LowA, LowB, LowAB };
enum Top { TopNone, TopA, TopB, TopAB };

using PanelOperation = void (SupportLine::*)(WallPanel &) const;

constexpr PanelOperation ObjectPanels[3][4] = {
    {&SupportLine::meshPanelLowA, &SupportLine::meshPanelLowATopA, &SupportLine::meshPanelLowATopB,
     &SupportLine::meshPanelLowATopAB},
    {&SupportLine::meshPanelLowB, &SupportLine::meshPanelLowBTopA, &SupportLine::meshPanelLowBTopB,
     &SupportLine::meshPanelLowBTopAB},
    {&SupportLine::meshPanelLowAB, &SupportLine::meshPanelLowABTopA, &SupportLine::meshPanelLowABTopB,
     &SupportLine::meshPanelLowABTopAB},
};

Low lowOf(const ColumnHeights &a, const ColumnHeights &b)
{
    if (a.b > a.l && b.b < b.l)
        return LowA;
    if (a.b < a.l && b.b > b.l)
        return LowB;
    return LowAB;
}

Top topOf(const ColumnHeights &a, const ColumnHeights &b)
{
    if (a.u < a.t && b.u < b.t)
        return TopNone;
    if (a.u > a.t && b.u < b.t)
        return TopA;
    if (a.u < a.t && b.u > b.t)
        return TopB;
    return TopAB;
}

// The link's edges at a column from its centre height.
void setLinkEdges(ColumnHeights &h, double centre, double halfVertical)
{
    h.l = centre - halfVertical;
    h.u = centre + halfVertical;
}

void setColumnHeights(ColumnHeights &h, const Node *node)
{
    h.t = node->item()->topZ();
    h.b = node->item()->bottomZ();
}

bool reachesTop(const ColumnHeights &a, const ColumnHeights &b)
{
    return a.u >= a.t || b.u >= b.t;
}

// The link's lower edge under the bottom beam's top e at both columns.
void meshFootLinkPanel(const SupportLine &wall, WallPanel &panel)
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = wall.beamWidth();
    if (!reachesTop(a, b)) {
        if (a.t < e || b.t < e)
            panel.markTopCovered();
        wall.meshFootPanel(panel);
    } else if (a.u > a.t && b.u < b.t) {
        panel.markTopCovered();
        wall.meshFootPanelTopA(panel);
    } else if (a.u < a.t && b.u > b.t) {
        panel.markTopCovered();
        wall.meshFootPanelTopB(panel);
    } else if (a.u > a.t && b.u > b.t) {
        panel.markTopCovered();
        wall.meshFootPanelTopAB(panel);
    }
}

// The lower edge passing e between the columns and the link reaching the top beam, the
// lower edge rising from A to B.
void meshRisingCrossingTopPanel(const SupportLine &wall, WallPanel &panel)
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    if (a.u > a.t && b.u < b.t)
        wall.meshFootPanelCrossTopA(panel);
    else if (a.u < a.t && b.u > b.t)
        wall.meshFootPanelCrossTopB(panel);
    else
        wall.meshFootPanelCrossTopAB(panel);
}

// The lower edge passing e between the columns: rising in the forward pass, falling in the
// backward one. The panels reaching the top beam are laid out for a rising edge (the link
// above e at B): where it falls, they mesh the panel seen from its other side, else they
// would fold the link over the bottom beam at B.
void meshCrossingLinkPanel(const SupportLine &wall, WallPanel &panel, bool forward)
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    if (!reachesTop(a, b)) {
        if (forward)
            wall.meshFootPanelRising(panel);
        else
            wall.meshFootPanelFalling(panel);
        return;
    }
    panel.markTopCovered();
    if (forward) {
        meshRisingCrossingTopPanel(wall, panel);
        return;
    }
    WallPanel mirror = panel.turnedOver();
    meshRisingCrossingTopPanel(wall, mirror);
}

// The link clear of the bottom beam.
void meshClearLinkPanel(const SupportLine &wall, WallPanel &panel, SupportLine::Foot foot)
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    if (a.t > a.u && b.t > b.u) {
        wall.meshPlatformPanel(panel, foot);
        return;
    }
    panel.markTopCovered();
    if (a.t < a.u && b.t > b.u)
        wall.meshPlatformPanelTopA(panel, foot);
    else if (a.t > a.u && b.t < b.u)
        wall.meshPlatformPanelTopB(panel, foot);
    else
        wall.meshPlatformPanelTopAB(panel, foot);
}

} // namespace

void SupportLine::meshObjectPanel(WallPanel &panel) const
{
    (this->*ObjectPanels[lowOf(panel.atA, panel.atB)][topOf(panel.atA, panel.atB)])(panel);
}

void SupportLine::meshBottomLinkPanel(WallPanel &panel, const Node *nodeA, const Node *nodeB, bool forward) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    if (a.t < NoWall - m_baseHeight && b.t < NoWall - m_baseHeight)
        return;
    if (a.u < a.b && b.u < b.b)
        return;
    if (a.b > 0 || b.b > 0) {
        if (a.b < 0 || b.b < 0)
            return;
        if (a.b < a.l && b.b < b.l)
            meshClearLinkPanel(*this, panel, Foot::Object);
        else
            meshObjectPanel(panel);
        return;
    }
    const Node *before = nodeA->previous(), *after = nodeB->next();
    const bool opens = !before || BaseLineNodes::standsOnObject(before);
    panel.setRunBytes(opens, !opens && (!after || BaseLineNodes::standsOnObject(after)));
    const double e = m_beamWidth;
    if (a.l < e && b.l < e)
        meshFootLinkPanel(*this, panel);
    else if (forward ? a.l < e && e < b.l : a.l > e && e > b.l)
        meshCrossingLinkPanel(*this, panel, forward);
    else
        meshClearLinkPanel(*this, panel, Foot::Platform);
}

SupportLine::Node *SupportLine::buildBottomLinkForward(Node *start, Node *end)
{
    const WallLattice lattice = this->lattice();
    double centre = 0;
    ColumnHeights atA;
    setColumnHeights(atA, start);
    setLinkEdges(atA, centre, lattice.halfVertical);
    for (Node *a = start; a != end && a->next(); a = a->next()) {
        Node *b = a->next();
        WallPanel panel(m_triangles, a->item(), b->item());
        panel.atA = atA;
        setColumnHeights(panel.atB, b);
        centre += lattice.rise * distance(a, b);
        setLinkEdges(panel.atB, centre, lattice.halfVertical);
        meshBottomLinkPanel(panel, a, b, true);
        if (b->item()->flag1()) {
            // Past the link's end the bare beam, where the link would have left it.
            double along = lattice.cellLength - lattice.halfLink;
            for (Node *p = b; p != end && p->next(); p = p->next()) {
                if (along * lattice.rise - lattice.halfVertical > m_beamWidth)
                    meshBeamPanel(p, p->next());
                along += distance(p, p->next());
            }
            return b;
        }
        atA = panel.atB;
    }
    return nullptr;
}

SupportLine::Node *SupportLine::buildBottomLinkBackward(Node *start, Node *end)
{
    const WallLattice lattice = this->lattice();
    double centre = 0;
    if (end->item()->flag0()) {
        // A span ending at the lattice's end point is shorter than a cell: the link starts
        // as high as it would have come over the missing part.
        double length = 0;
        for (const Node *n = start; !n->item()->flag0() && n->next(); n = n->next())
            length += distance(n, n->next());
        if (length - 1e-5 < lattice.halfLink) {
            for (Node *p = start; p->next(); p = p->next())
                meshBeamPanel(p, p->next());
            return nullptr;
        }
        centre = (lattice.cellLength - length) * lattice.rise;
    }
    ColumnHeights atB;
    setColumnHeights(atB, end);
    setLinkEdges(atB, centre, lattice.halfVertical);
    for (Node *b = end; b != start && b->previous(); b = b->previous()) {
        Node *a = b->previous();
        WallPanel panel(m_triangles, a->item(), b->item());
        panel.atB = atB;
        setColumnHeights(panel.atA, a);
        centre += lattice.rise * distance(a, b);
        setLinkEdges(panel.atA, centre, lattice.halfVertical);
        meshBottomLinkPanel(panel, a, b, false);
        if (a->item()->flag2()) {
            double along = lattice.cellLength - lattice.halfLink;
            for (Node *q = a; q != start && q->previous(); q = q->previous()) {
                Node *p = q->previous();
                const bool wallAbove = q->item()->topZ() > m_beamWidth || p->item()->topZ() > m_beamWidth;
                if (along * lattice.rise - lattice.halfVertical > m_beamWidth && wallAbove)
                    meshBeamPanel(p, q);
                along += distance(p, q);
            }
            return a;
        }
        atB = panel.atA;
    }
    return nullptr;
}

// One panel of a link: clear of the bottom at both columns (or on the platform at both) it
// is a link panel; where it runs into the bottom beam of a wall on the object it is a panel
// on the object, a platform column taking a bottom just over the link's lower edge. That
// raised bottom stays the column's for the next panel.
void SupportLine::meshLinkStep(WallPanel &panel, const Node *nodeA, const Node *nodeB) const
{
    ColumnHeights &a = panel.atA, &b = panel.atB;
    if (a.b > a.u && b.u < b.b)
        return;
    if ((a.b < 0 && b.b < 0) || (a.b < a.l && b.l > b.b)) {
        const Node *before = nodeA->previous(), *after = nodeB->next();
        // Beside a column on the object the run ends where the link stays below the bottom
        // beam under its foot: the panel there then leaves this side open.
        const bool closes =
            !after || (b.b < 0 && BaseLineNodes::passesUnderFootBeam(nodeA, nodeB, after, a.u, b.u, m_beamWidth));
        const bool opens =
            !before || (a.b < 0 && BaseLineNodes::passesUnderFootBeam(nodeB, nodeA, before, b.u, a.u, m_beamWidth));
        panel.setRunBytes(opens, closes);
        switch (topOf(a, b)) {
        case TopNone:
            meshLinkPanel(panel);
            return;
        case TopA:
            panel.markTopCovered();
            meshLinkPanelTopA(panel);
            return;
        case TopB:
            panel.markTopCovered();
            meshLinkPanelTopB(panel);
            return;
        case TopAB:
            if (a.t > a.l || b.t > b.l)
                panel.markTopCovered();
            meshLinkPanelTopAB(panel);
            return;
        }
    }
    panel.setRunBytes(nodeB->next() && !nodeA->previous(), !nodeB->next());
    if (a.b < 0) {
        if (a.t >= a.u) {
            if (a.t > a.u && b.t > b.u)
                meshLinkPanelLowB(panel);
            else if (a.t > a.u && BaseLineNodes::standsOnObject(nodeB))
                meshLinkPanelLowBTopB(panel);
            return;
        }
        a.b = a.l + m_beamWidth;
    } else if (b.b < 0) {
        if (b.t >= b.u) {
            if (a.t > a.u && b.t > b.u)
                meshLinkPanelLowA(panel);
            else if (b.t > b.u && BaseLineNodes::standsOnObject(nodeA))
                meshLinkPanelLowATopA(panel);
            return;
        }
        b.b = b.l + m_beamWidth;
    }
    if (a.b < a.l && b.l > b.b)
        return;
    meshObjectPanel(panel);
}

void SupportLine::buildLink(Node *from, Node *to, double zc, bool rising)
{
    const WallLattice lattice = this->lattice();
    const double rise = rising ? lattice.rise : -lattice.rise;
    double centre = zc;
    ColumnHeights atA;
    setColumnHeights(atA, from);
    setLinkEdges(atA, centre, lattice.halfVertical);
    for (Node *a = from; a != to && a->next(); a = a->next()) {
        Node *b = a->next();
        WallPanel panel(m_triangles, a->item(), b->item());
        panel.atA = atA;
        setColumnHeights(panel.atB, b);
        centre += rise * distance(a, b);
        setLinkEdges(panel.atB, centre, lattice.halfVertical);
        meshLinkStep(panel, a, b);
        atA = panel.atB;
    }
}

void SupportLine::meshLinkPanel(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    panel.emitRow(PanelRows::LinkQuad, {panel.A(a.l), panel.B(b.l), panel.A(a.u), panel.B(b.u)});
}

// The opening's apex is where the link's upper edge meets the top beam: the panel's middle
// on that edge stands for it, unless the middle lies above the beam's bottom (the edge meets
// it nearer B). There the opening would cut into the beam, and with the middle above the
// beam's top the faces fanned from it would turn over: the crossing itself serves.
void SupportLine::meshLinkPanelTopA(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth, middle = (a.u + b.u) / 2;
    const Point3d apex = middle <= (a.t + b.t) / 2 ? panel.M(middle) : panel.Xut();
    panel.emitFaces<4>({apex, panel.B(b.t), panel.B(b.t + e), panel.A(a.t + e), panel.A(std::min(a.l, a.t)),
                        panel.B(b.l), panel.B(b.u)});
}

void SupportLine::meshLinkPanelTopB(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    panel.emitFaces<3>({panel.M((a.t + b.t) / 2), panel.A(a.u), panel.A(a.l), panel.B(std::min(b.l, b.t)),
                        panel.B(b.t + e), panel.A(a.t + e), panel.A(a.t)});
}

// The link's lower edge up to the top of the top beam; where the top line crosses the lower
// edge between the columns the strip narrows to that crossing (the panel's middle at the
// lines' mean height when rounding loses it).
void SupportLine::meshLinkPanelTopAB(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    if (a.t > a.l && b.t > b.l)
        panel.emitRow(PanelRows::LinkQuad, {panel.A(a.l), panel.B(b.l), panel.A(a.t + e), panel.B(b.t + e)});
    else if (a.t > a.l && b.t < b.l)
        panel.emitRow(PanelRows::LinkIntoTop, {panel.Xlt(), panel.A(a.t + e), panel.A(a.l), panel.B(b.t), panel.B(b.t + e)});
    else if (a.t < a.l && b.t > b.l)
        panel.emitRow(PanelRows::LinkIntoTop, {panel.Xlt(), panel.A(a.t + e), panel.A(a.t), panel.B(b.l), panel.B(b.t + e)});
}

void SupportLine::meshLinkPanelLowB(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    if (b.b - e <= b.u && b.b >= b.l)
        panel.emitRow(PanelRows::PlainQuad, {panel.A(a.l), panel.B(b.b - e), panel.A(a.u), panel.B(std::max(b.u, b.b))});
}

void SupportLine::meshLinkPanelLowA(WallPanel &panel) const
{
    const ColumnHeights &a = panel.atA, &b = panel.atB;
    const double e = m_beamWidth;
    if (a.b - e <= a.u && a.b >= a.l)
        panel.emitRow(PanelRows::PlainQuad, {panel.A(a.b - e), panel.B(b.l), panel.A(std::max(a.u, a.b)), panel.B(b.u)});
}

// The link from the platform at B reaches the top beam of the wall on the object at A, whose
// side from its foot beam to its top beam nothing else covers: the link merged with the top
// beam at A (meshLinkPanelTopA), its lower edge at A the foot beam's bottom, as in
// meshLinkPanelLowA. (A platform column whose bottom a link raised is no wall on the object:
// there the panel stays empty.)
void SupportLine::meshLinkPanelLowATopA(WallPanel &panel) const
{
    panel.atA.l = panel.atA.b - m_beamWidth;
    panel.markTopCovered();
    meshLinkPanelTopA(panel);
}

// The mirror: from the platform at A into the top beam of the wall on the object at B.
void SupportLine::meshLinkPanelLowBTopB(WallPanel &panel) const
{
    panel.atB.l = panel.atB.b - m_beamWidth;
    panel.markTopCovered();
    meshLinkPanelTopB(panel);
}

} // namespace SupportGen

// The strut chains: up every lattice edge whose columns reach the beam width, a strut
// rises from the foot of one column at the slope to the other, climbs that column by one
// diamond height, rises back, and so on, until the next joint would pass the column's
// top; there the chain is tied across to the other column's top, or ends against the
// object at a contact node. Joints on platform and auxiliary columns are kept in the
// column's list and found again by height, so that the chains of a column's three edges
// share them; a boundary column's joints are a vertical chain of its own.
//
// Every chain starts from z = 0 with the same rise and step, so joints meet to rounding.
// A chain stops at a step that does not climb, and after at most top / (dh + rise) + 2
// sides: values that slipped past validation cannot loop.

#include "SupportBlock.h"

#include "AuxiliaryNode.h"
#include "BoundaryNode.h"
#include "ContactSurfaceNode.h"
#include "GeometryTests2d.h"
#include "PlatformNode.h"
#include "SpaceDiamondNode.h"
#include "SurfaceOutline.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace SupportGen {

namespace {

// A joint this close under a column's top ends the chain just above it.
constexpr double AtTop = 0.001;
// How far above such a top the last joint sits.
constexpr double AboveTop = 0.0001;
// A strut this close to upright in x is interpolated by y.
constexpr double UprightInX = 0.0001;

// The greatest number of sides a chain climbing to `top` can take; none when that is no
// finite number.
double sideBudget(double top, const ScaffoldLattice &lattice)
{
    const double budget = std::floor(top / (lattice.diamondHeight + lattice.rise)) + 2;
    return std::isfinite(budget) ? budget : 0;
}

// The point of the segment a-b at (x, y), its z interpolated along the segment by x, or
// by y when the segment is upright in x.
Point3d onSegmentAt(const Point3d &a, const Point3d &b, const Point3d &plan)
{
    double u = 1;
    if (std::fabs(b.x - a.x) > UprightInX)
        u = (plan.x - a.x) / (b.x - a.x);
    else if (b.y != a.y)
        u = (plan.y - a.y) / (b.y - a.y);
    return {plan.x, plan.y, a.z + (b.z - a.z) * u};
}

// Links the lower node of a strut to its upper one under the lower node's column index;
// from a platform node itself the link is the chain's start in that direction.
void linkUp(DiamondNode *lower, int index, DiamondNode *upper)
{
    if (lower->kind() == DiamondNode::PlatformKind)
        static_cast<PlatformNode *>(lower)->setFirstChainNode(index, upper);
    else if (lower->kind() == DiamondNode::SpaceDiamondKind)
        static_cast<SpaceDiamondNode *>(lower)->setLink(index, upper);
}

// Links a joint to a node of another column, under the joint's column index.
void linkAcross(SpaceDiamondNode *joint, int index, DiamondNode *other) { joint->setLink(index, other); }

void pair(SpaceDiamondNode *a, SpaceDiamondNode *c)
{
    a->setPartner(c);
    c->setPartner(a);
}

// Builds the chains of one block; the block owns what is made.
class ChainBuilder
{
public:
    ChainBuilder(SupportBlock &block, const ScaffoldGround &ground, const SurfaceOutline &outline,
                 const ScaffoldLattice &lattice)
        : m_block(block), m_ground(ground), m_outline(outline), m_lattice(lattice)
    {
    }

    void platformToAuxiliary(PlatformNode &p, int d, AuxiliaryNode &a);
    void platformToBoundary(PlatformNode &p, int d, BoundaryNode &b);
    void auxiliaryToBoundary(AuxiliaryNode &a, int k, BoundaryNode &b);

private:
    // The joint of the column at z: found within 1e-6, or made; `made` tells which.
    SpaceDiamondNode *jointAt(HoneycombColumn &column, double z, bool *made = nullptr);
    // A joint made at z when none is there is paired with `below`.
    SpaceDiamondNode *topJointAt(HoneycombColumn &column, double z, SpaceDiamondNode *below);
    // A new boundary joint at z chained above the column's current top.
    BoundaryNode *boundaryJointAbove(BoundaryNode *&top, double z);
    ContactSurfaceNode *contactAt(const Point3d &at);
    // The chain ends at the boundary column's top: a boundary joint at tb there, owned by
    // and linked from `owner`, the column joint the chain reached.
    void tieToBoundaryTop(SpaceDiamondNode *owner, int index, BoundaryNode *&boundaryTop, double tb);
    // A strut from the column side ends at `contact`: the boundary's top joint at tb is its
    // target, `source` (the column's top joint) links across to it.
    void endAtContactTowardBoundary(ContactSurfaceNode *contact, SpaceDiamondNode *source, int index,
                                    BoundaryNode *&boundaryTop, double tb);
    // A strut from the boundary side ends at `contact`: the boundary's top joint at tb is its
    // source, `target` (the column's top joint) links across to it.
    void endAtContactTowardColumn(ContactSurfaceNode *contact, SpaceDiamondNode *target, int index,
                                  BoundaryNode *&boundaryTop, double tb);
    // Where a strut from a to b meets the object; else, as the chain's side asks, the
    // strut's midpoint, its outline crossing or the point where it passes `level`; else b.
    enum class Fallback { Midpoint, Outline, Level, End };
    Point3d contactPoint(const Point3d &a, const Point3d &b, Fallback fallback, double level = 0) const;

    // A chain's climb up a boundary column's side: the column the chain comes from (a
    // joint at its top ends the chain), the direction index, the boundary column with its
    // current top joint and top height, the side's step and the rise after it.
    struct BoundaryClimb {
        HoneycombColumn &column;
        double columnTop;
        int index;
        const BoundaryNode &boundary;
        BoundaryNode *top;
        double boundaryTopHeight;
        double step, rise;
    };
    // One step up the boundary side from `lower` at height z: past the boundary's top a
    // contact ends the chain; else a boundary joint at z, owned by and linked from lower,
    // and the tie at the boundary's top when the step passes it. Returns the boundary
    // joint at the step's top, with z the height of the next side, or null when the
    // chain ends there.
    BoundaryNode *climbBoundarySide(BoundaryClimb &climb, DiamondNode *lower, Fallback fallback, double &z);

    SupportBlock &m_block;
    const ScaffoldGround &m_ground;
    const SurfaceOutline &m_outline;
    const ScaffoldLattice &m_lattice;
};

SpaceDiamondNode *ChainBuilder::jointAt(HoneycombColumn &column, double z, bool *made)
{
    SpaceDiamondNode *joint = column.columnNodeAt(z);
    if (made)
        *made = !joint;
    if (joint)
        return joint;
    auto fresh = std::make_unique<SpaceDiamondNode>(Point3d{column.position().x, column.position().y, z});
    joint = fresh.get();
    column.addColumnNode(std::move(fresh));
    return joint;
}

SpaceDiamondNode *ChainBuilder::topJointAt(HoneycombColumn &column, double z, SpaceDiamondNode *below)
{
    bool made = false;
    SpaceDiamondNode *top = jointAt(column, z, &made);
    if (made)
        pair(below, top);
    return top;
}

BoundaryNode *ChainBuilder::boundaryJointAbove(BoundaryNode *&top, double z)
{
    auto *joint = m_block.adoptNode(std::make_unique<BoundaryNode>(Point3d{top->position().x, top->position().y, z}));
    top->setUpper(joint);
    joint->setLower(top);
    top = joint;
    return joint;
}

void ChainBuilder::tieToBoundaryTop(SpaceDiamondNode *owner, int index, BoundaryNode *&boundaryTop, double tb)
{
    boundaryJointAbove(boundaryTop, tb)->setOwner(owner);
    linkAcross(owner, index, boundaryTop);
}

void ChainBuilder::endAtContactTowardBoundary(ContactSurfaceNode *contact, SpaceDiamondNode *source, int index,
                                              BoundaryNode *&boundaryTop, double tb)
{
    BoundaryNode *target = boundaryJointAbove(boundaryTop, tb);
    target->setOwner(contact);
    contact->setTargetTop(target);
    linkAcross(source, index, contact);
    contact->setSourceTop(source);
}

void ChainBuilder::endAtContactTowardColumn(ContactSurfaceNode *contact, SpaceDiamondNode *target, int index,
                                            BoundaryNode *&boundaryTop, double tb)
{
    BoundaryNode *source = boundaryJointAbove(boundaryTop, tb);
    source->setOwner(contact);
    contact->setSourceTop(source);
    linkAcross(target, index, contact);
    contact->setTargetTop(target);
}

ContactSurfaceNode *ChainBuilder::contactAt(const Point3d &at)
{
    return m_block.adoptNode(std::make_unique<ContactSurfaceNode>(at));
}

Point3d ChainBuilder::contactPoint(const Point3d &a, const Point3d &b, Fallback fallback, double level) const
{
    Point3d hit;
    if (m_ground.intersectObject(a, b, hit))
        return hit;
    if (fallback == Fallback::Midpoint)
        return (a + b) * 0.5;
    if (fallback == Fallback::Outline && m_outline.segmentHit(a, b, hit))
        return onSegmentAt(a, b, hit);
    if (fallback == Fallback::Level && b.z > a.z && a.z <= level)
        return a + (b - a) * ((level - a.z) / (b.z - a.z));
    // Nothing meets the strut: it ends where it was heading, never at the frame's origin.
    return b;
}

void ChainBuilder::platformToAuxiliary(PlatformNode &p, int d, AuxiliaryNode &a)
{
    HoneycombColumn *columns[2] = {&p, &a};
    const int index[2] = {d, (d + 1) % 3};
    const double tops[2] = {p.topHeight(), a.topHeight()};
    DiamondNode *last = &p;
    double z = m_lattice.rise;
    int side = 1;
    const double budget = sideBudget(std::max(tops[0], tops[1]), m_lattice);
    for (double sides = 0; sides < budget; ++sides) {
        HoneycombColumn &column = *columns[side];
        const int other = 1 - side;
        const double top = tops[side];
        const Point3d heading{column.position().x, column.position().y, z};
        if (z > top + AtTop) {
            // The strut ends at the object: toward the auxiliary column its midpoint stands in
            // for a miss, toward the platform column its outline crossing.
            const auto fallback = side == 1 ? Fallback::Midpoint : Fallback::Outline;
            ContactSurfaceNode *contact = contactAt(contactPoint(last->position(), heading, fallback));
            linkUp(last, index[other], contact);
            contact->setLower(last);
            SpaceDiamondNode *target = jointAt(column, top);
            linkAcross(target, index[side], contact);
            contact->setTargetTop(target);
            SpaceDiamondNode *source = jointAt(*columns[other], tops[other]);
            linkAcross(source, index[other], contact);
            contact->setSourceTop(source);
            return;
        }
        SpaceDiamondNode *joint = jointAt(column, z);
        linkUp(last, index[other], joint);
        linkAcross(joint, index[side], last);
        const double stepTop = z + m_lattice.diamondHeight;
        if (std::fabs(z - top) < AtTop || stepTop > top) {
            const double end = std::fabs(z - top) < AtTop ? z + AboveTop : top;
            SpaceDiamondNode *upper = topJointAt(column, end, joint);
            SpaceDiamondNode *across = jointAt(*columns[other], tops[other]);
            linkAcross(upper, index[side], across);
            linkAcross(across, index[other], upper);
            return;
        }
        if (!(stepTop > z))
            return;
        SpaceDiamondNode *upper = jointAt(column, stepTop);
        pair(joint, upper);
        last = upper;
        const double next = stepTop + m_lattice.rise;
        if (!(next > stepTop))
            return;
        z = next;
        side = other;
    }
}

BoundaryNode *ChainBuilder::climbBoundarySide(BoundaryClimb &climb, DiamondNode *lower, Fallback fallback, double &z)
{
    const Point3d heading{climb.boundary.position().x, climb.boundary.position().y, z};
    const double tb = climb.boundaryTopHeight;
    if (z > tb) {
        ContactSurfaceNode *contact = contactAt(contactPoint(lower->position(), heading, fallback));
        linkUp(lower, climb.index, contact);
        contact->setLower(lower);
        endAtContactTowardBoundary(contact, jointAt(climb.column, climb.columnTop), climb.index, climb.top, tb);
        return nullptr;
    }
    BoundaryNode *joint = boundaryJointAbove(climb.top, z);
    joint->setOwner(lower);
    linkUp(lower, climb.index, joint);
    const double stepTop = z + climb.step;
    if (stepTop > tb) {
        SpaceDiamondNode *owner = jointAt(climb.column, climb.columnTop);
        tieToBoundaryTop(owner, climb.index, climb.top, tb);
        return nullptr;
    }
    if (!(stepTop > z))
        return nullptr;
    BoundaryNode *upper = boundaryJointAbove(climb.top, stepTop);
    z = stepTop + climb.rise;
    if (!(z > stepTop))
        return nullptr;
    return upper;
}

void ChainBuilder::platformToBoundary(PlatformNode &p, int d, BoundaryNode &b)
{
    const double tp = p.topHeight(), tb = b.topHeight();
    const double db = std::sqrt(squaredDistance2D(Point2D{p.position().x, p.position().y},
                                                  Point2D{b.position().x, b.position().y}));
    // The rise over the shorter edge, and the climb on the boundary side that keeps the
    // platform column's joints at the heights of the full edges.
    const double rb = m_lattice.rising * db;
    const double sb = 2 * (m_lattice.rise - rb) + m_lattice.diamondHeight;
    BoundaryClimb climb{p, tp, d, b, &b, tb, sb, rb};
    BoundaryNode *&boundaryTop = climb.top;
    DiamondNode *last = &p;
    double z = rb;
    bool onBoundary = true;
    const double budget = sideBudget(std::max(tp, tb), m_lattice);
    for (double sides = 0; sides < budget; ++sides) {
        if (onBoundary) {
            if (!climbBoundarySide(climb, last, Fallback::End, z))
                return;
            onBoundary = false;
            continue;
        }
        if (z > tp) {
            // The strut from the boundary joint ends at the object, or where it passes the
            // platform column's top.
            const Point3d heading{p.position().x, p.position().y, z};
            ContactSurfaceNode *contact =
                contactAt(contactPoint(boundaryTop->position(), heading, Fallback::Level, tp));
            boundaryTop->setOwner(contact);
            contact->setLower(boundaryTop);
            endAtContactTowardColumn(contact, jointAt(p, tp), d, boundaryTop, tb);
            return;
        }
        SpaceDiamondNode *joint = jointAt(p, z);
        boundaryTop->setOwner(joint);
        linkAcross(joint, d, boundaryTop);
        last = joint;
        SpaceDiamondNode *end = nullptr;
        const double stepTop = z + m_lattice.diamondHeight;
        if (std::fabs(z - tp) < AtTop)
            end = topJointAt(p, z + AboveTop, joint);
        else if (stepTop > tp)
            end = topJointAt(p, tp, joint);
        if (end) {
            tieToBoundaryTop(end, d, boundaryTop, tb);
            return;
        }
        if (!(stepTop > z))
            return;
        last = topJointAt(p, stepTop, joint);
        z = stepTop + rb;
        if (!(z > stepTop))
            return;
        onBoundary = true;
    }
}

void ChainBuilder::auxiliaryToBoundary(AuxiliaryNode &a, int k, BoundaryNode &b)
{
    const double ta = a.topHeight(), tb = b.topHeight();
    const double db = std::sqrt(squaredDistance2D(Point2D{a.position().x, a.position().y},
                                                  Point2D{b.position().x, b.position().y}));
    const double rb = m_lattice.rising * db;
    const double w0 = m_lattice.rise - rb;
    const double sb = 2 * w0 + m_lattice.diamondHeight;
    BoundaryClimb climb{a, ta, k, b, &b, tb, sb, rb};
    BoundaryNode *&boundaryTop = climb.top;
    if (w0 > tb) {
        SpaceDiamondNode *owner = jointAt(a, ta);
        tieToBoundaryTop(owner, k, boundaryTop, tb);
        return;
    }
    BoundaryNode *n = boundaryJointAbove(boundaryTop, w0);
    SpaceDiamondNode *c = nullptr;
    double z = m_lattice.rise;
    bool onAuxiliary = true;
    const double budget = sideBudget(std::max(ta, tb), m_lattice);
    for (double sides = 0; sides < budget; ++sides) {
        if (onAuxiliary) {
            const Point3d heading{a.position().x, a.position().y, z};
            if (z > ta) {
                ContactSurfaceNode *contact = contactAt(contactPoint(n->position(), heading, Fallback::Outline));
                contact->setLower(n);
                n->setOwner(contact);
                endAtContactTowardColumn(contact, jointAt(a, ta), k, boundaryTop, tb);
                return;
            }
            SpaceDiamondNode *f = jointAt(a, z);
            n->setOwner(f);
            linkAcross(f, k, n);
            const double stepTop = z + m_lattice.diamondHeight;
            if (stepTop > ta) {
                // A joint at the top itself ends just above it, as on the other chains, so
                // that it is never its own partner.
                SpaceDiamondNode *top = jointAt(a, std::fabs(z - ta) < AtTop ? z + AboveTop : ta);
                f->setPartner(top);
                tieToBoundaryTop(top, k, boundaryTop, tb);
                return;
            }
            if (!(stepTop > z))
                return;
            c = jointAt(a, stepTop);
            f->setPartner(c);
            z = stepTop + rb;
            if (!(z > stepTop))
                return;
            onAuxiliary = false;
            continue;
        }
        n = climbBoundarySide(climb, c, Fallback::Outline, z);
        if (!n)
            return;
        onAuxiliary = true;
    }
}

} // namespace

void SupportBlock::buildPlatformChains(const ScaffoldLattice &lattice)
{
    ChainBuilder chains(*this, *m_ground, *m_outline, lattice);
    for (PlatformNode *p : m_platformGrid) {
        if (!p || !(p->topHeight() >= lattice.beam))
            continue;
        for (int d = 0; d < 3; ++d) {
            DiamondNode *n = p->link(d);
            if (!n || !(n->topHeight() >= lattice.beam))
                continue;
            if (n->kind() == DiamondNode::AuxiliaryKind)
                chains.platformToAuxiliary(*p, d, *static_cast<AuxiliaryNode *>(n));
            else if (n->kind() == DiamondNode::BoundaryKind)
                chains.platformToBoundary(*p, d, *static_cast<BoundaryNode *>(n));
        }
    }
}

void SupportBlock::buildAuxiliaryBoundaryChains(const ScaffoldLattice &lattice)
{
    ChainBuilder chains(*this, *m_ground, *m_outline, lattice);
    for (AuxiliaryNode *a : m_auxiliaryGrid) {
        if (!a || !(a->topHeight() >= lattice.beam))
            continue;
        for (int k = 0; k < 3; ++k) {
            DiamondNode *n = a->link(k);
            if (n && n->kind() == DiamondNode::BoundaryKind && n->topHeight() >= lattice.beam)
                chains.auxiliaryToBoundary(*a, k, *static_cast<BoundaryNode *>(n));
        }
    }
}

} // namespace SupportGen

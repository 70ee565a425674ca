#include "WallPost.h"

#include "BaseLinePoint.h"
#include "VLOG.h"
#include "WallColumnRules.h"
#include "WallPanel.h"

#include <algorithm>
#include <cmath>

namespace SupportGen {

namespace {

// An end junction within this of a region limit of the lattice's phase counts as in the band.
constexpr double RegionSlack = 0.001;
// The outer side steps up to a ladder height only where it lies this far below its top.
constexpr double OuterStep = 0.001;
// A ladder needing more steps than this is refused.
constexpr double MostLadderSteps = 1000000;

// Neither column on the object: the platform form. Otherwise a column reaching the
// platform takes the other's bottom, so that both forms see one foot.
bool harmoniseBottoms(BaseLinePoint *junction, BaseLinePoint *outer)
{
    if (!(junction->bottomZ() > 0) && !(outer->bottomZ() > 0))
        return false;
    if (junction->bottomZ() < 0)
        junction->setBottomZ(outer->bottomZ());
    if (outer->bottomZ() < 0)
        outer->setBottomZ(junction->bottomZ());
    return true;
}

} // namespace

void PostLadder::append(double z, bool openingBelow)
{
    if (m_heights.empty() || z > m_heights.back() + SameHeight) {
        m_heights.push_back(z);
        m_openingBelow.push_back(openingBelow);
        return;
    }
    if (std::fabs(z - m_heights.back()) <= SameHeight)
        return;
    // Overlapping pieces: the height goes in its place; the sides it splits are solid.
    auto at = std::lower_bound(m_heights.begin(), m_heights.end(), z - SameHeight);
    const std::size_t i = std::size_t(at - m_heights.begin());
    if (std::fabs(m_heights[i] - z) <= SameHeight) {
        m_openingBelow[i] = false;
        if (i + 1 < m_heights.size())
            m_openingBelow[i + 1] = false;
        return;
    }
    m_heights.insert(at, z);
    m_openingBelow.insert(m_openingBelow.begin() + std::ptrdiff_t(i), false);
    m_openingBelow[i + 1] = false;
}

WallPost::WallPost(std::vector<SlaTriangle *> &out, const WallLattice &lattice, double baseHeight)
    : m_out(out), m_lattice(lattice), m_baseHeight(baseHeight)
{
}

WallPost::ColumnPieces WallPost::piecesAtStart() const
{
    const WallLattice &q = m_lattice;
    const double hv = q.halfVertical;
    const double opening = 2 * q.cellLength * q.rise + q.diamondHeight - 2 * hv, band = q.diamondHeight + 2 * hv;
    return {hv, false, {opening, band, 0, 0}, 2};
}

WallPost::ColumnPieces WallPost::piecesAtEnd(double d, double dOther, bool fromJunctionBefore) const
{
    const WallLattice &q = m_lattice;
    const double hv = q.halfVertical, tau = q.rise;
    const double opening = 2 * q.cellLength * tau + q.diamondHeight - 2 * hv, band = q.diamondHeight + 2 * hv;
    // Within RegionSlack of a limit E lies where a node band meets the links leaving it: the
    // side of the limit towards the lattice, which lies before E, gives the heights the
    // lattice has there. That is the side of smaller d when d is measured from the junction
    // before E, of larger d when from the next one.
    const double slack = fromJunctionBefore ? RegionSlack : -RegionSlack;
    if (d < q.halfLink + slack)
        return {d * tau + hv, false, {opening - 2 * d * tau, band + 2 * d * tau, 0, 0}, 2};
    if (d < q.cellLength - q.halfLink + slack)
        return {d * tau - hv, true, {2 * hv, opening - 2 * d * tau, 2 * hv, opening - 2 * dOther * tau}, 4};
    return {d * tau - hv, true, {band + 2 * dOther * tau, opening - 2 * dOther * tau, 0, 0}, 2};
}

PostLadder WallPost::ladder(const ColumnPieces &pieces, double bottom, double floor, double top,
                            double topOfBeam) const
{
    PostLadder ladder;
    ladder.append(bottom, false);
    double cycle = 0;
    for (int k = 0; k < pieces.gapCount; ++k)
        cycle += pieces.gaps[k];
    const double rounds = cycle > 0 ? (top - std::min(pieces.first, floor)) / cycle : 0;
    if (!(cycle > 0) || !std::isfinite(cycle) || !std::isfinite(rounds) || rounds * pieces.gapCount > MostLadderSteps) {
        if (top > floor) {
            VLOG_AT(VLOG::Warn) << "Wall support: a post's lattice period of " << cycle
                                << " mm cannot be laid; the post is left plain";
        }
        ladder.append(topOfBeam, false);
        return ladder;
    }
    if (top > floor) {
        const int steps = pieces.gapCount * (int(std::max(rounds, 0.0)) + 2);
        double z = pieces.first;
        bool opening = pieces.openingBelow;
        bool aboveFloor = false;
        for (int step = 0, k = 0; step <= steps; ++step) {
            if (z > floor) {
                if (!aboveFloor && opening)
                    ladder.append(floor, false);
                aboveFloor = true;
                if (z >= top) {
                    if (opening)
                        ladder.append(top, true);
                    break;
                }
                ladder.append(z, opening);
            }
            z += pieces.gaps[k];
            k = (k + 1) % pieces.gapCount;
            opening = !opening;
        }
    }
    ladder.append(topOfBeam, false);
    return ladder;
}

PostLadder WallPost::ladderAt(BaseLinePoint *junction, BaseLinePoint *outer, const ColumnPieces &pieces) const
{
    const double b = m_lattice.beamWidth, h = m_baseHeight;
    const double tX = junction->topZ(), bX = junction->bottomZ();
    if (!(bX > 0) && !(outer->bottomZ() > 0))
        return ladder(pieces, 0, b, tX, WallColumnRules::raisedTop(tX, b, h));
    PostLadder plain;
    if (tX - bX + b < WallColumnRules::ShortestBody) {
        const WallColumnRules::Body body = WallColumnRules::onObject(tX, bX, b, h);
        plain.append(body.low, false);
        plain.append(body.high, false);
        return plain;
    }
    if (!(bX > 0))
        return ladder(pieces, 0, b, tX, tX + b);
    return ladder(pieces, bX - b, bX, tX, tX + b);
}

void WallPost::buildStartPost(BaseLinePoint *head, BaseLinePoint *firstJunction)
{
    const double b = m_lattice.beamWidth, h = m_baseHeight;
    const bool onObject = harmoniseBottoms(firstJunction, head);
    const double tY = head->topZ(), bY = head->bottomZ();
    if (!onObject) {
        emitPostStrip(ladderAt(firstJunction, head, piecesAtStart()), 0, WallColumnRules::raisedTop(tY, b, h), head,
                      firstJunction);
        return;
    }
    const WallColumnRules::Body outer = bY > 0 ? WallColumnRules::onObject(tY, bY, b, h) : WallColumnRules::Body{0, tY + b};
    PostLadder ladder;
    const double tX = firstJunction->topZ(), bX = firstJunction->bottomZ();
    if (tY - bY < WallColumnRules::ShortestBody && tX - bX + b >= WallColumnRules::ShortestBody) {
        // The outer column is too short for the lattice to show beside it.
        ladder.append(bX - b, false);
        ladder.append(tX + b, false);
    } else {
        ladder = ladderAt(firstJunction, head, piecesAtStart());
    }
    emitPostStrip(ladder, outer.low, outer.high, head, firstJunction);
}

void WallPost::buildEndPostA(BaseLinePoint *end, BaseLinePoint *last, double endDistance)
{
    buildEndPost(end, last, endDistance, m_lattice.cellLength - endDistance, true);
}

void WallPost::buildEndPostB(BaseLinePoint *end, BaseLinePoint *last, double endDistance)
{
    buildEndPost(end, last, m_lattice.cellLength - endDistance, endDistance, false);
}

void WallPost::buildEndPost(BaseLinePoint *end, BaseLinePoint *last, double d, double dOther,
                            bool fromJunctionBefore)
{
    const double b = m_lattice.beamWidth, h = m_baseHeight;
    const bool onObject = harmoniseBottoms(end, last);
    const double tL = last->topZ(), bL = last->bottomZ();
    WallColumnRules::Body outer{0, WallColumnRules::raisedTop(tL, b, h)};
    if (onObject)
        outer = bL > 0 ? WallColumnRules::onObject(tL, bL, b, h) : WallColumnRules::Body{0, tL + b};
    PostLadder ladder;
    const double tE = end->topZ(), bE = end->bottomZ();
    if (onObject && tE < bE + WallColumnRules::ShortestBody && tE - bE + b >= WallColumnRules::ShortestBody) {
        ladder.append(bE - b, false);
        ladder.append(tE + b, false);
    } else {
        ladder = ladderAt(end, last, piecesAtEnd(d, dOther, fromJunctionBefore));
    }
    emitPostStripMirrored(ladder, outer.low, outer.high, end, last);
}

void WallPost::emitPostStrip(const PostLadder &ladder, double zBot, double zTop, BaseLinePoint *outer,
                             BaseLinePoint *junction)
{
    emitStrip(ladder, zBot, zTop, outer, junction, false);
}

void WallPost::emitPostStripMirrored(const PostLadder &ladder, double zBot, double zTop, BaseLinePoint *junction,
                                     BaseLinePoint *outer)
{
    emitStrip(ladder, zBot, zTop, outer, junction, true);
}

// Laid out with the outer column on the left; mirrored, every triangle is turned over so
// that the strip faces the way the lattice does.
void WallPost::emitStrip(const PostLadder &ladder, double zBot, double zTop, BaseLinePoint *outer,
                         BaseLinePoint *junction, bool mirrored)
{
    const std::size_t n = ladder.size();
    if (n < 2)
        return;
    WallPanel panel(m_out, mirrored ? junction : outer, mirrored ? outer : junction);
    const PanelColumn outerColumn = mirrored ? PanelColumn::B : PanelColumn::A;
    const PanelColumn junctionColumn = mirrored ? PanelColumn::A : PanelColumn::B;
    const auto O = [&](double z) { return mirrored ? panel.B(z) : panel.A(z); };
    const auto P = [&](std::size_t i) { return mirrored ? panel.A(ladder.height(i)) : panel.B(ladder.height(i)); };
    // A triangle of the strip as laid out, with its three edges' outline flags.
    const auto triangle = [&](const Point3d &p, PanelColumn cp, const Point3d &q, PanelColumn cq, const Point3d &r,
                              PanelColumn cr, bool e0, bool e1, bool e2) {
        using namespace FaceFlag;
        if (mirrored) {
            const PanelColumn columns[3] = {cp, cr, cq};
            panel.emitTriangle({p, r, q}, columns, std::uint16_t((e2 ? E0 : 0) | (e1 ? E1 : 0) | (e0 ? E2 : 0)));
        } else {
            const PanelColumn columns[3] = {cp, cq, cr};
            panel.emitTriangle({p, q, r}, columns, std::uint16_t((e0 ? E0 : 0) | (e1 ? E1 : 0) | (e2 ? E2 : 0)));
        }
    };
    double c = zTop;
    if (zTop - OuterStep > ladder.height(1))
        c = ladder.height(1);
    const auto closesTop = [&](std::size_t i) { return i + 1 == n && std::fabs(c - zTop) <= OuterStep; };
    triangle(O(zBot), outerColumn, P(0), junctionColumn, O(c), outerColumn, true, false, true);
    triangle(P(0), junctionColumn, P(1), junctionColumn, O(c), outerColumn, ladder.openingBelow(1), closesTop(1),
             false);
    for (std::size_t i = 2; i < n; ++i) {
        if (ladder.height(i) < zTop - OuterStep) {
            triangle(O(c), outerColumn, P(i - 1), junctionColumn, O(ladder.height(i)), outerColumn, false, false, true);
            c = ladder.height(i);
        }
        triangle(P(i - 1), junctionColumn, P(i), junctionColumn, O(c), outerColumn, ladder.openingBelow(i),
                 closesTop(i), false);
    }
    if (std::fabs(c - zTop) > OuterStep)
        triangle(O(c), outerColumn, P(n - 1), junctionColumn, O(zTop), outerColumn, false, true, true);
}

} // namespace SupportGen

#include "ScaffoldPanel.h"

#include "PlatformNode.h"
#include "SlaTriangle.h"
#include "SupportBlock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace SupportGen {

ScaffoldPanel::ScaffoldPanel(SupportBlock &block, PlatformNode &holder, const ScaffoldLattice &lattice,
                             const Point3d &nearAxis, const Point3d &farAxis)
    : m_block(block)
    , m_holder(holder)
    , m_lattice(lattice)
    , m_near{nearAxis.x, nearAxis.y, 0}
    , m_far{farAxis.x, farAxis.y, 0}
    , m_direction(m_far - m_near)
    , m_length(m_direction.normalize())
{
}

Point3d ScaffoldPanel::axis(Column column, double z) const
{
    const Point3d &foot = column == Near ? m_near : m_far;
    return {foot.x, foot.y, z};
}

Point3d ScaffoldPanel::inward(Column column) const
{
    return column == Near ? m_direction : m_direction * -1.0;
}

Point3d ScaffoldPanel::inner(Column column, double z) const
{
    return axis(column, z) + inward(column) * m_lattice.halfLink;
}

Point3d ScaffoldPanel::alongFromNear(double along, double z) const
{
    return axis(Near, z) + m_direction * along;
}

void ScaffoldPanel::makeTriangle(const Point3d &p0, const Point3d &p1, const Point3d &p2, unsigned flags)
{
    SlaTriangle *t = m_block.addTriangle(p0, p1, p2, &m_holder);
    if (!t)
        return;
    t->setFlag0(flags & Edge01);
    t->setFlag1(flags & Edge12);
    t->setFlag2(flags & Edge20);
    t->setFlag5(flags & FootEdge);
}

ScaffoldPanel::RunningEdge ScaffoldPanel::step(const RunningEdge &edge, Column column, const Point3d &axisSide,
                                               const Point3d &innerSide)
{
    // On the far column a's outline path runs along the axis, on the near column along
    // the inner line.
    Point3d nextA = column == Far ? axisSide : innerSide;
    Point3d nextO = column == Far ? innerSide : axisSide;
    // Both outline paths climb: a point that would fall below its path's last one (a band
    // reaching an axis below the beam under it) stays level with it.
    nextA.z = std::max(nextA.z, edge.a.z);
    nextO.z = std::max(nextO.z, edge.o.z);
    makeTriangle(edge.o, edge.a, nextA, Edge12);
    makeTriangle(edge.o, nextA, nextO, Edge20);
    return {nextO, nextA};
}

ScaffoldPanel::RunningEdge ScaffoldPanel::arrive(const RunningEdge &edge, Column column, const Point3d &joint)
{
    return step(edge, column, axis(column, joint.z - m_lattice.bandHalfHeight),
                inner(column, joint.z + m_lattice.miterRise));
}

ScaffoldPanel::RunningEdge ScaffoldPanel::climb(const RunningEdge &edge, Column column, const Point3d &partner)
{
    return step(edge, column, axis(column, partner.z + m_lattice.bandHalfHeight),
                inner(column, partner.z - m_lattice.miterRise));
}

void ScaffoldPanel::polygon(const std::vector<Corner> &corners, Fans fans)
{
    const int n = int(corners.size());
    // The flags of the edge from corner i to corner j.
    auto edgeFlags = [&](int i, int j, unsigned edgeBit) -> unsigned {
        const Corner *from = j == (i + 1) % n ? &corners[std::size_t(i)]
                             : i == (j + 1) % n ? &corners[std::size_t(j)]
                                                : nullptr;
        if (!from)
            return 0;
        return (from->outline ? edgeBit : 0) | (from->foot ? FootEdge : 0);
    };
    auto makeFan = [&](const std::vector<int> &order) {
        for (std::size_t k = 1; k + 1 < order.size(); ++k) {
            const int apex = order[0], b = order[k], c = order[k + 1];
            const unsigned flags = edgeFlags(apex, b, Edge01) | edgeFlags(b, c, Edge12) | edgeFlags(c, apex, Edge20);
            makeTriangle(corners[std::size_t(apex)].point, corners[std::size_t(b)].point, corners[std::size_t(c)].point,
                 flags);
        }
    };
    if (fans.size() == 0) {
        std::vector<int> all;
        for (int i = 0; i < n; ++i)
            all.push_back(i);
        makeFan(all);
        return;
    }
    for (const std::initializer_list<int> &fanCorners : fans)
        makeFan(std::vector<int>(fanCorners));
}

void ScaffoldPanel::closeTop(const RunningEdge &edge, Column column, const std::vector<Corner> &between, Fans fans)
{
    std::vector<Corner> ring;
    ring.push_back({column == Far ? edge.a : edge.o, true, false});
    ring.insert(ring.end(), between.begin(), between.end());
    ring.push_back({column == Far ? edge.o : edge.a, false, false});
    const int n = int(ring.size());
    auto edgeOutline = [&](int i, int j) {
        return j == i + 1 ? ring[std::size_t(i)].outline : i == j + 1 ? ring[std::size_t(j)].outline : false;
    };
    std::vector<std::vector<int>> pieces;
    for (const std::initializer_list<int> &fanCorners : fans)
        pieces.emplace_back(fanCorners);
    if (pieces.empty()) {
        // From the inner-side end, which lies off both the axis and the top.
        pieces.emplace_back(1, n - 1);
        for (int i = 0; i + 1 < n; ++i)
            pieces.back().push_back(i);
    }
    for (std::vector<int> &order : pieces) {
        // The strip's last triangle ran a to o, so the polygon runs o to a: in the order
        // given on the far column, where a is the axis-side end, reversed on the near one.
        if (column == Near)
            std::reverse(order.begin() + 1, order.end());
        std::vector<Corner> corners;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const int i = order[k], j = order[(k + 1) % order.size()];
            corners.push_back({ring[std::size_t(i)].point, edgeOutline(i, j), false});
        }
        polygon(corners);
    }
}

} // namespace SupportGen

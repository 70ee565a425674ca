/*
 * Answers the skeleton's questions about one triangle: how many sides it shares, which side to
 * cross next and where a branch ends. Sharing is read from the side records, so without them no
 * side counts as shared. The number of shared sides is cached in the flag word beside the visited
 * and outline bits.
 */
#include "Triangle2D.h"

#include "GeometryTests2d.h"
#include "SkePoint.h"
#include "TriEdge2D.h"

namespace SupportGen {

const Point2D &Triangle2D::vertex(int i) const
{
    return m_points[i]->position();
}

bool Triangle2D::isShared(int i) const
{
    return m_sides[i] && m_sides[i]->isShared();
}

int Triangle2D::neighbourCount()
{
    int count = (m_flags & CountMask) >> CountShift;
    if (count == 0) {
        for (int i = 0; i < 3; ++i)
            count += isShared(i) ? 1 : 0;
        setNeighbourCount(count);
    }
    return count;
}

void Triangle2D::setNeighbourCount(int count)
{
    // The count sits in bits 1 to 4, so 3 is stored as 6. The masks keep the visited bit and the
    // outline bits as they were.
    const auto bits = static_cast<std::uint16_t>((count << CountShift) & CountMask);
    m_flags = static_cast<std::uint16_t>((m_flags & ~CountMask) | bits);
}

Point2D Triangle2D::centroid() const
{
    const Point2D &a = vertex(0);
    const Point2D &b = vertex(1);
    const Point2D &c = vertex(2);
    return {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
}

Point2D Triangle2D::sideMidpoint(int i) const
{
    const Point2D &a = vertex(i);
    const Point2D &b = vertex((i + 1) % 3);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

Point2D Triangle2D::branchPoint() const
{
    Point2D point = centroid();
    for (int i = 0; i < 3; ++i) {
        if (!isShared(i))
            continue;
        // If only side 0 is shared and sides 1 and 2 are 3 and 4 long, 9 < 16 picks the midpoint
        // of side 1. Squared lengths order the same way as lengths.
        const int first = (i + 1) % 3;
        const int second = (i + 2) % 3;
        const double firstLength = squaredDistance2D(vertex(first), vertex((first + 1) % 3));
        const double secondLength = squaredDistance2D(vertex(second), vertex((second + 1) % 3));
        point = sideMidpoint(firstLength < secondLength ? first : second);
    }
    return point;
}

TriEdge2D *Triangle2D::onlySharedSide()
{
    if (neighbourCount() != 1)
        return nullptr;
    for (int i = 0; i < 3; ++i)
        if (isShared(i))
            return m_sides[i];
    return nullptr;
}

TriEdge2D *Triangle2D::nextOpenSide() const
{
    for (int i = 0; i < 3; ++i)
        if (isShared(i) && !m_sides[i]->isCrossed())
            return m_sides[i];
    return nullptr;
}

TriEdge2D *Triangle2D::otherSharedSide(const TriEdge2D *side) const
{
    for (int i = 0; i < 3; ++i)
        if (isShared(i) && m_sides[i] != side)
            return m_sides[i];
    return nullptr;
}

} // namespace SupportGen

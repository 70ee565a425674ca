#pragma once

#include "Point3d.h"
#include "ScaffoldLattice.h"

#include <initializer_list>
#include <vector>

namespace SupportGen {

class PlatformNode;
class SupportBlock;

// One wall panel of the scaffold while it is made: the vertical plane through a near
// column and a far column, D the plan unit vector from near to far, and the platform node
// whose current panel list receives the triangles. Every triangle goes through the block's
// addTriangle, so that the panel's triangles share their vertices.
//
// A panel is made from the bottom up as a strip. The running edge (o, a) carries the
// strip's cross-section from one step to the next: a lies on one outline path of the strip
// and o on the other, so each step flags a's path and o's path and nothing inside. On the
// far column a's path runs along the axis and o's along the inner line (lambda inside); on
// the near column the other way round. The pieces at the strip's ends are polygons made as
// one fan.
class ScaffoldPanel
{
public:
    // The two columns of a panel.
    enum Column { Near, Far };

    struct RunningEdge
    {
        Point3d o;
        Point3d a;
    };

    // A corner of a polygon piece and the kind of edge that leaves it toward the next.
    struct Corner
    {
        Point3d point;
        bool outline = true;
        bool foot = false;
    };
    // Fans of a polygon, each a list of corner numbers in their order round the polygon,
    // the fan's apex first.
    using Fans = std::initializer_list<std::initializer_list<int>>;

    ScaffoldPanel(SupportBlock &block, PlatformNode &holder, const ScaffoldLattice &lattice, const Point3d &nearAxis,
                  const Point3d &farAxis);

    const ScaffoldLattice &lattice() const { return m_lattice; }
    const Point3d &direction() const { return m_direction; }
    // The plan point of a column's axis at height z.
    Point3d axis(Column column, double z) const;
    // The point lambda inside the panel from a column's axis, at height z.
    Point3d inner(Column column, double z) const;
    // The plan point `along` from the near axis toward the far axis, at height z.
    Point3d alongFromNear(double along, double z) const;
    // The unit vector from the column into the panel: D on the near column, -D on the far.
    Point3d inward(Column column) const;
    double planLength() const { return m_length; }

    // Flags of a triangle made by makeTriangle.
    static constexpr unsigned Edge01 = 1, Edge12 = 2, Edge20 = 4, FootEdge = 8;
    // One triangle with its outline flags; nothing for a degenerate one.
    void makeTriangle(const Point3d &p0, const Point3d &p1, const Point3d &p2, unsigned flags);

    // One step of the strip on a column: from the running edge to the new axis-side and
    // inner-side points, the two triangles (o, a, a') flagged on a-a' and (o, a', o')
    // flagged on o'-o. Answers the new running edge (o', a').
    RunningEdge step(const RunningEdge &edge, Column column, const Point3d &axisSide, const Point3d &innerSide);
    // The strip's arrival at joint X on a column: its band reaches the axis mh below X and
    // the inner line at the miter point above X.
    RunningEdge arrive(const RunningEdge &edge, Column column, const Point3d &joint);
    // The strip's climb from joint X to its partner Y: up to the axis mh above Y and the
    // miter point below Y.
    RunningEdge climb(const RunningEdge &edge, Column column, const Point3d &partner);

    // The one way pieces are made: the polygon of the corners as the fans given (all of it
    // as one fan from corner 0 when none are); an edge between neighbouring corners takes
    // the flags of the corner it leaves, a diagonal none, and a triangle over a foot edge
    // also asks for its outline to be drawn.
    void polygon(const std::vector<Corner> &corners, Fans fans = {});
    void fan(std::initializer_list<Corner> corners) { polygon(corners); }
    // The polygon that closes the strip at its top: from the running edge's axis-side end
    // (corner 0, its edge up the axis outline) over the corners given (1 to m) to its
    // inner-side end (m + 1), each given corner's edge toward the next outline as it says;
    // the running edge is not. Made as the fans, numbered so, or as one fan from the
    // inner-side end.
    void closeTop(const RunningEdge &edge, Column column, const std::vector<Corner> &between, Fans fans = {});

private:
    SupportBlock &m_block;
    PlatformNode &m_holder;
    const ScaffoldLattice &m_lattice;
    Point3d m_near;
    Point3d m_far;
    Point3d m_direction;
    double m_length;
};

} // namespace SupportGen

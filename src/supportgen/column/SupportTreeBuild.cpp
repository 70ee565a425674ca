#include "SupportTree.h"

#include "ColumnRing.h"
#include "GeometryTests3d.h"
#include "OwnedRecords.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "SupportFacet.h"

#include <algorithm>
#include <new>

// Every branch is a tube of three rings, wound outward: the tip ring around the tooth's
// end inside the object, the knee ring and the merge ring, joined by strips and closed by
// a cap at each end. Where the branch bends at its knee, the knee ring lies in the mitre
// plane between the tooth and the branch, so that both parts of the tube meet without a
// gap. The column is a frustum from a ring above the merge point (which hides the branch
// ends) down to the base point.

using SupportGen::RingPoints;
using SupportGen::SlaTriangle;

namespace {

// Below this the contact, the knee and the merge point are taken to be in line.
constexpr double InLine = 0.00001;
// cos 30 degrees: the column's top lies this many branch radii above the merge point.
constexpr double ColumnTopLift = 0.8660254;
// A branch shorter than this has no tube.
constexpr double ShortestBranch = 1e-6;

using Ring = SlaVertex *[RingPoints];

// centre + radius x (a cos + b sin) for every ring angle.
void ringPositions(Point3d (&out)[RingPoints], const Point3d &centre, double radius, const Point3d &a,
                   const Point3d &b)
{
    const auto &directions = SupportGen::ringDirections();
    for (int k = 0; k < RingPoints; ++k)
        out[k] = centre + (a * directions[k].x + b * directions[k].y) * radius;
}

// A tube's triangles are gathered as corners, then made side by side in one take from
// the pool: a tree is thousands of triangles, and each take costs the pool's lock.
class TriangleBatch
{
public:
    void add(SlaVertex *a, SlaVertex *b, SlaVertex *c)
    {
        m_corners[m_count][0] = a;
        m_corners[m_count][1] = b;
        m_corners[m_count][2] = c;
        ++m_count;
    }
    // Throws std::bad_alloc, having made none.
    void moveInto(SupportTree::TriangleGroup &group)
    {
        group.reserve(group.size() + std::size_t(m_count));
        void *blocks[MostTriangles];
        SlaTriangle::allocateRecords(std::size_t(m_count), blocks);
        for (int i = 0; i < m_count; ++i)
            group.push_back(new (blocks[i]) SlaTriangle(m_corners[i][0], m_corners[i][1], m_corners[i][2]));
        m_count = 0;
    }

private:
    // A branch: four strips and two caps of a 30-point ring.
    static constexpr int MostTriangles = 6 * RingPoints - 4;
    SlaVertex *m_corners[MostTriangles][3];
    int m_count = 0;
};

// A cap closes a ring with 28 triangles, strip-wise from point 0 across to point 15;
// the backward cap is the forward one's mirror winding, for the other end of a tube.
void addCap(TriangleBatch &batch, SlaVertex *const *ring, bool forward)
{
    const int last = RingPoints - 1;
    for (int j = 0; j < RingPoints / 2 - 1; ++j) {
        if (forward) {
            batch.add(ring[j], ring[j + 1], ring[last - j]);
            batch.add(ring[j + 1], ring[last - 1 - j], ring[last - j]);
        } else {
            batch.add(ring[j], ring[last - j], ring[j + 1]);
            batch.add(ring[j + 1], ring[last - j], ring[last - 1 - j]);
        }
    }
}

bool tooShort(const Point3d &contact, const Point3d &merge)
{
    return (contact - merge).squaredLength() <= ShortestBranch * ShortestBranch;
}

} // namespace

void SupportTree::clearGeometry()
{
    for (TriangleGroup &group : m_groups)
        SupportGen::deleteRecords(group);
    m_groups.clear();
    SupportGen::deleteRecords(m_vertices);
}

void SupportTree::build()
{
    m_groups.reserve(m_groups.size() + m_contacts.size() + 1);
    m_vertices.reserve(m_vertices.size() + 3 * RingPoints * m_contacts.size() + 2 * RingPoints);
    for (std::size_t i = 0; i < m_contacts.size(); ++i) {
        // A contact added since the knees were placed bends halfway to the merge point.
        const Point3d knee = i < m_knees.size() ? m_knees[i] : (m_contacts[i] + m_mergePoint) * 0.5;
        buildBranch(m_contacts[i], knee, m_mergePoint);
    }
    buildColumn(m_mergePoint, m_basePoint);
}

void SupportTree::addRing(const Point3d (&positions)[RingPoints], SlaVertex **ring)
{
    const std::size_t needed = m_vertices.size() + RingPoints;
    if (needed > m_vertices.capacity())
        m_vertices.reserve(std::max(needed, 2 * m_vertices.capacity()));
    void *blocks[RingPoints];
    SlaVertex::allocateRecords(RingPoints, blocks);
    for (int k = 0; k < RingPoints; ++k) {
        ring[k] = new (blocks[k]) SlaVertex(positions[k]);
        m_vertices.push_back(ring[k]);
    }
}

void SupportTree::addTubeTriangles(SlaVertex *const *merge, SlaVertex *const *knee, SlaVertex *const *tip)
{
    TriangleBatch batch;
    for (int k = 0; k < RingPoints; ++k) {
        const int next = (k + 1) % RingPoints;
        batch.add(merge[k], merge[next], knee[next]);
        batch.add(merge[k], knee[next], knee[k]);
        batch.add(knee[k], knee[next], tip[next]);
        batch.add(knee[k], tip[next], tip[k]);
    }
    addCap(batch, tip, true);
    addCap(batch, merge, false);
    m_groups.emplace_back();
    batch.moveInto(m_groups.back());
}

void SupportTree::buildBranch(const Point3d &contact, const Point3d &knee, const Point3d &merge)
{
    Point3d toContact = contact - knee, toMerge = merge - knee;
    toContact.normalize();
    toMerge.normalize();
    Point3d bend = toContact.cross(toMerge);
    if (bend.length() < InLine || tooShort(contact, merge)) {
        buildStraightBranch(contact, knee, merge);
        return;
    }
    bend.normalize();
    const Point3d mitreNormal = (toContact + toMerge).cross(bend);
    Point3d tipSide = bend.cross(toContact), mergeSide = toMerge.cross(bend);
    tipSide.normalize();
    mergeSide.normalize();

    Point3d tip[RingPoints], kneeRing[RingPoints], mergeRing[RingPoints];
    ringPositions(tip, contact + toContact * m_insideObject, m_teethTipRadius, tipSide, bend);
    ringPositions(mergeRing, merge, m_branchBaseRadius, mergeSide, bend);
    ringPositions(kneeRing, knee, m_teethBaseRadius, mergeSide, bend);
    // Each knee point slides along its line from the merge ring into the mitre plane.
    for (int k = 0; k < RingPoints; ++k) {
        Point3d onMitre;
        if (intersectLinePlane(mergeRing[k], kneeRing[k] - mergeRing[k], knee, mitreNormal, onMitre))
            kneeRing[k] = onMitre;
    }
    Ring tipVertices, kneeVertices, mergeVertices;
    addRing(tip, tipVertices);
    addRing(kneeRing, kneeVertices);
    addRing(mergeRing, mergeVertices);
    addTubeTriangles(mergeVertices, kneeVertices, tipVertices);
}

void SupportTree::buildStraightBranch(const Point3d &contact, const Point3d &knee, const Point3d &merge)
{
    // A contact dragged onto the merge point has no direction to build along.
    if (tooShort(contact, merge)) {
        m_groups.emplace_back();
        return;
    }
    Point3d along = contact - merge;
    along.normalize();
    Point3d minor;
    (&minor.x)[along.minorAxis()] = 1;
    Point3d side = along.cross(minor.cross(along));
    side.normalize();
    Point3d across = along.cross(side);
    across.normalize();
    Point3d positions[RingPoints];
    Ring rings[3];
    const Point3d centres[3] = {contact + along * m_insideObject, knee, merge};
    const double radii[3] = {m_teethTipRadius, m_teethBaseRadius, m_branchBaseRadius};
    for (int r = 0; r < 3; ++r) {
        ringPositions(positions, centres[r], radii[r], side, across);
        addRing(positions, rings[r]);
    }
    addTubeTriangles(rings[2], rings[1], rings[0]);
}

void SupportTree::buildColumn(const Point3d &merge, const Point3d &base)
{
    Point3d axis = merge - base;
    axis.normalize();
    // A merge point dragged onto the base point leaves the column upright.
    if (axis.squaredLength() == 0)
        axis = {0, 0, 1};
    const Point3d flat{1, 0, 0}, flatSide{0, 1, 0};
    Point3d positions[RingPoints];
    Ring top, bottom;
    ringPositions(positions, merge + axis * (m_branchBaseRadius * ColumnTopLift), m_columnTipRadius, flat, flatSide);
    addRing(positions, top);
    ringPositions(positions, base, m_columnBaseRadius, flat, flatSide);
    addRing(positions, bottom);
    TriangleBatch batch;
    const int last = RingPoints - 1;
    for (int k = 0; k < last; ++k) {
        batch.add(bottom[k], bottom[k + 1], top[k + 1]);
        batch.add(bottom[k], top[k + 1], top[k]);
    }
    batch.add(top[last], bottom[last], bottom[0]);
    batch.add(top[last], bottom[0], top[0]);
    addCap(batch, top, true);
    addCap(batch, bottom, false);
    m_groups.emplace_back();
    batch.moveInto(m_groups.back());
}

void SupportTree::exportTriangles(std::vector<SupportFacet *> &out) const
{
    for (const TriangleGroup &group : m_groups)
        SupportGen::appendFacets(out, group);
}

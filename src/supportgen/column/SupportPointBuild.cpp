#include "SupportPoint.h"

#include "ColumnGround.h"
#include "ColumnRing.h"
#include "OwnedRecords.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"

#include <algorithm>
#include <cmath>
#include <memory>

// The Star is a fan of flat branches around the column's axis, each a tooth at the
// contact point on a fin that runs down to the platform, or a diamond pointed at both
// ends when it stands on the object; its ring is a band of upright quadrilaterals
// through the branches' outer edges. The Cylinder is a closed 30-sided frustum with a
// cone at its top. All of them are built from the contact point and one height query
// for the object below.

namespace SupportGen {

namespace {

// The full turn that the Star's branches divide.
constexpr double StarTurn = 6.283185306;
// A Star this close to its teeth height has no fin between its teeth.
constexpr double ShortColumnSlack = 0.001;
// A ring lower than this is left out.
constexpr double LowestRing = 0.001;
// A Cylinder shorter than its tooth by this much is a plain frustum.
constexpr double ToothSlack = 0.00001;

// Edge flags 0 (corner 0 to 1), 1 and 2 mark the branch's outline; flag 5 the first
// triangle of each branch and ring side.
void setFlags(SlaTriangle *t, bool edge0, bool edge1, bool edge2, bool firstOfPart = false)
{
    t->setFlag0(edge0);
    t->setFlag1(edge1);
    t->setFlag2(edge2);
    t->setFlag5(firstOfPart);
}

} // namespace

int SupportPoint::clearGeometry()
{
    deleteRecords(m_triangles);
    deleteRecords(m_vertices);
    m_boundaryBuilt = false;
    return 0;
}

int SupportPoint::build()
{
    if (m_pointType == 1) {
        buildCylinder();
    } else {
        buildStar();
        buildBoundary();
    }
    return 0;
}

SlaVertex *SupportPoint::addVertex(const Point3d &p)
{
    auto vertex = std::make_unique<SlaVertex>(p);
    m_vertices.push_back(vertex.get());
    return vertex.release();
}

SlaTriangle *SupportPoint::addTriangle(SlaVertex *a, SlaVertex *b, SlaVertex *c)
{
    auto triangle = std::make_unique<SlaTriangle>(a, b, c);
    m_triangles.push_back(triangle.get());
    return triangle.release();
}

Point3d SupportPoint::starPoint(const Point2D &direction, double radius, double height) const
{
    return {m_position.x + direction.x * radius, m_position.y + direction.y * radius, height};
}

void SupportPoint::buildStar()
{
    if (m_branchCount < 1)
        return;
    if (m_teethBaseWidth < m_teethTipWidth)
        m_teethTipWidth = m_teethBaseWidth * 0.5;
    if (m_teethHeight < m_teethTipInside)
        m_teethTipInside = m_teethHeight / 3;
    const double z = m_position.z, tip = m_teethTipInside, teeth = m_teethHeight;
    const double tipWidth = m_teethTipWidth, baseWidth = m_teethBaseWidth;
    const double below = objectHeightBelow(z - (m_surface ? m_surface->baseHeight() : 0.0));
    const double step = StarTurn / m_branchCount;
    const bool platform = below < 0;
    const bool shortStar = platform ? z <= teeth + ShortColumnSlack : z - below <= 2 * teeth + ShortColumnSlack;
    reserveStar(std::size_t(platform ? 2 : 3) + (shortStar ? 0 : 1));
    if (platform) {
        SlaVertex *v0 = addVertex({m_position.x, m_position.y, 0});
        SlaVertex *v1 = addVertex({m_position.x, m_position.y, z + tip});
        for (int k = 0; k < m_branchCount; ++k) {
            const Point2D a{std::cos(k * step), std::sin(k * step)};
            SlaVertex *p0 = addVertex(starPoint(a, baseWidth, 0));
            if (shortStar) {
                SlaVertex *pt = addVertex(starPoint(a, tipWidth, z + tip));
                setFlags(addTriangle(v0, p0, pt), true, true, false, true);
                setFlags(addTriangle(v0, pt, v1), false, true, true);
            } else {
                SlaVertex *pu = addVertex(starPoint(a, baseWidth, z - teeth + tip));
                SlaVertex *pt = addVertex(starPoint(a, tipWidth, z + tip));
                setFlags(addTriangle(v0, p0, pu), true, true, false, true);
                setFlags(addTriangle(v0, pu, v1), false, false, true);
                setFlags(addTriangle(pu, pt, v1), true, true, false);
            }
        }
        return;
    }
    SlaVertex *v0 = addVertex({m_position.x, m_position.y, below - tip});
    SlaVertex *v1 = addVertex({m_position.x, m_position.y, z + tip});
    for (int k = 0; k < m_branchCount; ++k) {
        const Point2D a{std::cos(k * step), std::sin(k * step)};
        SlaVertex *pb = addVertex(starPoint(a, tipWidth, below - tip));
        if (shortStar) {
            SlaVertex *pm = addVertex(starPoint(a, baseWidth, (z + below) / 2));
            SlaVertex *pt = addVertex(starPoint(a, tipWidth, z + tip));
            setFlags(addTriangle(v0, pb, pm), true, true, false, true);
            setFlags(addTriangle(v0, pm, v1), false, false, true);
            setFlags(addTriangle(pm, pt, v1), true, true, false);
        } else {
            SlaVertex *pl = addVertex(starPoint(a, baseWidth, below - tip + teeth));
            SlaVertex *pu = addVertex(starPoint(a, baseWidth, z + tip - teeth));
            SlaVertex *pt = addVertex(starPoint(a, tipWidth, z + tip));
            setFlags(addTriangle(v0, pb, pl), true, true, false, true);
            setFlags(addTriangle(v0, pl, pu), false, true, false);
            setFlags(addTriangle(v0, pu, v1), false, false, true);
            setFlags(addTriangle(pu, pt, v1), true, true, false);
        }
    }
}

void SupportPoint::reserveStar(std::size_t perBranch)
{
    // The ring's room too, taken once: lists grown a second time copy them and leave small
    // freed blocks behind for every column. A ring found too short leaves its room unused.
    const std::size_t branches = std::size_t(m_branchCount);
    const bool ring = m_createBoundary && m_branchCount >= 3;
    m_triangles.reserve(m_triangles.size() + branches * perBranch + (ring ? 2 * branches : 0));
    m_vertices.reserve(m_vertices.size() + 2 + branches * perBranch + (ring ? 2 * branches + 2 : 0));
}

bool SupportPoint::ringSpan(double &lower, double &upper) const
{
    if (!m_createBoundary || m_branchCount < 3)
        return false;
    const double below = objectHeightBelow(m_position.z);
    lower = below < 0 ? 0 : below + m_teethHeight - m_teethTipInside;
    upper = m_position.z - m_teethHeight + m_teethTipInside;
    return upper - lower >= LowestRing;
}

void SupportPoint::buildBoundary()
{
    m_boundaryBuilt = false;
    double lower, upper;
    if (!ringSpan(lower, upper))
        return;
    const double step = StarTurn / m_branchCount;
    m_triangles.reserve(m_triangles.size() + 2 * std::size_t(m_branchCount));
    m_vertices.reserve(m_vertices.size() + 2 * std::size_t(m_branchCount) + 2);
    SlaVertex *a = addVertex(starPoint({1, 0}, m_teethBaseWidth, lower));
    SlaVertex *b = addVertex(starPoint({1, 0}, m_teethBaseWidth, upper));
    // The last side gets new vertices at angle 0 as well: the ring closes in space only.
    for (int k = 1; k <= m_branchCount; ++k) {
        const double turn = (k % m_branchCount) * step;
        const Point2D angle{std::cos(turn), std::sin(turn)};
        SlaVertex *nextA = addVertex(starPoint(angle, m_teethBaseWidth, lower));
        SlaVertex *nextB = addVertex(starPoint(angle, m_teethBaseWidth, upper));
        setFlags(addTriangle(a, nextA, b), true, false, false, true);
        addTriangle(b, nextA, nextB);
        a = nextA;
        b = nextB;
    }
    m_boundaryBuilt = true;
}

void SupportPoint::buildCylinder()
{
    const double below = objectHeightBelow(m_position.z);
    const double bottom = std::max(below - m_teethTipInside, 0.0);
    const double top = m_position.z + m_insideObject;
    const double toothFoot = top - m_columnTeethHeight;
    const bool tooth = !(top - bottom - ToothSlack < m_columnTeethHeight);
    const int sides = RingPoints;
    m_triangles.reserve(m_triangles.size() + std::size_t(sides) * (tooth ? 6 : 4));
    m_vertices.reserve(m_vertices.size() + std::size_t(sides) * (tooth ? 3 : 2) + 2);
    SlaVertex *topCentre = addVertex({m_position.x, m_position.y, top});
    SlaVertex *bottomCentre = addVertex({m_position.x, m_position.y, bottom});
    const auto &directions = ringDirections();
    const auto ringPoint = [&](int i, double radius, double height) {
        return Point3d{m_position.x + directions[i].x * radius, m_position.y + directions[i].y * radius, height};
    };
    SlaVertex *firstB = addVertex(ringPoint(0, m_bottomRadius, bottom));
    SlaVertex *firstM = tooth ? addVertex(ringPoint(0, m_topRadius, toothFoot)) : nullptr;
    SlaVertex *firstT = addVertex(ringPoint(0, m_teethRadius, top));
    SlaVertex *prevB = firstB, *prevM = firstM, *prevT = firstT;
    // Side i joins ring i - 1 to ring i; the last side closes the seam back to ring 0.
    for (int i = 1; i <= sides; ++i) {
        const bool seam = i == sides;
        SlaVertex *b = seam ? firstB : addVertex(ringPoint(i, m_bottomRadius, bottom));
        SlaVertex *t = seam ? firstT : addVertex(ringPoint(i, m_teethRadius, top));
        SlaVertex *m = !tooth ? nullptr : seam ? firstM : addVertex(ringPoint(i, m_topRadius, toothFoot));
        addTriangle(bottomCentre, b, prevB);
        if (tooth) {
            addTriangle(prevB, b, m);
            addTriangle(prevB, m, prevM);
            addTriangle(prevM, m, t);
            addTriangle(prevM, t, prevT);
        } else {
            addTriangle(prevB, b, t);
            addTriangle(prevB, t, prevT);
        }
        addTriangle(topCentre, prevT, t);
        prevB = b;
        prevM = m;
        prevT = t;
    }
}

} // namespace SupportGen

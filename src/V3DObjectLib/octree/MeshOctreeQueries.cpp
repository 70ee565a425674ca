/*
 * Answers geometric questions about the mesh, such as nearest triangle, ray and segment hits,
 * heights over a point and vertices in range, by recursive descent of the octree. A walk receives
 * its cube as corner and side, derives each child's cube with childCorner and half the side, and
 * passes over absent children. Inner nodes only choose children, and the tests on triangles or
 * vertices run at the leaves; nearestFootPoint also tests the triangles of the nodes it passes.
 * The searches for a best value share it by reference through the whole recursion, so the caller
 * must set it before the call, and it acts as the search limit until something beats it.
 */
#include "MeshOctree.h"

#include "GeometryTests2d.h"
#include "GeometryTests3d.h"
#include "Line3d.h"
#include "StlEdge.h"
#include "StlTriangle.h"
#include "StlVertex.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Every walk prunes the children by a cheap test of their cube before it looks at a
// single triangle; each query keeps its own margin for that test.

namespace {

// Half the diagonal of a cube is its side times this.
constexpr double HalfDiagonalFactor = 1.7320508 / 2;

// The triangle when it is present and not deleted.
StlTriangle *live(StlTriangle *t) { return t && !t->isDeleted() ? t : nullptr; }

// The cube grown by margin holds the point strictly on all three axes.
bool grownCubeHolds(const Point3d &corner, double side, double margin, const Point3d &p)
{
    // With corner 0, side 4 and margin 1, a coordinate must lie strictly between -1 and 5. An
    // infinite margin lets every finite point through, so a search that uses its best distance as
    // margin can start at infinity.
    return corner.x - margin < p.x && p.x < corner.x + side + margin && corner.y - margin < p.y
           && p.y < corner.y + side + margin && corner.z - margin < p.z && p.z < corner.z + side + margin;
}

// The cube's plan square grown by margin holds (p.x, p.y) strictly.
bool grownSquareHolds(const Point3d &corner, double side, double margin, const Point3d &p)
{
    // The height of p plays no part, so the cubes of a whole vertical column pass; callers that
    // can limit z add their own test.
    return corner.x - margin < p.x && p.x < corner.x + side + margin && corner.y - margin < p.y
           && p.y < corner.y + side + margin;
}

// A missing normal counts as 0, which fails the facing tests of the height queries, whether they
// ask for up or for down.
double normalZ(const StlTriangle &t)
{
    const Point3d *n = t.normal();
    return n ? n->z : 0;
}

// A triangle with a zero normal has no plane to be near to or to project onto.
bool hasPlane(const StlTriangle &t)
{
    // The comparison also turns down a normal whose length is NaN.
    const Point3d *n = t.normal();
    return n && n->squaredLength() > 0;
}

// The triangle's height over (x, y); false where heightAt reports none (-1).
bool heightOver(const StlTriangle &t, const Point3d &p, double &h)
{
    // h is overwritten even when the result is false, so callers may read it only after a true
    // result.
    h = t.heightAt(p.x, p.y);
    return h != -1;
}

// A vertical crossing at height h that falls on an edge shared inside the shell is
// counted by the two triangles only when they face the same way in z, so that a ray
// through an edge between an up- and a down-facing side is not counted twice.
bool countsOnEdge(const StlTriangle &t, const Point3d &p, double h)
{
    // Codes from 4 up are turned into an edge index, code 4 being edge 0. With a lower code the
    // crossing counts without a look at any neighbour.
    const int where = t.locatePoint(Point3d(p.x, p.y, h));
    if (where < 4)
        return true;
    const StlEdge *edge = t.edge(where - 4);
    const StlTriangle *other = edge ? edge->neighbourInShell(&t) : nullptr;
    // An edge with no neighbour in the shell counts. The product is the same seen from either
    // triangle, so both reach the same answer: normals with z 0.5 and 0.5 give 0.25 and count, 0.5
    // and -0.5 give -0.25 and do not. A vertical neighbour gives 0 and does not count either.
    return !other || normalZ(t) * normalZ(*other) > 1e-6;
}

// Gives the fraction along a-b of the point nearest to p in plan, 0 at a and 1 at b. For a (0,0),
// b (10,0) and p (4,3) it is 40 / 100 = 0.4; for p (12,3) the raw 1.2 is clamped to 1.
double clampedPlanParameter(const Point2D &p, const Point2D &a, const Point2D &b)
{
    const Point2D d = b - a;
    const double length2 = d.x * d.x + d.y * d.y;
    // Ends that coincide in plan would divide by zero, so a stands for the whole segment. The
    // negated comparison catches NaN as well.
    if (!(length2 > 0))
        return 0;
    return std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / length2, 0.0, 1.0);
}

} // namespace

// Finds the triangle whose plane is nearest to the point among those the point projects into. On
// entry best is the greatest distance of interest; best and triangle change together, and both
// stay as they were when nothing is nearer.
void MeshOctree::nearestTriangle(const Point3d &corner, double side, const Point3d &point, double &best,
                                 StlTriangle *&triangle) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = live(m_triangles[i]);
            if (!t || !hasPlane(*t))
                continue;
            // The dot product is a distance only for a normal of unit length; a longer normal
            // would scale it and spoil the comparison with best.
            const double d = std::fabs(t->normal()->dot(point - t->vertex(0)->position()));
            // The cheap comparison comes first, so containsProjection runs only for candidates
            // that would win. Being strict, it keeps the first of two equally near triangles.
            if (d < best && t->containsProjection(point)) {
                best = d;
                triangle = t;
            }
        }
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        // best is read afresh for each child, so a near hit in one child shrinks the margin and
        // prunes the later ones.
        if (child(i) && grownCubeHolds(c, side / 2, best, point))
            child(i)->nearestTriangle(c, side / 2, point, best, triangle);
    }
}

// Tells whether the point projects into some triangle of a leaf near it. The tolerance only grows
// the cubes during the descent; at the leaf the distance to the triangle's plane is not checked,
// so nearness is only as fine as the leaf cubes.
bool MeshOctree::projectsIntoTriangle(const Point3d &corner, double side, const Point3d &point,
                                      double tolerance) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_triangleCount; ++i)
            if (StlTriangle *t = live(m_triangles[i]); t && hasPlane(*t) && t->containsProjection(point))
                return true;
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        if (child(i) && grownCubeHolds(c, side / 2, tolerance, point)
            && child(i)->projectsIntoTriangle(c, side / 2, point, tolerance))
            return true;
    }
    return false;
}

// Samples the line at regular points and asks projectsIntoTriangle about each, stopping at the
// first success. Only ratios to the dominant component are used to place the points, so the
// direction need not have unit length.
bool MeshOctree::lineMeetsMesh(const Point3d &corner, double side, const Point3d &start, const Point3d &direction,
                               double step) const
{
    const int axis = direction.dominantAxis();
    const double d = coordinate(direction, axis);
    // Both values are divisors below. A zero direction has no nonzero component and ends here.
    if (d == 0 || step == 0)
        return false;
    // Start where the line enters the cube's lower face on the dominant axis, so that
    // every step advances `step` along that axis.
    const Point3d first = start - direction * ((coordinate(start, axis) - coordinate(corner, axis)) / d);
    // For direction (1, 2, 4) and step 0.5 the factor is 0.125 and the step vector (0.125, 0.25,
    // 0.5), which moves 0.5 along z.
    const Point3d stepVector = direction * (step / d);
    const double positions = std::floor(std::fabs(side * d / step)) + 1;
    // Converting a value beyond the range of int is undefined, so the count is checked while still
    // a double. The negated form also stops infinity and NaN.
    if (!(positions <= std::numeric_limits<int>::max()))
        return false;
    const int count = static_cast<int>(positions);
    // The step doubles as the tolerance, so a sample slightly outside a leaf's cube still reaches
    // that leaf.
    for (int i = 0; i < count; ++i)
        if (projectsIntoTriangle(corner, side, first + stepVector * i, step))
            return true;
    return false;
}

// Lowers best to the distance from start to the nearest hit. The search runs against direction: a
// hit counts when it lies on the side of start that direction points away from.
void MeshOctree::rayHit(const Point3d &corner, double side, const Point3d &start, const Point3d &direction,
                        double &best) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = live(m_triangles[i]);
            Point3d hit;
            // With start at the origin and direction (0, 0, 1), a hit at (0, 0, -5) gives -5 and
            // counts, while one at (0, 0, 5) does not. The small threshold leaves out a hit at
            // start itself.
            if (!t || !t->intersectLine(start, direction, hit) || !((hit - start).dot(direction) < -1e-6))
                continue;
            best = std::min(best, hit.distance(start));
        }
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        // The whole line is tested here, in both directions; the leaf decides which side of start
        // counts.
        if (child(i) && lineIntersectsCube(start, direction, c, side / 2))
            child(i)->rayHit(c, side / 2, start, direction, best);
    }
}

// Finds the crossing nearest to start, searching against direction as rayHit does and leaving out
// one triangle. bestSquared, hit and triangle change together. found is read as well as written:
// it must be false on entry for the result to mean that this search found something.
bool MeshOctree::triangleNearSegment(const Point3d &corner, double side, const Point3d &start,
                                     const Point3d &direction, const StlTriangle *excluded, StlTriangle *&triangle,
                                     Point3d &hit, bool &found, double &bestSquared) const
{
    if (isLeaf()) {
        bool taken = false;
        const Line3d line(start, direction);
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = live(m_triangles[i]);
            if (!t || t == excluded || !t->normal() || !t->vertex(0))
                continue;
            Point3d onPlane;
            // Only a result of 1 from intersectPlane is taken as a crossing. Here a crossing
            // exactly at start is accepted, since its dot product is 0.
            if (line.intersectPlane(onPlane, t->vertex(0)->position(), *t->normal()) != 1
                || !t->containsPoint(onPlane) || !((onPlane - start).dot(direction) <= 0))
                continue;
            const double squared = onPlane.squaredDistance(start);
            if (squared < bestSquared) {
                bestSquared = squared;
                hit = onPlane;
                triangle = t;
                taken = true;
            }
        }
        // A leaf that improves nothing passes on what earlier leaves found, so a success is not
        // lost on the way up.
        return found || taken;
    }
    // A child is visited when the line passes within its circumscribed sphere.
    const double half = side / 2;
    // For a child of side 2 this is about 1.73, the distance from its centre to a corner. The
    // sphere encloses the cube, so the test may admit a child the line misses but does not drop
    // one for passing near a corner.
    const double radius = half * HalfDiagonalFactor;
    for (int i = 0; i < 8; ++i) {
        if (!child(i))
            continue;
        const Point3d c = childCorner(corner, side, i);
        const Point3d centre = c.plusScalar(half / 2);
        if (pointLineSquaredDistance(start, centre, direction) <= radius * radius
            && child(i)->triangleNearSegment(c, half, start, direction, excluded, triangle, hit, found,
                                                  bestSquared))
            found = true;
    }
    return found;
}

// Finds the nearest foot of a perpendicular from the point that falls on a triangle. The radius
// only steers the descent; a foot farther away than radius is still taken if it beats bestSquared,
// so a caller wanting a firm limit must set bestSquared to it.
void MeshOctree::nearestFootPoint(const Point3d &corner, double side, double radius, const Point3d &point,
                                  double &bestSquared, Point3d &foot) const
{
    // This loop runs before the cube test and without asking for a leaf, so a child's own
    // triangles are tested even when its grown cube does not hold the point.
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        StlTriangle *t = live(m_triangles[i]);
        Point3d onTriangle;
        // The line through the point along the normal meets the plane at the foot of the
        // perpendicular, so the distance to that crossing is the distance to the plane.
        if (!t || !t->normal() || !t->intersectLine(point, *t->normal(), onTriangle))
            continue;
        const double squared = onTriangle.squaredDistance(point);
        if (squared < bestSquared) {
            bestSquared = squared;
            foot = onTriangle;
        }
    }
    if (!grownCubeHolds(corner, side, radius, point))
        return;
    for (int i = 0; i < 8; ++i)
        if (child(i))
            child(i)->nearestFootPoint(childCorner(corner, side, i), side / 2, radius, point, bestSquared, foot);
}

// Finds the vertex nearest to the endless line through linePoint. vertex is set only when some
// vertex beats the bestSquared passed in.
void MeshOctree::closestVertexToLine(const Point3d &corner, double side, const Point3d &linePoint,
                                     const Point3d &direction, double &bestSquared, StlVertex *&vertex) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_vertexCount; ++i) {
            StlVertex *v = m_vertices[i];
            if (!v)
                continue;
            const double squared = pointLineSquaredDistance(linePoint, v->position(), direction);
            if (squared < bestSquared) {
                bestSquared = squared;
                vertex = v;
            }
        }
        return;
    }
    // No vertex of a child lies nearer to the line than its centre less its half diagonal.
    const double half = side / 2;
    for (int i = 0; i < 8; ++i) {
        if (!child(i))
            continue;
        const Point3d c = childCorner(corner, side, i);
        // The maximum keeps a slightly negative rounding result away from the square root.
        const double centreDistance =
            std::sqrt(std::max(0.0, pointLineSquaredDistance(linePoint, c.plusScalar(half / 2), direction)));
        // Distances are compared unsquared because the half diagonal has to be subtracted. With
        // half 2 and a centre 5 from the line, no vertex is nearer than about 3.27, so a best of 3
        // skips the child.
        if (centreDistance - half * HalfDiagonalFactor >= std::sqrt(bestSquared))
            continue;
        child(i)->closestVertexToLine(c, half, linePoint, direction, bestSquared, vertex);
    }
}

// Returns a surface number, or 0 when no triangle qualifies. Distances are compared within one
// leaf only; the first child in child order with a nonzero answer ends the walk.
std::uint32_t MeshOctree::closestTriangle(const Point3d &corner, double side, const Point3d &point) const
{
    if (isLeaf()) {
        double bestSquared = std::numeric_limits<double>::infinity();
        std::uint32_t surface = 0;
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = live(m_triangles[i]);
            // Number 0 is the answer for nothing found, so triangles carrying it cannot be
            // reported.
            if (!t || t->surfaceNumber() == 0 || !hasPlane(*t) || !t->containsXY(point))
                continue;
            const double d = t->squaredDistanceToPoint(point);
            if (d < bestSquared) {
                bestSquared = d;
                surface = t->surfaceNumber();
            }
        }
        return surface;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        // The small margin lets a point on a face shared by two cubes try both, so an empty answer
        // from one still leads to the other.
        if (!child(i) || !grownCubeHolds(c, side / 2, 0.001, point))
            continue;
        if (const std::uint32_t surface = child(i)->closestTriangle(c, side / 2, point))
            return surface;
    }
    return 0;
}

// Lowers best to the least height of the given surface over the point's plan position. point.z is
// not used, so the whole column is searched.
void MeshOctree::lowestSurfaceHeightAt(const Point3d &corner, double side, const Point3d &point,
                                       std::uint32_t surface, double &best) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = live(m_triangles[i]);
            if (!t || t->surfaceNumber() != surface)
                continue;
            const double h = t->heightAt(point.x, point.y);
            // The lower bound drops the -1 that heightAt gives for no height, and with it other
            // heights clearly below zero.
            if (h > -1e-6 && h < best)
                best = h;
        }
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        if (child(i) && grownSquareHolds(c, side / 2, 0.00001, point))
            child(i)->lowestSurfaceHeightAt(c, side / 2, point, surface, best);
    }
}

// Finds the lowest down-facing crossing strictly above the point. best is the upper limit on entry
// and stays unchanged when there is none.
void MeshOctree::downFacingHitAbove(const Point3d &corner, double side, const Point3d &point, double &best) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = live(m_triangles[i]);
            double h;
            // The order matters: h has no value until heightOver has run, and it is read only when
            // all three tests pass.
            if (!t || !(normalZ(*t) <= -0.001) || !heightOver(*t, point, h))
                continue;
            if (h > point.z && h < best)
                best = h;
        }
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        // A child whose top lies below the point cannot hold a hit above it. With a top at 4, a
        // point at 4.0005 still visits the child thanks to the 0.001 slack, while one at 4.01 does
        // not.
        if (child(i) && grownSquareHolds(c, side / 2, 0.00001, point) && c.z + side / 2 > point.z - 0.001)
            child(i)->downFacingHitAbove(c, side / 2, point, best);
    }
}

// Finds the highest up-facing crossing strictly between the best passed in and upper. The lower
// limit is best itself, not point.z, which is not read.
void MeshOctree::upFacingHitBetween(const Point3d &corner, double side, const Point3d &point, double upper,
                                    double &best) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = live(m_triangles[i]);
            double h;
            if (!t || !(normalZ(*t) > 1e-6) || !heightOver(*t, point, h))
                continue;
            if (best < h && h < upper)
                best = h;
        }
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        // A cube that starts at or above upper has no room for a hit below it.
        if (child(i) && grownSquareHolds(c, side / 2, 0.00001, point) && c.z < upper)
            child(i)->upFacingHitBetween(c, side / 2, point, upper, best);
    }
}

// Raises best to the highest point below upper found on the edges of up-facing triangles passing
// within radius of the point in plan. Only edges are measured; a triangle's interior adds nothing.
void MeshOctree::hitsWithinRadius(const Point3d &corner, double side, std::uint32_t excludedSurface,
                                  const Point3d &point, double radius, double upper, double &best) const
{
    if (isLeaf()) {
        const Point2D p(point.x, point.y);
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = live(m_triangles[i]);
            // For a unit normal, a z above 0.5 means the face is tilted less than 60 degrees from
            // level.
            if (!t || t->surfaceNumber() == excludedSurface || !(normalZ(*t) > 0.5))
                continue;
            for (int j = 0; j < 3; ++j) {
                const StlVertex &a = *t->vertex(j);
                const StlVertex &b = *t->vertex((j + 1) % 3);
                const Point2D pa(a.x, a.y), pb(b.x, b.y);
                if (!(pointSegmentSquaredDistance2D(p, pa, pb) < radius * radius))
                    continue;
                // The height is taken where the edge comes nearest in plan: from 2 at a to 6 at b
                // with parameter 0.25 it is 2 + 0.25 * 4 = 3.
                const double z = a.z + clampedPlanParameter(p, pa, pb) * (b.z - a.z);
                if (best < z && z < upper)
                    best = z;
            }
        }
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        // The plan margin must include radius, since an edge in a neighbouring cube can be within
        // reach of a point outside that cube.
        if (child(i) && c.z < upper && grownSquareHolds(c, side / 2, radius + 0.00001, point))
            child(i)->hitsWithinRadius(c, side / 2, excludedSurface, point, radius, upper, best);
    }
}

// Stops at the first hit in child and list order, which need not be the one nearest to first.
bool MeshOctree::segmentHitOnSurface(const Point3d &corner, double side, std::uint32_t surface,
                                     const Point3d &first, const Point3d &last, double lift, Point3d &hit) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = live(m_triangles[i]);
            if (t && t->surfaceNumber() == surface && t->segmentHitsLowered(lift, first, last, hit))
                return true;
        }
        return false;
    }
    // The triangles are raised by lift, so the cubes that may hold them are lowered.
    for (int i = 0; i < 8; ++i) {
        // A cube at z 10 with a lift of 2 is tested at z 8. The recursion gets the unshifted
        // corner, so the lift is applied once at each level and does not add up.
        const Point3d c = childCorner(corner, side, i);
        if (child(i) && segmentTouchesCube(first, last, c - Point3d(0, 0, lift), side / 2)
            && child(i)->segmentHitOnSurface(c, side / 2, surface, first, last, lift, hit))
            return true;
    }
    return false;
}

// Tells whether the ray hits a triangle outside one excluded cube. Exclusion is tested on children
// only, so a leaf on which the walk starts is examined even if it is the excluded cube.
bool MeshOctree::rayBlocked(const Point3d &excludedCorner, double excludedSide, const Point3d &start,
                            const Point3d &direction, const Point3d &corner, double side, bool faceFlag) const
{
    if (isLeaf())
        return m_triangleCount > 0 && leafHitByRay(start, direction);
    const double half = side / 2;
    for (int i = 0; i < 8; ++i) {
        if (!child(i))
            continue;
        const Point3d c = childCorner(corner, side, i);
        // The match is exact, so the excluded corner and side must come from the same halving
        // descent; a corner computed another way could differ in the last bit and not be skipped.
        if (c == excludedCorner && half == excludedSide)
            continue;
        // With the flag set, a cube is also skipped, with its whole subtree, when its far side
        // lies in the plane of the excluded cube's near side, or the reverse, on any one axis. For
        // an excluded cube at (4, 4, 4) of side 4, a cube at (0, 0, 0) of side 4 ends at 4 and is
        // skipped.
        if (faceFlag) {
            const Point3d excludedFar = excludedCorner.plusScalar(excludedSide);
            const Point3d far = c.plusScalar(half);
            if (c.x == excludedFar.x || c.y == excludedFar.y || c.z == excludedFar.z || excludedCorner.x == far.x
                || excludedCorner.y == far.y || excludedCorner.z == far.z)
                continue;
        }
        if (rayIntersectsCube(start, direction, c, half)
            && child(i)->rayBlocked(excludedCorner, excludedSide, start, direction, c, half, faceFlag))
            return true;
    }
    return false;
}

bool MeshOctree::leafHitByRay(const Point3d &start, const Point3d &direction) const
{
    for (std::uint32_t i = 0; i < m_triangleCount; ++i)
        if (m_triangles[i] && m_triangles[i]->rayHits(start, direction))
            return true;
    return false;
}

// Works in two modes. Without a collector it answers whether anything is hit and stops at the
// first hit; with one it visits all children the ray meets, and the set keeps a triangle stored in
// several leaves once.
bool MeshOctree::collectRayHits(const Point3d &corner, double side, const Point3d &start, const Point3d &direction,
                                std::set<StlTriangle *> *collector) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = live(m_triangles[i]);
            if (!t || !t->rayHits(start, direction))
                continue;
            if (!collector)
                return true;
            collector->insert(t);
        }
        // With a collector the result says whether the set holds anything, including entries from
        // before the call; without one, reaching this point means no hit.
        return collector && !collector->empty();
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        if (child(i) && rayIntersectsCube(start, direction, c, side / 2)
            && child(i)->collectRayHits(c, side / 2, start, direction, collector) && !collector)
            return true;
    }
    return collector && !collector->empty();
}

// Tells whether the tree has a cell under a plan square given by its lowest corner. Heights are
// ignored and no triangle is examined, so the answer is only as fine as the cells.
bool MeshOctree::overlapsSquare(double squareSide, float squareX, float squareY, double side,
                                const Point3d &corner) const
{
    // The limits are half open: for a cube from 0 to 4 in x, a square starting at 4 misses, while
    // one of side 1 starting at -1 just touches and counts.
    if (!(squareX < corner.x + side && corner.x <= squareX + squareSide && squareY < corner.y + side
          && corner.y <= squareY + squareSide))
        return false;
    // A cell smaller than the square is accepted without going deeper.
    if (isLeaf() || side < squareSide)
        return true;
    for (int i = 0; i < 8; ++i)
        if (child(i)
            && child(i)->overlapsSquare(squareSide, squareX, squareY, side / 2, childCorner(corner, side, i)))
            return true;
    return false;
}

// Tells whether some leaf's centre, projected along with the polygon onto the polygon's plane,
// falls inside it. Children are not pruned by position, so a negative answer costs a visit to
// every leaf.
bool MeshOctree::leafInPolygon(const Point3d &corner, double side, const std::vector<Point3d *> &polygon,
                               const Point3d &normal) const
{
    if (isLeaf()) {
        // The first vertex is dereferenced below to fix the plane, so an empty polygon or one with
        // a null vertex is answered with false beforehand.
        if (polygon.empty() || std::find(polygon.begin(), polygon.end(), nullptr) != polygon.end())
            return false;
        Point3d centre;
        corner.plusScalar(side / 2).projectOntoPlane(*polygon[0], normal, centre);
        return pointInPolygonProjected(centre, polygon.data(), polygon.size(), normal);
    }
    for (int i = 0; i < 8; ++i)
        if (child(i) && child(i)->leafInPolygon(childCorner(corner, side, i), side / 2, polygon, normal))
            return true;
    return false;
}

// The shared descent of the walks above a point: children whose top lies above the
// point and whose plan square holds it; at a leaf holding triangles, collect(leaf).
template <typename Collect>
void MeshOctree::walkAbove(const Point3d &corner, double side, const Point3d &point, Collect collect) const
{
    if (isLeaf()) {
        // The leaf is handed over as an argument because a caller's lambda holds the node where
        // the walk began, so it must read leaf.m_triangles and not its own.
        if (m_triangleCount > 0)
            collect(*this);
        return;
    }
    const double half = side / 2;
    const Point2D plan(point.x, point.y);
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        // The top is compared, not the bottom, so the cube around the point itself is kept: with
        // c.z 0 and half 4, a point at 3 visits it and one at 4 does not. collect is copied at
        // each level, so it must gather its results through references.
        if (child(i) && c.z + half > point.z && pointInRect2D(plan, Point2D(c.x, c.y), half, half))
            child(i)->walkAbove(c, half, point, collect);
    }
}

// Appends the heights at which one shell crosses the vertical above the point. They come in walk
// order, not sorted, after whatever heights already holds.
void MeshOctree::heightsAbove(const Point3d &corner, double side, const StlShell *shell, const Point3d &point,
                              std::vector<double> &heights) const
{
    walkAbove(corner, side, point, [&](const MeshOctree &leaf) {
        for (std::uint32_t i = 0; i < leaf.m_triangleCount; ++i) {
            StlTriangle *t = live(leaf.m_triangles[i]);
            double h;
            // countsOnEdge reads the h that heightAbove has just set, so it must come last.
            if (t && t->shell() == shell && t->heightAbove(point, h) && countsOnEdge(*t, point, h))
                heights.push_back(h);
        }
    });
}

// Records each triangle of the shell above the point once, with its height. countsOnEdge is not
// asked here, so both triangles beside a crossed edge are recorded.
void MeshOctree::trianglesAbove(const Point3d &corner, double side, const StlShell *shell, const Point3d &point,
                                std::vector<TriangleHeight> &records) const
{
    walkAbove(corner, side, point, [&](const MeshOctree &leaf) {
        for (std::uint32_t i = 0; i < leaf.m_triangleCount; ++i) {
            StlTriangle *t = live(leaf.m_triangles[i]);
            double h;
            if (!t || t->shell() != shell || !t->heightAbove(point, h))
                continue;
            // A triangle stored in several leaves is met again soon after: search from the end.
            const bool listed = std::any_of(records.rbegin(), records.rend(),
                                            [t](const TriangleHeight &r) { return r.triangle == t; });
            if (!listed)
                records.push_back({h, t, 0});
        }
    });
}

// Gathers the triangles above the point from all shells, each with its shell. The map key keeps a
// triangle met in several leaves to one entry.
void MeshOctree::triangleSetAbove(const Point3d &corner, double side, const Point3d &point,
                                  std::map<StlTriangle *, StlShell *> &hits) const
{
    walkAbove(corner, side, point, [&](const MeshOctree &leaf) {
        for (std::uint32_t i = 0; i < leaf.m_triangleCount; ++i) {
            StlTriangle *t = live(leaf.m_triangles[i]);
            double h;
            if (t && t->heightAbove(point, h) && countsOnEdge(*t, point, h))
                hits.emplace(t, t->shell());
        }
    });
}

// Finds the crossing of a-b nearest to a. shell is a pointer to a pointer so that two cases stay
// apart: null accepts triangles of any shell, while a pointer to a null shell accepts only
// triangles that have none. The result is true only when this subtree improved on distance.
bool MeshOctree::segmentHitWalk(const Point3d &corner, double side, const StlShell *const *shell, const Point3d &a,
                                const Point3d &b, double &distance, Point3d &hit) const
{
    bool found = false;
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = live(m_triangles[i]);
            Point3d crossing;
            if (!t || (shell && t->shell() != *shell) || !t->intersectSegment(a, b - a, crossing))
                continue;
            const double d = crossing.distance(a);
            // distance is shared by the whole walk, so a later leaf can replace the hit only with
            // a nearer one.
            if (d < distance) {
                distance = d;
                hit = crossing;
                found = true;
            }
        }
        return found;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        // A success does not end the loop, since a later child may hold a nearer crossing.
        if (child(i) && segmentTouchesCube(a, b, c, side / 2)
            && child(i)->segmentHitWalk(c, side / 2, shell, a, b, distance, hit))
            found = true;
    }
    return found;
}

// distance is both the search limit on entry and the result; the crossing point is dropped.
bool MeshOctree::segmentHit(const Point3d &corner, double side, const Point3d &a, const Point3d &b,
                            double &distance) const
{
    Point3d hit;
    return segmentHitWalk(corner, side, nullptr, a, b, distance, hit);
}

// distance is passed by value, so it only limits the search; the caller gets the point but not how
// far away it is.
bool MeshOctree::segmentHitInShell(const Point3d &corner, double side, const StlShell *shell, const Point3d &a,
                                   const Point3d &b, double distance, Point3d &hit) const
{
    return segmentHitWalk(corner, side, &shell, a, b, distance, hit);
}

// Lowers distance to the smallest vertical gap between the point and the shell, above or below and
// whichever way the triangle faces. Children are therefore not pruned by height.
void MeshOctree::verticalHitInShell(const Point3d &corner, double side, const Point3d &point, const StlShell *shell,
                                    double &distance) const
{
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
            StlTriangle *t = live(m_triangles[i]);
            double z;
            if (t && t->shell() == shell && heightOver(*t, point, z))
                distance = std::min(distance, std::fabs(z - point.z));
        }
        return;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        if (child(i) && grownSquareHolds(c, side / 2, 0.00001, point))
            child(i)->verticalHitInShell(c, side / 2, point, shell, distance);
    }
}

// Appends the vertices within radius of the point that found does not hold yet. The result tells
// whether this call added any, so vertices already listed by the caller give false.
bool MeshOctree::collectNear(const Point3d &corner, double side, const Point3d &point, double radius,
                             std::vector<StlVertex *> &found) const
{
    bool appended = false;
    if (isLeaf()) {
        for (std::uint32_t i = 0; i < m_vertexCount; ++i) {
            StlVertex *v = m_vertices[i];
            // A vertex on a face between split cells sits in both leaves.
            if (v && v->position().squaredDistance(point) <= radius * radius
                && std::find(found.begin(), found.end(), v) == found.end()) {
                found.push_back(v);
                appended = true;
            }
        }
        return appended;
    }
    for (int i = 0; i < 8; ++i) {
        const Point3d c = childCorner(corner, side, i);
        // The recursive call stands last in the condition and the loop has no early exit, so each
        // child in reach is searched even after one has added a vertex.
        if (child(i) && grownCubeHolds(c, side / 2, radius, point)
            && child(i)->collectNear(c, side / 2, point, radius, found))
            appended = true;
    }
    return appended;
}

/*
 * Finds the way from one triangle to the next across an edge, measures the edge, and reworks its
 * triangle list when edges are classified or merged. The walks go by list position or by comparing
 * shell pointers, and they do not skip deleted triangles. The measures read both end vertices
 * without a null check, so the edge must have its two ends. The kind set by classifyCrease feeds
 * back into the walks, since otherTriangleOfPair crosses Regular edges only.
 */
#include "StlEdge.h"

#include "ElementGeometry.h"
#include "GeometryTests2d.h"
#include "GeometryTests3d.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"

using namespace ElementGeometry;

// --- walking across the edge ------------------------------------------------------

StlTriangle *StlEdge::otherTriangle(const StlTriangle *t) const
{
    const int count = static_cast<int>(triangleCount());
    if (!t) {
        for (int i = 0; i < count; ++i) {
            StlTriangle *candidate = triangleAt(i);
            if (candidate && candidate->shell())
                return candidate;
        }
        return firstTriangle();
    }
    // With three entries, entry 0 gives 1, entry 1 gives 0, and entry 2 asks for index 3, which
    // triangleAt answers with null.
    const int j = m_triangleList.indexOf(m_triangleState, t);
    if (j < 0)
        return nullptr;
    // Entries pair up as (0, 1), (2, 3) …: the two sides of one sheet.
    return triangleAt(j % 2 == 1 ? j - 1 : j + 1);
}

StlTriangle *StlEdge::neighbourInShell(const StlTriangle *t) const
{
    if (!t)
        return firstTriangle();
    const int count = static_cast<int>(triangleCount());
    for (int i = 0; i < count; ++i) {
        StlTriangle *candidate = triangleAt(i);
        // Shells are compared as pointers, so when t has no shell, another triangle without one
        // counts as its neighbour.
        if (candidate && candidate != t && candidate->shell() == t->shell())
            return candidate;
    }
    return nullptr;
}

StlTriangle *StlEdge::neighbourInOtherShell(const StlTriangle *t) const
{
    if (!t)
        return firstTriangle();
    const int count = static_cast<int>(triangleCount());
    for (int i = 0; i < count; ++i) {
        StlTriangle *candidate = triangleAt(i);
        if (candidate && candidate != t && candidate->shell() != t->shell())
            return candidate;
    }
    return nullptr;
}

StlTriangle *StlEdge::otherTriangleOfPair(const StlTriangle *t) const
{
    if (kind() != EdgeKind::Regular)
        return nullptr;
    // t is not looked up, so a triangle that is not on this edge gets the first entry back.
    return firstTriangle() == t ? secondTriangle() : firstTriangle();
}

int StlEdge::trianglesInShell(const StlShell *s) const
{
    int found = 0;
    const int count = static_cast<int>(triangleCount());
    for (int i = 0; i < count; ++i) {
        const StlTriangle *t = triangleAt(i);
        if (t && t->shell() == s)
            ++found;
    }
    return found;
}

StlObject *StlEdge::object() const
{
    // Entry 0 alone is asked: if it has no shell the result is null, even when a later entry has
    // one.
    const StlTriangle *t = firstTriangle();
    return t && t->shell() ? t->shell()->object() : nullptr;
}

// --- measures and tests -------------------------------------------------------------

double StlEdge::length() const { return std::sqrt(squaredLength()); }

double StlEdge::squaredLength() const { return vertex(0)->position().squaredDistance(vertex(1)->position()); }

void StlEdge::direction(Point3d &out) const { out = vertex(1)->position() - vertex(0)->position(); }

void StlEdge::midpoint(Point3d &out) const { out = (vertex(0)->position() + vertex(1)->position()) * 0.5; }

StlVertex *StlEdge::nearerEnd(const Point3d &p) const
{
    StlVertex *e0 = vertex(0);
    StlVertex *e1 = vertex(1);
    return p.squaredDistance(e1->position()) < p.squaredDistance(e0->position()) ? e1 : e0;
}

StlVertex *StlEdge::thirdVertexOf(const StlTriangle &t) const
{
    for (int i = 0; i < 3; ++i) {
        StlVertex *v = t.vertex(i);
        if (v != vertex(0) && v != vertex(1))
            return v;
    }
    return nullptr;
}

bool StlEdge::sphereContains(const Point3d &p) const
{
    // The dot product is zero or negative when p sees the ends at a right angle or wider. For ends
    // (0,0,0) and (2,0,0), the point (1,1,0) gives 0 and is inside, while (1,2,0) gives 3 and is
    // outside.
    return (vertex(0)->position() - p).dot(vertex(1)->position() - p) <= 0;
}

bool StlEdge::isOnLine(const StlVertex *p) const
{
    if (p == vertex(0) || p == vertex(1))
        return true;
    const Point3d e0 = vertex(0)->position();
    // The line has no ends here, so a point well beyond either vertex passes too. The limit is
    // squared and stands for a distance of 0.001.
    return squaredDistanceToLine(p->position(), e0, vertex(1)->position() - e0) < 1e-6;
}

bool StlEdge::touchesSquare(const Point2D &corner, double size) const
{
    const StlVertex *e0 = vertex(0);
    const StlVertex *e1 = vertex(1);
    return segmentTouchesSquare({e0->x, e0->y}, {e1->x, e1->y}, corner, size);
}

bool StlEdge::touchesCube(const Point3d &corner, double size, double t) const
{
    // The corner moves out by t and the size grows by twice that: from 10 with size 5 and t = 1,
    // the range 10 to 15 becomes 9 to 16.
    return segmentTouchesCube(vertex(0)->position(), vertex(1)->position(), corner.minusScalar(t), size + 2 * t);
}

// --- changing the edge ------------------------------------------------------------------

void StlEdge::classifyCrease(double cosLimit)
{
    // A Retired edge keeps its old triangles listed; classifying it would bring it back.
    if (isRetired() || triangleCount() != 2)
        return;
    const StlTriangle *a = triangleAt(0);
    const StlTriangle *b = triangleAt(1);
    // A null entry counts as a missing side, so the edge is treated as having one triangle.
    if (!a || !b) {
        setKind(EdgeKind::Border);
        return;
    }
    // Unit normals 45 degrees apart give about 0.707, which is below a limit of 0.866 (30
    // degrees), so the edge becomes a Crease. A product equal to the limit stays Regular.
    setKind(normalOf(*a).dot(normalOf(*b)) < cosLimit ? EdgeKind::Crease : EdgeKind::Regular);
}

void StlEdge::moveTrianglesTo(StlEdge *e2)
{
    // Moving an edge onto itself would list each live triangle twice, because addTriangle does not
    // check for duplicates.
    if (!e2 || e2 == this)
        return;
    const int count = static_cast<int>(triangleCount());
    for (int i = 0; i < count; ++i) {
        StlTriangle *t = triangleAt(i);
        if (!t || t->isDeleted())
            continue;
        t->replaceEdge(this, e2);
        // Updates the kind of e2 at each step. This edge's own kind is not touched, so retiring it
        // is left to the caller.
        e2->addTriangle(t);
    }
}

void StlEdge::removeDuplicateTriangles(StlObject &object)
{
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        const StlTriangle *kept = triangleAt(static_cast<int>(i));
        std::uint32_t j = i + 1;
        // The count is read again on each pass because a discard can shorten the list. When that
        // happens j stays put, as another entry may now be in its place.
        while (j < triangleCount()) {
            StlTriangle *later = triangleAt(static_cast<int>(j));
            if (kept && later && later != kept && kept->hasSameVertices(*later)) {
                object.discardTriangle(later);
                // Discarding takes it out of this list, unless it did not name this edge.
                if (triangleAt(static_cast<int>(j)) == later)
                    ++j;
            } else {
                ++j;
            }
        }
    }
}

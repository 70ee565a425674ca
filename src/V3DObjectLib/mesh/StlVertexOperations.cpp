#include "StlVertex.h"

#include "ElementGeometry.h"
#include "GeometryTests3d.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"

#include <algorithm>

using namespace ElementGeometry;

// Live triangles are those whose deleted bit is clear; every operation here skips the
// others unless it says so.

// --- queries ------------------------------------------------------------------------

namespace {

bool namesVertex(const StlTriangle &t, const StlVertex *w)
{
    return t.vertex(0) == w || t.vertex(1) == w || t.vertex(2) == w;
}

} // namespace

// A triangle's edge in a slot joins the slot's two vertices, so only a triangle with w
// among its vertices is asked; the others' edge records are never read (the refill of a
// reduction asks for edges that do not exist yet, which would read every edge round this
// vertex).
StlEdge *StlVertex::edgeTo(const StlVertex *w) const
{
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        const StlTriangle *t = triangleAt(i);
        if (t->isDeleted() || !namesVertex(*t, w))
            continue;
        if (StlEdge *e = t->edgeBetween(this, w))
            return e;
    }
    return nullptr;
}

StlObject *StlVertex::object() const
{
    const StlTriangle *t = triangleAt(0);
    return t && t->shell() ? t->shell()->object() : nullptr;
}

void StlVertex::averageNormal(Point3d &out) const
{
    if (!triangles())
        return;
    out = normalSum();
    out.normalize();
}

Point3d StlVertex::normalSum() const
{
    Point3d sum;
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        const StlTriangle *t = triangleAt(i);
        if (!t->isDeleted())
            sum += normalOf(*t);
    }
    return sum;
}

bool StlVertex::hasLiveTriangle() const
{
    for (std::uint32_t i = 0; i < triangleCount(); ++i)
        if (!triangleAt(i)->isDeleted())
            return true;
    return false;
}

bool StlVertex::isUnused() const { return !hasLiveTriangle(); }

bool StlVertex::allLiveTrianglesMarked() const
{
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        const StlTriangle *t = triangleAt(i);
        if (!t->isDeleted() && !t->isMarked())
            return false;
    }
    return true;
}

bool StlVertex::hasMarkedTriangle() const
{
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        const StlTriangle *t = triangleAt(i);
        if (!t->isDeleted() && t->isMarked())
            return true;
    }
    return false;
}

bool StlVertex::isInBox(const Point3d &corner, double size, double t) const
{
    return corner.x - t <= x && x <= corner.x + size + t && corner.y - t <= y && y <= corner.y + size + t
           && corner.z - t <= z && z <= corner.z + size + t;
}

int StlVertex::compareToBox(const Point3d &cubeMin, double edge) const
{
    return ::compareToBox(position(), cubeMin, edge);
}

void StlVertex::collectNeighbourVertices(std::vector<StlVertex *> &out) const
{
    out.clear();
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        const StlTriangle *t = triangleAt(i);
        for (int slot = 0; slot < 3; ++slot) {
            StlVertex *v = t->vertex(slot);
            if (v && v != this && std::find(out.begin(), out.end(), v) == out.end())
                out.push_back(v);
        }
    }
}

// --- position and normals ---------------------------------------------------------------

void StlVertex::translate(const Point3d &d)
{
    x += d.x;
    y += d.y;
    z += d.z;
}

void StlVertex::scaleBy(const Point3d &s)
{
    x *= s.x;
    y *= s.y;
    z *= s.z;
}

void StlVertex::rotateBy(const Matrix3d &m)
{
    Point3d p = position();
    p.multiplyMatrix3(m);
    x = p.x;
    y = p.y;
    z = p.z;
}

void StlVertex::recomputeNormals()
{
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        StlTriangle *t = triangleAt(i);
        if (!t->isDeleted())
            t->computeNormal();
    }
}

// --- topology changes ------------------------------------------------------------------

void StlVertex::attachEdge(StlEdge *e, const StlVertex *w)
{
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        StlTriangle *t = triangleAt(i);
        if (t->isDeleted())
            continue;
        const int slot = t->edgeSlotOf(this, w);
        if (slot < 0)
            continue;
        t->setEdge(slot, e);
        e->addTriangle(t);
    }
}

void StlVertex::removeFan(StlObject &object, std::vector<StlEdge *> &ring) { retireFan(object, ring, false); }

void StlVertex::removeCreaseFan(StlObject &object, std::vector<StlEdge *> &ring) { retireFan(object, ring, true); }

// Retiring a triangle takes it out of this vertex's list, so the walk reads the same
// position again after each one.
void StlVertex::retireFan(StlObject &object, std::vector<StlEdge *> &ring, bool keepCreases)
{
    std::uint32_t i = 0;
    while (i < triangleCount()) {
        StlTriangle *t = triangleAt(i);
        if (t->isDeleted()) {
            ++i;
            continue;
        }
        ring.push_back(t->edgeOpposite(this));
        if (keepCreases)
            markCreaseNeighbours(*t);
        object.retireTriangle(t);
        if (triangleAt(i) == t)
            ++i;
    }
}

// The far ends of t's Crease edges at this vertex get scratch state 2, so that the
// refill of the fan keeps the crease line.
void StlVertex::markCreaseNeighbours(const StlTriangle &t)
{
    for (int slot = 0; slot < 3; ++slot) {
        const StlEdge *e = t.edge(slot);
        if (e && e->kind() == EdgeKind::Crease && e->hasVertex(this))
            farEnd(*e, this)->setFlags(2);
    }
}

void StlVertex::markFacing(const Point3d &d, std::vector<StlTriangle *> &list)
{
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        StlTriangle *t = triangleAt(i);
        if (t->isDeleted() || t->passState() == 4 || !(normalOf(*t).dot(d) > 0))
            continue;
        t->setMarked(!t->isMarked());
        t->setPassState(4);
        list.push_back(t);
    }
}

void StlVertex::setPassStates(int s)
{
    // State 3 advances each triangle one step: 0 to 3, 3 to 6, 6 to 2, 5 to 0, 7 to 2.
    static const int Advanced[8] = {3, 1, 2, 6, 4, 0, 2, 2};
    for (std::uint32_t i = 0; i < triangleCount(); ++i) {
        StlTriangle *t = triangleAt(i);
        const int state = t->passState();
        if (t->isDeleted() || state == 1 || state == 2 || state == 4)
            continue;
        t->setPassState(s == 3 ? Advanced[state] : s);
    }
}

// The outline's triangulation stores and the two ways it cuts loops into triangles:
// with shared sides (the skeleton walks across them, the planar cut reads the
// triangles) and plain (the base slab, with the sides on the region's boundary marked).

#include "SurfaceOutline.h"

#include "Contour3D.h"
#include "LoopTriangulator.h"
#include "SurfaceOutlineStores.h"

namespace SupportGen {

namespace {

// One link per contour point over a new point of the store, next in contour order,
// the last joined to the first; null for an empty contour.
SkePointLink *loadContour(const Contour3D &contour, SkePointStore &points)
{
    // The store owns the new points; the caller gets the ring of links and must free it with
    // freeLoops. A contour of one point gives a link joined to itself.
    SkePointLink *first = nullptr;
    SkePointLink *last = nullptr;
    for (const Point3d *p : contour.points()) {
        points.push_back(std::make_unique<SkePoint>(Point2D(p->x, p->y)));
        auto *link = new SkePointLink(points.back().get());
        if (!first) {
            first = link;
        } else {
            last->setNext(link);
            link->setPrevious(last);
        }
        last = link;
    }
    if (first) {
        last->setNext(first);
        first->setPrevious(last);
    }
    return first;
}

} // namespace

// Rings left from an earlier load are freed first, but stored points and triangles stay and the
// new ones are added to them. Null and empty holes add no ring.
void SurfaceOutline::triangulateRegion(const Contour3D &outer, const std::vector<const Contour3D *> &holes)
{
    Stores &s = stores();
    Stores::freeLoops(s.loops);
    if (SkePointLink *loop = loadContour(outer, s.points))
        s.loops.push_back(loop);
    for (const Contour3D *hole : holes)
        if (hole)
            if (SkePointLink *loop = loadContour(*hole, s.points))
                s.loops.push_back(loop);
    triangulateLoops();
}

// Clears out even when there are no stores yet. The store keeps ownership, so the pointers dangle
// after clearTriangulation.
void SurfaceOutline::triangles2D(std::vector<Triangle2D *> &out) const
{
    out.clear();
    if (!m_stores)
        return;
    for (const auto &t : m_stores->triangles)
        out.push_back(t.get());
}

void SurfaceOutline::triangulateLoops()
{
    Stores &s = stores();
    const std::vector<ClippedTriangle> clipped = clipLoops(s.loops);
    // The clipped triangles name points, not links, so the rings can go before the triangles are
    // made.
    Stores::freeLoops(s.loops);
    s.triangles.reserve(s.triangles.size() + clipped.size());
    for (const ClippedTriangle &t : clipped)
        addTriangle(t.corner[0], t.corner[1], t.corner[2]);
}

void SurfaceOutline::triangulateBaseLoops(std::vector<SkePointLink *> &loops,
                                          std::vector<std::unique_ptr<Triangle2D>> &out)
{
    const std::vector<ClippedTriangle> clipped = clipLoops(loops);
    Stores::freeLoops(loops);
    out.reserve(out.size() + clipped.size());
    for (const ClippedTriangle &t : clipped) {
        out.push_back(std::make_unique<Triangle2D>(t.corner[0], t.corner[1], t.corner[2]));
        // Bit i of outlineSides stands for the side from corner i to the next one: 5, binary 101,
        // marks sides 0 and 2.
        for (int i = 0; i < 3; ++i)
            if (t.outlineSides & (1u << i))
                out.back()->setOutlineSide(i);
    }
}

Triangle2D *SurfaceOutline::addTriangle(SkePoint *a, SkePoint *b, SkePoint *c)
{
    Stores &s = stores();
    s.triangles.push_back(std::make_unique<Triangle2D>(a, b, c));
    Triangle2D *t = s.triangles.back().get();
    SkePoint *corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        SkePoint *from = corners[i];
        SkePoint *to = corners[(i + 1) % 3];
        // A side is registered with both its ends so that a neighbour can find it. After (a, b,
        // c), the triangle (c, b, d) asks for c to b, gets the record made for b to c and becomes
        // its second triangle.
        TriEdge2D *side = from->sideTo(to);
        if (!side) {
            s.sides.push_back(std::make_unique<TriEdge2D>(from, to));
            side = s.sides.back().get();
            from->addSide(side);
            to->addSide(side);
        }
        t->setSide(i, side);
        side->attach(t);
    }
    return t;
}

void SurfaceOutline::clearTriangulation()
{
    if (!m_stores)
        return;
    m_stores->triangles.clear();
    // The points outlive this call and hold raw pointers to their sides. Their lists must be
    // emptied while the sides still exist, or a later addTriangle could pick up a freed side.
    for (const auto &side : m_stores->sides) {
        side->end(0)->clearSides();
        side->end(1)->clearSides();
    }
    m_stores->sides.clear();
    Stores::freeLoops(m_stores->loops);
}

const std::vector<SkePointLink *> &SurfaceOutline::loops() const
{
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const std::vector<SkePointLink *> none;
    return m_stores ? m_stores->loops : none;
}

std::size_t SurfaceOutline::triangleCount() const
{
    return m_stores ? m_stores->triangles.size() : 0;
}

// A shared side counts once: two triangles with one common side give 5, not 6.
std::size_t SurfaceOutline::sideCount() const
{
    return m_stores ? m_stores->sides.size() : 0;
}

} // namespace SupportGen

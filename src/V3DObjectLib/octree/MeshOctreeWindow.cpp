#include "MeshOctree.h"

#include "GeometryTests2d.h"
#include "GeometryTests3d.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "StlVertex.h"

// Marking the triangles seen through a screen window. The walk classifies cells against
// the window's view prism from the root; inside a cell, a vertex seen from the viewer
// (its ray towards the viewer blocked by no triangle) toggles the front-facing triangles
// around it. Cells large enough on screen also get a triangle pass, which catches the
// triangles that the window's edges cross while none of their vertices lies inside it.
//
// Everything is remembered in the records' scratch state, so no ray is cast twice for
// one vertex: the node search state settles cells, the vertex state records hidden and
// visible, and the triangle pass state counts hidden vertices and marks the toggled.

namespace {

// A cell takes part in the triangle pass when this times its side exceeds the
// threshold: the threshold is a length on screen, the factor its scale to the model.
constexpr double TrianglePassScale = 141.42136;

constexpr int Settled = 1;

constexpr int UntestedVertex = 0;
constexpr int HiddenVertex = 2;
constexpr int VisibleVertex = 3;

constexpr int UntouchedTriangle = 0;
constexpr int SeenTriangle = 1;
constexpr int HiddenTriangle = 2;
constexpr int ToggledTriangle = 4;
// Advancing through one and two hidden vertices: 0 → 3 → 6 → 2.
constexpr int AdvanceHiddenState = 3;

// A cell that matches no node, for rays that exclude nothing.
const Point3d NoCorner{1e300, 1e300, 1e300};
constexpr double NoSide = -1;

Point3d cellCentre(const Point3d &corner, double side) { return corner.plusScalar(side / 2); }

bool facesViewer(const StlTriangle &t, const Point3d &view)
{
    Point3d n;
    t.getNormal(n);
    return n.dot(view) > 0;
}

// The vertex's state reaches its triangles: a visible one makes them seen, a hidden one
// advances them.
void markVertex(StlVertex &v, int state)
{
    v.setFlags(state);
    v.setPassStates(state == VisibleVertex ? SeenTriangle : AdvanceHiddenState);
}

// The same rule for one triangle only.
void applyVertexState(StlTriangle &t, int vertexState)
{
    const int state = t.passState();
    if (state == SeenTriangle || state == HiddenTriangle || state == ToggledTriangle)
        return;
    if (vertexState == VisibleVertex)
        t.setPassState(SeenTriangle);
    else if (vertexState == HiddenVertex)
        t.setPassState(state == 0 ? 3 : state == 3 ? 6 : HiddenTriangle);
}

void toggle(StlTriangle &t, std::vector<StlTriangle *> &out)
{
    t.setMarked(!t.isMarked());
    t.setPassState(ToggledTriangle);
    out.push_back(&t);
}

bool isClick(const Point3d *window) { return window[0] == window[1] || window[2] == window[1]; }

bool blockedInOwnTree(const MeshOctree::WindowPass &pass, const Point3d &start, const Point3d &excludedCorner,
                      double excludedSide, bool faceFlag)
{
    return pass.root.rayBlocked(excludedCorner, excludedSide, start, pass.viewDirection, pass.rootCorner,
                                pass.rootSide, faceFlag);
}

// Whether some scene object hides the cell; none reached means none ever will below it.
bool hiddenBehindObjects(const MeshOctree::WindowPass &pass, const Point3d &corner, double side, bool &anyReached)
{
    const Point3d centre = cellCentre(corner, side);
    anyReached = false;
    for (const StlObject *object : pass.objects) {
        const MeshOctree *root = object ? object->octreeRoot() : nullptr;
        if (!root)
            continue;
        const Point3d grownCorner = object->octreeOrigin().minusScalar(side / 2);
        if (!rayIntersectsCube(centre, pass.viewDirection, grownCorner, object->octreeSize() + side / 2))
            continue;
        anyReached = true;
        if (root->rayBlocked(corner, side, centre, pass.viewDirection, object->octreeOrigin(), object->octreeSize(),
                             true))
            return true;
    }
    return false;
}

// The click's line, both ends dropped onto the triangle's plane, meets the triangle.
bool clickHits(const StlTriangle &t, const Point3d *window)
{
    Point3d normal;
    t.getNormal(normal);
    const Point3d onPlane = t.vertex(0)->position();
    Point3d a;
    Point3d b;
    window[0].projectOntoPlane(onPlane, normal, a);
    window[2].projectOntoPlane(onPlane, normal, b);
    Point3d hit;
    return t.meetsSegmentInPlane(a, b - a, hit);
}

// A window edge crosses the triangle where the viewer sees it.
bool windowEdgeCrossesVisibly(const MeshOctree::WindowPass &pass, const StlTriangle &t)
{
    const Point3d &view = pass.viewDirection;
    const int axis = view.dominantAxis();
    Point3d normal;
    t.getNormal(normal);
    Point3d projected[3];
    for (int i = 0; i < 3; ++i)
        if (!intersectLinePlane(t.vertex(i)->position(), view, pass.window[0], view, projected[i]))
            return false;
    for (int i = 0; i < 3; ++i) {
        const Point3d &a = projected[i];
        const Point3d &b = projected[(i + 1) % 3];
        int edges[4];
        const int crossings = findCrossingEdges(pass.window, a, b, edges);
        for (int k = 0; k < crossings; ++k) {
            const Point3d &end = pass.window[edges[k]];
            const Point3d &start = pass.window[(edges[k] + 3) % 4];
            Point3d crossing;
            Point3d onTriangle;
            if (!crossSegmentsProjected(a, b, start, end, axis, crossing)
                || !intersectLinePlane(crossing, view, t.vertex(0)->position(), normal, onTriangle))
                continue;
            if (!blockedInOwnTree(pass, onTriangle, NoCorner, NoSide, false))
                return true;
        }
    }
    return false;
}

// Tests the triangle's untested vertices in order until one is visible.
void testVerticesOf(const MeshOctree::WindowPass &pass, StlTriangle &t)
{
    for (int i = 0; i < 3 && t.passState() != SeenTriangle; ++i) {
        StlVertex &v = *t.vertex(i);
        if (v.flags() != UntestedVertex)
            continue;
        const bool blocked = blockedInOwnTree(pass, v.position(), NoCorner, NoSide, false);
        markVertex(v, blocked ? HiddenVertex : VisibleVertex);
    }
}

} // namespace

void MeshOctree::markInWindow(const WindowPass &pass, const Point3d &corner, double side)
{
    if (isLeaf()) {
        if (m_triangleCount > 0)
            markWindowCell(pass, corner, side, {true, TrianglePassScale * side > pass.threshold, true});
        else
            setSearchState(corner, side, Settled, false);
        return;
    }
    const Point3d towardsScene = pass.viewDirection.negated();
    const double half = side / 2;
    for (int i = 0; i < 8; ++i) {
        MeshOctree *child = this->child(i);
        if (!child || child->searchState() == Settled)
            continue;
        const Point3d c = childCorner(corner, side, i);
        const int relation = faceCubeRelation(pass.window, towardsScene, c, half);
        if (relation == 1)
            child->markWindowCell(pass, c, half, {false, TrianglePassScale * half > pass.threshold, true});
        else if (relation == 0)
            child->markInWindow(pass, c, half);
    }
}

void MeshOctree::markWindowCell(const WindowPass &pass, const Point3d &corner, double side, WindowSwitches switches)
{
    if (switches.prePass) {
        bool anyReached = false;
        if (hiddenBehindObjects(pass, corner, side, anyReached)) {
            setSearchState(corner, side, Settled, false);
            return;
        }
        switches.prePass = anyReached;
    }
    if (!isLeaf()) {
        for (int i = 0; i < 8; ++i)
            if (child(i) && child(i)->searchState() != Settled)
                child(i)->markWindowCell(pass, childCorner(corner, side, i), side / 2, switches);
        return;
    }
    if (!switches.trianglePass && blockedInOwnTree(pass, cellCentre(corner, side), corner, side, true)) {
        setSearchState(corner, side, Settled, false);
        return;
    }
    const Point3d towardsScene = pass.viewDirection.negated();
    for (std::uint32_t i = 0; i < m_vertexCount; ++i) {
        StlVertex &v = *m_vertices[i];
        if (v.flags() == HiddenVertex)
            continue;
        if (v.flags() != VisibleVertex) {
            const bool blocked = blockedInOwnTree(pass, v.position(), corner, side, false);
            markVertex(v, blocked ? HiddenVertex : VisibleVertex);
            if (blocked)
                continue;
        }
        if (switches.windowTest && !pointProjectsIntoPolygon(v.position(), pass.window, 4, towardsScene))
            continue;
        v.markFacing(pass.viewDirection, pass.out);
    }
    if (switches.trianglePass)
        markWindowTriangles(pass, corner, side);
}

void MeshOctree::markWindowTriangles(const WindowPass &pass, const Point3d &, double) const
{
    for (std::uint32_t i = 0; i < m_triangleCount; ++i) {
        StlTriangle &t = *m_triangles[i];
        const int state = t.passState();
        if (t.isDeleted() || t.isMarked() || state == HiddenTriangle || state == ToggledTriangle
            || !facesViewer(t, pass.viewDirection))
            continue;
        if (state == UntouchedTriangle)
            for (int k = 0; k < 3; ++k)
                applyVertexState(t, t.vertex(k)->flags());
        if (t.passState() != SeenTriangle)
            testVerticesOf(pass, t);
        if (t.passState() != SeenTriangle)
            continue;
        const bool crossed = isClick(pass.window) ? clickHits(t, pass.window) : windowEdgeCrossesVisibly(pass, t);
        if (crossed)
            toggle(t, pass.out);
    }
}

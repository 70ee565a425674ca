// Changing which triangles a surface holds: growing or shrinking it to a new selection
// angle, and taking over the regions the user marked.
//
// A triangle belongs to the surface while its normal's z is below -cos(selection angle).
// Growing walks the outline edges breadth first and takes in every neighbour across
// them that faces down far enough, appending the new triangle's boundary edges to the
// walk; shrinking drops every triangle that no longer faces down far enough, wherever it
// lies, and compacts the triangle list in one pass. Both keep the outline edges in step
// with the triangles: whenever a triangle joins or leaves, each of its edges with exactly
// one side in the surface takes the surface id and is appended, and its other edges get
// id 0. That is decided from the triangles, not from the id the edge carried before,
// because surface detection and a merge leave the id on edges inside the surface.
// Edges with id 0 leave the list at the end.

#include "SupportSurface.h"

#include "StlEdge.h"
#include "StlObject.h"
#include "StlTriangle.h"
#include "Support.h"
#include "SurfaceOutline.h"

#include <algorithm>
#include <cmath>

namespace {

// Every degree conversion of the surface uses this value of pi.
constexpr double Pi = 3.141592653;
// Selection angles closer than this are the same.
constexpr double AngleTolerance = 1e-5;

// The z a triangle's normal must stay below to belong to the surface.
double facingLimit(double angleDegrees)
{
    return -std::cos(angleDegrees * Pi / 180);
}

double normalZ(const StlTriangle &t)
{
    return t.normal() ? t.normal()->z : 0.0;
}

// The outline's edges as the walk's list, each carrying the id with state 0, and every
// triangle stamped with the id.
std::vector<StlEdge *> startWalk(const SupportGen::SurfaceOutline &outline, std::vector<StlTriangle *> &triangles,
                                 std::uint32_t id)
{
    std::vector<StlEdge *> edges = outline.edges();
    for (StlEdge *e : edges) {
        e->setIndex(id);
        e->setState(0);
    }
    for (StlTriangle *t : triangles)
        t->setSurfaceNumber(id);
    return edges;
}

// t has just joined or left the surface: its edges on the outline now carry the id and
// join the list, the others get 0.
void updateEdgesOf(const StlTriangle &t, std::uint32_t id, std::vector<StlEdge *> &edges)
{
    for (int slot = 0; slot < 3; ++slot) {
        StlEdge *e = t.edge(slot);
        if (!e)
            continue;
        if (e->isNotSurfaceOutline(id)) {
            e->setIndex(0);
        } else {
            e->setIndex(id);
            edges.push_back(e);
        }
    }
}

// The walked list, without the edges that ended inside, becomes the outline's one group.
void endWalk(SupportGen::SurfaceOutline &outline, std::vector<StlEdge *> &edges)
{
    edges.erase(std::remove_if(edges.begin(), edges.end(), [](const StlEdge *e) { return e->index() == 0; }),
                edges.end());
    outline.clearEdges();
    outline.appendEdges(edges);
}

} // namespace

void SupportSurface::applySelectionAngle()
{
    if (m_tree || m_triangles.empty() || !m_outline)
        return;
    if (std::fabs(m_selectionAngle - m_appliedSelectionAngle) < AngleTolerance)
        return;
    m_displayDirty = true;
    if (m_selectionAngle > m_appliedSelectionAngle)
        growToAngle();
    else
        shrinkToAngle();
    refreshOutline();
    m_appliedSelectionAngle = m_selectionAngle;
}

void SupportSurface::growToAngle()
{
    if (!m_outline)
        return;
    const double limit = facingLimit(m_selectionAngle);
    const std::uint32_t id = surfaceId();
    std::vector<StlEdge *> edges = startWalk(*m_outline, m_triangles, id);
    // The list grows while it is walked.
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const StlEdge *e = edges[k];
        if (e->index() != id)
            continue;
        StlTriangle *t = e->triangleOutsideSurface(id);
        // A soft-deleted triangle is no longer part of the object.
        if (!t || t->isDeleted() || !(normalZ(*t) < limit))
            continue;
        t->setSurfaceNumber(id);
        m_area += t->area();
        m_triangles.push_back(t);
        t->extendBox(m_boundsMin, m_boundsMax);
        updateEdgesOf(*t, id, edges);
    }
    trianglesChanged();
    endWalk(*m_outline, edges);
    m_outline->rebuildEdgeTree(m_boundsMin, m_boundsMax);
}

void SupportSurface::shrinkToAngle()
{
    if (!m_outline)
        return;
    const double limit = facingLimit(m_selectionAngle);
    const std::uint32_t id = surfaceId();
    std::vector<StlEdge *> edges = startWalk(*m_outline, m_triangles, id);
    // Compacted in place: the triangles that stay keep their order.
    std::size_t kept = 0;
    for (StlTriangle *t : m_triangles) {
        if (normalZ(*t) > limit) {
            t->setSurfaceNumber(0);
            updateEdgesOf(*t, id, edges);
        } else {
            m_triangles[kept++] = t;
        }
    }
    m_triangles.resize(kept);
    trianglesChanged();
    endWalk(*m_outline, edges);
}

void SupportSurface::regrowFromMarked()
{
    ensureOutline(true);
    StlObject *object = meshObject();
    untagTriangles();
    std::vector<std::vector<StlTriangle *>> regions;
    std::vector<std::vector<StlEdge *>> boundaries;
    if (object)
        object->collectSurfaceTriangles(regions, boundaries, surfaceId());

    m_triangles.clear();
    trianglesChanged();
    m_outline->reset();
    if (regions.empty()) {
        m_area = 0;
    } else if (regions.size() == 1) {
        addTriangles(regions.front());
        m_outline->setEdges(boundaries.front());
    } else {
        for (std::size_t k = 0; k < regions.size(); ++k) {
            addTriangles(regions[k]);
            m_outline->appendEdges(boundaries[k]);
        }
    }

    if (m_current)
        m_current->clearGeometry();
    if (m_borderWall) {
        m_borderWall->clearGeometry();
        m_borderWall.reset();
    }
    refreshOutline();
}

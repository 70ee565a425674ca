#include "Perforator.h"

#include "GeometryTests3d.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <algorithm>
#include <set>

// The perforator's steps of a drilling (StlObject::drillHole runs them in order). The
// split code builds the pieces of a crossed triangle straight into the object's triangle
// array, on vertices of the object; so the ring vertices are lent to the object's vertex
// list for the drilling, and every step that drops a triangle takes it out of the array
// as a soft-deleted one rather than freeing it.

namespace {

constexpr int VisitedState = 1;
constexpr std::size_t PatchTestTriangles = 5;
// Boxes this near meet, as StlTriangle::boxesOverlap has it; raising both maximum corners
// by it gives that test's very comparisons.
constexpr double BoxSlack = 1e-6;

StlTriangle *acrossEdge(const StlEdge &e, const StlTriangle *t)
{
    StlTriangle *first = e.triangleAt(0);
    return first == t ? e.triangleAt(1) : first;
}

// Among the first few triangles of the patch the one with the largest area, the earlier
// on a tie.
const StlTriangle *patchTestTriangle(const Perforator::TriangleQueue &patch)
{
    const StlTriangle *best = nullptr;
    double bestArea = -1;
    for (std::size_t i = 0; i < std::min(PatchTestTriangles, patch.size()); ++i) {
        const double area = patch[i]->area();
        if (area > bestArea) {
            bestArea = area;
            best = patch[i];
        }
    }
    return best;
}

} // namespace

bool Perforator::isInObjectArray(const StlTriangle *t) const
{
    return m_object && t->index() >= 0 && m_object->triangleAt(static_cast<std::uint32_t>(t->index())) == t;
}

void Perforator::retireTriangle(StlTriangle *t)
{
    if (isInObjectArray(t)) {
        m_object->discardTriangle(t);
    } else {
        t->detachFromEdges();
        t->detachFromVertices();
        t->setDeleted(true);
    }
    t->setPassState(0);
    if (t->shell() == m_cutterShell)
        t->setShell(nullptr);
}

void Perforator::retirePatch(TriangleQueue &patch)
{
    for (StlTriangle *t : patch)
        retireTriangle(t);
}

// --- the walk ---------------------------------------------------------------------

void Perforator::visitTriangle(StlTriangle *t, std::vector<VertexPairRecord> &lonePoints)
{
    if (classifyTriangle(*t) == 1) {
        m_removedList.push_back(t);
        m_object->discardTriangle(t);
        return;
    }
    // The boxes of StlTriangle::boxesOverlap, with the cutter's read once per drilling.
    Point3d low, high;
    t->bounds(low, high);
    high = high.plusScalar(BoxSlack);
    for (std::size_t i = 0; i < m_cutterTriangles.size(); ++i)
        if (boxesOverlap(m_cutterBoxes[i].min, m_cutterBoxes[i].max, low, high))
            m_cutterTriangles[i]->recordIntersectionWith(t, lonePoints);
}

void Perforator::measureCutterTriangles()
{
    m_cutterBoxes.resize(m_cutterTriangles.size());
    for (std::size_t i = 0; i < m_cutterTriangles.size(); ++i) {
        m_cutterTriangles[i]->bounds(m_cutterBoxes[i].min, m_cutterBoxes[i].max);
        m_cutterBoxes[i].max = m_cutterBoxes[i].max.plusScalar(BoxSlack);
    }
}

void Perforator::lendRingVerticesTo(StlObject &object)
{
    m_firstLentVertex = static_cast<int>(object.vertices().size());
    for (std::vector<StlVertex *> *ring : {&m_baseRing, &m_farRing})
        for (StlVertex *v : *ring)
            object.addVertex(v);
}

// --- cutter patches -------------------------------------------------------------------

void Perforator::splitCutCutterTriangles()
{
    for (StlTriangle *t : m_cutterTriangles) {
        if (!t->hasIntersectionRecord())
            continue;
        std::vector<StlTriangle *> pieces;
        if (!t->finishIntersections(*m_object, pieces)) {
            // Left whole, it is reached by the patch flood as an uncut cutter triangle.
            VLOG_AT(VLOG::Warn) << "Hole: a cutter triangle could not be divided along its cuts; kept whole";
            continue;
        }
        m_cutterPieces.insert(m_cutterPieces.end(), pieces.begin(), pieces.end());
        t->detachFromEdges();
        t->detachFromVertices();
        t->setDeleted(true);
    }
}

void Perforator::groupPatches()
{
    for (StlTriangle *seed : m_cutterPieces) {
        if (seed->passState() == VisitedState)
            continue;
        auto *patch = new TriangleQueue{seed};
        seed->setPassState(VisitedState);
        // Edges on the intersection curve carry four triangles and bound the patch.
        for (std::size_t i = 0; i < patch->size(); ++i) {
            StlTriangle *t = (*patch)[i];
            for (int slot = 0; slot < 3; ++slot) {
                const StlEdge *e = t->edge(slot);
                if (!e || e->triangleCount() != 2)
                    continue;
                StlTriangle *n = acrossEdge(*e, t);
                if (n && n->passState() == 0 && !n->isDeleted() && n->shell() == m_cutterShell) {
                    n->setPassState(VisitedState);
                    patch->push_back(n);
                }
            }
        }
        m_patches.push_back(patch);
    }
}

void Perforator::keepPatchesInsideObject()
{
    std::vector<TriangleQueue *> kept;
    for (TriangleQueue *patch : m_patches) {
        Point3d centroid;
        patchTestTriangle(*patch)->centroid(centroid);
        std::set<StlTriangle *> hits;
        m_object->hitsAbove(centroid, hits);
        const auto crossings =
            std::count_if(hits.begin(), hits.end(), [](const StlTriangle *t) { return !t->isDeleted(); });
        if (crossings % 2 == 1) {
            kept.push_back(patch);
        } else {
            retirePatch(*patch);
            delete patch;
        }
    }
    m_patches = std::move(kept);
}

void Perforator::mergePatchesIntoObject(std::vector<StlShell *> &mergedShells, std::vector<StlShell *> &absorbedShells)
{
    for (TriangleQueue *patch : m_patches) {
        if (patch->empty() || patch->front()->isDeleted())
            continue;
        std::vector<StlShell *> shells;
        StlShell *receiver = m_object->appendWallPatch(*patch, shells);
        if (!receiver) {
            for (StlTriangle *t : *patch)
                t->setShell(nullptr);
            continue;
        }
        mergedShells.push_back(receiver);
        for (StlShell *s : shells)
            if (s != receiver)
                absorbedShells.push_back(s);
    }
}

// --- hand-over -------------------------------------------------------------------------

bool Perforator::carriesObjectTriangle(const StlVertex &v) const
{
    for (std::uint32_t k = 0; k < v.triangleCount(); ++k) {
        const StlTriangle *t = v.triangleAt(k);
        if (!t->isDeleted() && isInObjectArray(t))
            return true;
    }
    return false;
}

void Perforator::removeLentVertices(const std::set<StlVertex *> &leaving)
{
    // The lent vertices and the crossing points made after them are the list's tail.
    std::deque<StlVertex *> &vertices = m_object->vertices();
    std::size_t kept = static_cast<std::size_t>(m_firstLentVertex);
    for (std::size_t i = kept; i < vertices.size(); ++i) {
        if (leaving.count(vertices[i]))
            continue;
        vertices[i]->setIndex(static_cast<int>(kept));
        vertices[kept++] = vertices[i];
    }
    vertices.resize(kept);
    m_object->setVertexCount(static_cast<int>(kept));
    m_firstLentVertex = -1;
}

void Perforator::takeBackRingVertices()
{
    if (m_firstLentVertex < 0 || !m_object)
        return;
    std::set<StlVertex *> rings(m_baseRing.begin(), m_baseRing.end());
    rings.insert(m_farRing.begin(), m_farRing.end());
    removeLentVertices(rings);
}

void Perforator::handOverRingVertices()
{
    if (m_firstLentVertex < 0 || !m_object)
        return;
    // A dropped piece (soft-deleted in the object's array) still names its corners.
    std::set<const StlVertex *> named;
    for (const StlTriangle *t : m_cutterPieces)
        for (int k = 0; k < 3; ++k)
            named.insert(t->vertex(k));
    std::set<StlVertex *> freed;
    for (std::vector<StlVertex *> *ring : {&m_baseRing, &m_farRing})
        for (StlVertex *v : *ring) {
            if (carriesObjectTriangle(*v))
                m_object->insertVertexIntoOctree(v);
            else if (!named.count(v))
                freed.insert(v);
        }
    removeLentVertices(freed);
    for (StlVertex *v : freed)
        delete v;
    m_baseRing.clear();
    m_farRing.clear();
}

void Perforator::handOverEdges()
{
    std::set<const StlEdge *> named;
    for (const StlTriangle *t : m_cutterPieces)
        for (int k = 0; k < 3; ++k)
            named.insert(t->edge(k));
    std::deque<StlEdge *> handed;
    for (StlEdge *e : m_cutterEdges) {
        const StlTriangle *first = e->firstTriangle();
        const bool used = (!e->isRetired() && first && isInObjectArray(first)) || named.count(e);
        if (used)
            handed.push_back(e);
        else
            delete e;
    }
    m_cutterEdges.clear();
    m_object->appendEdges(handed);
    // Cutter triangles that joined the object's array are the object's from now on.
    m_cutterTriangles.erase(std::remove_if(m_cutterTriangles.begin(), m_cutterTriangles.end(),
                                           [this](const StlTriangle *t) { return isInObjectArray(t); }),
                            m_cutterTriangles.end());
}

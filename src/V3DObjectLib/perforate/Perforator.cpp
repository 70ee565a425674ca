/*
 * Builds the cutter of a hole as a cone or frustum, checks it against the border of the object,
 * and hands out the removed part as plain facets. rebuild discards the previous cutter, validates
 * the parameters, prepares the geometry and frame, builds the shape and only then runs the border
 * test; its true result means a collision. The cutter's mesh parts are held here until reset,
 * while the removed triangles and patches outlive a rebuild and are read by removedPartFacets.
 */
#include "Perforator.h"

#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "VLOG.h"

#include <algorithm>
#include <cmath>

namespace {


// The normal fills floats 0 to 2 and the corners follow, so the y of b lands at index 7. The
// caller owns the array and must free it with delete[].
float *newFacet(const Point3d &normal, const Point3d &a, const Point3d &b, const Point3d &c)
{
    float *facet = new float[12];
    const Point3d *parts[4] = {&normal, &a, &b, &c};
    for (int i = 0; i < 4; ++i) {
        facet[3 * i] = static_cast<float>(parts[i]->x);
        facet[3 * i + 1] = static_cast<float>(parts[i]->y);
        facet[3 * i + 2] = static_cast<float>(parts[i]->z);
    }
    return facet;
}

} // namespace

// --- lifetime ----------------------------------------------------------------------

Perforator::Perforator() = default;

Perforator::~Perforator()
{
    reset();
    clearPatches();
    m_removedList.clear();
}

bool Perforator::hasValidParameters() const
{
    // Below 1e-6 a radius is an apex; two of them leave the cone without a slope.
    const auto finiteRadius = [](double r) { return std::isfinite(r) && r >= 0; };
    // The direction need not have unit length, but it must be longer than about 3.2e-8, the root
    // of 1e-15, to define an axis.
    return isFinite(m_position) && isFinite(m_direction) && m_direction.squaredLength() >= 1e-15 &&
           std::isfinite(m_length) && m_length > 0 && finiteRadius(m_baseRadius) && finiteRadius(m_topRadius) &&
           std::max(m_baseRadius, m_topRadius) > 1e-6;
}

// --- rebuild -------------------------------------------------------------------------

bool Perforator::rebuild()
{
    reset();
    m_collidesWithBadEdge = 0;
    if (!hasValidParameters()) {
        VLOG_AT(VLOG::Warn) << "Hole: radii" << m_baseRadius << m_topRadius << "length" << m_length
                            << "and the direction make no cutter";
        if (!m_object)
            return false;
        // Shown as a collision, so that the hole is refused.
        m_collidesWithBadEdge = 1;
        return true;
    }
    prepareGeometry();
    computeFrame();
    if (!m_object)
        return false;
    // A zero effective radius at one end selects the cone with its point there; the frustum needs
    // both to be nonzero.
    if (m_effectiveTopRadius == 0)
        buildConeToTop();
    else if (m_effectiveBaseRadius != 0)
        buildFrustum();
    else
        buildConeFromBase();
    m_collidesWithBadEdge = m_object->borderCrossesCutter(*this) ? 1 : 0;
    return m_collidesWithBadEdge != 0;
}

// Leaves the patches and the removed list alone, so the destructor clears those separately.
// Emptied lists and the nulled shell make a repeated call harmless.
void Perforator::reset()
{
    freeCutterTriangles();
    freeRingVertices();
    for (StlEdge *e : m_cutterEdges)
        delete e;
    m_cutterEdges.clear();
    delete m_cutterShell;
    m_cutterShell = nullptr;
    m_cutterPieces.clear();
    m_cutterBoxes.clear();
}

void Perforator::freeCutterTriangles()
{
    // Only triangles that never joined the object's array are held here.
    for (StlTriangle *t : m_cutterTriangles)
        delete t;
    m_cutterTriangles.clear();
}

void Perforator::freeRingVertices()
{
    for (std::vector<StlVertex *> *ring : {&m_baseRing, &m_farRing}) {
        // A lent ring sits in the object's vertex list, which frees it with the object.
        if (m_firstLentVertex < 0)
            for (StlVertex *v : *ring)
                delete v;
        ring->clear();
    }
    // Set only after both rings, because the loop reads it to decide on ownership; a negative
    // value means the next rings belong to this object.
    m_firstLentVertex = -1;
}

// Compares boxes only, and touching counts as meeting. A slanted segment can pass beside the
// cutter while its box overlaps, so true calls for a closer test, whereas false rules out contact
// with anything inside the cutter's box.
bool Perforator::segmentBoxMeetsCutter(const Point3d &a, const Point3d &b) const
{
    const Point3d low(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Point3d high(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    return low.x <= m_cutterMax.x && m_cutterMin.x <= high.x && low.y <= m_cutterMax.y && m_cutterMin.y <= high.y &&
           low.z <= m_cutterMax.z && m_cutterMin.z <= high.z;
}

// --- removed part ----------------------------------------------------------------------

void Perforator::removedPartBounds(Point3d &min, Point3d &max) const
{
    min = m_boundsMin;
    max = m_boundsMax;
}

void Perforator::removedPartFacets(std::vector<float *> &facets)
{
    // The box starts at the position, so it contains that point even when no facet is added.
    // removedPartBounds returns what this call gathers.
    m_boundsMin = m_boundsMax = m_position;
    const auto add = [&](const StlTriangle &t, bool reversed) {
        Point3d normal;
        t.getNormal(normal);
        const Point3d a = t.vertex(0)->position();
        const Point3d b = t.vertex(reversed ? 2 : 1)->position();
        const Point3d c = t.vertex(reversed ? 1 : 2)->position();
        // The normal is negated together with the swap of the last two corners, so that winding
        // and normal still agree.
        facets.push_back(newFacet(reversed ? normal * -1.0 : normal, a, b, c));
        for (const Point3d &p : {a, b, c})
            p.extendBox(m_boundsMin, m_boundsMax);
    };
    for (const StlTriangle *t : m_removedList)
        add(*t, false);
    for (const TriangleQueue *patch : m_patches) {
        if (patch->empty() || patch->front()->isDeleted())
            continue;
        for (const StlTriangle *t : *patch)
            if (!t->isDeleted())
                add(*t, true);
    }
    // The patches are used up here, so a second call without new ones yields only the triangles of
    // the removed list.
    clearPatches();
}

void Perforator::clearPatches()
{
    for (TriangleQueue *patch : m_patches)
        delete patch;
    m_patches.clear();
}

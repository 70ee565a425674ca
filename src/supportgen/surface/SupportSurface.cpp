// The surface's life cycle, identity, triangle and edge intake, the outline steps,
// tagging, merging and marking, and what the surface answers its outline.

#include "SupportSurface.h"

#include "HugePages.h"
#include "SlaSupport.h"
#include "StlEdge.h"
#include "StlObject.h"
#include "StlShell.h"
#include "StlTriangle.h"
#include "StlVertex.h"
#include "Support.h"
#include "SupportTree.h"
#include "SurfaceOutline.h"

#include <algorithm>
#include <iterator>

namespace {

// The triangle's own flags, below the surface id.
constexpr std::uint32_t OwnFlags = 0xFFF;
// Bits 9 to 11: the pass state of the mesh passes.
constexpr std::uint32_t PassStateBits = 0xE00;
// A width up to this sets no bound on the offset raster.
constexpr double NoWidth = 1e-6;
// Compared with what kind() answers for an extra support, where 1 is a column and 2 a wall.
constexpr int WallKind = 2;

// Only the id goes; the pass state in bits 9 to 11 stays. With index 4 the id is 5, and a word of
// 0x5203 becomes 0x203.
void clearSurfaceId(StlTriangle *t)
{
    t->setFlags(t->flags() & OwnFlags);
}

// The box's minimum takes a smaller value, else its maximum a larger one.
void widen(double &min, double &max, double value)
{
    // The else relies on min <= max: a value below the minimum cannot also lie above the maximum.
    // One call moves at most one end.
    if (min > value)
        min = value;
    else if (max < value)
        max = value;
}

} // namespace

SupportSurface::SupportSurface() = default;

SupportSurface::~SupportSurface()
{
    // Points into one of the kind objects reset below, so it is cleared before any of them goes.
    m_current = nullptr;
    m_scaffold.reset();
    m_wall.reset();
    m_column.reset();
    m_shoring.reset();
    m_borderWall.reset();
    m_extraSupports.clear();
    m_extraWallPoints.clear();
    // The mesh owns the triangles, so only their words are reset, and the list must still point at
    // live triangles. The two masks together keep bits 0 to 8: 0x5A03 becomes 0x003.
    for (StlTriangle *t : m_triangles)
        t->setFlags(t->flags() & OwnFlags & ~PassStateBits);
    m_triangles.clear();
    m_outline.reset();
    m_lowestLines.clear();
    m_tree.reset();
    freeDisplayArrays();
}

void SupportSurface::setOwner(SlaSupport *owner)
{
    // Stored only; the set is not told.
    m_owner = owner;
    // The owner is the way to the mesh object when no triangle has a shell.
    m_meshObjectKnown = false;
}

void SupportSurface::setIndex(int index)
{
    m_index = index;
    // The triangles keep the id stamped from the old index until tagTriangles runs again.
    if (m_outline)
        m_outline->setIndex(index);
}

void SupportSurface::setSelectionAngle(double angle, bool alsoApplied)
{
    m_selectionAngle = angle;
    if (alsoApplied)
        m_appliedSelectionAngle = angle;
}

double SupportSurface::perimeter() const
{
    return m_outline ? m_outline->perimeter() : 0.0;
}

double SupportSurface::extent() const
{
    // Reads the stored box, not boundsMin() and boundsMax(): with a tree both of those answer the
    // base point and the extent would come out as 0.
    return std::max(m_boundsMax.x - m_boundsMin.x, m_boundsMax.y - m_boundsMin.y);
}

Point3d SupportSurface::boundsMin() const
{
    return m_tree ? m_tree->basePoint() : m_boundsMin;
}

Point3d SupportSurface::boundsMax() const
{
    return m_tree ? m_tree->basePoint() : m_boundsMax;
}

StlObject *SupportSurface::meshObject() const
{
    // The flag is kept apart from the pointer so that a search that found nothing is remembered
    // too, and not repeated over all triangles at each call.
    if (m_meshObjectKnown)
        return m_meshObject;
    m_meshObject = nullptr;
    for (const StlTriangle *t : m_triangles)
        if (t->shell() && t->shell()->object()) {
            m_meshObject = t->shell()->object();
            break;
        }
    if (!m_meshObject && m_owner)
        m_meshObject = m_owner->owner();
    m_meshObjectKnown = true;
    return m_meshObject;
}

// --- triangles and boundary edges ------------------------------------------------------

void SupportSurface::addTriangles(const TriangleList &list)
{
    m_triangles.insert(m_triangles.end(), list.begin(), list.end());
    trianglesChanged();
}

void SupportSurface::takeTriangles(TriangleList &list)
{
    Platform::appendReleasingPages(m_triangles, list);
    trianglesChanged();
}

void SupportSurface::addTrianglesFrom(const std::deque<StlTriangle *> &list)
{
    m_triangles.insert(m_triangles.end(), list.begin(), list.end());
    trianglesChanged();
}

void SupportSurface::ensureOutline(bool withIndex)
{
    // An outline that exists keeps the index it has; withIndex counts only when one is made here.
    if (m_outline)
        return;
    m_outline = std::make_unique<SupportGen::SurfaceOutline>(this);
    if (withIndex)
        m_outline->setIndex(m_index);
}

void SupportSurface::setBoundaryEdges(const EdgeList &edges)
{
    ensureOutline(true);
    m_outline->setEdges(edges);
}

void SupportSurface::addBoundaryEdges(const EdgeList &edges)
{
    // An outline made here gets the surface's index later, through setIndex or tagTriangles.
    ensureOutline(false);
    m_outline->appendEdges(edges);
}

void SupportSurface::forgetMeshElements()
{
    // With the list empty, the destructor's loop finds no triangle whose flags it would reset. The
    // stored area and box keep their last values.
    m_triangles.clear();
    trianglesChanged();
    if (m_outline)
        m_outline->clearEdges();
}

bool SupportSurface::hasExtraSupportOfKind(int kind) const
{
    return std::any_of(m_extraSupports.begin(), m_extraSupports.end(),
                       [kind](const SupportPtr &extra) { return extra->kind() == kind; });
}

// A corner not set (a triangle still being made) widens nothing, as area() counts it 0.
void SupportSurface::Measures::start(const StlTriangle &first)
{
    const StlVertex *corner = first.vertex(0);
    boundsMin = boundsMax = corner ? corner->position() : Point3d();
    // The first triangle gives only the starting corner here; it must still go through add() for
    // its area and its other corners.
    area = 0;
}

void SupportSurface::Measures::add(const StlTriangle &t)
{
    area += t.area();
    for (int slot = 0; slot < 3; ++slot) {
        const StlVertex *v = t.vertex(slot);
        if (!v)
            continue;
        widen(boundsMin.x, boundsMax.x, v->x);
        widen(boundsMin.y, boundsMax.y, v->y);
        widen(boundsMin.z, boundsMax.z, v->z);
    }
}

void SupportSurface::Measures::widenTo(const Point3d &low, const Point3d &high)
{
    // Both ends are passed because one widen call moves only one side. A box of 0 to 5 met by the
    // range -2 to 8 takes -2 as its minimum, then 8 as its maximum.
    const auto widenAxis = [](double &min, double &max, double rangeLow, double rangeHigh) {
        if (rangeLow > rangeHigh)
            return;
        widen(min, max, rangeLow);
        widen(min, max, rangeHigh);
    };
    widenAxis(boundsMin.x, boundsMax.x, low.x, high.x);
    widenAxis(boundsMin.y, boundsMax.y, low.y, high.y);
    widenAxis(boundsMin.z, boundsMax.z, low.z, high.z);
}

void SupportSurface::computeBoundsAndArea()
{
    // An emptied surface keeps the area and box it had before.
    if (m_triangles.empty())
        return;
    Measures measures;
    measures.start(*m_triangles.front());
    for (const StlTriangle *t : m_triangles)
        measures.add(*t);
    keepMeasures(measures);
}

void SupportSurface::setMeasures(const Measures &measures)
{
    keepMeasures(measures);
    // Must follow keepMeasures, which clears the flag.
    m_measuresGiven = true;
}

void SupportSurface::keepMeasures(const Measures &measures)
{
    m_area = measures.area;
    m_boundsMin = measures.boundsMin;
    m_boundsMax = measures.boundsMax;
    m_measuresGiven = false;
}

void SupportSurface::prepareOutline()
{
    if (!m_measuresGiven)
        computeBoundsAndArea();
    // Given measures serve one call; the next prepareOutline computes them again from the
    // triangles.
    m_measuresGiven = false;
    if (!m_outline)
        return;
    m_outline->buildEdgeTree(m_boundsMin, m_boundsMax);
    m_outline->preparePerimeter();
}

void SupportSurface::refreshOutline()
{
    // Computes even when measures were given, since this also clears their flag. The box has to be
    // current before the edge tree is rebuilt from it.
    computeBoundsAndArea();
    if (!m_outline)
        return;
    m_outline->rebuildEdgeTree(m_boundsMin, m_boundsMax);
    m_outline->computePerimeter();
    // The offset computation releases the raw loops and the band index first.
    m_outline->computeOffsets();
    if (m_supportType != TypeScaffold)
        m_outline->rebuild();
}

// --- tagging, merging and marking --------------------------------------------------------

void SupportSurface::tagTriangles()
{
    for (StlTriangle *t : m_triangles)
        t->setSurfaceNumber(surfaceId());
    if (!m_outline)
        return;
    // The outline takes the index first, so that the edges are stamped with the same id as the
    // triangles.
    m_outline->setIndex(m_index);
    m_outline->stampEdgeIds();
}

void SupportSurface::untagTriangles()
{
    for (StlTriangle *t : m_triangles)
        clearSurfaceId(t);
    if (m_outline)
        m_outline->clearEdgeIds();
}

void SupportSurface::retag()
{
    // The triangles need their current ids before the filter below asks each edge about this
    // surface's id.
    tagTriangles();
    if (!m_outline)
        return;
    // These point at the outline's own lists, so the edges worth keeping are copied out before
    // clearEdges empties the outline. Filtering list by list keeps the groups apart.
    std::vector<const EdgeList *> held;
    m_outline->copyEdgeGroups(held);
    std::vector<EdgeList> groups;
    for (const EdgeList *group : held) {
        groups.emplace_back();
        std::copy_if(group->begin(), group->end(), std::back_inserter(groups.back()),
                     [this](const StlEdge *e) { return !e->isNotSurfaceOutline(surfaceId()); });
    }
    // Closing edges have no triangles, so they leave the list as well.
    m_outline->clearEdges();
    for (const EdgeList &group : groups)
        m_outline->appendEdgeGroup(group);
}

// Nothing is stamped here: a retag afterwards gives the new triangles this id and drops the edges
// that then have both sides inside. The other surface keeps its lists, so its destructor would
// clear the ids of the shared triangles unless forgetMeshElements is called on it first.
void SupportSurface::absorb(SupportSurface &other)
{
    if (!m_outline)
        return;
    if (other.m_outline) {
        std::vector<const EdgeList *> groups;
        other.m_outline->copyEdgeGroups(groups);
        for (const EdgeList *group : groups)
            m_outline->appendEdgeGroup(*group);
    }
    addTriangles(other.m_triangles);
}

void SupportSurface::markTriangles()
{
    if (m_triangles.empty())
        return;
    for (StlTriangle *t : m_triangles)
        if (t->shell()) {
            // One call handles the whole list, so the first triangle with a shell is enough.
            t->shell()->markOnly(m_triangles);
            return;
        }
    // No triangle has a shell: mark them through the object itself.
    StlObject *object = meshObject();
    if (!object)
        return;
    // setMarked below only adds marks, so older ones are removed first.
    object->unmarkAllShells();
    for (StlTriangle *t : m_triangles)
        t->setMarked(true);
}

void SupportSurface::unmarkMeshShells()
{
    if (m_triangles.empty())
        return;
    if (StlObject *object = meshObject())
        object->unmarkAllShells();
}

// --- outline owner -------------------------------------------------------------------------

const StlVertex *SupportSurface::lowestVertex() const
{
    const StlVertex *lowest = nullptr;
    for (const StlTriangle *t : m_triangles)
        for (int slot = 0; slot < 3; ++slot) {
            const StlVertex *v = t->vertex(slot);
            // The strict comparison keeps the first of equally low vertices; an empty surface
            // answers null.
            if (!lowest || v->z < lowest->z)
                lowest = v;
        }
    return lowest;
}

const StlTriangle *SupportSurface::topDownTriangle() const
{
    const StlTriangle *best = nullptr;
    double bestSum = 0;
    for (const StlTriangle *t : m_triangles) {
        const double sum = t->downwardZSum();
        // Testing best lets the first triangle in even when its sum is negative, which the
        // starting 0 would refuse. Sums of -3, -1 and -1 choose the second triangle, as a tie does
        // not replace it.
        if (!best || sum > bestSum) {
            best = t;
            bestSum = sum;
        }
    }
    return best;
}

double SupportSurface::baseDiamondWidth() const
{
    // Without a set the answer is 0 even when a support has a width of its own.
    if (!m_owner)
        return 0;
    if (m_current && (m_supportType == TypeWall || m_supportType == TypeScaffold)
        && m_current->baseDiamondWidth() > NoWidth)
        return m_current->baseDiamondWidth();
    for (const SupportPtr &extra : m_extraSupports)
        if (extra->kind() == WallKind) {
            if (extra->baseDiamondWidth() > NoWidth)
                return extra->baseDiamondWidth();
            // Only the first extra wall is asked: with widths of 0 and 4 on two extra walls, the
            // set's default is the answer, not 4.
            break;
        }
    return m_owner->defaultBaseDiamondWidth(TypeWall);
}

void SupportSurface::copyOutlineEdges(EdgeList &out) const
{
    if (m_outline)
        m_outline->copyEdges(out);
}

bool SupportSurface::outlineSegmentHit(const Point2D &point, const Point2D &direction, double out[4]) const
{
    // Without an outline the answer is false and out is left as the caller had it.
    return m_outline && m_outline->crossingsAlongLine(point, direction, out);
}

bool SupportSurface::outlineSegmentIntersection(const Point3d &point, const Point3d &direction, Point3d &out) const
{
    return m_outline && m_outline->nearestCrossing3D(point, direction, out);
}

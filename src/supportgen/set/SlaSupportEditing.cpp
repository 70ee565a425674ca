// Picking, marking and deleting supports, hand-made columns and walls, editing a
// surface's triangles by marking, merging surfaces and the display forwards.
#include "SlaSupport.h"

#include "SupportSurface.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace {

// Used by the picks, markAllSupport and mergeableSurfaces. The other methods here that take an
// index do nothing, or give a null, zero or false result, when surfaceAt finds no surface.
[[noreturn]] void indexOutOfRange() { throw std::out_of_range("invalid vector<T> subscript"); }


} // namespace

// --- picking and marking ---------------------------------------------------------------------

int SlaSupport::pickSurface(int index, const Point3d &point, double radius, bool skipTree)
{
    // An empty set answers before the range check, so any index gives -1 there instead of an
    // exception.
    if (m_surfaces.empty() || index < -1)
        return -1;
    if (index >= surfaceCount())
        indexOutOfRange();
    if (!isFinite(point))
        return -1;
    if (index != -1)
        return m_surfaces[std::size_t(index)]->containsPoint(point, radius, skipTree) == 1 ? index : -1;
    // The first hit in list order wins, even if a later surface also contains the point.
    for (int i = 0; i < surfaceCount(); ++i)
        if (m_surfaces[std::size_t(i)]->containsPoint(point, radius, skipTree) == 1)
            return i;
    return -1;
}

// Picks and marks in one step. With a given index the result is that index whether or not the
// point hit something; only the search over all surfaces, asked for with -1, reports a miss, as
// -1.
int SlaSupport::pickSupportAt(int index, const Point3d &point)
{
    if (m_surfaces.empty() || index < -1)
        return 0;
    if (index >= surfaceCount())
        indexOutOfRange();
    const bool finite = isFinite(point);
    if (index != -1) {
        if (finite)
            m_surfaces[std::size_t(index)]->markAtPoint(point);
        return index;
    }
    if (!finite)
        return -1;
    // Marking stops at the first surface that reports a hit, so a later one that overlaps it keeps
    // its marks as they were.
    for (int i = 0; i < surfaceCount(); ++i)
        if (m_surfaces[std::size_t(i)]->markAtPoint(point) == 1)
            return i;
    return -1;
}

void SlaSupport::toggleMarkedSupport(int index)
{
    if (SupportSurface *surface = surfaceAt(index))
        surface->toggleMarks();
}

void SlaSupport::markAllSupport(int index)
{
    // Checked before the -1 case and without a test for an empty set, so index 0 throws when there
    // are no surfaces. clearMarkedSupport lets the same index pass without effect.
    if (index >= surfaceCount())
        indexOutOfRange();
    if (index == -1) {
        for (SupportSurface *surface : m_surfaces)
            surface->markAll();
    } else if (SupportSurface *surface = surfaceAt(index)) {
        surface->markAll();
    }
}

void SlaSupport::clearMarkedSupport(int index)
{
    if (index == -1) {
        for (SupportSurface *surface : m_surfaces)
            surface->unmarkAll();
    } else if (SupportSurface *surface = surfaceAt(index)) {
        surface->unmarkAll();
    }
}

int SlaSupport::deleteMarkedSupport(int index)
{
    if (index == -1) {
        // Runs from the back because deleteMarkedOn may take the surface out of the list. Going
        // forward, removing surface 1 of four would move surface 2 into its slot and the loop
        // would step over it.
        for (int i = surfaceCount() - 1; i >= 0; --i)
            deleteMarkedOn(i);
    } else if (surfaceAt(index)) {
        deleteMarkedOn(index);
    }
    return 0;
}

void SlaSupport::deleteMarkedOn(int index)
{
    // The index must be valid, as it is not checked here. A result of 1 from deleteMarked means
    // that the surface itself goes too; otherwise it stays in the list.
    if (m_surfaces[std::size_t(index)]->deleteMarked() == 1)
        removeSurfaceAt(index);
}

// The height queries select triangles by surface id, so the later surfaces take their new
// positions at once: a stale id would be shared with the next appended surface.
void SlaSupport::removeSurfaceAt(int index)
{
    SupportSurface *surface = m_surfaces[std::size_t(index)];
    // The tree edit keeps a bare pointer to its surface, which would dangle after the delete
    // below.
    if (m_treeEditSurface == surface)
        m_treeEditSurface = nullptr;
    m_surfaces.erase(m_surfaces.begin() + index);
    delete surface;
    // Surfaces before the removed one keep their positions, so numbering restarts at the gap.
    renumberSurfaces(index);
}

// Compares addresses and never reads through the pointer.
bool SlaSupport::isListed(const SupportSurface *surface) const
{
    return std::find(m_surfaces.begin(), m_surfaces.end(), surface) != m_surfaces.end();
}

// --- hand-made columns and walls ---------------------------------------------------------------

int SlaSupport::addColumnSupport(int index, const Point3d &point, double tolerance)
{
    SupportSurface *surface = surfaceAt(index);
    return surface ? surface->addColumnAt(point, tolerance) : 0;
}

bool SlaSupport::addExtraWallPoint(int index, const Point3d &point, double tolerance)
{
    SupportSurface *surface = surfaceAt(index);
    return surface && surface->addExtraWallPoint(point, tolerance);
}

// The pointer leads into the surface's own list, so it must not be kept past the removal of that
// surface. Null means there is no such surface, as opposed to an empty list of points.
const std::vector<Point3d> *SlaSupport::extraWallPreview(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface ? &surface->extraWallPoints() : nullptr;
}

int SlaSupport::moveExtraWallPoint(int index, const Point3d &point, double tolerance)
{
    if (SupportSurface *surface = surfaceAt(index))
        surface->toggleExtraWallStart(point, tolerance);
    return 0;
}

int SlaSupport::finishExtraWall(int index)
{
    SupportSurface *surface = surfaceAt(index);
    return surface ? surface->finishExtraWall() : 0;
}

void SlaSupport::cancelExtraWall(int index)
{
    if (SupportSurface *surface = surfaceAt(index))
        surface->clearExtraWallPoints();
}

// --- editing a surface's triangles by marking --------------------------------------------------

namespace {

// Passes a null through, so callers can hand it the result of surfaceAt directly.
SupportSurface *editableSurface(SupportSurface *surface)
{
    return surface && surface->supportType() != SupportSurface::TypeTreeColumn ? surface : nullptr;
}

} // namespace

// Opens an edit by swapping the triangles' tags for marks. restoreEditSurface then sets the marks
// anew, cancelEditSurface drops them and tags the triangles again, and finishEditSurface regrows
// the surface from what is still marked.
int SlaSupport::startEditSurface(int index)
{
    if (SupportSurface *surface = editableSurface(surfaceAt(index))) {
        surface->untagTriangles();
        surface->markTriangles();
    }
    return 0;
}

int SlaSupport::restoreEditSurface(int index)
{
    if (SupportSurface *surface = surfaceAt(index))
        surface->markTriangles();
    return 0;
}

int SlaSupport::cancelEditSurface(int index)
{
    if (SupportSurface *surface = surfaceAt(index)) {
        surface->unmarkMeshShells();
        surface->tagTriangles();
    }
    return 0;
}

// A tree surface is never edited this way: taking the (unmarked) triangles would leave
// it empty and delete its tree.
int SlaSupport::finishEditSurface(int index)
{
    SupportSurface *surface = editableSurface(surfaceAt(index));
    if (!surface)
        return 0;
    // Has to come before the marks are cleared in the next step, since they are what the surface
    // is regrown from.
    surface->regrowFromMarked();
    surface->unmarkMeshShells();
    surface->markDisplayDirty();
    // If no triangle was left marked, nothing remains to carry supports and the surface leaves the
    // set. The pointer is dead after this, so the display flag is set earlier.
    if (surface->triangleCount() == 0)
        removeSurfaceAt(index);
    return 0;
}

// --- merging ------------------------------------------------------------------------------------

std::vector<int> SlaSupport::mergeableSurfaces(const std::vector<int> &indices) const
{
    // A separate pass over all indices, so that a bad one throws before mergeSurfaces has changed
    // anything.
    for (int index : indices)
        if (!surfaceAt(index))
            indexOutOfRange();
    std::vector<int> kept;
    std::unordered_set<int> seen;
    // The first mention of an index counts and the order is kept: {4, 2, 4} with a tree at 2
    // leaves {4}, which is too few to merge.
    for (int index : indices)
        if (seen.insert(index).second && surfaceAt(index)->supportType() != SupportSurface::TypeTreeColumn)
            kept.push_back(index);
    return kept;
}

int SlaSupport::mergeSurfaces(const std::vector<int> &indices)
{
    if (indices.size() < 2)
        return 0;
    const std::vector<int> merged = mergeableSurfaces(indices);
    if (merged.size() < 2)
        return 0;
    // The first index kept is the target, not the lowest. It is held by pointer because the
    // removals below can shift its position.
    SupportSurface *target = m_surfaces[std::size_t(merged.front())];
    for (int index : merged)
        m_surfaces[std::size_t(index)]->deleteAllSupports();
    // All surfaces are absorbed before any is removed: the indices in merged hold only while the
    // list is unchanged, and absorb needs its source alive.
    for (std::size_t k = 1; k < merged.size(); ++k)
        target->absorb(*m_surfaces[std::size_t(merged[k])]);
    target->retag();
    // Without an outline the target took nothing, and the others clear their own ids.
    const bool handedOver = target->outline() != nullptr;
    std::vector<int> absorbed(merged.begin() + 1, merged.end());
    std::sort(absorbed.begin(), absorbed.end());
    // Highest position first, so each removal leaves the positions still to come untouched.
    for (auto it = absorbed.rbegin(); it != absorbed.rend(); ++it) {
        // After a handover the mesh elements belong to the target. The old surface must let go of
        // them before it is deleted, or it would clear ids that the target now relies on.
        if (handedOver)
            m_surfaces[std::size_t(*it)]->forgetMeshElements();
        removeSurfaceAt(*it);
    }
    // Done after the removals, when the target has its final number, because the height queries
    // made for supports select triangles by surface id.
    target->refreshOutline();
    target->rebuild();
    target->markDisplayDirty();
    // Looked up anew, as removals below the target move it down. Merging {3, 1, 5} keeps surface
    // 3, removes 5 and then 1, and returns 2.
    return int(std::find(m_surfaces.begin(), m_surfaces.end(), target) - m_surfaces.begin());
}

// --- display forwards ------------------------------------------------------------------------------

int SlaSupport::collectSurfaceTriangles(int index, std::vector<SupportGen::SlaTriangle *> &out) const
{
    if (const SupportSurface *surface = surfaceAt(index))
        surface->collectVisibleTriangles(out);
    return 0;
}

int SlaSupport::collectSurfaceOutlineEdges(int index, std::vector<StlEdge *> &out) const
{
    if (const SupportSurface *surface = surfaceAt(index))
        surface->copyOutlineEdges(out);
    return 0;
}

// Makes the arrays that surfaceBuffer0 to surfaceBuffer3 hand out, so it has to run before they
// are read for a changed surface.
void SlaSupport::updateSurfaceBuffers(int index)
{
    if (SupportSurface *surface = surfaceAt(index))
        surface->buildDisplayArrays();
}

// The numbered buffers are, in order, positions, colours, normals and indices. The arrays stay
// with the surface, so the caller must not free them.
const float *SlaSupport::surfaceBuffer0(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface ? surface->positions() : nullptr;
}

const float *SlaSupport::surfaceBuffer1(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface ? surface->colours() : nullptr;
}

const float *SlaSupport::surfaceBuffer2(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface ? surface->normals() : nullptr;
}

const int *SlaSupport::surfaceBuffer3(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface ? surface->indices() : nullptr;
}

void SlaSupport::setSurfaceVertexBufferId(int index, std::uint32_t name)
{
    if (SupportSurface *surface = surfaceAt(index))
        surface->setVertexBufferId(name);
}

std::uint32_t SlaSupport::surfaceVertexBufferId(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface ? surface->vertexBufferId() : 0;
}

void SlaSupport::setSurfaceIndexBufferId(int index, std::uint32_t name)
{
    if (SupportSurface *surface = surfaceAt(index))
        surface->setIndexBufferId(name);
}

std::uint32_t SlaSupport::surfaceIndexBufferId(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface ? surface->indexBufferId() : 0;
}

// A missing surface counts as up to date.
bool SlaSupport::surfaceNeedsUpdate(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface && surface->isDisplayDirty();
}

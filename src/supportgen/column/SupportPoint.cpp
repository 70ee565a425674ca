/*
 * Stores the shape values of a column support and works on the triangles built from them: hit
 * tests, marks, deletion flags and the list still to be drawn. Changed values reach the triangles
 * only with the next clearGeometry and build, while pickTest reads the current ones. A hit is
 * decided by formula from those values, and its marks are then set by position in m_triangles,
 * where a built ring takes up the end. Deletion only sets flags, so these positions stay valid.
 */
#include "SupportPoint.h"

#include "ColumnGround.h"
#include "LengthParameter.h"
#include "SlaTriangle.h"
#include "SlaVertex.h"
#include "VLOG.h"

#include <algorithm>
#include <cmath>

namespace SupportGen {

namespace {

// More branches than degrees would give fins thinner than the export can tell apart.
constexpr int MostBranches = 360;
// A pick this close to the column's outline hits it.
constexpr double PickMargin = 0.1;
// A vertex this low stands on the platform.
constexpr double PlatformLevel = 0.001;

// One place gives the length setters the same check, log prefix and return code; the field is
// passed by reference so that a refused value leaves it alone.
int storeColumnLength(double &field, const char *name, double value)
{
    return SupportGen::storeLength(field, "Column support", name, value);
}

} // namespace

SupportPoint::~SupportPoint()
{
    // The lists hold raw pointers, so their own destructors would free no vertex or triangle.
    // Called from a destructor, this virtual call runs this class's version.
    clearGeometry();
}

// --- parameters ----------------------------------------------------------------------

int SupportPoint::setThickness(const double &value) { return storeColumnLength(m_thickness, "thickness", value); }

int SupportPoint::setTeethTipInside(const double &value)
{
    return storeColumnLength(m_teethTipInside, "teeth tip inside", value);
}

int SupportPoint::setTeethTipWidth(const double &value)
{
    return storeColumnLength(m_teethTipWidth, "teeth tip width", value);
}

int SupportPoint::setTeethBaseWidth(const double &value)
{
    return storeColumnLength(m_teethBaseWidth, "teeth base width", value);
}

int SupportPoint::setTeethHeight(const double &value)
{
    return storeColumnLength(m_teethHeight, "teeth height", value);
}

int SupportPoint::setPointType(int type)
{
    m_pointType = type != 0 ? 1 : 0;
    return 0;
}

int SupportPoint::setCreateBoundary(bool create)
{
    m_createBoundary = create;
    return 0;
}

int SupportPoint::setBranchCount(int count)
{
    // Only the upper end is checked: 360 is kept and 361 refused. A count below 1 is stored and
    // makes buildStar add nothing; a ring needs at least 3.
    if (count > MostBranches) {
        VLOG_AT(VLOG::Warn) << "Column support: branch count " << count << " refused, at most " << MostBranches;
        return -1;
    }
    m_branchCount = count;
    return 0;
}

int SupportPoint::setMaxBranchLength(const double &value)
{
    m_maxBranchLength = value;
    return 0;
}

int SupportPoint::setTeethRadius(const double &value)
{
    return storeColumnLength(m_teethRadius, "teeth radius", value);
}

int SupportPoint::setTopRadius(const double &value) { return storeColumnLength(m_topRadius, "top radius", value); }

int SupportPoint::setBottomRadius(const double &value)
{
    return storeColumnLength(m_bottomRadius, "bottom radius", value);
}

int SupportPoint::setInsideObject(const double &value)
{
    return storeColumnLength(m_insideObject, "inside object", value);
}

int SupportPoint::setColumnTeethHeight(const double &value)
{
    return storeColumnLength(m_columnTeethHeight, "column teeth height", value);
}

double SupportPoint::objectHeightBelow(double startHeight) const
{
    // Without a surface the result is -1, which buildStar and ringSpan read as standing on the
    // platform and which pickTest and buildCylinder raise to 0.
    return m_surface ? m_surface->objectHeightBelow(m_position, startHeight) : -1;
}

std::size_t SupportPoint::branchTriangleCount() const
{
    // A ring has two triangles per branch: 3 branches of 3 triangles with a ring make 15 entries,
    // and 15 - 2 * 3 gives 9. This holds only while m_branchCount is the count the ring was built
    // with.
    return m_boundaryBuilt ? m_triangles.size() - 2 * std::size_t(m_branchCount) : m_triangles.size();
}

// --- picking and marking -------------------------------------------------------------

bool SupportPoint::pickTest(const Point3d &picked) const
{
    const double fromAxis = std::hypot(picked.x - m_position.x, picked.y - m_position.y);
    if (m_pointType == 1) {
        // The outline's radius runs linearly from m_bottomRadius at bottom to m_topRadius at top.
        // With bottom 0, top 10, radii 0.65 and 0.25 and a pick at height 5, it is 0.25 + 5 * 0.4
        // / 10 = 0.45, so the pick hits when nearer than 0.55 to the axis.
        const double below = objectHeightBelow(m_position.z);
        const double bottom = std::max(below - m_teethTipInside, 0.0);
        const double top = m_position.z + m_teethTipInside;
        // A column with no height (a contact on the platform) is picked by its top radius.
        const double radius = top > bottom
                                  ? m_topRadius + (top - picked.z) * (m_bottomRadius - m_topRadius) / (top - bottom)
                                  : m_topRadius;
        return fromAxis - radius < PickMargin;
    }
    if (m_createBoundary && m_branchCount >= 3)
        return fromAxis - m_teethBaseWidth <= PickMargin && m_boundaryBuilt;
    // For a Star only the distance from the axis counts, not the height or the gaps between
    // branches: a base width of 0.8 is hit up to 0.9.
    return fromAxis - m_teethBaseWidth < PickMargin;
}

bool SupportPoint::containsPoint(const Point3d &picked)
{
    return pickTest(picked);
}

void SupportPoint::toggleRange(std::size_t begin, std::size_t end)
{
    // The range is half open, and deleted triangles in it are toggled too.
    for (std::size_t i = begin; i < end; ++i)
        m_triangles[i]->toggleMarked();
}

int SupportPoint::markAtPoint(const Point3d &picked)
{
    if (!pickTest(picked))
        return 0;
    if (m_pointType == 1 || !m_boundaryBuilt) {
        toggleRange(0, m_triangles.size());
        return 1;
    }
    // The ring's last triangle spans the ring's height: upper corner first, then lower.
    const SlaTriangle *last = m_triangles.back();
    const double upper = last->vertexPosition(0)->z, lower = last->vertexPosition(1)->z;
    const std::size_t branches = branchTriangleCount();
    // Both comparisons are strict, so a pick exactly at the ring's upper or lower height goes to
    // the branches.
    if (picked.z > lower && picked.z < upper)
        toggleRange(branches, m_triangles.size());
    else
        toggleRange(0, branches);
    return 1;
}

int SupportPoint::toggleMarks()
{
    toggleRange(0, m_triangles.size());
    return 0;
}

int SupportPoint::markAll()
{
    for (SlaTriangle *triangle : m_triangles)
        triangle->setMarked(true);
    return 0;
}

int SupportPoint::unmarkAll()
{
    for (SlaTriangle *triangle : m_triangles)
        triangle->setMarked(false);
    return 0;
}

int SupportPoint::deleteMarked()
{
    // Marking does not look at the deleted flag, so a deleted triangle can carry a mark; skipping
    // it here keeps it from setting m_edited again.
    for (SlaTriangle *triangle : m_triangles)
        if (triangle->isMarked() && !triangle->isDeleted()) {
            triangle->setMarked(false);
            triangle->setDeleted();
            m_edited = true;
        }
    // m_edited stays set until setEdited(false), so a later call that deletes nothing still
    // returns 1.
    return m_edited ? 1 : 0;
}

bool SupportPoint::hasVisibleTriangles() const
{
    // An empty list gives false, so a column not yet built counts as having nothing visible.
    return std::any_of(m_triangles.begin(), m_triangles.end(),
                       [](const SlaTriangle *triangle) { return !triangle->isDeleted(); });
}

bool SupportPoint::touchesPlatform() const
{
    return std::any_of(m_vertices.begin(), m_vertices.end(),
                       [](const SlaVertex *vertex) { return vertex->position()->z < PlatformLevel; });
}

int SupportPoint::collectVisibleTriangles(std::vector<SlaTriangle *> &out)
{
    // front() and back() below need at least one triangle.
    if (m_triangles.empty())
        return 0;
    const std::size_t branches = branchTriangleCount();
    // The first triangle stands for the branches, the last one for a built ring.
    const bool branchesShown = !m_triangles.front()->isDeleted();
    const bool ringShown = m_boundaryBuilt && !m_triangles.back()->isDeleted();
    // The parts are appended, branches before ring, and what `out` already holds stays.
    if (branchesShown)
        out.insert(out.end(), m_triangles.begin(), m_triangles.begin() + std::ptrdiff_t(branches));
    if (ringShown)
        out.insert(out.end(), m_triangles.begin() + std::ptrdiff_t(branches), m_triangles.end());
    return 0;
}

} // namespace SupportGen

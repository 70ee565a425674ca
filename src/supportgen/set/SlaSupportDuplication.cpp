// Copies of tree surfaces: mirrored, in a rectangular array and in a circle, and the
// selection centre the mirror turns about.
#include "SlaSupport.h"

#include "PointHelpers.h"
#include "SupportSurface.h"
#include "SupportTree.h"
#include "VLOG.h"

#include <cmath>

namespace {

// Cut after nine decimals, so an angle of 180 degrees comes out about 6e-10 radians short.
constexpr double Pi = 3.141592653;

bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// False, with the reason logged, when the call would copy nothing sound.
bool copiesAllowed(const char *operation, bool valuesFinite, long long perTree, std::size_t trees)
{
    if (!valuesFinite) {
        VLOG_AT(VLOG::Warn) << operation << ": a spacing, angle or centre is not finite; nothing copied";
        return false;
    }
    // perTree leaves out the source itself. The callers pass -1 for a count below 1, while a count
    // of 1 gives 0, which passes and copies nothing.
    if (perTree < 0) {
        VLOG_AT(VLOG::Warn) << operation << ": a count below 1; nothing copied";
        return false;
    }
    // The limit holds for the whole call, not for each tree: three trees in an array of 4 by 5 ask
    // for 3 * 19 = 57 copies.
    const long long copies = perTree * static_cast<long long>(trees);
    if (copies > SlaSupport::MaxCopies) {
        VLOG_AT(VLOG::Warn) << operation << ": " << copies << " copies asked, at most " << SlaSupport::MaxCopies
                            << " in one call; nothing copied";
        return false;
    }
    return true;
}

} // namespace

// Keeps the order of the indices and their repeats, so a tree listed twice is copied twice and
// weighs double in the centre. The result points at the surfaces, not at slots of m_surfaces, and
// so stays valid while appendSurface grows that list.
std::vector<const SupportSurface *> SlaSupport::listedTrees(const std::vector<int> &indices) const
{
    std::vector<const SupportSurface *> trees;
    for (int index : indices) {
        const SupportSurface *surface = surfaceAt(index);
        if (surface && surface->supportType() == SupportSurface::TypeTreeColumn && surface->tree())
            trees.push_back(surface);
    }
    return trees;
}

SupportSurface &SlaSupport::appendSurface()
{
    // The set owns the new surface from here on; removeSurfaceAt deletes it. It joins the list
    // first because its index is taken from the new count.
    auto *surface = new SupportSurface;
    m_surfaces.push_back(surface);
    surface->setOwner(this);
    surface->setIndex(surfaceCount() - 1);
    return *surface;
}

// The mean over the trees alone: a Scaffold in the selection must not pull the centre
// towards the origin.
void SlaSupport::selectionCenter(const std::vector<int> &indices, Point3d &out) const
{
    // An empty selection leaves out as the caller set it, while a selection without a tree sets it
    // to the origin.
    if (indices.empty())
        return;
    out = Point3d(0, 0, 0);
    const std::vector<const SupportSurface *> trees = listedTrees(indices);
    if (trees.empty())
        return;
    for (const SupportSurface *surface : trees)
        out += surface->tree()->basePoint();
    out /= double(trees.size());
}

void SlaSupport::duplicateSurfaceMirror(const std::vector<int> &indices, double angle, double distance)
{
    const std::vector<const SupportSurface *> trees = listedTrees(indices);
    if (trees.empty() || !copiesAllowed("Mirrored copies", allFinite({angle, distance}), 1, trees.size()))
        return;
    Point3d centre;
    selectionCenter(indices, centre);
    for (const SupportSurface *source : trees)
        source->copyTreeMirrored(appendSurface(), centre, angle, distance);
}

void SlaSupport::duplicateSurfaceArray(const std::vector<int> &indices, double columnSpacing, double rowSpacing,
                                       int columnCount, int rowCount, double angle)
{
    const std::vector<const SupportSurface *> trees = listedTrees(indices);
    if (trees.empty())
        return;
    // Widened before the multiplication, as 50000 by 50000 cells would overflow an int. Three
    // columns and two rows give 6 - 1 = 5 copies.
    const long long perTree =
        columnCount < 1 || rowCount < 1 ? -1 : static_cast<long long>(columnCount) * rowCount - 1;
    if (!copiesAllowed("Array copies", allFinite({columnSpacing, rowSpacing, angle}), perTree, trees.size()))
        return;
    const double t = angle * Pi / 180;
    // The two steps stand at right angles, turned together by the angle. At 90 degrees, with
    // spacings of 10 and 5, along is about (0, 10) and across about (-5, 0).
    const Point2D along(std::cos(t) * columnSpacing, std::sin(t) * columnSpacing);
    const Point2D across(-std::sin(t) * rowSpacing, std::cos(t) * rowSpacing);
    for (const SupportSurface *source : trees)
        for (int i = 0; i < rowCount; ++i)
            for (int j = 0; j < columnCount; ++j)
                if (i != 0 || j != 0)
                    source->copyTreeMoved(appendSurface(), along * double(j) + across * double(i));
}

void SlaSupport::duplicateSurfaceCircular(const std::vector<int> &indices, const Point2D &centre, int count,
                                          double stepAngle, bool equalSpacing)
{
    const std::vector<const SupportSurface *> trees = listedTrees(indices);
    if (trees.empty())
        return;
    // The count includes the source: 4 with equal spacing gives steps of 90 degrees and copies at
    // 90, 180 and 270. The test on count also keeps the division from a zero, and stepAngle is
    // ignored when the spacing is equal.
    const double step = count >= 1 && equalSpacing ? 360.0 / count : stepAngle;
    const long long perTree = count < 1 ? -1 : static_cast<long long>(count) - 1;
    if (!copiesAllowed("Circular copies", allFinite({centre.x, centre.y, step}), perTree, trees.size()))
        return;
    const double radians = step * Pi / 180;
    for (const SupportSurface *source : trees)
        for (int k = 1; k < count; ++k)
            source->copyTreeRotated(appendSurface(), centre, k * radians);
}

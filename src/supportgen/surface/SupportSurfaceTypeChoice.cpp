// The automatic choice of a new surface's support type from its size and shape: small
// surfaces get a Column, long and narrow ones a Wall, the rest a Scaffold, within the
// kinds the printer definition allows.
//
// The shape is judged by two ratios. P² / A is 16 for a square and grows as the surface
// stretches, so above MinScaleFactor the surface counts as elongated; the area over the
// length of the outline's skeleton is its average width. The outline also learns the
// equivalent width, the shorter side of the rectangle with the surface's perimeter and
// area, from which it sizes its offset raster. Where no such rectangle exists (P² < 16 A,
// a circle-like outline) the width is a quarter of the perimeter, everywhere it is asked,
// so that the outline never gets a NaN width whatever MinScaleFactor is.

#include "SupportSurface.h"

#include "StlTriangle.h"
#include "SurfaceOutline.h"

#include <algorithm>
#include <cmath>

namespace {

// The first kind allowed, in the order of the type numbers; the type as it was when
// none is.
int firstAllowedType(const SupportSurface::AutoTypeKinds &kinds, int type)
{
    if (kinds.scaffold)
        return SupportSurface::TypeScaffold;
    if (kinds.wall)
        return SupportSurface::TypeWall;
    if (kinds.column)
        return SupportSurface::TypeColumn;
    if (kinds.shoring)
        return SupportSurface::TypeShoring;
    return type;
}

} // namespace

double SupportSurface::equivalentWidth() const
{
    const double p = perimeter();
    const double d = p * p - 16 * m_area;
    return (p - std::sqrt(std::max(d, 0.0))) / 4;
}

int SupportSurface::chooseSupportType(double surfaceFilter, double maxArea, double minScaleFactor,
                                      double maxAverageWidth, const AutoTypeKinds &kinds)
{
    m_current = nullptr;
    if (m_area == 0)
        for (const StlTriangle *t : m_triangles)
            m_area += t->area();
    // Without an outline or an area there is no shape to judge and nothing to support.
    const bool measurable = m_outline && m_area > 0;
    if (measurable) {
        m_outline->setAverageWidth(equivalentWidth());
        m_outline->computeOffsets();
    }
    for (StlTriangle *t : m_triangles)
        t->setSurfaceNumber(surfaceId());
    if (!measurable || surfaceFilter > m_area) {
        m_supportType = TypeNone;
        return 0;
    }
    m_supportType = firstAllowedType(kinds, m_supportType);
    if (kinds.column && maxArea > m_area) {
        useKindObject(TypeColumn);
        return 0;
    }
    // The outline has the equivalent width already; the skeleton is built for it here.
    const double p = perimeter();
    if (kinds.wall && p * p / m_area > minScaleFactor && m_area / m_outline->skeletonLength() < maxAverageWidth) {
        useKindObject(TypeWall);
        return 0;
    }
    useKindObject(kinds.scaffold ? TypeScaffold : m_supportType);
    return 0;
}

int SupportSurface::updateAverageWidth()
{
    if (!m_outline || m_outline->hasSkeleton())
        return 0;
    const double p = perimeter();
    const double d = p * p - 16 * m_area;
    m_outline->setAverageWidth(d >= 0 ? (p - std::sqrt(d)) / 4 : std::sqrt(m_area));
    m_outline->rebuild();
    return 0;
}

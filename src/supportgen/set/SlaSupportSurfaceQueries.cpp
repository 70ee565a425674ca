/*
 * Answers questions about a set's listed surfaces by index. The queries that read a surface fetch
 * it through surfaceAt, which turns an index outside the list into null, and they answer null with
 * a neutral value such as TypeNone, zero or false. collectSurfaces supplies the indices to ask
 * with.
 */
#include "SlaSupport.h"

#include "SupportSurface.h"
#include "SupportTree.h"

namespace {

constexpr int ColumnKind = 1;
constexpr int WallKind = 2;

} // namespace

const SupportSurface *SlaSupport::surfaceAt(int index) const
{
    // Both ends are tested while the index is still signed; cast first, -1 would become a huge
    // position.
    if (index < 0 || index >= surfaceCount())
        return nullptr;
    return m_surfaces[std::size_t(index)];
}

SupportSurface *SlaSupport::surfaceAt(int index)
{
    // The cast to const picks the other overload; without it this would call itself without end.
    return const_cast<SupportSurface *>(static_cast<const SlaSupport &>(*this).surfaceAt(index));
}

int SlaSupport::surfaceSupportType(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    if (!surface)
        return SupportSurface::TypeNone;
    const int type = surface->supportType();
    // Callers see TypeNone or a value in this range, so a new type numbered outside it would be
    // hidden here.
    return type >= SupportSurface::TypeScaffold && type <= SupportSurface::TypeTreeColumn ? type
                                                                                         : SupportSurface::TypeNone;
}

// Returns 0 either way; for a bad index lower and upper keep what the caller put in them.
int SlaSupport::surfaceBounds(int index, Point3d &lower, Point3d &upper) const
{
    if (const SupportSurface *surface = surfaceAt(index)) {
        lower = surface->boundsMin();
        upper = surface->boundsMax();
    }
    return 0;
}

double SlaSupport::surfaceValue1(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface ? surface->area() : 0.0;
}

double SlaSupport::surfaceValue2(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface ? surface->perimeter() : 0.0;
}

double SlaSupport::surfaceExtent(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface ? surface->extent() : 0.0;
}

int SlaSupport::surfaceItemCount(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface ? surface->triangleCount() : 0;
}

// Null also for a surface without a tree; otherwise the address of the point basePoint refers to,
// not of a copy.
const Point3d *SlaSupport::surfaceCenter(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface && surface->tree() ? &surface->tree()->basePoint() : nullptr;
}

bool SlaSupport::surfaceHasExtraColumns(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface && surface->hasExtraSupportOfKind(ColumnKind);
}

bool SlaSupport::surfaceHasExtraWalls(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface && surface->hasExtraSupportOfKind(WallKind);
}

bool SlaSupport::surfaceHasSupport(int index) const
{
    const SupportSurface *surface = surfaceAt(index);
    return surface && surface->hasVisibleTriangles();
}

bool SlaSupport::surfaceStateTest2(int) const { return false; }

std::vector<int> SlaSupport::collectSurfaces(bool allSurfaces) const
{
    std::vector<int> indices;
    for (int i = 0; i < surfaceCount(); ++i)
        if (allSurfaces || m_surfaces[std::size_t(i)]->supportType() != SupportSurface::TypeNone)
            indices.push_back(i);
    return indices;
}

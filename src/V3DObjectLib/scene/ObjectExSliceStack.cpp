#include "ObjectEx.h"

#include "SliceStack.h"

#include <cmath>

// The slice-stack queries of objects built from slice layers. A virtual copy asks its
// source; its layer thickness and meshing cell follow the transform's Z scale (element 10,
// column order), which a placement on the platform never sets to 0.

namespace {

constexpr int ZScale = 10;

} // namespace

bool ObjectEx::hasSliceStack() const { return actualObject()->m_sliceStack != nullptr; }

int ObjectEx::layerCount() const
{
    const SliceStack *stack = actualObject()->m_sliceStack;
    return stack ? static_cast<int>(stack->layers.size()) : 0;
}

double ObjectEx::layerThickness() const
{
    if (const ObjectEx *source = countSource())
        return source->layerThickness() * m_transform.m[ZScale];
    return m_sliceStack ? m_sliceStack->firstLayerThickness() : 0;
}

double ObjectEx::meshingResolution(int percent) const
{
    if (const ObjectEx *source = countSource())
        return source->meshingResolution(percent) * m_transform.m[ZScale];
    return m_sliceStack ? m_sliceStack->meshingCellSize(percent) : 0;
}

int ObjectEx::contourPointCount() const
{
    SliceStack *stack = actualObject()->m_sliceStack;
    return stack ? stack->pointCount(false) : 0;
}

double ObjectEx::sourceHeight(double z) const
{
    const ObjectEx *source = countSource();
    const double zScale = m_transform.m[ZScale];
    if (!source || !std::isfinite(z) || zScale == 0)
        return z;
    Point3d sourceMin;
    source->boundingBoxMinIn(sourceMin, false);
    return (z - m_boundingBoxMin.z) / zScale + sourceMin.z;
}

SliceLayer *ObjectEx::layerAtZ(double z) const
{
    if (!std::isfinite(z))
        return nullptr;
    if (const ObjectEx *source = countSource())
        return source->layerAtZ(sourceHeight(z));
    if (!m_sliceStack || m_sliceStack->layers.empty())
        return nullptr;
    const double thickness = m_sliceStack->firstLayerThickness();
    const double number = std::floor((z - m_sliceStack->min.z) / thickness + 0.5);
    // Also refuses the NaN and infinities of a first layer without thickness.
    if (!(number >= 0 && number < static_cast<double>(m_sliceStack->layers.size())))
        return nullptr;
    return m_sliceStack->layer(static_cast<unsigned>(number));
}

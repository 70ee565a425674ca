#include "StlObject.h"

#include "GeometryTests3d.h"
#include "SliceLayer.h"
#include "SliceStack.h"

#include <cmath>

// A slice object holds its layers in a slice stack instead of triangles; the object owns
// the stack and answers the stack's share of its box, scaling and picking.

namespace {

Point3d timesEach(const Point3d &p, const Point3d &f)
{
    return {p.x * f.x, p.y * f.y, p.z * f.z};
}

} // namespace

void StlObject::releaseSliceStack()
{
    delete m_sliceStack;
    m_sliceStack = nullptr;
}

void StlObject::setSliceStack(SliceStack *stack)
{
    if (stack == m_sliceStack)
        return;
    releaseSliceStack();
    m_sliceStack = stack;
}

SliceStack *StlObject::takeSliceStack()
{
    SliceStack *stack = m_sliceStack;
    m_sliceStack = nullptr;
    return stack;
}

void StlObject::takeSliceStackBounds()
{
    m_sliceStack->updateBounds();
    // A stack without contour points has no XY box to give.
    if (!(m_sliceStack->min.x <= m_sliceStack->max.x && m_sliceStack->min.y <= m_sliceStack->max.y))
        return;
    m_boundingBoxMin = m_sliceStack->min;
    m_boundingBoxMax = m_sliceStack->max;
}

int StlObject::scaleSliceStack(const Point3d &factors)
{
    if (!m_sliceStack)
        return 0;
    m_sliceStack->scale(factors);
    m_boundingBoxMin = timesEach(m_boundingBoxMin, factors);
    m_boundingBoxMax = timesEach(m_boundingBoxMax, factors);
    m_centre = timesEach(m_centre, factors);
    m_octreeOrigin = timesEach(m_octreeOrigin, factors);
    m_octreeCellSize *= factors.x;
    m_octreeSize = (m_boundingBoxMax - m_boundingBoxMin).length();
    m_sliceStack->areaAndVolume(m_volume, m_area);
    m_modified = true;
    return 1;
}

bool StlObject::pickSliceStack(const Point3d &ray, const Point3d &point, double &distance, Point3d &out) const
{
    if (!m_sliceStack)
        return false;
    bool picked = false;
    const std::vector<SliceLayer *> &layers = m_sliceStack->layers;
    for (std::size_t i = 1; i < layers.size(); ++i) {
        const SliceLayer *layer = layers[i];
        Point3d hit;
        if (!layer || !intersectRayPlane(point, ray, {0, 0, double(layer->z)}, {0, 0, 1}, hit))
            continue;
        if (!layer->contains(float(hit.x), float(hit.y)))
            continue;
        const double d = hit.distance(point);
        if (d < distance) {
            distance = d;
            out = hit;
            picked = true;
        }
    }
    return picked;
}

SliceLayer *StlObject::layerAt(double z) const
{
    if (!m_sliceStack || m_sliceStack->layers.empty())
        return nullptr;
    const double t0 = m_sliceStack->firstLayerThickness();
    // Some sample tables give a first thickness of 0: then no layer is near any height.
    if (!(t0 > 0) || !std::isfinite(t0))
        return nullptr;
    const double q = (z - m_sliceStack->min.z) / t0 + 0.5;
    // Truncated toward zero, as the layer numbers have always been; clamped before it
    // becomes an integer.
    if (!(q > -1) || q >= double(m_sliceStack->layers.size()))
        return nullptr;
    return m_sliceStack->layer(static_cast<unsigned>(std::trunc(q) < 0 ? 0 : std::trunc(q)));
}

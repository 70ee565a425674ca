/*
 * Settles once, on construction, which triangles a slicing reads and between which heights, then
 * answers from those stored values. A virtual object without a source leaves the defaults, so its
 * zero live count makes refusal report a mesh without triangles. Call refusal before heights,
 * which divides by t unchecked.
 */
#include "SlicedMesh.h"

#include "MeshSlices.h"
#include "ObjectEx.h"

#include <cmath>
#include <sstream>

namespace {

double roundedSliceHeight(double z)
{
    return static_cast<double>(static_cast<float>(z));
}

} // namespace

SlicedMesh::SlicedMesh(const ObjectEx &object)
{
    const ObjectEx *source = object.isVirtual() ? object.sourceObject() : nullptr;
    if (object.isVirtual() && !source)
        return;
    double low = object.boundingBoxMin()->z;
    double high = object.boundingBoxMax()->z;
    if (source) {
        // Owns the moved records that m_triangles then points into, so the array lives as long as
        // this object.
        m_placed = std::make_unique<MappedTriangles>(*source, *object.transformMatrix());
        m_triangles = m_placed->array();
        m_count = m_placed->count();
        if (!m_placed->heightRange(low, high))
            low = high = 0;
    } else {
        m_triangles = object.triangleArray();
        m_count = object.triangleCount();
    }
    m_zmin = roundedSliceHeight(low);
    m_zmax = roundedSliceHeight(high);
    m_liveTriangles = object.liveTriangleCount();
}

SlicedMesh::~SlicedMesh() = default;

LayerHeights SlicedMesh::heights(double t, bool withTop) const
{
    if (withTop)
        return LayerHeights::upTo(m_zmin, m_zmax, t);
    // From 0 to 1 in steps of 0.3 the quotient 3.33 rounds up to 4 layers: 0, 0.3, 0.6 and 0.9.
    return LayerHeights(m_zmin, t, 0, static_cast<std::int64_t>(std::ceil((m_zmax - m_zmin) / t)));
}

std::string SlicedMesh::refusal(double t, bool withTop) const
{
    if (m_liveTriangles == 0)
        return "the mesh has no triangles";
    // Written negated so that NaN is refused too.
    if (!(t > 0) || !std::isfinite(t))
        return sliceLayerRefusal(t, m_zmin, m_zmax);
    if (!(m_zmin < m_zmax))
        return "the mesh has no height";
    // Counted only when the quotient leaves no doubt that the count is small.
    const double quotient = (m_zmax - m_zmin) / t;
    // The quotient is tested first because heights casts it to 64 bits, which is undefined for a
    // value out of range.
    if (quotient > double(MaxSliceLayers) + 1 || heights(t, withTop).count() > MaxSliceLayers) {
        std::ostringstream text;
        text << "the layer thickness " << t << " mm gives more than " << MaxSliceLayers << " layers";
        return text.str();
    }
    return {};
}

#pragma once

#include "HeightBuckets.h"
#include "MappedTriangles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ObjectEx;
class StlTriangle;

// The triangles a slicing of a scene object reads, and the heights it slices between: an
// actual object's own triangles from the lowest to the highest z of its box; a virtual
// copy's source's triangles moved by the copy's transform into records of their own, from
// the lowest to the highest moved corner (a turned copy's box is a corner of its turned
// source box, not of the turned mesh). Both heights are rounded to single precision.
class SlicedMesh
{
public:
    explicit SlicedMesh(const ObjectEx &object);
    ~SlicedMesh();
    SlicedMesh(const SlicedMesh &) = delete;
    SlicedMesh &operator=(const SlicedMesh &) = delete;

    StlTriangle *const *triangles() const { return m_triangles; }
    std::size_t count() const { return m_count; }
    double zmin() const { return m_zmin; }
    double zmax() const { return m_zmax; }
    std::uint32_t liveTriangles() const { return m_liveTriangles; }

    // The layers of a slicing in steps of thickness t: at zmin + k · t, k below
    // ⌈(zmax − zmin) / t⌉ (a slice stack), or while at most zmax (withTop, a file sliced
    // layer by layer).
    LayerHeights heights(double t, bool withTop) const;
    // Why such a slicing cannot go ahead: no live triangle, a thickness not positive and
    // finite, no height, more than MaxSliceLayers layers. Empty when it can.
    std::string refusal(double t, bool withTop) const;

private:
    std::unique_ptr<MappedTriangles> m_placed;
    StlTriangle *const *m_triangles = nullptr;
    std::size_t m_count = 0;
    double m_zmin = 0;
    double m_zmax = 0;
    std::uint32_t m_liveTriangles = 0;
};

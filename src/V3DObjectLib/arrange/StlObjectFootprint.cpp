#include "StlObject.h"

#include "MeshOctree.h"

// What the arrange footprints ask of the object. A slice object counts as covering its
// whole box under the square test; its layers mark its cells instead.

bool StlObject::footprintTouches(double size, float x, float y) const
{
    if (hasSliceStack())
        return true;
    if (!m_octree)
        return false;
    const float atX = static_cast<float>(x + m_boundingBoxMin.x);
    const float atY = static_cast<float>(y + m_boundingBoxMin.y);
    return m_octree->overlapsSquare(size, atX, atY, m_octreeSize, m_octreeOrigin);
}

// Marking from slice layers comes with the slice stack, which no object holds yet.
void StlObject::rasterSliceFootprint(std::uint8_t *, std::uint32_t, std::uint32_t, double, double, double,
                                     const Matrix4d *) const
{
}

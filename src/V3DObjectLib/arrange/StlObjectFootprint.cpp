#include "StlObject.h"

#include "MeshOctree.h"
#include "SliceLayer.h"
#include "SliceStack.h"

#include <limits>
#include <vector>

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

// The first layer is left out, as the arrange footprints always have; the marking keeps
// to the grid, and there is no growth step.
void StlObject::rasterSliceFootprint(std::uint8_t *cells, std::uint32_t columns, std::uint32_t rows, double minX,
                                     double minY, double cellSize, const Matrix4d *transform) const
{
    constexpr std::uint32_t MostLines = std::numeric_limits<int>::max();
    if (!m_sliceStack || !cells || columns == 0 || rows == 0 || columns > MostLines || rows > MostLines)
        return;
    std::vector<unsigned char *> rowStarts(rows);
    for (std::uint32_t i = 0; i < rows; ++i)
        rowStarts[i] = cells + std::size_t(i) * columns;
    const std::vector<SliceLayer *> &layers = m_sliceStack->layers;
    for (std::size_t i = 1; i < layers.size(); ++i)
        if (layers[i])
            layers[i]->markFootprint(rowStarts.data(), int(rows), int(columns), minX, minY, cellSize, transform);
}

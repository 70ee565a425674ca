/*
 * Cuts the glanced vertices into parts by their value from along(), then places a face by the mean
 * of its corners' values.
 */
#include "SplittingFilePly.h"

bool SplittingFilePly::computePartition()
{
    if (!partitionPoints(points.size(), [this](std::size_t i) { return along(points[i]); }))
        return false;
    partFaces.assign(partCount, {});
    return true;
}

std::uint16_t SplittingFilePly::partOfFace(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) const
{
    return partOfValue((along(points[i0]) + along(points[i1]) + along(points[i2])) / 3);
}
